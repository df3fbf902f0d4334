# Writes the entries of the stand-in program and compares them with the
# expected file: suites whole, a suite cut in two around a case that runs
# alone, disabled cases and suites left to GoogleTest, comments dropped, and
# two suites in one entry less a case that runs alone (a suite of the group
# that is not listed is ignored, and the group is not split), and a suite cut
# in three by cost: its heavy case in the first part alone, the light cases
# in the other two. Each entry holds one of the cores CTest shares out.
include(${SCRIPT})
set(fake ${CMAKE_CURRENT_LIST_DIR}/fake_listing.sh)
vorn_test_entries(PROGRAM probe EXECUTABLE ${fake} WORKING_DIR ${OUT_DIR} CTEST_FILE ${OUT_DIR}/entries.cmake
                  TIMEOUT 30 LABELS "unit;fast" ALONE "money.refuses_*;chain.c;keys.refuses_all"
                  SPLIT "chain=2;money=9;store=2;proofs=3" TOGETHER "store,absent,keys"
                  HEAVY "proofs.full_memory;chain.absent")
file(READ ${OUT_DIR}/entries.cmake got)
file(READ ${CMAKE_CURRENT_LIST_DIR}/expected_entries.cmake expected)
string(REPLACE "@FAKE@" "${fake}" expected "${expected}")
string(REPLACE "@DIR@" "${OUT_DIR}" expected "${expected}")
if(NOT got STREQUAL expected)
  message(FATAL_ERROR "entries differ; got:\n${got}")
endif()

# Entries of a program labelled "waits" hold none of the cores CTest shares out.
vorn_test_entries(PROGRAM probe EXECUTABLE ${fake} WORKING_DIR ${OUT_DIR} CTEST_FILE ${OUT_DIR}/waits.cmake
                  TIMEOUT 30 LABELS "waits")
file(READ ${OUT_DIR}/waits.cmake got)
if(NOT got MATCHES "LABELS \\[==\\[waits\\]==\\]" OR got MATCHES "RESOURCE_GROUPS")
  message(FATAL_ERROR "entries of a waiting program hold cores; got:\n${got}")
endif()
