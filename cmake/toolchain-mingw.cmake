# Shared part of the MinGW-w64 toolchains; the including file names the triplet.
# The posix-thread compiler variant: GoogleTest needs std::thread and friends.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${MESHPATCH_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MESHPATCH_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MESHPATCH_MINGW_TRIPLET}-windres)

# Headers and libraries come from the MinGW sysroot only, never from the
# Linux system folders; programs (windres, python) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MESHPATCH_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The header-only libraries we take from the build machine (JSON, command
# lines) are copied with their CMake package files into a sysroot of the build
# tree, so that finding them puts just their folders on the include path.
get_property(meshpatch_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT meshpatch_in_try_compile)
  set(meshpatch_borrowed_root "${CMAKE_BINARY_DIR}/borrowed-headers")
  foreach(package_and_folder IN ITEMS "nlohmann_json;nlohmann" "CLI11;CLI")
    list(GET package_and_folder 0 package)
    list(GET package_and_folder 1 folder)
    if(EXISTS /usr/share/cmake/${package})
      file(COPY /usr/share/cmake/${package} DESTINATION "${meshpatch_borrowed_root}/usr/share/cmake")
      file(COPY /usr/include/${folder} DESTINATION "${meshpatch_borrowed_root}/usr/include")
    endif()
  endforeach()
  list(APPEND CMAKE_FIND_ROOT_PATH "${meshpatch_borrowed_root}")
endif()
