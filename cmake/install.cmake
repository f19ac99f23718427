# Installs the header, the library, a CMake package (find_package(installstats)
# gives installstats::installstats) and, natively, a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(INSTALLSTATS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/installstats)

install(TARGETS installstats EXPORT installstatsTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/installstats.h
  ${PROJECT_BINARY_DIR}/include/installstats_version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT installstatsTargets
  NAMESPACE installstats::
  DESTINATION ${INSTALLSTATS_CMAKE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/installstatsConfig.cmake.in
  ${PROJECT_BINARY_DIR}/installstatsConfig.cmake
  INSTALL_DESTINATION ${INSTALLSTATS_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/installstatsConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/installstatsConfig.cmake
  ${PROJECT_BINARY_DIR}/installstatsConfigVersion.cmake
  DESTINATION ${INSTALLSTATS_CMAKE_DIR})

if(NOT WIN32)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/installstats.pc.in
    ${PROJECT_BINARY_DIR}/installstats.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/installstats.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
