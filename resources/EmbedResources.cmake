# Writes the embedded factory files as byte arrays with their two name tables and a lookup by
# resource name. Order: the catalogue first, then the presets in the catalogue's entry order
# (category by category, each by number); files the catalogue does not name follow by name.
#
# Usage: cmake -DINPUT_DIR=<folder> -DOUTPUT=<file.cpp> -P EmbedResources.cmake

cmake_minimum_required(VERSION 3.22)

set(ordered_names)
if(EXISTS "${INPUT_DIR}/catalog.json")
    list(APPEND ordered_names "catalog.json")
    file(READ "${INPUT_DIR}/catalog.json" catalog_text)
    string(JSON entry_count ERROR_VARIABLE json_error LENGTH "${catalog_text}" entries)
    if(NOT json_error AND entry_count GREATER 0)
        math(EXPR last_entry "${entry_count} - 1")
        foreach(index RANGE 0 ${last_entry})
            string(JSON entry_path ERROR_VARIABLE json_error GET "${catalog_text}" entries ${index} path)
            if(NOT json_error)
                get_filename_component(entry_file "${entry_path}" NAME)
                if(EXISTS "${INPUT_DIR}/${entry_file}" AND NOT entry_file IN_LIST ordered_names)
                    list(APPEND ordered_names "${entry_file}")
                endif()
            endif()
        endforeach()
    endif()
endif()

file(GLOB preset_paths "${INPUT_DIR}/*.wrenfieldpreset")
list(SORT preset_paths)
foreach(path IN LISTS preset_paths)
    get_filename_component(file_name "${path}" NAME)
    if(NOT file_name IN_LIST ordered_names)
        list(APPEND ordered_names "${file_name}")
    endif()
endforeach()

# The lookup hash: h = h * 31 + byte (the byte as a signed 8-bit value), 32 bits with wrap-around.
function(resource_hash text out_var)
    string(HEX "${text}" hex)
    string(LENGTH "${hex}" hex_length)
    set(hash 0)
    set(position 0)
    while(position LESS hex_length)
        string(SUBSTRING "${hex}" ${position} 2 byte_hex)
        math(EXPR byte "0x${byte_hex}")
        if(byte GREATER 127)
            math(EXPR byte "${byte} - 256")
        endif()
        math(EXPR hash "(${hash} * 31 + ${byte}) & 0xFFFFFFFF")
        math(EXPR position "${position} + 2")
    endwhile()
    set(${out_var} ${hash} PARENT_SCOPE)
endfunction()

set(arrays "")
set(resource_names "")
set(file_names "")
set(cases "")
set(seen_hashes)
set(index 0)
foreach(file_name IN LISTS ordered_names)
    string(REPLACE "." "_" resource_name "${file_name}")
    resource_hash("${resource_name}" hash)
    if(hash IN_LIST seen_hashes)
        message(FATAL_ERROR "Two embedded resource names share the hash ${hash}: rename ${file_name}")
    endif()
    list(APPEND seen_hashes ${hash})

    file(READ "${INPUT_DIR}/${file_name}" content HEX)
    string(LENGTH "${content}" hex_length)
    math(EXPR size "${hex_length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${content}")

    string(APPEND arrays "// ${file_name}\nconst char resource${index}[] = { ${bytes} 0 };\n\n")
    string(APPEND resource_names "    \"${resource_name}\",\n")
    string(APPEND file_names "    \"${file_name}\",\n")
    string(APPEND cases "        case 0x")
    math(EXPR hash_hex "${hash}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${hash_hex}" 2 -1 hash_digits)
    string(APPEND cases "${hash_digits}u: size = ${size}; return resource${index};\n")
    math(EXPR index "${index} + 1")
endforeach()

if(index EQUAL 0)
    set(resource_names "    nullptr\n")
    set(file_names "    nullptr\n")
endif()

file(WRITE "${OUTPUT}.tmp" "// Generated at build time from resources/factory; edit those files, not this one.

#include \"resources/EmbeddedResources.h\"

namespace wrenfield
{
namespace
{
${arrays}} // namespace

const int embeddedResourceCount = ${index};

const char* const embeddedResourceNames[] = {
${resource_names}};

const char* const embeddedOriginalFileNames[] = {
${file_names}};

const char* findEmbeddedResource (const char* resourceName, int& size) noexcept
{
    size = 0;
    if (resourceName == nullptr || *resourceName == 0)
        return nullptr;

    unsigned int hash = 0;
    for (const char* c = resourceName; *c != 0; ++c)
        hash = 31u * hash + (unsigned int) (signed char) *c;

    switch (hash)
    {
${cases}        default: break;
    }
    return nullptr;
}
} // namespace wrenfield
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
