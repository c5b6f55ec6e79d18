# Tests of the physiological norms.
kormilus_test(NAME calorie_norms_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/norms_test.cpp
    LIBS kormilus_norms)
