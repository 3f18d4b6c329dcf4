# Sanitizer builds. LUMENPANE_SANITIZE=address instruments everything with
# AddressSanitizer and UndefinedBehaviorSanitizer (with clang, whose checks
# include float-to-integer conversions; Tools/test configures it so), =thread
# with ThreadSanitizer. The build defines LUMENPANE_SANITIZER_ADDRESS or
# LUMENPANE_SANITIZER_THREAD, so tests can tell which runtime they run under.
# Tools/test --sanitize sets the runtimes' options.

set(LUMENPANE_SANITIZE "" CACHE STRING "Sanitizer to build with: address, thread or empty")
set_property(CACHE LUMENPANE_SANITIZE PROPERTY STRINGS "" address thread)

if(LUMENPANE_SANITIZE STREQUAL "address")
  # Preloaded into address-sanitized test runs; built before the sanitizer
  # flags apply, so it needs no runtime of its own.
  add_library(lp_keep_libraries_loaded SHARED ${CMAKE_SOURCE_DIR}/Tests/support/KeepLibrariesLoaded.cpp)
  set(lp_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # One shared runtime for the libraries and every program that loads
    # them, also hosts built without the sanitizer (the installed-package
    # test); the programs find it through their run path.
    list(APPEND lp_sanitizer_flags -fsanitize=float-cast-overflow -shared-libasan)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
      OUTPUT_VARIABLE lp_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(lp_sanitizer_runtime_dir ${lp_asan_runtime} DIRECTORY)
    list(APPEND CMAKE_BUILD_RPATH ${lp_sanitizer_runtime_dir})
  endif()
  add_compile_definitions(LUMENPANE_SANITIZER_ADDRESS)
elseif(LUMENPANE_SANITIZE STREQUAL "thread")
  set(lp_sanitizer_flags -fsanitize=thread)
  add_compile_definitions(LUMENPANE_SANITIZER_THREAD)
elseif(NOT LUMENPANE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "LUMENPANE_SANITIZE must be address, thread or empty, not '${LUMENPANE_SANITIZE}'")
endif()

if(lp_sanitizer_flags)
  add_compile_options(${lp_sanitizer_flags} -fno-omit-frame-pointer)
  add_link_options(${lp_sanitizer_flags})
endif()
