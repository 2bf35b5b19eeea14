# game_library(NAME platform_x SOURCES ... DEPS ...): a static library whose headers are
# included as "platform/x/foo.h" from the repository root.
function(game_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# game_test(NAME foo_tests SOURCES ... DEPS ... [FILTER gtest-filter] [PROPERTIES ...]): a
# GoogleTest binary registered in CTest; PROPERTIES are added to every test it holds, FILTER
# (default all) picks which of its tests are registered here.
function(game_test name)
  cmake_parse_arguments(A "" "FILTER" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  if(NOT A_FILTER)
    set(A_FILTER "*")
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${A_FILTER}"
    PROPERTIES ENVIRONMENT "GAME_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${A_PROPERTIES})
endfunction()

# game_bench(NAME foo_bench SOURCES ... DEPS ...): a Google Benchmark binary (not a test).
function(game_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()
