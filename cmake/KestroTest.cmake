# kestro_add_test(NAME SOURCES ... LIBS ...)
# One GoogleTest executable, registered test by test with CTest. The shared
# test main sets the offscreen platform itself, since test discovery runs the
# binary without the tests' environment.
function(kestro_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kestro_test_support ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    KESTRO_SOURCE_DATA_DIR="${CMAKE_SOURCE_DIR}/data"
    KESTRO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 300)
endfunction()
