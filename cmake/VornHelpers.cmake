set(VORN_TEST_ENTRIES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/VornTestEntries.cmake)
# Every entry's own home, configuration, data and runtime folders, under one
# root in the build folder (cmake/VornTestHomes.cmake), and the program that
# ties a test's children to it (tests/common/tied_child), for all entries.
set(VORN_TEST_HOMES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/VornTestHomes.cmake)
include(${VORN_TEST_HOMES_SCRIPT})
set(VORN_TEST_HOMES ${CMAKE_BINARY_DIR}/test-homes)
set(VORN_TIED_CHILD_DIR ${CMAKE_BINARY_DIR}/test-support)
set(VORN_TIED_CHILD ${VORN_TIED_CHILD_DIR}/vorn_tied_child)

# Every test's time-out is multiplied by VORN_TEST_TIMEOUT_SCALE, a whole
# number: 1 in the plain build, more under a sanitizer, so that each entry has
# at least twice its time. From whole-suite runs of scripts/test.sh on 15 cores
# that other builds and suites kept busy: under the thread sanitizer the
# slowest entries took up to 3.3 times their plain time-out (1,000 s of 300),
# under the address sanitizer 0.4 times, on a less loaded machine. Waits inside
# the tests read the same factor from the environment, VORN_TEST_TIME_SCALE,
# set on every entry when it is not 1. A build folder whose sanitizer choice
# changes follows it, unless the factor was set by hand.
if(VORN_TSAN)
  set(vorn_timeout_scale_default 8)
elseif(VORN_SANITIZE)
  set(vorn_timeout_scale_default 2)
else()
  set(vorn_timeout_scale_default 1)
endif()
if(DEFINED VORN_TEST_TIMEOUT_SCALE_DEFAULT AND
   "${VORN_TEST_TIMEOUT_SCALE}" STREQUAL "${VORN_TEST_TIMEOUT_SCALE_DEFAULT}")
  set(VORN_TEST_TIMEOUT_SCALE ${vorn_timeout_scale_default} CACHE STRING "" FORCE)
endif()
set(VORN_TEST_TIMEOUT_SCALE ${vorn_timeout_scale_default} CACHE STRING
    "Factor on every test's time-out and on the waits inside the tests (by default from the sanitizer chosen)")
set(VORN_TEST_TIMEOUT_SCALE_DEFAULT ${vorn_timeout_scale_default} CACHE INTERNAL "")
if(NOT VORN_TEST_TIMEOUT_SCALE MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "VORN_TEST_TIMEOUT_SCALE must be a whole number from 1, not \"${VORN_TEST_TIMEOUT_SCALE}\"")
endif()
if(VORN_TEST_TIMEOUT_SCALE EQUAL 1)
  set(VORN_TEST_SCALE_ENVIRONMENT "")
else()
  # QtTest ends a test function after its own limit (300 s unless set), which
  # no entry's time-out reaches: it stretches alike.
  math(EXPR vorn_qtest_function_ms "300000 * ${VORN_TEST_TIMEOUT_SCALE}")
  set(VORN_TEST_SCALE_ENVIRONMENT VORN_TEST_TIME_SCALE=${VORN_TEST_TIMEOUT_SCALE}
      QTEST_FUNCTION_TIMEOUT=${vorn_qtest_function_ms})
endif()

# vorn_library(name SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...] [INCLUDE_DIRS ...])
# One static library per directory. Headers are found from the include root
# `src` (as "dir/header.h") unless INCLUDE_DIRS says otherwise.
# HEADERS: headers of this library that stand outside its folder (the
# support library's include/), for the include-layer check.
# NO_PCH: files that reach few of the shared precompiled header's headers
# compile without it; loading it and emitting what it instantiates costs each
# file about 0.7 s, more than such a file parses.
function(vorn_library name)
  cmake_parse_arguments(A "NO_PCH" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS;INCLUDE_DIRS;HEADERS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  vorn_library_headers(${name} ${A_HEADERS})
  if(A_INCLUDE_DIRS)
    target_include_directories(${name} PUBLIC ${A_INCLUDE_DIRS})
  else()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  endif()
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY VORN_LIBRARIES ${name})
  if(NOT A_NO_PCH)
    vorn_pch_unless_qt(${name} library ${A_PUBLIC_DEPS} ${A_PRIVATE_DEPS})
  endif()
  vorn_library_optimisation(${name} ${name})
