# Fails when a library of the host links, directly or through others, a target
# made under plugin/: the host serves the plug-in through the contract.
#
#   cmake -DLINKS=<file> -P check_links.cmake
#
# Each line of the file is "<host folder> <target> <linked target> <its folder>".

cmake_minimum_required(VERSION 3.25)

file(STRINGS ${LINKS} lines)
set(faults 0)
list(LENGTH lines checked)
foreach(line IN LISTS lines)
  string(REPLACE " " ";" fields "${line}")
  list(GET fields 0 folder)
  list(GET fields 1 target)
  list(GET fields 2 link)
  list(GET fields 3 made_in)
  if(made_in MATCHES "^plugin(/|$)")
    message("${folder}: ${target} links ${link} of ${made_in}")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} link(s) of the host reach the plug-in")
endif()
message("${checked} links of the host, none reaches the plug-in")
