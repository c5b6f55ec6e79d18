# Tests of the main window: its rules without a display, then the real window.
kormilus_test(NAME link_main_window_logic_test SOURCES main_window_logic_test.cpp
    LIBS kormilus_main_window)
kormilus_test(NAME link_main_window_test SOURCES main_window_test.cpp
    LIBS kormilus_main_window_qt GUI LABEL integration)
