# kds_use_test_pch(<target> [OWNER])
# Gives a target the tests' one precompiled header (tests/support/test_pch.h): the owner (kds_test_support)
# builds it, every other test target reuses that file instead of compiling its own. GCC takes a reused
# header only when the macros it depends on are the same in both targets; Qt Test defines two that differ per
# folder (the paths of QFINDTESTDATA, which then searches beside the test's source file), so every test
# target leaves them undefined.
function(kds_use_test_pch target)
    cmake_parse_arguments(ARG "OWNER" "" "" ${ARGN})
    target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
    if(ARG_OWNER)
        target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/test_pch.h)
    else()
        target_precompile_headers(${target} REUSE_FROM kds_test_support)
        # A test program's own moc list is empty (its classes include their .moc files): loading the 200 MB
        # header for that file alone took seconds per program, compiling it bare takes a moment.
        set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                                    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()

# The command that runs a program-level test in a network namespace of its own (tests/support/private_network.sh):
# other programs on the machine cannot answer what it sends, and nothing it sends leaves the machine.
if(UNIX)
    set(KDS_PRIVATE_NETWORK_COMMAND ${PROJECT_SOURCE_DIR}/tests/support/private_network.sh)
else()
    set(KDS_PRIVATE_NETWORK_COMMAND)
endif()

# kds_add_test(<name> [GUI] [PRIVATE_NETWORK] SOURCES <files...> [LIBS <targets...>])
# One Qt Test executable holding several test classes (registered with KDS_TEST_CLASS), registered with
# CTest and run offscreen in a fixed time zone. GUI gives it a QGuiApplication instead of a QCoreApplication.
# PRIVATE_NETWORK runs it in a network namespace of its own: for tests that start the program, or build the
# application over the machine's own network (its LAN search, its pings).
function(kds_add_test name)
    cmake_parse_arguments(ARG "GUI;PRIVATE_NETWORK" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        set(_main kds_test_main_gui)
    else()
        set(_main kds_test_main)
    endif()
    target_link_libraries(${name} PRIVATE ${_main} kds_build_flags kds_test_support Qt6::Test ${ARG_LIBS})
    kds_use_test_pch(${name})
    # With KDS_UNITY_BUILD the target's files are compiled as one or a few sources: the tests' helpers with
    # internal linkage need names unique in their target, as in the libraries (app/CMakeLists.txt).
    kds_unity_build(${name})
    # The test target's own folder, for files kept beside its tests (golden snapshots, QML fixtures). Not
    # __FILE__: a compiler cache may hand the compiler relative paths. The shared header never names it, so
    # the header stays reusable.
    target_compile_definitions(${name} PRIVATE KDS_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
    if(ARG_PRIVATE_NETWORK)
        add_test(NAME ${name} COMMAND ${KDS_PRIVATE_NETWORK_COMMAND} $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QTEST_DISABLE_STACK_DUMP=1;QT_QPA_PLATFORM=offscreen;TZ=Asia/Shanghai;LANG=C.UTF-8;QT_LOGGING_RULES=qt.qpa.*=false"
        TIMEOUT ${KDS_TEST_TIMEOUT})
endfunction()

# Adds every subfolder of the calling folder that has a CMakeLists.txt, in name order: the test tree mirrors
# app/ (a folder per layer, then per feature or area), so a new folder of tests needs no list to be edited.
function(kds_add_test_folders)
    cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
    file(GLOB _dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT _dirs)
    foreach(_dir IN LISTS _dirs)
        get_filename_component(_name ${_dir} NAME)
        if(IS_DIRECTORY ${_dir} AND EXISTS ${_dir}/CMakeLists.txt AND NOT _name IN_LIST ARG_EXCEPT)
            add_subdirectory(${_dir})
        endif()
    endforeach()
endfunction()
