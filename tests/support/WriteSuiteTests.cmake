# Run by CTest: lists a GoogleTest program's cases and writes one CTest test
# per chunk of them: a long suite cut into chunks, short suites packed
# together (see SuiteTests.cmake).

# Appends to `script` the test of one process: its name (suites packed
# together are named by all of them, joined by "+"), its filter and its number
# of cases.
macro(_quillion_suite_test names filter size)
  string(REPLACE ";" "+" _name "${names}")
  # A bound for the whole process: one for each case, and ten minutes more
  # for the process's start and end on a loaded machine.
  math(EXPR _timeout "600 + ${ARG_TIMEOUT} * ${size}")
  string(APPEND script "add_test([==[${_name}]==]")
  foreach(_part IN LISTS command)
    string(APPEND script " [==[${_part}]==]")
  endforeach()
  string(APPEND script " [==[--gtest_filter=${filter}]==])\n")
  string(APPEND script "set_tests_properties([==[${_name}]==] PROPERTIES"
    " WORKING_DIRECTORY [==[${ARG_WORKING_DIRECTORY}]==]"
    " LABELS [==[${ARG_LABELS}]==] TIMEOUT ${_timeout} SKIP_RETURN_CODE 77")
  if(ARG_ENVIRONMENT)
    string(APPEND script " ENVIRONMENT [==[${ARG_ENVIRONMENT}]==]")
  endif()
  string(APPEND script ")\n")
endmacro()

function(quillion_write_suite_tests)
  cmake_parse_arguments(ARG "" "CMAKE;EXECUTABLE;EXECUTOR;WORKING_DIRECTORY;CHUNK;TIMEOUT;OUTPUT" "LABELS;ENVIRONMENT" ${ARGN})
  set(command ${ARG_EXECUTABLE})
  if(ARG_EXECUTOR)
    set(command ${ARG_EXECUTOR} ${ARG_EXECUTABLE})
  endif()
  # Listing a sanitized program on a loaded machine can take a while. The
  # listing is not a test: what Qt leaves at exit without running one is not
  # checked for leaks here, whatever environment CTest was started in.
  execute_process(COMMAND ${ARG_CMAKE} -E env "ASAN_OPTIONS=$ENV{ASAN_OPTIONS}:detect_leaks=0"
    ${command} --gtest_list_tests
    WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY}
    TIMEOUT 120
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${ARG_EXECUTABLE} failed (${status}):\n${listing}\n${errors}")
  endif()

  # The listing: a suite's name ending in a dot at the start of a line, then
  # its cases indented; either may be followed by a comment naming a type or
  # a parameter.
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " +#.*$" "" line "${line}")
    if(line MATCHES "^([^ ].*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      string(MAKE_C_IDENTIFIER "${suite}" key)
      set(cases_${key} "")
    elseif(line MATCHES "^  +([^ ]+)$" AND DEFINED suite)
      list(APPEND cases_${key} "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  # Suites shorter than a chunk share one: they are packed in the program's
  # order until the next would overfill it. A long suite is cut into chunks
  # of its own.
  set(script "")
  set(pack_names "")
  set(pack_filter "")
  set(pack_size 0)
  foreach(suite IN LISTS suites)
    string(MAKE_C_IDENTIFIER "${suite}" key)
    set(cases ${cases_${key}})
    list(LENGTH cases count)
    if(count EQUAL 0 OR suite MATCHES "^DISABLED_")
      continue()
    endif()
    if(count LESS ARG_CHUNK)
      math(EXPR filled "${pack_size} + ${count}")
      if(filled GREATER ARG_CHUNK)
        _quillion_suite_test("${pack_names}" "${pack_filter}" ${pack_size})
        set(pack_names "")
        set(pack_filter "")
        set(pack_size 0)
      endif()
      list(APPEND pack_names "${suite}")
      string(APPEND pack_filter "${suite}.*:")
      math(EXPR pack_size "${pack_size} + ${count}")
      continue()
    endif()
    math(EXPR chunks "(${count} + ${ARG_CHUNK} - 1) / ${ARG_CHUNK}")
    foreach(chunk RANGE 1 ${chunks})
      if(ARG_CHUNK EQUAL 1)
        math(EXPR i "${chunk} - 1")
        list(GET cases ${i} case)
        _quillion_suite_test("${suite}.${case}" "${suite}.${case}" 1)
      elseif(chunks EQUAL 1)
        _quillion_suite_test("${suite}" "${suite}.*" ${count})
      else()
        math(EXPR first "(${chunk} - 1) * ${ARG_CHUNK}")
        set(filter "")
        set(size 0)
        foreach(i RANGE ${first} ${count})
          if(i EQUAL count OR size EQUAL ARG_CHUNK)
            break()
          endif()
          list(GET cases ${i} case)
          string(APPEND filter "${suite}.${case}:")
          math(EXPR size "${size} + 1")
        endforeach()
        _quillion_suite_test("${suite}:${chunk}" "${filter}" ${size})
      endif()
    endforeach()
  endforeach()
  if(pack_size GREATER 0)
    _quillion_suite_test("${pack_names}" "${pack_filter}" ${pack_size})
  endif()
  file(WRITE "${ARG_OUTPUT}" "${script}")
endfunction()
