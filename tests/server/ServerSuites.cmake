# panelwise_server_suites(NAME <exe> [LINK libs...])
# Builds every *.cpp of the calling folder into one GoogleTest executable that runs against the
# real panelwise-server, and registers one CTest test per GoogleTest suite (label `server`).
#
# Each suite starts its server once, in SetUpTestSuite, and its tests share it (each makes its
# own users). Registered per test, as gtest_discover_tests does, every test would run in its own
# process and start a server of its own. Suites whose tests need a fresh data folder start a
# server per test and may use panelwise_test_suite instead.
function(panelwise_server_suites)
  cmake_parse_arguments(S "" "NAME" "LINK" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${S_NAME} ${sources})
  target_link_libraries(${S_NAME} PRIVATE ${S_LINK})

  # The suites are read from the sources, so a new suite needs a new configure: make editing a
  # source trigger one.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sources})
  set(suites)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} lines REGEX "^TEST(_F|_P)?\\([A-Za-z0-9_]+,")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^TEST(_F|_P)?\\(([A-Za-z0-9_]+),.*" "\\2" suite "${line}")
      list(APPEND suites ${suite})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  if(NOT suites)
    message(FATAL_ERROR "${S_NAME}: no GoogleTest suite found in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()

  foreach(suite IN LISTS suites)
    add_test(NAME ${suite} COMMAND ${S_NAME} "--gtest_filter=${suite}.*:*/${suite}.*")
    # A filter that matches nothing passes in GoogleTest; here it is a failure.
    set_tests_properties(${suite} PROPERTIES LABELS server TIMEOUT 300
                         FAIL_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests")
  endforeach()
endfunction()
