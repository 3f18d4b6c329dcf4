include(CMakePackageConfigHelpers)

install(TARGETS Lumenpane LumenpanePlatform EXPORT LumenpaneTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
include(${CMAKE_SOURCE_DIR}/cmake/LumenpanePublicHeaders.cmake)
install(FILES ${LP_PUBLIC_HEADER} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Lumenpane)
# The surface interfaces the public header declares; they include one
# another by bare name, so they work from here and from the source tree.
install(FILES ${LP_PUBLIC_SURFACE_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Lumenpane/surface)
install(DIRECTORY ${LP_PLATFORM_HEADER_FOLDER}/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Lumenpane/platform
  FILES_MATCHING PATTERN "*.h")
# The probe lives with the library, where the library looks for it when a
# host's own folder holds none.
if(TARGET CardProbe)
  file(RELATIVE_PATH lp_library_from_probe
    ${CMAKE_INSTALL_FULL_LIBEXECDIR}/Lumenpane ${CMAKE_INSTALL_FULL_LIBDIR})
  # It runs from here and from a host's own bin/ beside ../lib.
  set(lp_probe_rpath "$ORIGIN/${lp_library_from_probe}" "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  if(lp_sanitizer_runtime_dir)
    list(APPEND lp_probe_rpath ${lp_sanitizer_runtime_dir})
  endif()
  set_target_properties(CardProbe PROPERTIES INSTALL_RPATH "${lp_probe_rpath}")
  install(TARGETS CardProbe RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/Lumenpane)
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
