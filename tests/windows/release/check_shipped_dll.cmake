# cmake -DDLL=... -DOBJDUMP=... -DBUILD_PATHS=a;b -P check_shipped_dll.cmake
# The DLL a user gets carries no debug information (it lives in Zan.dll.debug
# of the build tree) and no path of the build machine, in bytes or in UTF-16.
execute_process(COMMAND ${OBJDUMP} -h "${DLL}" RESULT_VARIABLE result OUTPUT_VARIABLE sections ERROR_VARIABLE sections)
if(result)
  message(FATAL_ERROR "${OBJDUMP} -h ${DLL} failed:\n${sections}")
endif()
string(REGEX MATCHALL "[ \t](\\.z?debug[^ \t\n]*|\\.stab[^ \t\n]*)" debug "${sections}")
if(debug)
  message(FATAL_ERROR "${DLL} has debug sections:${debug}")
endif()

# As the build wrote them and as Windows spells them.
set(spellings ${BUILD_PATHS})
foreach(path IN LISTS BUILD_PATHS)
  string(REPLACE "/" "\\" path "${path}")
  list(APPEND spellings "${path}")
endforeach()
foreach(encoding UTF-8 UTF-16LE)
  file(STRINGS "${DLL}" strings ENCODING ${encoding})
  foreach(path IN LISTS spellings)
    string(FIND "${strings}" "${path}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${DLL} holds the build path ${path} (${encoding})")
    endif()
  endforeach()
endforeach()
