# The Debian package kormilus-client: everything `cmake --install` puts under
# /usr, plus the autostart entry in /etc/xdg/autostart. Built by `cpack` in the
# build folder; the test install_package_test unpacks and checks it.

# Debian's documentation of every package, copyright and changelog, in the
# folder named after the package (not after the CMake project).
set(KORMILUS_PACKAGE_DOC ${CMAKE_BINARY_DIR}/packaging/doc)
file(COPY ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${KORMILUS_PACKAGE_DOC})
kormilus_gzip(${CMAKE_CURRENT_LIST_DIR}/changelog ${KORMILUS_PACKAGE_DOC}/changelog.gz)
install(FILES ${KORMILUS_PACKAGE_DOC}/copyright ${KORMILUS_PACKAGE_DOC}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/kormilus-client)

# dpkg treats files under /etc as the administrator's: an autostart entry
# switched off there survives an upgrade.
file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles
    "/etc/xdg/autostart/${KORMILUS_APP_ID}.desktop\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kormilus-client)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "workstation client of the recipe server: calorie calculation")
# The synopsis comes from the summary; CPack indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The client lives in the notification area and talks to a recipe server over
one TCP connection. It shows the protein, fat, carbohydrates and energy value
of a dish for a typed portion, collects up to 25 dishes into a report for a
chosen norm group and prints it on one A4 page. The user interface is in
Russian.

The package also holds kormilus-demo-server, a sample recipe server with demo
data, to try the client without the product's server.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kormilus developers <kormilus@example.org>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so invisible to dpkg-shlibdeps: the SVG icon engine (the
# window and tray icon), Qt's Russian texts (the standard buttons, --help) and
# the fonts the window and the report are laid out for.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-translations-l10n, fonts-liberation, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
