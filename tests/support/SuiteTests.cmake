# Registers a GoogleTest program with CTest as one test per suite (a long
# suite in chunks of a few tests each, short suites packed together up to a
# chunk) instead of one per case.
#
# Every test is a process of its own: with the sanitizers, loading a test
# program and checking it for leaks at its end costs about a second, which
# across the two thousand cases that draw no window was a good part of a run
# on two cores. One process per suite keeps that cost to a few hundred
# processes; the suites' fixtures already set up and tear down each case.
# Chunks bound how long one process runs, and so how long the last of a
# parallel run waits for it; a chunk of one case names the test by its case.
# Short suites share a process, named by all of them joined by "+": a window
# program's first window costs seconds of its own (the GL context, the QML
# engine), which a run of small window suites paid over and over. A process
# is reported skipped only when every case in it skipped itself; GoogleTest's
# output names each skipped case.
#
# The list is taken when CTest runs, as the program's cases are listed by the
# program itself; it is listed again only when the program changes.

set(QUILLION_SUITE_TESTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/WriteSuiteTests.cmake)

# quillion_add_suite_tests(TARGET CHUNK n TIMEOUT seconds-per-case
#                          [LABELS ...] [ENVIRONMENT ...])
function(quillion_add_suite_tests target)
  cmake_parse_arguments(ARG "" "CHUNK;TIMEOUT" "LABELS;ENVIRONMENT" ${ARGN})
  get_property(executor TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(include_file ${base}_suites_include.cmake)
  set(tests_file ${base}_suites.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"if(EXISTS [==[$<TARGET_FILE:${target}>]==])
  if(NOT EXISTS [==[${tests_file}]==] OR
     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==] OR
     NOT [==[${tests_file}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    include([==[${QUILLION_SUITE_TESTS_SCRIPT}]==])
    quillion_write_suite_tests(
      CMAKE [==[${CMAKE_COMMAND}]==]
      EXECUTABLE [==[$<TARGET_FILE:${target}>]==]
      EXECUTOR [==[${executor}]==]
      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]
      CHUNK [==[${ARG_CHUNK}]==]
      TIMEOUT [==[${ARG_TIMEOUT}]==]
      LABELS [==[${ARG_LABELS}]==]
      ENVIRONMENT [==[${ARG_ENVIRONMENT}]==]
      OUTPUT [==[${tests_file}]==])
  endif()
  include([==[${tests_file}]==])
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