endfunction()

# vorn_header_library(name HEADERS ... [DEPS ...] [INCLUDE_DIRS ...])
# Headers alone, as a library of their own so that layers below the folder
# they stand in may include them: the include-layer check holds them to DEPS.
function(vorn_header_library name)
  cmake_parse_arguments(A "" "" "HEADERS;DEPS;INCLUDE_DIRS" ${ARGN})
  add_library(${name} INTERFACE)
  if(NOT A_INCLUDE_DIRS)
    set(A_INCLUDE_DIRS ${PROJECT_SOURCE_DIR}/src)
  endif()
  target_include_directories(${name} INTERFACE ${A_INCLUDE_DIRS})
  target_link_libraries(${name} INTERFACE ${A_DEPS})
  vorn_library_headers(${name} ${A_HEADERS})
  set_property(GLOBAL APPEND PROPERTY VORN_HEADER_LIBRARIES ${name})
endfunction()

function(vorn_library_headers name)
  set(paths)
  foreach(h IN LISTS ARGN)
    get_filename_component(h ${h} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND paths ${h})
  endforeach()
  set_property(TARGET ${name} PROPERTY VORN_HEADERS ${paths})
endfunction()

# The shared precompiled header of its kind for a target that does not build
# on Qt (Qt's own flags and macros do not match the donor's).
function(vorn_pch_unless_qt target kind)
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^(Qt6::|vorn_gui|vorn_miner|gui_)")
      return()
    endif()
  endforeach()
  vorn_pch(${target} ${kind})
endfunction()

# Under VORN_FAST_BUILD a test program's own files compile at -O0: most of their
# compile time is optimisation, while what they run is mostly the libraries'
# code (vorn_light_optimisation). Measured on the heaviest
# units, a fifth less than at -O1, for a few hundredths more run time: a
# template instance a test file emits can stand in for the library's at link
# time. Under a sanitizer they keep -O1: instrumented code at -O0 runs several
# times slower, in larger stack frames.
function(vorn_test_optimisation target)
  if(VORN_FAST_BUILD)
    if(VORN_SANITIZE OR VORN_TSAN)
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-O1>)
    else()
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-O0>)
    endif()
  endif()
endfunction()

# Under VORN_FAST_BUILD the libraries compile at -O1: a quarter to a third
# less time on their heaviest units. The suite computes mostly in the
# elliptic-curve, hashing, proof-of-work and RingCT code of
# VORN_HOT_LIBRARIES, which keeps -O2 (-O3 where its files ask for it); a
# normal build compiles every library at -O2.
set(VORN_HOT_LIBRARIES crypto crypto_pow ringct ringct_basic ringct_multiexp)
function(vorn_light_optimisation target)
  if(VORN_FAST_BUILD)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-O1>)
  endif()
endfunction()

# vorn_library_optimisation(target library): the target compiles as `library`
# does (its own files, or its test seams).
function(vorn_library_optimisation target library)
  if(NOT library IN_LIST VORN_HOT_LIBRARIES)
    vorn_light_optimisation(${target})
  endif()
endfunction()

# vorn_test_optimisation_here(): every target of this directory and those
# below it compiles as a test program does (Qt test programs, their helpers
# and benchmarks, which add no target through vorn_test or vorn_benchmark).
function(vorn_test_optimisation_here)
  if(VORN_FAST_BUILD)
    if(VORN_SANITIZE OR VORN_TSAN)
      add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-O1>)
    else()
      add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-O0>)
    endif()
  endif()
endfunction()

