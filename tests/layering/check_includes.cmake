# Fails when an #include runs back up the layers: a file may include headers of
# its own folder and of folders in lower layers only, never of a higher layer
# or of another folder in its own layer.
#
#   cmake -DSOURCE_DIR=<tree> -P check_includes.cmake
#
# Each fault prints as "<file>: <folder> includes <header> of <folder>".

cmake_minimum_required(VERSION 3.25)

# Folder and layer, bottom up. A longer folder name wins over its parent.
set(layers
  contract 0  resources 0
  errors 1
  platform 2
  platform/com 3
  list 4  locale 4
  conversion 5
  plugin 6
  plugin/com 7
  host/framework 8
  host/files 9
  host/hubkit 10
  host/editor 11
  tools/typelib 12  tools/cli 12
  tests 13
  bench 14)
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
    if(to STREQUAL "" OR to STREQUAL from OR to_rank LESS from_rank)
      continue()
    endif()
    message("${source}: ${from} includes ${header} of ${to}")
    math(EXPR faults "${faults} + 1")
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) run back up the layers")
endif()
message("${checked} includes across folders, none runs back up")
