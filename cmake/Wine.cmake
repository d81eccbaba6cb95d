# Cross builds for Windows run their programs under Wine: a headless prefix of
# this build tree, made at configure time because test discovery already runs
# the test programs during the build.
if(NOT (WIN32 AND CMAKE_CROSSCOMPILING))
  return()
endif()

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(meshpatch_wine_arch win64)
else()
  set(meshpatch_wine_arch win32)
endif()
set(MESHPATCH_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE INTERNAL "Wine prefix of this build tree")

if(NOT EXISTS "${MESHPATCH_WINEPREFIX}/.meshpatch-ready")
  message(STATUS "Creating the Wine prefix ${MESHPATCH_WINEPREFIX} (${meshpatch_wine_arch})")
  # Output to a file, not to cmake's pipe: Wine's background programs hold it.
  execute_process(
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/wine-prefix" "${MESHPATCH_WINEPREFIX}" ${meshpatch_wine_arch}
    INPUT_FILE /dev/null
    OUTPUT_FILE "${CMAKE_BINARY_DIR}/wineprefix.log"
    ERROR_FILE "${CMAKE_BINARY_DIR}/wineprefix.log"
    RESULT_VARIABLE meshpatch_wine_result)
  if(NOT meshpatch_wine_result EQUAL 0)
    message(FATAL_ERROR "Creating the Wine prefix failed (${meshpatch_wine_result}); see ${CMAKE_BINARY_DIR}/wineprefix.log")
  endif()
endif()

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/scripts/wine-run;${MESHPATCH_WINEPREFIX}")