# vorn_test(name SOURCES ... DEPS ... [LABELS ...] [PCH_HEADERS ...] [TIMEOUT s])
# One GoogleTest program. CTest runs each of its suites as one entry,
# "<Suite>.*" (cmake/VornTestEntries.cmake), so that the program's start-up
# and the fixtures its cases share are paid once per suite; TIMEOUT is each
# entry's. One case alone: the program with --gtest_filter=<Suite>.<case>.
# vorn_test_alone, vorn_test_split and vorn_test_together refine the entries.
# PCH_HEADERS: a precompiled header of its own that adds these (vorn_test_pch).
function(vorn_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;DEPS;LABELS;PCH_HEADERS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE VORN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                              VORN_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  vorn_test_optimisation(${name})
  if(A_PCH_HEADERS)
    vorn_test_pch(${name} ${A_PCH_HEADERS})
  else()
    vorn_pch_unless_qt(${name} test ${A_DEPS})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  vorn_test_cores_here()
  vorn_test_entries_file(${name} ${A_TIMEOUT} "${A_LABELS}")
endfunction()

# The file CTest reads before it runs: it lists the program's cases again
# whenever the program, the entries or homes script or this file is newer than the
# entries written last. The entries' time-out is scaled here, as they are
# written after configuring.
function(vorn_test_entries_file name timeout labels)
  math(EXPR timeout "${timeout} * ${VORN_TEST_TIMEOUT_SCALE}")
  set(entries ${CMAKE_CURRENT_BINARY_DIR}/${name}_entries.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_entries_include.cmake)
  set(exe $<TARGET_FILE:${name}>)
  string(CONCAT content
    "if(EXISTS [==[${exe}]==])\n"
    "  if(NOT EXISTS [==[${entries}]==] OR\n"
    "     NOT [==[${entries}]==] IS_NEWER_THAN [==[${exe}]==] OR\n"
    "     NOT [==[${entries}]==] IS_NEWER_THAN [==[${VORN_TEST_ENTRIES_SCRIPT}]==] OR\n"
    "     NOT [==[${entries}]==] IS_NEWER_THAN [==[${VORN_TEST_HOMES_SCRIPT}]==] OR\n"
    "     NOT [==[${entries}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include([==[${VORN_TEST_ENTRIES_SCRIPT}]==])\n"
    "    vorn_test_entries(PROGRAM ${name} EXECUTABLE [==[${exe}]==]\n"
    "      WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==] CTEST_FILE [==[${entries}]==] TIMEOUT ${timeout}\n"
    "      LABELS [==[${labels}]==] ENVIRONMENT [==[${VORN_TEST_SCALE_ENVIRONMENT}]==]\n"
    "      HOMES [==[${VORN_TEST_HOMES}]==] TIED_CHILD [==[${VORN_TIED_CHILD}]==]\n"
    "      ALONE [==[$<TARGET_PROPERTY:${name},VORN_TEST_ALONE>]==]\n"
    "      SPLIT [==[$<TARGET_PROPERTY:${name},VORN_TEST_SPLIT>]==]\n"
    "      TOGETHER [==[$<TARGET_PROPERTY:${name},VORN_TEST_TOGETHER>]==]\n"
    "      HEAVY [==[$<TARGET_PROPERTY:${name},VORN_TEST_HEAVY>]==]\n"
    "      WAITS [==[$<TARGET_PROPERTY:${name},VORN_TEST_WAITS>]==])\n"
    "  endif()\n"
    "  include([==[${entries}]==])\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT ${include_file} CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# vorn_test_alone(program REASON text CASES pattern ...)
# Cases that must each run in a process of their own (they fork, kill, take a
# port or change a process-wide global): gtest patterns over "<Suite>.<case>";
# each gets its own entry under its own name. REASON says why, in one line.
function(vorn_test_alone program)
  vorn_test_reasoned_list(vorn_test_alone ${program} CASES VORN_TEST_ALONE ${ARGN})
endfunction()

# vorn_test_reasoned_list(caller program KEYWORD property REASON text KEYWORD item ...):
# the items after KEYWORD appended to the program's property; both are needed.
function(vorn_test_reasoned_list caller program keyword property)
  cmake_parse_arguments(A "" "REASON" "${keyword}" ${ARGN})
  if(NOT A_REASON OR NOT A_${keyword})
    message(FATAL_ERROR "${caller}(${program}): REASON and ${keyword} are needed")
  endif()
  set_property(TARGET ${program} APPEND PROPERTY ${property} ${A_${keyword}})
endfunction()

# vorn_test_split(program SUITE parts [SUITE parts ...] [HEAVY Suite.case ...])
# A suite too long for one entry is cut into `parts` entries of consecutive
# cases, "<Suite>.*[i/n]", so that CTest can spread it over cores. A HEAVY
# case, one that costs about as much as the rest of its suite, takes one of
# the parts alone.
function(vorn_test_split program)
  cmake_parse_arguments(A "" "" "HEAVY" ${ARGN})
  set_property(TARGET ${program} APPEND PROPERTY VORN_TEST_HEAVY ${A_HEAVY})
  set(args ${A_UNPARSED_ARGUMENTS})
  while(args)
    list(POP_FRONT args suite parts)
    set_property(TARGET ${program} APPEND PROPERTY VORN_TEST_SPLIT "${suite}=${parts}")
  endwhile()
endfunction()

# vorn_test_suites_wait(program REASON text SUITES suite ...)
# Suites of a program that computes elsewhere which spend most of their time
# waiting (a time-out run out, a child's or a peer's answers): their entries
# are labelled "waits" and hold no core (vorn_test_cores_here). REASON says on
# what they wait.
function(vorn_test_suites_wait program)
  vorn_test_reasoned_list(vorn_test_suites_wait ${program} SUITES VORN_TEST_WAITS ${ARGN})
endfunction()

# vorn_test_together(program REASON text SUITES suite ...)
# Suites that share a fixture the program builds once (a chain, a funded
# wallet) run in one entry, "<program>:<A>.*:<B>.*", so that the fixture is
# paid once; `ctest -R '<A>\.'` still finds it. REASON names the fixture.
# Keep the entry under a minute; its suites are not split.
function(vorn_test_together program)
  cmake_parse_arguments(A "" "REASON" "SUITES" ${ARGN})
  if(NOT A_REASON OR NOT A_SUITES)
    message(FATAL_ERROR "vorn_test_together(${program}): REASON and SUITES are needed")
  endif()
  string(REPLACE ";" "," group "${A_SUITES}")
  set_property(TARGET ${program} APPEND PROPERTY VORN_TEST_TOGETHER ${group})
endfunction()

# CTest shares the cores out as a resource: scripts/test.sh hands it one
# "cores" slot per job and twice as many jobs. An entry that computes holds a
# slot while it runs; an entry that mostly waits (a time-out run out, a
# child's answers, a person's pace) is labelled "waits" and holds a "waits"
# slot instead, of which there are as many as cores, so it runs beside the
# busy ones instead of idling a core, and waiting entries never fill every
# job while a core is free. A plain `ctest -j N` names no resource file and
# ignores the slots.
# vorn_test_cores_here(): the entries this directory adds with add_test hold
# a slot, unless labelled "waits", have their time-outs scaled
# (VORN_TEST_TIMEOUT_SCALE) and run under homes of their own
# (vorn_test_homes_here); a directory that adds entries calls it (the test
# helpers here do), and configuring stops on one that does not.
function(vorn_test_cores_here)
  get_property(deferred DIRECTORY PROPERTY VORN_TEST_CORES)
  if(NOT deferred)
    set_property(DIRECTORY PROPERTY VORN_TEST_CORES ON)
    cmake_language(DEFER CALL vorn_test_hold_cores)
    cmake_language(DEFER CALL vorn_test_scale_timeouts)
    cmake_language(DEFER CALL vorn_test_homes_here)
  endif()
endfunction()

# Runs when the directory's entries are all set: each gets its own folders
# (cmake/VornTestHomes.cmake), made by CTest before it runs them. A variable
# an entry sets itself stays its own.
function(vorn_test_homes_here)
  get_property(tests DIRECTORY PROPERTY TESTS)
  set(names)
  foreach(test IN LISTS tests)
    get_test_property(${test} ENVIRONMENT own)
    vorn_test_home_environment(${test} ${VORN_TEST_HOMES} ${VORN_TIED_CHILD} environment)
    foreach(pair IN LISTS environment)
      string(REGEX MATCH "^[^=]+" variable "${pair}")
      if(NOT own MATCHES "(^|;)${variable}=")
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "${pair}")
      endif()
    endforeach()
    string(APPEND names " [==[${test}]==]")
  endforeach()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/vorn_test_homes.cmake)
  file(WRITE ${script} "include([==[${VORN_TEST_HOMES_SCRIPT}]==])\n"
                       "vorn_test_make_homes([==[${VORN_TEST_HOMES}]==]${names})\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# Runs when the directory's entries and their properties are all set, so a
# time-out set anywhere in it is scaled once. An entry without one takes the
# test command's default, which scripts/test.sh scales alike.
function(vorn_test_scale_timeouts)
  if(VORN_TEST_TIMEOUT_SCALE EQUAL 1)
    return()
  endif()
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} TIMEOUT timeout)
    if(timeout)
      math(EXPR timeout "${timeout} * ${VORN_TEST_TIMEOUT_SCALE}")
      set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout})
    endif()
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${VORN_TEST_SCALE_ENVIRONMENT})
  endforeach()
