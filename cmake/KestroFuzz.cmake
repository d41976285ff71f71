# kestro_add_fuzz(NAME SOURCES ... LIBS ... CORPUS dir)
# A fuzz target is one LLVMFuzzerTestOneInput over a parser of outside bytes.
# In the normal test build it links a small driver that feeds it every file of
# its corpus, registered with CTest, so what was once fuzzed stays clean as the
# parser grows. Configured with clang and -DKESTRO_FUZZ=ON, the same source
# builds a real libFuzzer binary (NAME_fuzzer) for finding new inputs.
option(KESTRO_FUZZ "Build libFuzzer binaries of the fuzz targets (clang only)" OFF)

# The fuzzer steers by the coverage of the code under test, so every
# library is built with its counters, not only the target itself.
if(KESTRO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Every target and its seed corpus, one line each (name, a tab, the corpus),
# wherever in the tree it is declared: scripts/fuzz.sh finds them here.
set(KESTRO_FUZZ_TARGETS_FILE ${CMAKE_BINARY_DIR}/fuzz-targets.txt)
file(WRITE ${KESTRO_FUZZ_TARGETS_FILE} "")

function(kestro_add_fuzz name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  file(APPEND ${KESTRO_FUZZ_TARGETS_FILE} "${name}\t${ARG_CORPUS}\n")
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/fuzz_corpus_main.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  add_test(NAME ${name}.Corpus COMMAND ${name} ${ARG_CORPUS})
  set_tests_properties(${name}.Corpus PROPERTIES TIMEOUT 600 ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  if(KESTRO_FUZZ)
    add_executable(${name}_fuzzer ${ARG_SOURCES})
    target_include_directories(${name}_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_fuzzer PRIVATE ${ARG_LIBS})
  endif()
endfunction()
