# cmake -DPROGRAM=prog -DARGUMENT=arg -DOUTPUT=FILE -P RunToFile.cmake: runs `prog arg` and writes
# its standard output to FILE (only when it succeeds, so a failed run leaves no half-made file).
execute_process(COMMAND ${PROGRAM} ${ARGUMENT} OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ${ARGUMENT} failed (${status})")
endif()
file(WRITE ${OUTPUT} "${text}")
