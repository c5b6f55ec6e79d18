# The physiological norms (core): the norm tables, cKFA and cVozr, the group.
kormilus_core(kormilus_norms ${CMAKE_CURRENT_LIST_DIR}/norms.cpp)
target_link_libraries(kormilus_norms PUBLIC kormilus_recipes kormilus_link_base)
