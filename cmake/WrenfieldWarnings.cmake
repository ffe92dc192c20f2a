# Warnings apply to our own sources only: the framework's modules are compiled into the same
# targets and are not ours to police.
set(WRENFIELD_WARNING_FLAGS
    -Wall -Wextra -Wpedantic -Wshadow -Woverloaded-virtual -Wcast-align -Wunreachable-code
    -Wnon-virtual-dtor -Wzero-as-null-pointer-constant)

if(WRENFIELD_WARNINGS_AS_ERRORS)
    list(APPEND WRENFIELD_WARNING_FLAGS -Werror)
endif()

function(wrenfield_add_sources target)
    target_sources(${target} PRIVATE ${ARGN})
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_OPTIONS "${WRENFIELD_WARNING_FLAGS}")
endfunction()
