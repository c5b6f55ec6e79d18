# GoogleTest, and the one way a test binary is registered with CTest.

enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

# kormilus_test(NAME <name> SOURCES <files> LIBS <targets> [GUI] [LABEL unit|integration]
#               [TIMEOUT <seconds>])
# A unit test reaches a core without a display; an integration test drives real
# widgets, sockets or printers, so a GUI test (it needs a display, offscreen at
# least) names LABEL integration. The sanitizer build runs both, as the normal
# one does. Every binary links the shared main of tests/support (the GUI one for
# GUI tests) and lands in build/tests.
function(kormilus_test)
    cmake_parse_arguments(T "GUI" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(T_UNPARSED_ARGUMENTS OR NOT T_NAME OR NOT T_SOURCES)
        message(FATAL_ERROR "kormilus_test: needs NAME and SOURCES (${ARGN})")
    endif()
    if(T_GUI AND NOT KORMILUS_GUI)
        return()
    endif()
    if(NOT T_LABEL)
        set(T_LABEL unit)
    endif()
    if(T_GUI AND T_LABEL STREQUAL "unit")
        message(FATAL_ERROR "kormilus_test: ${T_NAME} needs a display (GUI): it is no unit test")
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    if(T_GUI)
        target_link_libraries(${T_NAME} PRIVATE kormilus_test_main_gui ${T_LIBS})
    else()
        target_link_libraries(${T_NAME} PRIVATE kormilus_test_main ${T_LIBS})
    endif()
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
endfunction()
