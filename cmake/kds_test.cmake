# kds_add_test(<name> [GUI] SOURCES <files...> [LIBS <targets...>])
# One Qt Test executable holding several test classes (registered with KDS_TEST_CLASS), registered with
# CTest and run offscreen in a fixed time zone. GUI gives it a QGuiApplication instead of a QCoreApplication.
function(kds_add_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
    target_link_libraries(${name} PRIVATE kds_build_flags kds_test_support Qt6::Test ${ARG_LIBS})
    if(ARG_GUI)
        target_compile_definitions(${name} PRIVATE KDS_TEST_GUI)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QTEST_DISABLE_STACK_DUMP=1;QT_QPA_PLATFORM=offscreen;TZ=Asia/Shanghai;LANG=C.UTF-8;QT_LOGGING_RULES=qt.qpa.*=false"
        TIMEOUT 300)
endfunction()
