# meshpatch_shipped(TARGET): marks a DLL as one the release archive holds.
# It links the fault hooks that never fire (platform/CMakeLists.txt), its
# linker map is written beside it (TARGET.dll.map, checked by a test), and
# after each link it is stripped in place: the debug information, which
# carries the build's paths, goes into TARGET.dll.debug beside it, which the
# DLL names in its debug link for gdb. So the DLL the tests load is the one
# that ships.
function(meshpatch_shipped target)
  set_target_properties(${target} PROPERTIES MESHPATCH_SHIPPED ON)
  target_link_options(${target} PRIVATE "-Wl,-Map=$<TARGET_FILE:${target}>.map")
  set(dll $<TARGET_FILE_NAME:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${dll} ${dll}.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${dll}.debug ${dll}
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}> VERBATIM)
endfunction()
