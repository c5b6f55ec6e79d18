# Tests of the calorie request window.
kormilus_test(NAME calorie_window_layout_test SOURCES window_layout_test.cpp
    LIBS kormilus_calorie_window)
