# Fails when a C++ source of the tree is not laid out as .clang-format says.
#
#   cmake -DSOURCE_DIR=<tree> -DCLANG_FORMAT=<clang-format> -P check_format.cmake
cmake_minimum_required(VERSION 3.25)

set(sources "")
foreach(folder contract resources errors platform list locale conversion plugin host tools bench tests)
  file(GLOB_RECURSE found "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.hpp" "${SOURCE_DIR}/${folder}/*.h")
  list(APPEND sources ${found})
endforeach()
list(LENGTH sources count)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources} RESULT_VARIABLE result
  WORKING_DIRECTORY ${SOURCE_DIR})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "sources not laid out as .clang-format says: run clang-format -i on the files named above")
endif()
message("${count} sources laid out as .clang-format says")
