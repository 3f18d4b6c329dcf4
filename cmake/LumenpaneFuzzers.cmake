# libFuzzer targets (Fuzz/<name>/). LUMENPANE_BUILD_FUZZERS=ON needs clang:
# the whole build is then instrumented for coverage, AddressSanitizer and
# UndefinedBehaviorSanitizer, and each target links libFuzzer's driver.

option(LUMENPANE_BUILD_FUZZERS "Build the libFuzzer targets under Fuzz (clang only)" OFF)

if(LUMENPANE_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "LUMENPANE_BUILD_FUZZERS needs clang (configure with CXX=clang++)")
  endif()
  if(LUMENPANE_SANITIZE)
    message(FATAL_ERROR "fuzz builds bring their own sanitizers; leave LUMENPANE_SANITIZE empty")
  endif()
  set(lp_fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_compile_options(-fsanitize=fuzzer-no-link ${lp_fuzz_sanitizers} -fno-omit-frame-pointer)
  add_link_options(${lp_fuzz_sanitizers})
endif()

# lp_add_fuzzer(<name> SOURCES <files>... LIBS <targets>...)
# Builds fuzz_<name>, run by `Tools/fuzz <name> SECONDS` over the folder's
# corpus/.
function(lp_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(fuzz_${name} ${ARG_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/Fuzz)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
endfunction()
