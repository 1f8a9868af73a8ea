# cmake -DMODULE=<dll> -DOBJDUMP=<objdump> -P CheckWindowsModule.cmake
#
# Checks a built Windows plug-in module as a host machine would meet it: it
# lies in the VST3 bundle layout, exports the three entry points a VST3 host
# calls, and imports nothing but DLLs that every Windows installation has (no
# MinGW runtime, no image or compression library DLLs).
cmake_minimum_required(VERSION 3.22)

foreach(var MODULE OBJDUMP)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

if(NOT MODULE MATCHES "/Quillmar\\.vst3/Contents/x86_64-win/Quillmar\\.vst3$")
    message(FATAL_ERROR "The module is not at Quillmar.vst3/Contents/x86_64-win/Quillmar.vst3: ${MODULE}")
endif()
if(NOT EXISTS "${MODULE}")
    message(FATAL_ERROR "The module has not been built: ${MODULE}")
endif()

# objdump's headings in the C locale, which the patterns below read, whatever
# language the machine's user has chosen.
set(ENV{LC_ALL} C)
execute_process(COMMAND "${OBJDUMP}" -p "${MODULE}"
    OUTPUT_VARIABLE dump RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed: ${errors}")
endif()

set(failures "")

if(NOT dump MATCHES "file format pei-x86-64" OR NOT dump MATCHES "\n\t+DLL\n")
    string(APPEND failures "  not a 64-bit Windows DLL\n")
endif()

# Exports are listed as "\t[ordinal] name" lines (imports look different).
foreach(symbol GetPluginFactory InitDll ExitDll)
    if(NOT dump MATCHES "\n\t\\[ *[0-9]+\\] ${symbol}\n")
        string(APPEND failures "  does not export ${symbol}\n")
    endif()
endforeach()

set(systemDlls
    advapi32 bcrypt comctl32 comdlg32 crypt32 d2d1 d3d11 dwmapi dwrite dxgi gdi32
    imm32 kernel32 msvcrt ole32 oleaut32 opengl32 rpcrt4 setupapi shell32 shlwapi
    user32 uxtheme version winhttp wininet winmm ws2_32 wsock32)
string(REGEX MATCHALL "DLL Name: [^\n]+" importLines "${dump}")
if(importLines STREQUAL "")
    string(APPEND failures "  lists no imported DLLs (objdump output not understood)\n")
endif()
set(imports "")
foreach(line IN LISTS importLines)
    string(REGEX REPLACE "^DLL Name: " "" dll "${line}")
    string(STRIP "${dll}" dll)
    list(APPEND imports "${dll}")
    string(TOLOWER "${dll}" lower)
    string(REGEX REPLACE "\\.dll$" "" base "${lower}")
    if(NOT base IN_LIST systemDlls AND NOT base MATCHES "^api-ms-win-")
        string(APPEND failures "  imports ${dll}, which is not a Windows system DLL\n")
    endif()
endforeach()

if(NOT failures STREQUAL "")
    message(FATAL_ERROR "${MODULE}:\n${failures}")
endif()
list(JOIN imports ", " importList)
message(STATUS "Exports GetPluginFactory, InitDll, ExitDll; imports ${importList}")
