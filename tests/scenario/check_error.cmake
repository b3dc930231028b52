# Runs the driver on a scenario that must fail and checks its exit code and message:
#   cmake -DDRIVER=... -DSCRIPT=... -DARGS=... -DEXIT=2 -DMESSAGE=<regex> -P check_error.cmake
execute_process(COMMAND ${DRIVER} ${ARGS} ${SCRIPT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL EXIT)
  message(FATAL_ERROR "exit code ${rc}, expected ${EXIT}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT "${out}${err}" MATCHES "${MESSAGE}")
  message(FATAL_ERROR "no match for '${MESSAGE}'\nstdout:\n${out}\nstderr:\n${err}")
endif()
