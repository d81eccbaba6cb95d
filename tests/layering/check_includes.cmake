# Fails when an #include runs back up the layers: a file may include headers of
# its own folder and of folders in lower layers only, never of a higher layer
# or of another folder in its own layer. Two more rules: the host's world,
# files and framework stand-in never include the plug-in they serve, and the
# core reaches the operating system through platform/os.hpp alone.
#
#   cmake -DSOURCE_DIR=<tree> -P check_includes.cmake
#
# Each fault prints as "<file>: <folder> includes <header> of <folder>", and
# says which of the two rules it breaks, if one.

cmake_minimum_required(VERSION 3.25)

# Folder and layer, bottom up. A longer folder name wins over its parent.
set(layers
  contract 0  resources 0
  errors 1
  platform 2
  platform/com 3
  contract/com 4
  list 5  locale 5
  conversion 6
  plugin 7
  plugin/com 8
  host/framework 9
  host/files 10
  host/hubkit 11
  host/editor 12
  tools/typelib 13  tools/cli 13
  tests 14
  bench 15)
# Folders above the plug-in that still never include it: the host serves the
# plug-in through the contract.
set(apart host/framework host/files host/hubkit)
# The one header of platform/ that the core includes, and the files that are
# not core: the operating system's own side, the COM edges, tests, benchmarks.
set(seam platform/os.hpp)
set(outside_core "^(platform|contract/com|plugin/com|host/hubkit|tools/typelib|tests|bench)/|_win\\.(cpp|hpp)$")
# Headers generated from the IDL, included without a folder.
set(generated Hubkit.h contract  Zan.h plugin/com  ZanControls.h plugin/com)
# The folder of a path inside the tree, and its layer.
function(layer_of path folder_var rank_var)
  set(best "")
  set(best_rank "")
  list(LENGTH layers count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET layers ${i} folder)
    list(GET layers ${j} rank)
    string(LENGTH "${folder}" length)
    string(LENGTH "${best}" best_length)
    if(path MATCHES "^${folder}/" AND length GREATER best_length)
      set(best ${folder})
      set(best_rank ${rank})
    endif()
  endforeach()
  set(${folder_var} "${best}" PARENT_SCOPE)
  set(${rank_var} "${best_rank}" PARENT_SCOPE)
endfunction()

set(sources "")
list(LENGTH layers count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  list(GET layers ${i} folder)
  file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.hpp
    ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.c ${SOURCE_DIR}/${folder}/*.rc)
  list(APPEND sources ${found})
endforeach()
list(REMOVE_DUPLICATES sources)
list(FILTER sources EXCLUDE REGEX "^tests/layering/fixture/")

set(faults 0)
set(checked 0)
foreach(source IN LISTS sources)
  layer_of(${source} from from_rank)
  if(from STREQUAL "")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    list(FIND generated ${header} generated_at)
    if(generated_at GREATER -1)
      math(EXPR generated_at "${generated_at} + 1")
      list(GET generated ${generated_at} to)
      layer_of(${to}/${header} to to_rank)
    elseif(header MATCHES "/")
      layer_of(${header} to to_rank)
    else()
      # Beside the including file.
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    set(fault "")
    if(NOT (to STREQUAL "" OR to STREQUAL from OR to_rank LESS from_rank))
      set(fault "${source}: ${from} includes ${header} of ${to}")
    elseif(to MATCHES "^plugin(/|$)" AND (from IN_LIST apart))
      set(fault "${source}: ${from} includes ${header} of ${to}, and the host does not include the plug-in")
    elseif(to STREQUAL "platform" AND NOT header STREQUAL seam AND NOT source MATCHES "${outside_core}")
      set(fault "${source}: ${from} includes ${header} of ${to}, and the core includes only ${seam} there")
    endif()
    if(fault STREQUAL "")
      continue()
    endif()
    message("${fault}")
    math(EXPR faults "${faults} + 1")
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) break the layers")
endif()
message("${checked} includes across folders, none breaks the layers")
