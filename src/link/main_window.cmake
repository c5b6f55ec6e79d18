# The main window fFeat: its rules as a core, the window itself as an adapter.
kormilus_core(kormilus_main_window
    main_window_logic.cpp
)
target_link_libraries(kormilus_main_window PUBLIC kormilus_link kormilus_tray)
target_compile_definitions(kormilus_main_window PRIVATE
    KORMILUS_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    KORMILUS_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    KORMILUS_VERSION_PATCH=${PROJECT_VERSION_PATCH})

if(KORMILUS_GUI)
    kormilus_adapter(kormilus_main_window_qt
        f_feat.cpp
        main_window_translation.cpp
    )
    target_link_libraries(kormilus_main_window_qt PUBLIC
        kormilus_main_window kormilus_link_qt kormilus_link_net kormilus_tray_qt kormilus_recipes_qt)
    qt_add_resources(kormilus_main_window_qt main_window_icons
        PREFIX /kormilus
        FILES main_window_icon.svg)
endif()
