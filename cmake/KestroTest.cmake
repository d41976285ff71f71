# kestro_add_test(NAME SOURCES ... LIBS ...)
# One GoogleTest executable, registered test by test with CTest.
function(kestro_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kestro_test_support ${ARG_LIBS})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KESTRO_DATA_DIR=${CMAKE_SOURCE_DIR}/data"
               TIMEOUT 300)
endfunction()
