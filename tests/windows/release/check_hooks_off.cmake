# cmake -DMAP=... -P check_hooks_off.cmake
# The shipped DLL's linker map: it links the hooks that never fire and
# nothing of the tests' real ones, whose setters could turn a fault on.
file(READ "${MAP}" map)
string(FIND "${map}" "(test_hooks_off.cpp.obj)" off)
if(off EQUAL -1)
  message(FATAL_ERROR "${MAP} does not link test_hooks_off.cpp")
endif()
foreach(real "(test_hooks.cpp.obj)" "SetHeapFaults" "HideStringResource")
  string(FIND "${map}" "${real}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${MAP} links the tests' real hooks: ${real}")
  endif()
endforeach()
