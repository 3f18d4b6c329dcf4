include(CMakePackageConfigHelpers)

install(TARGETS Lumenpane LumenpanePlatform EXPORT LumenpaneTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/Src/api/Lumenpane.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Lumenpane)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Src/platform/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Lumenpane/platform
  FILES_MATCHING PATTERN "*.h")
if(TARGET CardProbe)
  install(TARGETS CardProbe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(EXPORT LumenpaneTargets NAMESPACE Lumenpane::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Lumenpane)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/LumenpaneConfig.cmake.in
  ${CMAKE_BINARY_DIR}/LumenpaneConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Lumenpane)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/LumenpaneConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/LumenpaneConfig.cmake
  ${CMAKE_BINARY_DIR}/LumenpaneConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Lumenpane)
