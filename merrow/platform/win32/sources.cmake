# The Win32 layer: plain C++ over <windows.h>, no Qt, so that it can be checked without a Windows machine. On
# Windows these files are part of merrow; everywhere, the test win32_cross_compile (tests/host/win32_cross)
# compiles and links them with the MinGW-w64 cross compiler from this same list.
set(MERROW_WIN32_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/win32_platform.h ${CMAKE_CURRENT_LIST_DIR}/win32_platform.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32_crash_filter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32_printer_enum_io.h ${CMAKE_CURRENT_LIST_DIR}/win32_printer_enum_io.cpp)
# The system libraries they call.
set(MERROW_WIN32_LIBRARIES crypt32 wintrust shell32 advapi32 psapi user32 ole32 winspool)
if(WIN32)
    list(APPEND MERROW_SOURCES ${MERROW_WIN32_SOURCES})
    # Linked once the target exists.
    cmake_language(DEFER CALL target_link_libraries merrow PRIVATE ${MERROW_WIN32_LIBRARIES})
endif()
