# cmake -DOUTPUT=FILE -DCOMMAND="prog;arg;..." -P RunToFile.cmake: runs the command and writes its
# standard output to FILE (only when it succeeds, so a failed run leaves no half-made file).
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${COMMAND} failed (${status})")
endif()
file(WRITE ${OUTPUT} "${text}")
