# The headers a host includes, as they are installed below <prefix>/include:
# the public header, the surface interfaces it declares the host's calls
# with, and the whole folder of stand-in headers.
set(LP_PUBLIC_HEADER ${CMAKE_SOURCE_DIR}/Src/api/Lumenpane.h)
set(LP_PUBLIC_SURFACE_HEADERS
  ${CMAKE_SOURCE_DIR}/Src/surface/FieldDisplay.h
  ${CMAKE_SOURCE_DIR}/Src/surface/ISurface.h
  ${CMAKE_SOURCE_DIR}/Src/surface/IFullScreenSurface.h
  ${CMAKE_SOURCE_DIR}/Src/surface/IWeakReferenceCapable.h)
set(LP_PLATFORM_HEADER_FOLDER ${CMAKE_SOURCE_DIR}/Src/platform)
