list(APPEND MERROW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/stack_trace.h ${CMAKE_CURRENT_LIST_DIR}/stack_trace.cpp
    ${CMAKE_CURRENT_LIST_DIR}/crash_strings.h
    ${CMAKE_CURRENT_LIST_DIR}/crash_snapshot.h ${CMAKE_CURRENT_LIST_DIR}/crash_snapshot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/crash_file_writer.h ${CMAKE_CURRENT_LIST_DIR}/crash_file_writer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/last_words.h ${CMAKE_CURRENT_LIST_DIR}/last_words.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fatal_signal.h ${CMAKE_CURRENT_LIST_DIR}/fatal_signal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/crash_ui.h ${CMAKE_CURRENT_LIST_DIR}/crash_ui.cpp
    ${CMAKE_CURRENT_LIST_DIR}/crash_handler.h ${CMAKE_CURRENT_LIST_DIR}/crash_handler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/crash_guarded_application.h ${CMAKE_CURRENT_LIST_DIR}/crash_guarded_application.cpp)
# The crash screens, loaded without the application's QML module (they must show when it cannot start).
set(MERROW_CRASH_QML_DIR ${CMAKE_CURRENT_LIST_DIR}/qml)
set(MERROW_CRASH_QML)
foreach(_qml CrashPalette CrashButton CrashMark CrashNotice CrashDetailsDialog StartupErrorPage ErrorCard)
    list(APPEND MERROW_CRASH_QML ${MERROW_CRASH_QML_DIR}/${_qml}.qml)
endforeach()
# Declares the palette singleton to the folder's own QML.
list(APPEND MERROW_CRASH_QML ${MERROW_CRASH_QML_DIR}/qmldir)
