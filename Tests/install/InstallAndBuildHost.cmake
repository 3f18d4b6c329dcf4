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
