# The libraries Debian's JUCE takes from the system instead of compiling its own
# copies, for the Windows x64 build: zlib from libz-mingw-w64-dev, libpng and
# libjpeg-turbo cross-built once from Debian's source packages into the build
# folder by scripts/build-windows-deps.sh (they are never committed).
set(QUILLMAR_WINDOWS_DEPS_DIR "${CMAKE_BINARY_DIR}/windows-deps")
set(_sysroot "/usr/x86_64-w64-mingw32")

if(NOT EXISTS "${QUILLMAR_WINDOWS_DEPS_DIR}/.installed")
    message(STATUS "Cross-building libpng and libjpeg-turbo into ${QUILLMAR_WINDOWS_DEPS_DIR}")
endif()
execute_process(
    COMMAND bash "${PROJECT_SOURCE_DIR}/scripts/build-windows-deps.sh"
            "${QUILLMAR_WINDOWS_DEPS_DIR}" "${CMAKE_CURRENT_LIST_DIR}/MinGW-w64-x86_64.cmake"
    RESULT_VARIABLE _depsResult)
if(NOT _depsResult EQUAL 0)
    message(FATAL_ERROR "Could not build the Windows image libraries (see the output above)")
endif()

foreach(_lib png16 jpeg)
    if(NOT EXISTS "${QUILLMAR_WINDOWS_DEPS_DIR}/lib/lib${_lib}.a")
        message(FATAL_ERROR "lib${_lib}.a is missing from ${QUILLMAR_WINDOWS_DEPS_DIR}")
    endif()
endforeach()

# The container layer finds zlib with find_package: make that the same static
# library, not the DLL's import library beside it (both define every zlib
# function, and the programs that link the two fail).
set(ZLIB_LIBRARY "${_sysroot}/lib/libz.a" CACHE FILEPATH "zlib, static, as the image libraries link it" FORCE)
set(ZLIB_LIBRARY_RELEASE "${_sysroot}/lib/libz.a" CACHE FILEPATH "zlib, static, as the image libraries link it" FORCE)
set(ZLIB_INCLUDE_DIR "${_sysroot}/include" CACHE PATH "zlib's headers" FORCE)

# Linked by everything that links the product, after the product library, so
# that JUCE's PNG and JPEG loaders and its zip streams resolve against them.
add_library(quillmar_windows_system_libs INTERFACE)
target_include_directories(quillmar_windows_system_libs SYSTEM INTERFACE "${QUILLMAR_WINDOWS_DEPS_DIR}/include")
target_link_libraries(quillmar_windows_system_libs INTERFACE
    "${QUILLMAR_WINDOWS_DEPS_DIR}/lib/libpng16.a"
    "${QUILLMAR_WINDOWS_DEPS_DIR}/lib/libjpeg.a"
    "${_sysroot}/lib/libz.a")
# Debian's JUCE also takes FLAC and Ogg Vorbis from the system. The product reads
# no audio files, so the Windows build leaves those two codecs out instead of
# cross-building two more libraries.
target_compile_definitions(quillmar_windows_system_libs INTERFACE JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)
target_link_libraries(quillmar_options INTERFACE quillmar_windows_system_libs)
unset(_sysroot)
unset(_depsResult)
