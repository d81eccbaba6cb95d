# cmake -DREADME=... -DHEADING=... -DOUTPUT=... -P ReadmeSection.cmake
# Writes one "## " section of the README, heading included, as a text file
# with Windows line ends, so that the release's instructions are the README's.
file(READ "${README}" readme)
string(FIND "${readme}" "\n## ${HEADING}\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${README} has no section \"## ${HEADING}\"")
endif()
math(EXPR start "${start} + 1")
string(SUBSTRING "${readme}" ${start} -1 section)
# The section ends where the next one of its level begins.
string(FIND "${section}" "\n## " end)
if(NOT end EQUAL -1)
  math(EXPR end "${end} + 1")
  string(SUBSTRING "${section}" 0 ${end} section)
endif()
string(REPLACE "\n" "\r\n" section "${section}")
file(WRITE "${OUTPUT}" "${section}")
