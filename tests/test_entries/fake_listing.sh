#!/bin/sh
# Stands in for a test program: answers --gtest_list_tests as GoogleTest does.
cat <<'LIST'
money.
  adds
  DISABLED_rounds
  refuses_overflow
Sizes/parse.  # TypeParam = std::array<int, 2>; fixed
  reads/0  # GetParam() = [1; 2]
  reads/1  # GetParam() = [3]
chain.
  a
  b
  c
  d
  e
store.
  opens
  pops
keys.
  derive
  refuses_all
proofs.
  light_a
  full_memory
  light_b
  light_c
DISABLED_old.
  kept
LIST
