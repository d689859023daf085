# How back ends, tests and their plug-in doubles are declared.

# vex_add_plugin(<short name> SOURCES ... [LIBRARIES ...]): lib<short name>.so, which exports nothing
# and makes itself known through a VEXPluginRegistration.
function(vex_add_plugin name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
    add_library(${name} MODULE ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE vex7zrt ${arg_LIBRARIES})
    target_link_options(${name} PRIVATE LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/plugin.map)
endfunction()

# vex_add_backend(<short name> SOURCES ... [LIBRARIES ...]): a plug-in that ships beside the library.
function(vex_add_backend name)
    vex_add_plugin(${name} ${ARGN})
    set_target_properties(${name} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
    add_dependencies(product ${name})
    install(TARGETS ${name} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endfunction()

# vex_add_double(<target> [NAME <short name>] SOURCES ... [LIBRARIES ...]): a plug-in for tests, built as
# tests/plugins/<target>/lib<short name>.so, where the library does not find it by accident.
function(vex_add_double target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" NAME "")
    vex_add_plugin(${target} ${arg_UNPARSED_ARGUMENTS})
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/plugins/${target})
    if(arg_NAME)
        set_target_properties(${target} PROPERTIES OUTPUT_NAME ${arg_NAME})
    endif()
endfunction()

# vex_add_tests(<target> SOURCES ... [LIBRARIES ...] [NEEDS <other targets>]): a GoogleTest program.
# ctest runs each of its tests in a process of its own.
function(vex_add_tests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES;NEEDS")
    add_executable(${target} ${arg_SOURCES})
    target_link_libraries(${target} PRIVATE test_support ${arg_LIBRARIES})
    add_dependencies(${target} product ${arg_NEEDS})
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
