# receipts_add_test(<name> SOURCES <files...> [LIBS <libs...>] [BOTH_KINDS])
# One line registers a test. A test links the library of the folder it sits in
# (core/<subsystem>/tests or ui/<subsystem>/tests), so core tests run without widgets.
# Every test runs headless, on a temporary program folder of its own (see tests/support).
# BOTH_KINDS runs the same program a second time as <name>_pg against a throwaway PostgreSQL
# server (RECEIPTS_TEST_DATABASE=postgresql makes TestEnvironment use a fresh server database).

# What every test process runs with. QtTest's own limit of five minutes a test function is lifted:
# on a loaded machine the long functions can pass it, and ctest's TIMEOUT is the one limit.
set(RECEIPTS_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0;QTEST_FUNCTION_TIMEOUT=86400000;RECEIPTS_SOURCE_DIR=${PROJECT_SOURCE_DIR}")

function(receipts_add_test name)
    if(NOT RECEIPTS_TESTS)
        return()
    endif()
    cmake_parse_arguments(T "BOTH_KINDS" "" "SOURCES;LIBS" ${ARGN})
    get_filename_component(subsystem_dir ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
    get_filename_component(subsystem ${subsystem_dir} NAME)
    get_filename_component(layer_dir ${subsystem_dir} DIRECTORY)
    get_filename_component(layer ${layer_dir} NAME)
    set(files ${T_SOURCES})
    list(TRANSFORM files PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    receipts_check_includes(${layer} ${subsystem} ${files})
    add_executable(${name} ${T_SOURCES})
    target_compile_options(${name} PRIVATE ${RECEIPTS_WARNINGS})
    target_link_libraries(${name} PRIVATE receipts_${layer}_${subsystem} receipts_testsupport Qt6::Test ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${RECEIPTS_TEST_ENVIRONMENT}"
        TIMEOUT 300)
    if(T_BOTH_KINDS)
        add_test(NAME ${name}_pg COMMAND ${name})
        set_tests_properties(${name}_pg PROPERTIES
            ENVIRONMENT "${RECEIPTS_TEST_ENVIRONMENT};RECEIPTS_TEST_DATABASE=postgresql"
            LABELS postgresql
            TIMEOUT 300)
    endif()
endfunction()
