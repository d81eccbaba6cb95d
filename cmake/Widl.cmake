# Type libraries of the Windows builds: widl of the target's architecture,
# with Wine's IDL files and the stdole2.tlb that every library imports.
include_guard(GLOBAL)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set(meshpatch_widl_triplet x86_64-w64-mingw32)
  set(meshpatch_wine_lib /usr/lib/x86_64-linux-gnu/wine/x86_64-windows)
else()
  set(meshpatch_widl_triplet i686-w64-mingw32)
  set(meshpatch_wine_lib /usr/lib/i386-linux-gnu/wine/i386-windows)
endif()
find_program(MESHPATCH_WIDL NAMES ${meshpatch_widl_triplet}-widl REQUIRED)
set(MESHPATCH_WINE_IDL_DIR /usr/include/wine/wine/windows CACHE PATH "Wine's IDL files")
set(MESHPATCH_STDOLE_DIR ${meshpatch_wine_lib} CACHE PATH "Folder holding stdole2.tlb")

# meshpatch_widl(IDL <file> OUTPUT_DIR <dir> NAME <base> [TLB <path>]
#                [INCLUDE_DIRS <dir>...] [LIBRARY_DIRS <dir>...] [DEPENDS <file or target>...])
# Writes <base>.h and <base>_i.c in OUTPUT_DIR and the library at TLB
# (OUTPUT_DIR/<base>.tlb unless given). INCLUDE_DIRS are searched for imported
# IDL, LIBRARY_DIRS for importlib'd libraries. widl writes one output per run
# (-t with -h ignores -o for the library), so each has its own command.
function(meshpatch_widl)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "IDL;OUTPUT_DIR;NAME;TLB" "INCLUDE_DIRS;LIBRARY_DIRS;DEPENDS")
  if(NOT arg_TLB)
    set(arg_TLB ${arg_OUTPUT_DIR}/${arg_NAME}.tlb)
  endif()
  set(flags -I ${MESHPATCH_WINE_IDL_DIR})
  foreach(dir IN LISTS arg_INCLUDE_DIRS)
    list(APPEND flags -I ${dir})
  endforeach()
  list(APPEND flags -L ${MESHPATCH_STDOLE_DIR})
  foreach(dir IN LISTS arg_LIBRARY_DIRS)
    list(APPEND flags -L ${dir})
  endforeach()
  foreach(kind t h u)
    if(kind STREQUAL "t")
      set(out ${arg_TLB})
    elseif(kind STREQUAL "h")
      set(out ${arg_OUTPUT_DIR}/${arg_NAME}.h)
    else()
      set(out ${arg_OUTPUT_DIR}/${arg_NAME}_i.c)
    endif()
    add_custom_command(OUTPUT ${out}
      COMMAND ${MESHPATCH_WIDL} ${flags} -${kind} -o ${out} ${arg_IDL}
      DEPENDS ${arg_IDL} ${arg_DEPENDS} VERBATIM)
  endforeach()
endfunction()
