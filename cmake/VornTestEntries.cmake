# Read by CTest before it runs (vorn_test's TEST_INCLUDE_FILES): lists a test
# program's cases and writes its CTest entries, named after the program (two
# programs may have suites of the same name). Each suite is one entry,
# "<program>:<Suite>.*", running all its cases in one process; a suite listed
# in SPLIT as "<Suite>=<n>" is cut into n entries "<program>:<Suite>.*[i/n]"
# of consecutive cases, less its HEAVY cases ("<Suite>.<case>"), which take
# the first parts one each; a case that matches an ALONE pattern (gtest's * and ?)
# is left out of its suite's entry and gets one of its own,
# "<program>:<Suite>.<case>". The suites of a TOGETHER group ("<A>,<B>,...")
# share one entry, "<program>:<A>.*:<B>.*", and are not split. Every entry
# gets the TIMEOUT, the LABELS and the ENVIRONMENT given, and folders of its
# own under HOMES, with TIED_CHILD (cmake/VornTestHomes.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/VornTestHomes.cmake)
set(VORN_TEST_HOMES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/VornTestHomes.cmake)

function(vorn_test_entries)
  cmake_parse_arguments(A "" "PROGRAM;EXECUTABLE;WORKING_DIR;CTEST_FILE;TIMEOUT;HOMES;TIED_CHILD"
                        "LABELS;ENVIRONMENT;ALONE;SPLIT;TOGETHER;HEAVY;WAITS" ${ARGN})
  # Listing runs the program too, before any entry: under folders of its own,
  # as its entries run, or its start-up would write into the user's home.
  set(listing_command "${A_EXECUTABLE}" --gtest_list_tests)
  if(A_HOMES)
    vorn_test_make_homes("${A_HOMES}" "${A_PROGRAM}.listing")
    vorn_test_home_environment("${A_PROGRAM}.listing" "${A_HOMES}" "${A_TIED_CHILD}" listing_environment)
    set(listing_command env ${listing_environment} ${listing_command})
  endif()
  execute_process(COMMAND ${listing_command}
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

  set(groups)
  set(g 0)
  foreach(group IN LISTS A_TOGETHER)
    string(REPLACE "," ";" members "${group}")
    foreach(member IN LISTS members)
      set(group_of_${member} ${g})
    endforeach()
    set(group_${g}_names)
    set(group_${g}_filter)
    set(group_${g}_left_out)
    set(group_${g}_suites)
    list(APPEND groups ${g})
    math(EXPR g "${g} + 1")
  endforeach()

  set(out "")
  # Each entry holds one of the cores CTest shares out (vorn_test_cores_here),
  # unless it is labelled "waits" (all of the program's, or a WAITS suite's)
  # and holds a waiting slot.
  set(waiting_labels ${A_LABELS})
  list(REMOVE_ITEM waiting_labels waits)
  list(APPEND waiting_labels waits)
  string(REPLACE ";" "\\;" waiting_labels "${waiting_labels}")
  set(waiting_properties "TIMEOUT ${A_TIMEOUT} LABELS [==[${waiting_labels}]==] RESOURCE_GROUPS waits:1")
  # CTest reads this without the policies that make IN_LIST an operator.
  list(FIND A_LABELS waits program_waits)
  if(program_waits EQUAL -1)
    set(labels "${A_LABELS}")
    string(REPLACE ";" "\\;" labels "${labels}")
    set(holding_properties "TIMEOUT ${A_TIMEOUT} LABELS [==[${labels}]==] RESOURCE_GROUPS cores:1")
  else()
    set(holding_properties "${waiting_properties}")
  endif()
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
        vorn_entry_environment()
        vorn_entry_properties("${suite}")
        string(APPEND out "add_test([==[${name}]==] [==[${A_EXECUTABLE}]==] [==[--gtest_filter=${suite}.${case}]==])\n"
                          "set_tests_properties([==[${name}]==] PROPERTIES ${entry_properties} ${entry_environment}"
                          " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==] WORKING_DIRECTORY [==[${A_WORKING_DIR}]==])\n")
      else()
        list(APPEND grouped "${case}")
      endif()
    endforeach()
    list(LENGTH grouped count)
    if(count EQUAL 0)
      continue()
    endif()
    if(DEFINED group_of_${suite})
      set(g ${group_of_${suite}})
      string(APPEND group_${g}_names ":${suite}.*")
      list(APPEND group_${g}_suites "${suite}")
      string(APPEND group_${g}_filter ":${suite}.*")
      list(APPEND group_${g}_left_out ${left_out})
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
    # by pattern less the cases that run alone. A heavy case takes a part of
    # its own, so that the cut goes by cost where a count would leave one part
    # holding most of it; the light cases share the parts left.
    set(filters)
    if(parts EQUAL 1)
      set(filter "${suite}.*")
      if(left_out)
        string(REPLACE ";" ":" excluded "${left_out}")
        string(APPEND filter "-${excluded}")
      endif()
      list(APPEND filters "${filter}")
    else()
      set(light)
      foreach(case IN LISTS grouped)
        list(FIND A_HEAVY "${suite}.${case}" heavy_at)
        if(heavy_at GREATER -1)
          list(APPEND filters "${suite}.${case}")
        else()
          list(APPEND light "${case}")
        endif()
      endforeach()
      list(LENGTH filters heavy_parts)
      list(LENGTH light light_count)
      math(EXPR light_parts "${parts} - ${heavy_parts}")
      if(light_parts LESS 1)
        set(light_parts 1)
      endif()
      if(light_parts GREATER light_count)
        set(light_parts ${light_count})
      endif()
      if(light_parts GREATER 0)
        foreach(part RANGE 1 ${light_parts})
          math(EXPR first "(${part} - 1) * ${light_count} / ${light_parts}")
          math(EXPR last "${part} * ${light_count} / ${light_parts} - 1")
          set(filter "")
          foreach(k RANGE ${first} ${last})
            list(GET light ${k} case)
            string(APPEND filter ":${suite}.${case}")
          endforeach()
          string(SUBSTRING "${filter}" 1 -1 filter)
          list(APPEND filters "${filter}")
        endforeach()
      endif()
      list(LENGTH filters parts)
    endif()
    set(part 0)
    foreach(filter IN LISTS filters)
      math(EXPR part "${part} + 1")
      if(parts EQUAL 1)
        set(name "${A_PROGRAM}:${suite}.*")
      else()
        set(name "${A_PROGRAM}:${suite}.*[${part}/${parts}]")
      endif()
      vorn_entry_environment()
      vorn_entry_properties("${suite}")
      string(APPEND out "add_test([==[${name}]==] [==[${A_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
                        "set_tests_properties([==[${name}]==] PROPERTIES ${entry_properties} ${entry_environment}"
                        " WORKING_DIRECTORY [==[${A_WORKING_DIR}]==])\n")
    endforeach()
  endforeach()

  foreach(g IN LISTS groups)
    if(NOT group_${g}_names)
      continue()
    endif()
    string(SUBSTRING "${group_${g}_names}" 1 -1 names)
    string(SUBSTRING "${group_${g}_filter}" 1 -1 filter)
    if(group_${g}_left_out)
      string(REPLACE ";" ":" excluded "${group_${g}_left_out}")
      string(APPEND filter "-${excluded}")
    endif()
    set(name "${A_PROGRAM}:${names}")
    vorn_entry_environment()
    vorn_entry_properties("${group_${g}_suites}")
    string(APPEND out "add_test([==[${name}]==] [==[${A_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
                      "set_tests_properties([==[${name}]==] PROPERTIES ${entry_properties} ${entry_environment}"
                      " WORKING_DIRECTORY [==[${A_WORKING_DIR}]==])\n")
  endforeach()
  # CTest makes the entries' folders each time it reads them.
  file(WRITE "${A_CTEST_FILE}" "include([==[${VORN_TEST_HOMES_SCRIPT}]==])\n"
                               "vorn_test_make_homes([==[${A_HOMES}]==]${entry_names})\n${out}")
endfunction()

# The time-out, labels and slot of an entry running `suites`: it waits, and
# holds no core, where the program or every one of them is a WAITS suite.
macro(vorn_entry_properties suites)
  set(entry_properties "${waiting_properties}")
  foreach(entry_suite IN ITEMS ${suites})
    list(FIND A_WAITS "${entry_suite}" entry_suite_waits)
    if(entry_suite_waits EQUAL -1)
      set(entry_properties "${holding_properties}")
    endif()
  endforeach()
endmacro()

# The ENVIRONMENT property of the entry `name`: the variables given to every
# entry and the entry's own folders, a list in one bracket argument (an
# escaped ";" there would join two variables into one); the entry joins
# `entry_names`.
macro(vorn_entry_environment)
  vorn_test_home_environment("${name}" "${A_HOMES}" "${A_TIED_CHILD}" entry_environment)
  list(PREPEND entry_environment ${A_ENVIRONMENT})
  set(entry_environment "ENVIRONMENT [==[${entry_environment}]==]")
  string(APPEND entry_names " [==[${name}]==]")
endmacro()
