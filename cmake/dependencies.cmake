# Qt 6 from Debian: the cores need QtCore and the sample server QtNetwork; the
# adapters, the client and the widget tests the rest.

if(KORMILUS_GUI)
    find_package(Qt6 6.4 REQUIRED COMPONENTS Core Network Widgets PrintSupport Test DBus)
    # The calorie window reads the frame the X11 window manager announces.
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(Xcb REQUIRED IMPORTED_TARGET xcb)
else()
    find_package(Qt6 6.4 REQUIRED COMPONENTS Core Network)
endif()
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)