endfunction()

function(vorn_test_hold_cores)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} LABELS labels)
    if("waits" IN_LIST labels)
      set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS waits:1)
    else()
      set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS cores:1)
    endif()
  endforeach()
endfunction()

# vorn_test_waits(REASON text TESTS entry ...): entries that spend most of
# their time waiting, not computing; REASON says on what.
function(vorn_test_waits)
  cmake_parse_arguments(A "" "REASON" "TESTS" ${ARGN})
  if(NOT A_REASON OR NOT A_TESTS)
    message(FATAL_ERROR "vorn_test_waits: REASON and TESTS are needed")
  endif()
  set_property(TEST ${A_TESTS} APPEND PROPERTY LABELS waits)
endfunction()

# vorn_directories(out): every directory of the tree configured so far.
function(vorn_directories out)
  set(dirs ${PROJECT_SOURCE_DIR})
  set(all)
  while(dirs)
    list(POP_FRONT dirs dir)
    list(APPEND all ${dir})
    get_property(sub DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${sub})
  endwhile()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# Every directory that adds entries shares the cores: one that forgot would
# run its entries beside all the busy ones.
function(vorn_test_cores_check)
  vorn_directories(dirs)
  set(missing)
  foreach(dir IN LISTS dirs)
    get_property(tests DIRECTORY ${dir} PROPERTY TESTS)
    get_property(held DIRECTORY ${dir} PROPERTY VORN_TEST_CORES)
    if(tests AND NOT held)
      list(APPEND missing ${dir})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing "\n  " missing)
    message(FATAL_ERROR "These directories add CTest entries without vorn_test_cores_here():\n  ${missing}")
  endif()
