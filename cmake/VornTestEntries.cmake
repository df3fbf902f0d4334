# Read by CTest before it runs (vorn_test's TEST_INCLUDE_FILES): lists a test
# program's cases and writes its CTest entries, named after the program (two
# programs may have suites of the same name). Each suite is one entry,
# "<program>:<Suite>.*", running all its cases in one process; a suite listed
# in SPLIT as "<Suite>=<n>" is cut into n entries "<program>:<Suite>.*[i/n]"
# of consecutive cases; a case that matches an ALONE pattern (gtest's * and ?)
# is left out of its suite's entry and gets one of its own,
# "<program>:<Suite>.<case>".
function(vorn_test_entries)
  cmake_parse_arguments(A "" "PROGRAM;EXECUTABLE;WORKING_DIR;CTEST_FILE;TIMEOUT" "LABELS;ALONE;SPLIT" ${ARGN})
  execute_process(COMMAND "${A_EXECUTABLE}" --gtest_list_tests
                  WORKING_DIRECTORY "${A_WORKING_DIR}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE listed
                  TIMEOUT 120)
  if(NOT listed EQUAL 0)
    # An entry that fails and shows why, in place of the program's cases.
    file(WRITE "${A_CTEST_FILE}"
         "add_test([==[${A_PROGRAM}.listing]==] [==[${A_EXECUTABLE}]==] --gtest_list_tests)\n")
    return()
  endif()

  set(alone_regexes)
  foreach(pattern IN LISTS A_ALONE)
    string(REGEX REPLACE "([][.+^$()|\\\\])" "\\\\\\1" regex "${pattern}")
    string(REPLACE "*" ".*" regex "${regex}")
    string(REPLACE "?" "." regex "${regex}")
    list(APPEND alone_regexes "^${regex}$")
  endforeach()

  # Comments after a name ("  # GetParam() = ...") may hold brackets and
  # semicolons, which would break the list of lines.
  string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
  string(REPLACE ";" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites)
  set(n -1)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ].*)\\.$")
      math(EXPR n "${n} + 1")
      set(suite_${n} "${CMAKE_MATCH_1}")
      set(cases_${n})
      list(APPEND suites ${n})
    elseif(line MATCHES "^  ([^ ]+)$" AND n GREATER -1)
      list(APPEND cases_${n} "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  set(out "")
  set(labels "${A_LABELS}")
  string(REPLACE ";" "\\;" labels "${labels}")
  set(common_properties "TIMEOUT ${A_TIMEOUT} LABELS [==[${labels}]==]")
  foreach(i IN LISTS suites)
    set(suite "${suite_${i}}")
    if(suite MATCHES "^DISABLED_|/DISABLED_")
      continue()
    endif()
    set(grouped)
    set(left_out)
    foreach(case IN LISTS cases_${i})
      if(case MATCHES "^DISABLED_")
        continue()
      endif()
      set(alone OFF)
      foreach(regex IN LISTS alone_regexes)
        if("${suite}.${case}" MATCHES "${regex}")
          set(alone ON)
        endif()
      endforeach()
      if(alone)
        list(APPEND left_out "${suite}.${case}")
        set(name "${A_PROGRAM}:${suite}.${case}")
        string(APPEND out "add_test([==[${name}]==] [==[${A_EXECUTABLE}]==] [==[--gtest_filter=${suite}.${case}]==])\n"
                          "set_tests_properties([==[${name}]==] PROPERTIES ${common_properties}"
                          " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==] WORKING_DIRECTORY [==[${A_WORKING_DIR}]==])\n")
      else()
        list(APPEND grouped "${case}")
      endif()
    endforeach()
    list(LENGTH grouped count)
    if(count EQUAL 0)
      continue()
    endif()

    set(parts 1)
    foreach(split IN LISTS A_SPLIT)
      if(split MATCHES "^(.+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL suite)
        set(parts ${CMAKE_MATCH_2})
      endif()
    endforeach()
    if(parts GREATER count)
      set(parts ${count})
    endif()

    # One entry per part; a part names its cases, the whole suite names it
    # by pattern less the cases that run alone.
    foreach(part RANGE 1 ${parts})
      if(parts EQUAL 1)
        set(name "${A_PROGRAM}:${suite}.*")
        set(filter "${suite}.*")
        if(left_out)
          string(REPLACE ";" ":" excluded "${left_out}")
          string(APPEND filter "-${excluded}")
        endif()
      else()
        set(name "${A_PROGRAM}:${suite}.*[${part}/${parts}]")
        math(EXPR first "(${part} - 1) * ${count} / ${parts}")
        math(EXPR last "${part} * ${count} / ${parts} - 1")
        set(filter "")
        foreach(k RANGE ${first} ${last})
          list(GET grouped ${k} case)
          string(APPEND filter ":${suite}.${case}")
        endforeach()
        string(SUBSTRING "${filter}" 1 -1 filter)
      endif()
      string(APPEND out "add_test([==[${name}]==] [==[${A_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
                        "set_tests_properties([==[${name}]==] PROPERTIES ${common_properties}"
                        " WORKING_DIRECTORY [==[${A_WORKING_DIR}]==])\n")
    endforeach()
  endforeach()
  file(WRITE "${A_CTEST_FILE}" "${out}")
endfunction()
