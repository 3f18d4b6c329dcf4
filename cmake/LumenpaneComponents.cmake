# Helpers that keep each folder's CMakeLists.txt to a few lines.
#
# A component is a static, position-independent library built from the .cpp
# files of one folder. Platform components are gathered whole into the shared
# library LumenpanePlatform; library components into the shared library
# Lumenpane. Tests link the components they exercise directly.

set_property(GLOBAL PROPERTY LP_PLATFORM_COMPONENTS "")
set_property(GLOBAL PROPERTY LP_LIBRARY_COMPONENTS "")

# A folder the build lists must exist: a missing one stops the configure
# rather than leaving its component out.
function(lp_add_folder dir)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    message(FATAL_ERROR "${dir} is listed in the build but has no CMakeLists.txt")
  endif()
  add_subdirectory(${CMAKE_SOURCE_DIR}/${dir})
endfunction()

# lp_add_component(<name> KIND platform|library [DEPS <targets>...]
#                  [SOURCES <files>...] [EXCLUDE <files>...])
# Builds target lp_<name> from the folder's sources, or from SOURCES alone
# when given; EXCLUDE leaves files out (those another component of the same
# folder builds). KIND library compiles with hidden visibility: only
# LP_EXPORT names leave libLumenpane.so.
function(lp_add_component name)
  cmake_parse_arguments(ARG "" "KIND" "DEPS;SOURCES;EXCLUDE" ${ARGN})
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(NOT sources)
    # A folder with headers only so far.
    add_library(lp_${name} INTERFACE)
    target_include_directories(lp_${name} INTERFACE
      $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/Src>
      $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/Src/platform>)
    target_link_libraries(lp_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(lp_${name} STATIC ${sources})
  target_include_directories(lp_${name} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/Src>
    $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/Src/platform>)
  target_link_libraries(lp_${name} PUBLIC ${ARG_DEPS})
  if(ARG_KIND STREQUAL "library")
    set_target_properties(lp_${name} PROPERTIES
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_compile_definitions(lp_${name} PRIVATE LUMENPANE_BUILDING_LIBRARY)
    set_property(GLOBAL APPEND PROPERTY LP_LIBRARY_COMPONENTS lp_${name})
  else()
    set_property(GLOBAL APPEND PROPERTY LP_PLATFORM_COMPONENTS lp_${name})
  endif()
endfunction()

# The external libraries that components link, directly or through other
# components, without the components themselves.
function(lp_external_dependencies out)
  set(result "")
  set(pending ${ARGN})
  set(seen "")
  while(pending)
    list(POP_FRONT pending component)
    if(component IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${component})
    get_target_property(deps ${component} INTERFACE_LINK_LIBRARIES)
    foreach(dep ${deps})
      if(dep MATCHES "^lp_")
        list(APPEND pending ${dep})
      elseif(dep)
        list(APPEND result ${dep})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# A shared library made of the objects of the given components.
function(lp_shared_library_from target)
  set(objects "")
  foreach(component ${ARGN})
    list(APPEND objects $<TARGET_OBJECTS:${component}>)
  endforeach()
  add_library(${target} SHARED ${CMAKE_SOURCE_DIR}/cmake/empty.cpp ${objects})
  lp_external_dependencies(external ${ARGN})
  target_link_libraries(${target} PRIVATE ${external})
endfunction()

function(lp_link_platform_library)
  get_property(components GLOBAL PROPERTY LP_PLATFORM_COMPONENTS)
  lp_shared_library_from(LumenpanePlatform ${components})
  target_link_libraries(LumenpanePlatform PUBLIC Boost::headers)
  target_include_directories(LumenpanePlatform INTERFACE
    $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/Src/platform>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/Lumenpane/platform>)
  add_library(Lumenpane::Platform ALIAS LumenpanePlatform)
endfunction()

function(lp_link_library)
  get_property(components GLOBAL PROPERTY LP_LIBRARY_COMPONENTS)
  lp_shared_library_from(Lumenpane ${components})
  set_target_properties(Lumenpane PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  target_link_libraries(Lumenpane PUBLIC LumenpanePlatform)
  target_include_directories(Lumenpane INTERFACE
    $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/Src/api>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  add_library(Lumenpane::Lumenpane ALIAS Lumenpane)
endfunction()

# lp_add_test(<name> SOURCES <files>... LIBS <targets>... [NEEDS_DISPLAY]
#             [ALSO_AT_DEPTH_30] [BUILDS_DEVICE_PROGRAMS <gtest filter>])
# One GoogleTest program per test folder; NEEDS_DISPLAY marks tests that
# talk to an X server, so they run one program at a time. ALSO_AT_DEPTH_30
# runs the whole program once more against a private depth-30 server, where
# 10-bit configs exist. Every test carries its folder below Tests as a label
# ("probe/launcher"), so `ctest -L` picks tests by the code they cover.
# BUILDS_DEVICE_PROGRAMS labels the cases the filter picks
# "<folder>/device_programs" instead: cases that build an OpenCL program, which
# Tools/test runs first, one at a time, so that the parallel run finds the
# compiler's cache filled.
function(lp_add_test name)
  cmake_parse_arguments(ARG "NEEDS_DISPLAY;ALSO_AT_DEPTH_30" "BUILDS_DEVICE_PROGRAMS"
    "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/Tests)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/Tests ${CMAKE_CURRENT_SOURCE_DIR})
  set(properties TIMEOUT 120 LABELS ${folder})
  if(ARG_NEEDS_DISPLAY)
    list(APPEND properties RESOURCE_LOCK x_display)
  endif()
  if(ARG_BUILDS_DEVICE_PROGRAMS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_BUILDS_DEVICE_PROGRAMS}"
      PROPERTIES ${properties})
    # One label, below the folder's, so that -L picks them by either.
    list(APPEND properties LABELS ${folder}/device_programs)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_BUILDS_DEVICE_PROGRAMS}"
      PROPERTIES ${properties})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  endif()
  if(ARG_ALSO_AT_DEPTH_30)
    add_test(NAME ${name}_depth30
      COMMAND env -u DISPLAY LUMENPANE_XVFB_DEPTH=30
              ${CMAKE_SOURCE_DIR}/Tools/with-display $<TARGET_FILE:${name}>)
    # One depth-30 server at a time: two would race for a display number.
    set_tests_properties(${name}_depth30 PROPERTIES TIMEOUT 120 RESOURCE_LOCK xvfb_depth30
      LABELS ${folder})
  endif()
endfunction()
