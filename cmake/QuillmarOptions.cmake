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

set(_sanitizers)
foreach(_option QUILLMAR_SANITIZE QUILLMAR_SANITIZE_THREAD QUILLMAR_SANITIZE_REALTIME)
    if(${_option})
        list(APPEND _sanitizers ${_option})
    endif()
endforeach()
list(LENGTH _sanitizers _sanitizerCount)
if(_sanitizerCount GREATER 1)
    message(FATAL_ERROR "${_sanitizers} cannot be combined: one sanitizer build at a time")
endif()

if(QUILLMAR_SANITIZE_REALTIME)
    # RealtimeSanitizer: every function marked QUILLMAR_NONBLOCKING (the audio
    # path) is watched while it runs, and any allocation, lock, wait or system
    # call under it, in our code or the framework's, is reported and ends the
    # process. Applied to every target so that the framework's calls are seen.
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 20)
        message(FATAL_ERROR "QUILLMAR_SANITIZE_REALTIME needs clang 20 or later (CC=clang-22 CXX=clang++-22)")
    endif()
    add_compile_options(-fsanitize=realtime -fno-omit-frame-pointer)
    add_link_options(-fsanitize=realtime)
    add_compile_definitions(QUILLMAR_SANITIZE_REALTIME=1)
endif()

if(QUILLMAR_SANITIZE_THREAD)
    # ThreadSanitizer, for the tests whose threads meet: the audio thread with
    # the host's automation, state and program threads, the editor's timer,
    # the shared skin, one bank store shared by several instances.
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

if(QUILLMAR_SANITIZE)
    # Applied to every target, JUCE's sources included, so that the runtime sees
    # every allocation and every call.
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 19)
    # Clang 19 and later check a function template's body where it is written:
    # the framework's AudioPluginInstance has a constructor template that never
    # compiles, and is never instantiated. Checking bodies only where they are
    # instantiated, as older compilers did in effect, accepts the header.
    add_compile_options(-fdelayed-template-parsing)
endif()

# Warnings for our own files only: JUCE's module sources compile into the same
# targets and are not ours to fix.
get_target_property(_juceWarnings juce::juce_recommended_warning_flags INTERFACE_COMPILE_OPTIONS)
set(QUILLMAR_WARNING_FLAGS ${_juceWarnings} -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 20)
    # What newer clang reports in the framework's 7.0.5 headers and macros, which
    # our files include: literal operators declared the old way (juce_Grid.h),
    # lambda locals shadowing the enclosing ones (the value tree state's header),
    # main declared extern "C" (START_JUCE_APPLICATION). And the layout editor's
    # own pointer to its processor carries the name of the framework editor's
    # public reference, which it holds the same processor in. The GNU C++
    # library's own std::stable_sort calls its std::get_temporary_buffer, which
    # it marks deprecated, and clang reports that where our code sorts: left a
    # warning, not an error (the GCC builds still fail on what we deprecate).
    list(APPEND QUILLMAR_WARNING_FLAGS -Wno-deprecated-literal-operator -Wno-shadow-uncaptured-local -Wno-main -Wno-shadow-field
        -Wno-error=deprecated-declarations)
endif()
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
