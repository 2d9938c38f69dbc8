# Script mode: writes the manual page OUTPUT (gzip-compressed) of PROGRAM from its
# --help, through help2man: DESCRIPTION is its one-line summary, VERSION the project's
# version, MANUAL the manual's title, INCLUDE a help2man include file.
execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr
          --version-string=${VERSION} --name=${DESCRIPTION} --include=${INCLUDE}
          --section=1 --source=Pyrolux --manual=${MANUAL}
          ${PROGRAM}
  OUTPUT_VARIABLE page
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${PROGRAM}")
endif()
file(WRITE ${OUTPUT}.tmp "${page}")
execute_process(COMMAND ${GZIP} -9n -c ${OUTPUT}.tmp OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE result)
file(REMOVE ${OUTPUT}.tmp)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${OUTPUT}")
endif()
