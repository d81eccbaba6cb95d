# Runs meshpatch once in a fresh folder and checks what it did.
#   cmake -DMESHPATCH=exe -DWORK_DIR=dir [-DEMULATOR=a|b] [-DINPUTS=f|g] -DARGS=a|b
#         [-DEXPECT_EXIT=n] [-DEXPECT_STDOUT=file] [-DSTDOUT_REGEX=re] [-DSTDERR_REGEX=re]
#         [-DLEFT_FILES=f|g] [-DCHECK_FILE=f -DCHECK_FILE_REGEX=re] [-DSTDIN=file] -P run_meshpatch.cmake
# Lists are joined with '|' because ';' does not survive add_test. INPUTS are
# copied into WORK_DIR and named by their file names in ARGS, so that messages
# and outputs read the same on every platform. LEFT_FILES: exactly the files
# WORK_DIR holds afterwards (inputs included), so nothing half-written hides.
foreach(list_variable EMULATOR INPUTS ARGS LEFT_FILES)
  if(DEFINED ${list_variable})
    string(REPLACE "|" ";" ${list_variable} "${${list_variable}}")
  endif()
endforeach()
if(NOT DEFINED EXPECT_EXIT)
  set(EXPECT_EXIT 0)
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
foreach(input IN LISTS INPUTS)
  file(COPY "${input}" DESTINATION "${WORK_DIR}")
endforeach()

set(stdin_option)
if(STDIN)
  set(stdin_option INPUT_FILE "${STDIN}")
endif()
execute_process(COMMAND ${EMULATOR} "${MESHPATCH}" ${ARGS}
  WORKING_DIRECTORY "${WORK_DIR}" ${stdin_option}
  RESULT_VARIABLE exit_code OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\r\n" "\n" out "${out}")
string(REPLACE "\r\n" "\n" err "${err}")
string(REPLACE ";" "|" shown_args "${ARGS}")
set(report "meshpatch ${shown_args}\n--- exit ${exit_code}\n--- stdout:\n${out}--- stderr:\n${err}")

set(faults)
if(NOT exit_code STREQUAL EXPECT_EXIT)
  string(APPEND faults "exit code ${exit_code}, expected ${EXPECT_EXIT}\n")
endif()
if(EXPECT_STDOUT)
  file(READ "${EXPECT_STDOUT}" expected)
  string(REPLACE "\r\n" "\n" expected "${expected}")
  if(NOT out STREQUAL expected)
    string(APPEND faults "stdout differs from ${EXPECT_STDOUT}:\n${expected}")
  endif()
endif()
if(DEFINED STDOUT_REGEX AND NOT out MATCHES "${STDOUT_REGEX}")
  string(APPEND faults "stdout does not match: ${STDOUT_REGEX}\n")
endif()
if(DEFINED STDERR_REGEX AND NOT err MATCHES "${STDERR_REGEX}")
  string(APPEND faults "stderr does not match: ${STDERR_REGEX}\n")
endif()
if(DEFINED LEFT_FILES)
  file(GLOB_RECURSE left RELATIVE "${WORK_DIR}" "${WORK_DIR}/*")
  list(SORT left)
  list(SORT LEFT_FILES)
  if(NOT left STREQUAL LEFT_FILES)
    string(APPEND faults "files left: '${left}', expected '${LEFT_FILES}'\n")
  endif()
endif()
if(CHECK_FILE)
  if(NOT EXISTS "${WORK_DIR}/${CHECK_FILE}")
    string(APPEND faults "${CHECK_FILE} was not written\n")
  else()
    file(READ "${WORK_DIR}/${CHECK_FILE}" contents)
    if(NOT contents MATCHES "${CHECK_FILE_REGEX}")
      string(APPEND faults "${CHECK_FILE} does not match: ${CHECK_FILE_REGEX}\n")
    endif()
  endif()
endif()

if(faults)
  message(FATAL_ERROR "${faults}${report}")
endif()
