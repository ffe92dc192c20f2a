# Sanitizer and fuzzer builds. The flags go on every target of the build directory, the framework's
# modules included: ThreadSanitizer only sees races on accesses it instrumented, and AddressSanitizer
# only sees overflows in code it compiled.
#
#   WRENFIELD_SANITIZERS    "" (none), "address,undefined" or "thread"; any list clang's
#                           -fsanitize accepts. Undefined behaviour is fatal, never merely printed.
#   WRENFIELD_BUILD_FUZZERS libFuzzer targets (clang only, with "address,undefined"). Everything is
#                           compiled with coverage feedback, so the same directory also builds and
#                           runs the unit tests.

set(WRENFIELD_SANITIZERS "" CACHE STRING
    "Sanitizers for everything in this build directory, e.g. address,undefined or thread")
option(WRENFIELD_BUILD_FUZZERS "Build the libFuzzer targets (clang, with address,undefined)" OFF)

if(WRENFIELD_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzzers need clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
    endif()
    if(WRENFIELD_SANITIZERS MATCHES "thread")
        message(FATAL_ERROR "The fuzzers run with address,undefined, not with thread")
    endif()
endif()

if(WRENFIELD_SANITIZERS)
    add_compile_options(
        -fsanitize=${WRENFIELD_SANITIZERS}
        -fno-sanitize-recover=all
        -fno-omit-frame-pointer
        -fno-optimize-sibling-calls)
    add_link_options(-fsanitize=${WRENFIELD_SANITIZERS})

    # Line tables are all a report needs, and they keep the framework's objects small.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_compile_options(-gline-tables-only)
    else()
        add_compile_options(-g1)
    endif()
endif()

if(WRENFIELD_BUILD_FUZZERS)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# A sanitizer build is for finding faults, so nothing may change the arithmetic it checks.
foreach(flags_variable CMAKE_CXX_FLAGS CMAKE_C_FLAGS)
    if(${flags_variable} MATCHES "fast-math|Ofast")
        message(FATAL_ERROR "${flags_variable} asks for fast-math, which this project never uses")
    endif()
endforeach()
