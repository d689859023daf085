# The headers, the two libraries, the CMake package and vexzrt.pc. Nothing installed names the prefix, so
# the tree may be moved. Each back end is installed by vex_add_backend.

include(CMakePackageConfigHelpers)
set(package_directory ${CMAKE_INSTALL_LIBDIR}/cmake/vexzrt)

set_target_properties(vex7zrt PROPERTIES EXPORT_NAME vexzrt BUILD_WITH_INSTALL_RPATH ON)
set_target_properties(vex7sys PROPERTIES EXPORT_NAME system BUILD_WITH_INSTALL_RPATH ON)
install(TARGETS vex7zrt vex7sys EXPORT vexzrt INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY inc/vex TYPE INCLUDE)

install(EXPORT vexzrt NAMESPACE vexzrt:: FILE vexzrtConfig.cmake DESTINATION ${package_directory})
write_basic_package_version_file(vexzrtConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vexzrtConfigVersion.cmake DESTINATION ${package_directory})

file(RELATIVE_PATH libdir_to_includedir ${CMAKE_INSTALL_FULL_LIBDIR} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/vexzrt.pc.in vexzrt.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vexzrt.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
