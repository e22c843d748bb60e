# Platform layer: small interfaces over what differs between Windows and the other systems.
list(APPEND MERROW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/deadline.h ${CMAKE_CURRENT_LIST_DIR}/deadline.cpp
    ${CMAKE_CURRENT_LIST_DIR}/free_memory.h ${CMAKE_CURRENT_LIST_DIR}/free_memory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/command_runner.h ${CMAKE_CURRENT_LIST_DIR}/command_runner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preferences_store.h ${CMAKE_CURRENT_LIST_DIR}/preferences_store.cpp
    ${CMAKE_CURRENT_LIST_DIR}/protected_store.h
    ${CMAKE_CURRENT_LIST_DIR}/system_services.h ${CMAKE_CURRENT_LIST_DIR}/system_services.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exe_launcher.h ${CMAKE_CURRENT_LIST_DIR}/exe_launcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_channel.h ${CMAKE_CURRENT_LIST_DIR}/window_channel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/desktop_windows.h ${CMAKE_CURRENT_LIST_DIR}/desktop_windows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/single_instance.h ${CMAKE_CURRENT_LIST_DIR}/single_instance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/termination_signal.h ${CMAKE_CURRENT_LIST_DIR}/termination_signal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_utils.h ${CMAKE_CURRENT_LIST_DIR}/window_utils.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spooler_printing.h ${CMAKE_CURRENT_LIST_DIR}/spooler_printing.cpp)
if(WIN32)
    # The Qt side of the Win32 layer (win32/sources.cmake lists the plain C++ side).
    list(APPEND MERROW_SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/protected_store_dpapi.cpp
        ${CMAKE_CURRENT_LIST_DIR}/desktop_windows_win.cpp)
else()
    list(APPEND MERROW_SOURCES ${CMAKE_CURRENT_LIST_DIR}/protected_store_keyfile.cpp)
    # The desktop's windows through the X server when the X client library is there.
    pkg_check_modules(XCB IMPORTED_TARGET xcb)
    if(XCB_FOUND)
        list(APPEND MERROW_SOURCES
            ${CMAKE_CURRENT_LIST_DIR}/desktop_windows_x11.h ${CMAKE_CURRENT_LIST_DIR}/desktop_windows_x11.cpp)
        cmake_language(DEFER CALL target_link_libraries merrow PRIVATE PkgConfig::XCB)
        cmake_language(DEFER CALL target_compile_definitions merrow PRIVATE KDS_HAVE_XCB)
    endif()
endif()
