# Build settings shared by the product, its tests, tools and benchmarks.

# Everything that links the product links this, so tests compile exactly what ships.
add_library(quillmar_options INTERFACE)

# No link-time optimisation with MinGW: JUCE compiles its GUI module with
# -Wa,-mbig-obj, and binutils' LTO plugin cannot read big-object LTO files, so
# the archive ends up without a symbol index and nothing links.
# QUILLMAR_LTO=OFF is for quick development builds, whose links then cost a
# fraction of the time; the shipped and tested builds keep it on.
option(QUILLMAR_LTO "Link-time optimisation in Release builds" ON)
if(QUILLMAR_LTO AND (CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang") AND NOT MINGW)
    # GCC's plain -flto runs the link-time pass serially: let it use every core.
    target_compile_options(quillmar_options INTERFACE $<$<CONFIG:Release>:-flto=auto>)
    target_link_options(quillmar_options INTERFACE $<$<CONFIG:Release>:-flto=auto>)
endif()

if(QUILLMAR_SANITIZE AND QUILLMAR_SANITIZE_THREAD)
    message(FATAL_ERROR "QUILLMAR_SANITIZE and QUILLMAR_SANITIZE_THREAD cannot be combined")
endif()

if(QUILLMAR_SANITIZE_THREAD)
    # ThreadSanitizer, for the tests whose threads meet (program changes from
    # the plug-in host's thread while the message thread changes the library).
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

if(QUILLMAR_SANITIZE)
    # Applied to every target, JUCE's sources included, so that the runtime sees
    # every allocation and every call.
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Warnings for our own files only: JUCE's module sources compile into the same
# targets and are not ours to fix.
get_target_property(_juceWarnings juce::juce_recommended_warning_flags INTERFACE_COMPILE_OPTIONS)
set(QUILLMAR_WARNING_FLAGS ${_juceWarnings} -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    # GCC 12 reports a false dangling pointer inside juce::ListenerList's iterator.
    list(APPEND QUILLMAR_WARNING_FLAGS -Wno-dangling-pointer)
endif()

# quillmar_add_sources(<target> <file>...): adds our own sources to a target and
# compiles them, and only them, with the warning flags above.
function(quillmar_add_sources target)
    set(files)
    foreach(f IN LISTS ARGN)
        get_filename_component(abs "${f}" ABSOLUTE)
        list(APPEND files "${abs}")
    endforeach()
    target_sources(${target} PRIVATE ${files})
    set_source_files_properties(${files} TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_OPTIONS "${QUILLMAR_WARNING_FLAGS}")
endfunction()

if(WIN32 AND MINGW)
    include(${CMAKE_CURRENT_LIST_DIR}/QuillmarWindowsDeps.cmake)
endif()
