# The calorie request window: its rules and layout (core) and the window itself.
kormilus_core(kormilus_calorie_window
    window_layout.cpp
    energy_rules.cpp
)
target_link_libraries(kormilus_calorie_window PUBLIC kormilus_recipes kormilus_link_base)

if(KORMILUS_GUI)
    kormilus_adapter(kormilus_calorie_qt
        qt_controls.cpp
        f_energy.cpp
        calorie_side.cpp
    )
    target_link_libraries(kormilus_calorie_qt PUBLIC kormilus_calorie_window kormilus_norms
        kormilus_recipes_qt kormilus_search_qt kormilus_report_qt)
endif()