endfunction()

# vorn_benchmark(name [NO_SMOKE_RUN] SOURCES ... DEPS ...)
function(vorn_benchmark name)
  cmake_parse_arguments(A "NO_SMOKE_RUN" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
  vorn_pch_unless_qt(${name} bench ${A_DEPS})
  # The test command only builds a benchmark and takes each body once, as a
  # test program's check, so there it compiles as a test program does; a
  # normal build, whose numbers are the ones read, keeps -O2.
  vorn_test_optimisation(${name})
  # Under VORN_FAST_BUILD a benchmark's files, the test helpers it borrows
  # among them, compile in one compiler run: most of each file's time goes on
  # the same project headers.
  if(VORN_FAST_BUILD)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  endif()
  # NO_SMOKE_RUN: a benchmark whose set-up alone outlasts any smoke run is
  # only built here.
  if(NOT A_NO_SMOKE_RUN)
    vorn_benchmark_smoke_run(${name})
  endif()
endfunction()

# vorn_benchmark_smoke_run(program [ARGS ...])
# A short smoke run only: numbers are read from a real run, not from CI.
# VORN_BENCH_SMOKE (bench/smoke.h) takes every benchmark body once on its
# smallest fixture; set in the command so that a test's own ENVIRONMENT
# leaves it in place.
function(vorn_benchmark_smoke_run name)
  cmake_parse_arguments(A "" "" "ARGS" ${ARGN})
  vorn_test_cores_here()
  add_test(NAME bench.${name}
           COMMAND ${CMAKE_COMMAND} -E env VORN_BENCH_SMOKE=1
                   $<TARGET_FILE:${name}> --benchmark_min_time=0.001 ${A_ARGS})
  # A check that fails inside a benchmark skips it with an error and the
  # program still exits 0: its report line fails the test.
  set_tests_properties(bench.${name} PROPERTIES LABELS bench TIMEOUT 300 FAIL_REGULAR_EXPRESSION "ERROR OCCURRED")
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
endfunction()

# vorn_fuzzer(name SOURCES ... DEPS ... [CORPUS dir])
# With VORN_FUZZ a libFuzzer program; otherwise the same entry point behind a
# small driver that replays the seed corpus, run once by CTest.
function(vorn_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  if(VORN_FUZZ)
    add_executable(${name} ${A_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    # The replay driver reads only the standard library: one object serves
    # every target (fuzz_replay_main, tests/fuzz).
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE fuzz_replay_main)
    # The replay takes each seed once: its own files are built as the test
    # programs' are.
    vorn_test_optimisation(${name})
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  if(A_CORPUS)
    vorn_test_cores_here()
    if(VORN_FUZZ)
      add_test(NAME fuzz.${name} COMMAND ${name} -max_total_time=10 ${A_CORPUS})
    else()
      add_test(NAME fuzz.${name} COMMAND ${name} ${A_CORPUS})
    endif()
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 120)
  endif()
endfunction()

# vorn_fuzz_world(name TOOL tool SOURCES ... TOOL_SOURCES ... DEPS ... CORPUS dir
#                 [INCLUDE_DIRS ...] [DEFINITIONS ...] [LINK_OPTIONS ...])
# A fuzz target and the tool that writes its seeds into CORPUS, both on the
# crypto library's generator run from a fixed seed (tests/fuzz/fixed_random.cpp),
# so the world each builds is the same and the seeds stay good for the target.
function(vorn_fuzz_world name)
  cmake_parse_arguments(A "" "TOOL;CORPUS" "SOURCES;TOOL_SOURCES;DEPS;INCLUDE_DIRS;DEFINITIONS;LINK_OPTIONS" ${ARGN})
  vorn_fuzzer(${name} SOURCES ${A_SOURCES} DEPS ${A_DEPS} fuzz_fixed_random CORPUS ${A_CORPUS})
  add_executable(${A_TOOL} ${A_TOOL_SOURCES})
  target_link_libraries(${A_TOOL} PRIVATE ${A_DEPS} fuzz_fixed_random)
  vorn_test_optimisation(${A_TOOL})
  foreach(target ${name} ${A_TOOL})
    target_include_directories(${target} PRIVATE ${A_INCLUDE_DIRS})
    target_compile_definitions(${target} PRIVATE ${A_DEFINITIONS})
    target_link_options(${target} PRIVATE -Wl,--wrap=_ZN6crypto33generate_random_bytes_thread_safeEmPh ${A_LINK_OPTIONS})
  endforeach()
endfunction()

# vorn_test_seams(name LIBRARY lib [NO_PCH] SOURCES ...)
# Some sources of `lib` built again with VORN_TEST_SEAMS, as objects that only
# test and benchmark programs link (in their DEPS). They come before the archive on the
# link line and stand in for its members of the same name, so the hooks that
# read or replace internal state never reach a shipped library. NO_PCH as for
# vorn_library.
function(vorn_test_seams name)
  cmake_parse_arguments(A "NO_PCH" "LIBRARY" "SOURCES" ${ARGN})
  if(NOT VORN_TESTS AND NOT VORN_BENCH)
    return()
  endif()
  add_library(${name} OBJECT ${A_SOURCES})
  target_compile_definitions(${name} PRIVATE VORN_TEST_SEAMS)
  target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:${A_LIBRARY},INCLUDE_DIRECTORIES>)
  target_link_libraries(${name} PUBLIC ${A_LIBRARY})
  if(NOT A_NO_PCH)
    vorn_pch_unless_qt(${name} library ${A_LIBRARY})
  endif()
  vorn_library_optimisation(${name} ${A_LIBRARY})
endfunction()

# vorn_unity_batches(target BATCHES "a.cpp b.cpp" "c.cpp d.cpp" ...)
# Under VORN_FAST_BUILD the files of each batch compile in one compiler run: they
# spend most of their time on the same headers. A file in no batch compiles on
# its own, as every file does in the normal build. Files with the same
# file-local names go to different batches; a file that defines a function a
# test wraps (--wrap) or replaces stays in none, so it remains an archive member
# of its own. A batch of files that all skip the precompiled header
# (vorn_pch_skip, called first) skips it too.
function(vorn_unity_batches target)
  cmake_parse_arguments(A "" "" "BATCHES" ${ARGN})
  if(NOT VORN_FAST_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set(n 0)
  foreach(batch IN LISTS A_BATCHES)
    separate_arguments(files UNIX_COMMAND "${batch}")
    set_source_files_properties(${files} PROPERTIES UNITY_GROUP ${target}_${n})
    set(skip ON)
    foreach(file IN LISTS files)
      get_source_file_property(file_skips ${file} SKIP_PRECOMPILE_HEADERS)
      if(NOT file_skips)
        set(skip OFF)
      endif()
    endforeach()
    if(skip)
      set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir/Unity/unity_${target}_${n}_cxx.cxx
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    math(EXPR n "${n} + 1")
  endforeach()
endfunction()
