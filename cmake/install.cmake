# Where things are installed (the usual GNU folders) and how manual pages and
# changelogs are prepared for it.

include(GNUInstallDirs)

# kormilus_gzip(<source> <compressed file>): compresses as Debian keeps manual
# pages and changelogs (no name, no time stamp). Done while configuring, so
# that what is installed exists whatever was built before `cmake --install` or
# cpack; a change of the source configures again.
function(kormilus_gzip source compressed)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    if(${source} IS_NEWER_THAN ${compressed})
        execute_process(COMMAND gzip -9n -c ${source} OUTPUT_FILE ${compressed}
            COMMAND_ERROR_IS_FATAL ANY)
    endif()
endfunction()

# kormilus_install_man(<page> <section folder under the man folder>): the page with
# the version filled in, compressed.
function(kormilus_install_man page destination)
    get_filename_component(name ${page} NAME)
    string(REPLACE "/" "_" tag ${destination})
    set(configured ${CMAKE_BINARY_DIR}/man/${tag}/${name})
    configure_file(${page} ${configured} @ONLY)
    kormilus_gzip(${configured} ${configured}.gz)
    install(FILES ${configured}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${destination})
endfunction()
