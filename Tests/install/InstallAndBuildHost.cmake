file(REMOVE_RECURSE ${SCRATCH_DIR})
set(prefix ${SCRATCH_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${output}")
  endif()
  set(last_output "${output}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run(${CMAKE_COMMAND} -S ${HOST_SOURCE_DIR} -B ${SCRATCH_DIR}/host -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${SCRATCH_DIR}/host)
run(${SCRATCH_DIR}/host/lumenpane-host)
# The host found the probe installed with the library. Luma 126 in video
# range is grey 128.
if(NOT last_output MATCHES "started: 1\nmonitors: [1-9][0-9]*"
   OR NOT last_output MATCHES "frame: 128 128 128")
  message(FATAL_ERROR "unexpected host output: ${last_output}")
endif()

# The drawn frame is Y 120, U 100, V 160 in video range; its colour by the
# published BT.601 coefficients, in millionths, rounded.
set(y 120)
set(u 100)
set(v 160)
math(EXPR red "(1164383 * (${y} - 16) + 1596027 * (${v} - 128) + 500000) / 1000000")
math(EXPR green
     "(1164383 * (${y} - 16) - 391762 * (${u} - 128) - 812968 * (${v} - 128) + 500000) / 1000000")
math(EXPR blue "(1164383 * (${y} - 16) + 2017232 * (${u} - 128) + 500000) / 1000000")
if(NOT last_output MATCHES "shown: (-?[0-9]+) (-?[0-9]+) (-?[0-9]+)")
  message(FATAL_ERROR "the host showed no pixel: ${last_output}")
endif()
set(shown ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
foreach(expected IN ITEMS ${red} ${green} ${blue})
  list(POP_FRONT shown actual)
  math(EXPR difference "${actual} - ${expected}")
  if(difference GREATER 1 OR difference LESS -1)
    message(FATAL_ERROR
            "the drawn frame shows ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3}, "
            "expected ${red} ${green} ${blue} within one step")
  endif()
endforeach()

# A host that ships the installed probe in its own bin/, beside itself, with
# the library in ../lib: the probe starts from there. Then the same host
# with a probe there that cannot start: the library falls back to the one
# installed with it.
file(COPY ${SCRATCH_DIR}/host/lumenpane-host DESTINATION ${prefix}/bin)
file(COPY ${prefix}/libexec/Lumenpane/CardProbe DESTINATION ${prefix}/bin)
run(${prefix}/bin/lumenpane-host)
if(NOT last_output MATCHES "started: 1\n")
  message(FATAL_ERROR "the probe in the host's bin/ did not start: ${last_output}")
endif()
file(WRITE ${prefix}/bin/CardProbe "not a program\n")
run(${prefix}/bin/lumenpane-host)
if(NOT last_output MATCHES "started: 1\n")
  message(FATAL_ERROR "no fall back to the installed probe: ${last_output}")
endif()
