# One CTest entry per GoogleTest suite of a test executable: the executable runs once for each
# suite (--gtest_filter=Suite.*) instead of once for each test. Most tests take a few
# milliseconds, while starting the executable (loading it and its libraries) takes tens, so a
# process per test spent most of a test run starting processes; a failing suite still names its
# failing tests in its output.
#
# After each link the executable lists its tests (--gtest_list_tests); this file, run as a
# script, turns the list into the add_test lines CTest reads. A suite's entry is named
# "<executable>:<Suite>": a suite name can recur in two executables.

if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND "${EXE}" --gtest_list_tests
                  OUTPUT_VARIABLE listed ERROR_VARIABLE listed_err RESULT_VARIABLE rc TIMEOUT 60)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}):\n${listed}${listed_err}")
  endif()
  get_filename_component(exe_name "${EXE}" NAME)
  # A test's line is indented and may show its parameter, which can hold anything (a CMake list
  # separator, unbalanced brackets): only the suites' lines are kept before the text is split.
  # A suite's line is its name and a dot, then maybe a note on its type parameter; the main
  # function's banner has spaces before any dot.
  string(REGEX REPLACE "\n [^\n]*" "" listed "\n${listed}")
  string(REGEX REPLACE "\\. +#[^\n]*" "." listed "${listed}")
  string(REGEX REPLACE "[][;]" "" listed "${listed}")
  string(REPLACE "\n" ";" lines "${listed}")
  set(entries "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
      set(name "${exe_name}:${CMAKE_MATCH_1}")
      string(APPEND entries
             "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${CMAKE_MATCH_1}.*]==])\n"
             "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${TIMEOUT})\n")
    endif()
  endforeach()
  if(entries STREQUAL "")
    message(FATAL_ERROR "${EXE} lists no test suite")
  endif()
  # Written whole or not at all: CTest never reads half a list.
  file(WRITE "${OUT}.part" "${entries}")
  file(RENAME "${OUT}.part" "${OUT}")
  return()
endif()

set(ZEK_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

# Registers the suites of test executable `target` with CTest, each with `timeout` seconds.
function(zek_add_test_suites target timeout)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${target}> -D OUT=${list_file} -D TIMEOUT=${timeout}
            -P ${ZEK_TEST_SUITES_SCRIPT}
    BYPRODUCTS ${list_file}
    VERBATIM)
  # Read by CTest when it starts; an executable not built yet shows as a failing entry.
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  file(WRITE ${include_file}
       "if(EXISTS [==[${list_file}]==])\n"
       "  include([==[${list_file}]==])\n"
       "else()\n"
       "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
