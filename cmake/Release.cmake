# The release of the Windows builds: Zan.dll, the README's install section as
# INSTALL.txt and the licence, in one folder (cmake --install) or one zip
# archive (cpack), named after the build, e.g. meshpatch-1.0.0-win32.zip.
# The DLL is the one the tests load: stripped after its link, its debug
# information left in the build tree (cmake/Shipped.cmake).
if(NOT WIN32)
  return()
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(MESHPATCH_RELEASE_BITS 64)
  set(meshpatch_other_bits 32)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(MESHPATCH_RELEASE_BITS 32)
  set(meshpatch_other_bits 64)
  set(CPACK_SYSTEM_NAME win32)
endif()

# A cross build has no Windows folder to install to: by default the release
# folder goes into the build tree.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX ${CMAKE_BINARY_DIR}/release CACHE PATH "Where cmake --install puts the release" FORCE)
endif()

# cpack packs what was built, as cmake --install does, instead of building
# everything first (its test would otherwise rebuild the tree under ctest).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The install section without the part on the DLL of the other bitness.
set(meshpatch_install_text ${CMAKE_BINARY_DIR}/INSTALL.txt)
add_custom_command(OUTPUT ${meshpatch_install_text}
  COMMAND ${CMAKE_COMMAND} -DREADME=${CMAKE_SOURCE_DIR}/README.md "-DHEADING=Installing the plug-in"
    "-DLEAVE_OUT=The ${meshpatch_other_bits}-bit DLL" -DOUTPUT=${meshpatch_install_text}
    -P ${CMAKE_SOURCE_DIR}/cmake/ReadmeSection.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/cmake/ReadmeSection.cmake VERBATIM)
add_custom_target(release_texts ALL DEPENDS ${meshpatch_install_text})

# The DLL alone: it links its runtime statically, its import library is of
# no use to anyone installing it, and its debug information stays with the
# build that made it.
install(FILES $<TARGET_FILE:Zan> DESTINATION .)
install(FILES ${meshpatch_install_text} DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME meshpatch)
set(CPACK_PACKAGE_VENDOR "Meshpatch Developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Kept apart: including CPack leaves the source package's name in CPACK_PACKAGE_FILE_NAME.
set(MESHPATCH_RELEASE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_PACKAGE_FILE_NAME ${MESHPATCH_RELEASE_NAME})
include(CPack)
