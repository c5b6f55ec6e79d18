# The two kinds of library every subsystem under src/ is made of. Each records
# itself in a global list, from which bench/ and fuzz/ link all of them.

# kormilus_core(<name> <sources>): a subsystem's core, a static library over
# the standard library and QtCore only.
function(kormilus_core name)
    if(NOT ARGN)
        message(FATAL_ERROR "kormilus_core(${name}): no sources")
    endif()
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC Qt6::Core)
    set_property(GLOBAL APPEND PROPERTY KORMILUS_CORE_LIBRARIES ${name})
endfunction()

# kormilus_adapter(<name> [QT <modules>] [QT_PRIVATE <modules>] SOURCES <files>):
# a subsystem's Qt adapter (widgets, sockets, printers, the tray). QT names the
# Qt modules its headers show (linked publicly), QT_PRIVATE those only its
# sources use.
function(kormilus_adapter name)
    cmake_parse_arguments(A "" "" "QT;QT_PRIVATE;SOURCES" ${ARGN})
    if(A_UNPARSED_ARGUMENTS OR NOT A_SOURCES OR NOT (A_QT OR A_QT_PRIVATE))
        message(FATAL_ERROR "kormilus_adapter(${name}): needs SOURCES and QT or QT_PRIVATE modules")
    endif()
    add_library(${name} STATIC ${A_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    list(TRANSFORM A_QT PREPEND Qt6::)
    list(TRANSFORM A_QT_PRIVATE PREPEND Qt6::)
    target_link_libraries(${name} PUBLIC Qt6::Core ${A_QT} PRIVATE ${A_QT_PRIVATE})
    set_property(GLOBAL APPEND PROPERTY KORMILUS_QT_LIBRARIES ${name})
endfunction()
