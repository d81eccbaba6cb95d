# cmake -DREADME=... -DHEADING=... [-DLEAVE_OUT=...] -DOUTPUT=... -P ReadmeSection.cmake
# Writes one "## " section of the README, heading included, as a text file
# with Windows line ends, so that the release's instructions are the README's.
# LEAVE_OUT names a "### " part of the section that the file goes without.

# Where the part of the text in TEXT_VAR under the heading "MARKS NAME"
# begins, and where it ends: at the next heading of its level, or with the text.
function(heading_range text_var marks name begin_var end_var)
  string(FIND "${${text_var}}" "\n${marks} ${name}\n" begin)
  if(begin EQUAL -1)
    message(FATAL_ERROR "${README} has no \"${marks} ${name}\" in its section \"## ${HEADING}\"")
  endif()
  math(EXPR begin "${begin} + 1")
  string(SUBSTRING "${${text_var}}" ${begin} -1 part)
  string(FIND "${part}" "\n${marks} " end)
  if(end EQUAL -1)
    string(LENGTH "${${text_var}}" end)
  else()
    math(EXPR end "${begin} + ${end} + 1")
  endif()
  set(${begin_var} ${begin} PARENT_SCOPE)
  set(${end_var} ${end} PARENT_SCOPE)
endfunction()

file(READ "${README}" readme)
heading_range(readme "##" "${HEADING}" begin end)
math(EXPR length "${end} - ${begin}")
string(SUBSTRING "${readme}" ${begin} ${length} section)
if(DEFINED LEAVE_OUT)
  heading_range(section "###" "${LEAVE_OUT}" begin end)
  string(SUBSTRING "${section}" 0 ${begin} before)
  string(SUBSTRING "${section}" ${end} -1 after)
  set(section "${before}${after}")
endif()
string(REPLACE "\n" "\r\n" section "${section}")
file(WRITE "${OUTPUT}" "${section}")
