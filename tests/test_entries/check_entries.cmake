# Writes the entries of the stand-in program and compares them with the
# expected file: suites whole, a suite cut in two around a case that runs
# alone, disabled cases and suites left to GoogleTest, comments dropped, and
# two suites in one entry less a case that runs alone (a suite of the group
# that is not listed is ignored, and the group is not split), and a suite cut
# in three by cost: its heavy case in the first part alone, the light cases
# in the other two. Each entry holds one of the cores CTest shares out, and
# has the variables given (each its own, not joined by an escaped ";") and
# folders of its own under the homes' root, which CTest makes first.
include(${SCRIPT})
set(fake ${CMAKE_CURRENT_LIST_DIR}/fake_listing.sh)
vorn_test_entries(PROGRAM probe EXECUTABLE ${fake} WORKING_DIR ${OUT_DIR} CTEST_FILE ${OUT_DIR}/entries.cmake
                  TIMEOUT 30 LABELS "unit;fast" ALONE "money.refuses_*;chain.c;keys.refuses_all"
                  SPLIT "chain=2;money=9;store=2;proofs=3" TOGETHER "store,absent,keys"
                  HEAVY "proofs.full_memory;chain.absent" ENVIRONMENT "A=1;B=2"
                  HOMES ${OUT_DIR}/homes TIED_CHILD ${OUT_DIR}/tied)
file(READ ${OUT_DIR}/entries.cmake got)
file(READ ${CMAKE_CURRENT_LIST_DIR}/expected_entries.cmake expected)
string(REPLACE "@FAKE@" "${fake}" expected "${expected}")
string(REPLACE "@DIR@" "${OUT_DIR}" expected "${expected}")
get_filename_component(cmake_dir ${SCRIPT} DIRECTORY)
string(REPLACE "@CMAKE@" "${cmake_dir}" expected "${expected}")
if(NOT got STREQUAL expected)
  message(FATAL_ERROR "entries differ; got:\n${got}")
endif()

# The folders made: a runtime folder is the user's alone.
file(REMOVE_RECURSE ${OUT_DIR}/homes)
vorn_test_make_homes(${OUT_DIR}/homes "probe:chain.*[1/2]")
execute_process(COMMAND stat -c %a ${OUT_DIR}/homes/probe_chain.__1_2_/.run OUTPUT_VARIABLE mode
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT mode STREQUAL "700" OR NOT IS_DIRECTORY ${OUT_DIR}/homes/.cache)
  message(FATAL_ERROR "the entry's runtime folder has mode \"${mode}\", or the shared cache is missing")
endif()

# Entries of a program labelled "waits" hold none of the cores CTest shares
# out, and a waiting slot instead.
vorn_test_entries(PROGRAM probe EXECUTABLE ${fake} WORKING_DIR ${OUT_DIR} CTEST_FILE ${OUT_DIR}/waits.cmake
                  TIMEOUT 30 LABELS "waits")
file(READ ${OUT_DIR}/waits.cmake got)
if(NOT got MATCHES "LABELS \\[==\\[waits\\]==\\] RESOURCE_GROUPS waits:1" OR got MATCHES "cores:1")
  message(FATAL_ERROR "entries of a waiting program hold cores; got:\n${got}")
endif()
