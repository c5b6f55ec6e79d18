# Tests of the calorie request window.
kormilus_test(NAME calorie_window_rules_test
    SOURCES window_layout_test.cpp energy_rules_test.cpp
    LIBS kormilus_calorie_window)
kormilus_test(NAME calorie_f_energy_test SOURCES f_energy_test.cpp
    LIBS kormilus_calorie_qt GUI LABEL integration)
