# The test win32_cross_compile. Run as:
#   cmake -DSOURCE_DIR=<repository> -DBUILD_DIR=<folder> -DPACKAGE_VERSION=<x.y.z> -DBUILD_NUMBER=<n> -P check.cmake
# Builds tests/host/win32_cross from scratch with the MinGW-w64 cross compiler and fails on any error or warning;
# then reads the resources back out of the program and checks its version block and manifest.
cmake_minimum_required(VERSION 3.25)
foreach(_tool x86_64-w64-mingw32-g++ x86_64-w64-mingw32-windres)
    find_program(_found_${_tool} ${_tool})
    if(NOT _found_${_tool})
        message(FATAL_ERROR "${_tool} is not installed (scripts/deps.sh installs the MinGW-w64 cross compiler)")
    endif()
endforeach()

function(_run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
    if(_result OR _out MATCHES "[Ww]arning")
        message(FATAL_ERROR "${what} failed (exit ${_result}):\n${_out}")
    endif()
endfunction()

_run("Configuring the Windows cross build" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/host/win32_cross -B ${BUILD_DIR}
     -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/toolchains/mingw-w64-x86_64.cmake
     -DKDS_SOURCE_DIR=${SOURCE_DIR} -DKDS_PACKAGE_VERSION=${PACKAGE_VERSION} -DKDS_BUILD_NUMBER=${BUILD_NUMBER})
# From scratch every time: a warning of an earlier run must not pass unseen because nothing is rebuilt.
_run("The Windows cross build" ${CMAKE_COMMAND} --build ${BUILD_DIR} --clean-first)

# What the executable carries, as a resource script.
execute_process(COMMAND x86_64-w64-mingw32-windres -J coff -O rc -i ${BUILD_DIR}/win32_link_check.exe
                RESULT_VARIABLE _result OUTPUT_VARIABLE _resources ERROR_VARIABLE _error)
if(_result)
    message(FATAL_ERROR "Reading the program's resources failed:\n${_error}")
endif()
string(REPLACE "." ", " _commas "${PACKAGE_VERSION}")
set(_expected
    "101 14 /* RT_GROUP_ICON */"
    "FILEVERSION ${_commas}, ${BUILD_NUMBER}"
    "PRODUCTVERSION ${_commas}, ${BUILD_NUMBER}"
    "VALUE \"FileVersion\", \"${PACKAGE_VERSION}+${BUILD_NUMBER}\""
    "VALUE \"ProductVersion\", \"${PACKAGE_VERSION}+${BUILD_NUMBER}\""
    "VALUE \"CompanyName\", \"com.vazzik.brolt\""
    "VALUE \"ProductName\", \"Vazzik Brolt\""
    "VALUE \"OriginalFilename\", \"vazzik_brolt.exe\""
    "VALUE \"Translation\", 0x409, 1252"
    # The manifest (resource 1 of type 24): as the invoking user without UI access, per-monitor DPI awareness
    # (version 2), Windows 10.
    "1 24 /* RT_MANIFEST */"
    "level=\"\"asInvoker\"\" uiAccess=\"\"false\"\""
    ">PerMonitorV2</dpiAwareness>"
    "<supportedOS Id=\"\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"\"/>")
foreach(_text IN LISTS _expected)
    string(FIND "${_resources}" "${_text}" _at)
    if(_at LESS 0)
        message(FATAL_ERROR "The program's resources lack ${_text}")
    endif()
endforeach()
message(STATUS "Windows cross build and resources: fine")
