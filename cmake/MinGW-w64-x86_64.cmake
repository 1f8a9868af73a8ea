# Toolchain for the Windows x64 bundle, cross-built on Debian with MinGW-w64.
#
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW-w64-x86_64.cmake
#
# The posix-thread flavour of the compilers is required: JUCE uses std::thread
# and std::mutex, which the win32-thread flavour lacks. The C and C++ runtimes
# are linked statically so that Quillmar.vst3 and the test programs load on a
# Windows machine that has no MinGW DLLs. Programs built here run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(QUILLMAR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILLMAR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLMAR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLMAR_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${QUILLMAR_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${QUILLMAR_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

set(_quillmarStaticRuntime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_quillmarStaticRuntime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_quillmarStaticRuntime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_quillmarStaticRuntime}")
unset(_quillmarStaticRuntime)

# Test programs, and anything else CMake must run for the target, run under Wine.
find_program(QUILLMAR_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(QUILLMAR_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLMAR_WINE})
endif()

# Target libraries and headers come from the MinGW sysroot; Debian's JUCE
# package config lives in the build machine's multiarch folder, and its native
# juceaide serves the cross build unchanged. Packages are searched in both roots,
# programs only on the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QUILLMAR_MINGW_TRIPLE} /usr/lib/x86_64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "Debian's JUCE package config")
