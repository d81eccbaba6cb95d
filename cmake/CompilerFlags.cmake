# Warnings as errors, and the same doubles on every build: no fused
# multiply-add contraction, and SSE2 arithmetic instead of x87 on i686.
add_compile_options(-Wall -Wextra -Werror -ffp-contract=off)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i686|i386|x86)$")
  add_compile_options(-msse2 -mfpmath=sse)
endif()

option(MESHPATCH_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(MESHPATCH_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
  # No MinGW runtime DLLs beside our binaries.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
endif()

# Optimized builds stop at -O2: GCC 12's -O3 raises a false -Wrestrict (in
# tools/cli/svg_picture.cpp and in googletest), which -Werror turns into a failure.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g -DNDEBUG")
