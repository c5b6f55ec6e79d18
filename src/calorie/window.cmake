# The calorie request window: its layout rules (core) and the window itself.
kormilus_core(kormilus_calorie_layout
    window_layout.cpp
)
