# cmake -DGENERATOR=... -DWORK=... -DOUTPUT=... -P sample_control_file.cmake
# Writes OUTPUT: the quibo.ctl of a sample system from the generator, the
# text a packaged door starts from (the package installs it under /etc).
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${GENERATOR} ${WORK} OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} ${WORK} failed: ${result}")
endif()
file(COPY_FILE ${WORK}/DOORS/QUIBO/quibo.ctl ${OUTPUT})
file(REMOVE_RECURSE ${WORK})
