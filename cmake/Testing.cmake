option(MESHPATCH_BUILD_TESTS "Build the tests" ON)
option(MESHPATCH_BUILD_BENCH "Build the benchmarks" OFF)

if(MESHPATCH_BUILD_TESTS)
  enable_testing()
  # GoogleTest from Debian's source package, built with our own flags so that
  # the cross builds get it too.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  include(GoogleTest)
endif()

# Test data in the repository: earcut's polygon fixtures (ISC licence, beside them).
set(MESHPATCH_FIXTURES_DIR "${CMAKE_SOURCE_DIR}/tests/support/fixtures")

# meshpatch_test(NAME SOURCES...): one test program, each case a CTest test.
function(meshpatch_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE zan_plugin meshpatch_test_support GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "MESHPATCH_FIXTURES=${MESHPATCH_FIXTURES_DIR};MESHPATCH_SOURCE=${CMAKE_SOURCE_DIR}")
endfunction()
