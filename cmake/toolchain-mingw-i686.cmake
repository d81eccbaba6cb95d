# MinGW-w64, 32-bit: the product build (the host is a 32-bit process).
set(MESHPATCH_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
