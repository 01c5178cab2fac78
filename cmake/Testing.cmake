# receipts_add_test(<name> SOURCES <files...> [GUI] [LIBS <libs...>])
# One line registers a test. Core tests run without widgets; GUI tests link the screens.
# Every test runs headless, on a temporary program folder of its own (see tests/support).
function(receipts_add_test name)
    if(NOT RECEIPTS_TESTS)
        return()
    endif()
    cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_compile_options(${name} PRIVATE ${RECEIPTS_WARNINGS})
    target_link_libraries(${name} PRIVATE receipts_testsupport Qt6::Test ${T_LIBS})
    if(T_GUI)
        target_link_libraries(${name} PRIVATE receipts_widgets)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0;RECEIPTS_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
        TIMEOUT 300)
endfunction()
