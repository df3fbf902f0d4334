#!/usr/bin/env bash
# Usage: check_no_test_seams.sh NM --libs LIB... --tests PROGRAM...
# Fails when a shipped library holds a hook that reads or replaces internal
# state. Each hook must still be found in some test program, so a renamed
# hook cannot slip past a stale name here.
set -euo pipefail
nm_tool=$1; shift
libs=(); tests=(); into=libs
for a in "$@"; do
  case $a in
    --libs) into=libs ;;
    --tests) into=tests ;;
    *) if [ $into = libs ]; then libs+=("$a"); else tests+=("$a"); fi ;;
  esac
done

hooks=(
  'hoxa::test_hooks::set_wipeable_release_hook'
  'hoxa::test_hooks::set_mlocker_page_size'
  'tools::test_hooks::set_message_record_observer'
  'tools::test_hooks::set_perf_line_observer'
  'tools::dns_test_hooks::trust_anchors'
  'tools::dns_test_hooks::forwarder_port'
  'crypto::detail::random_state'
  'crypto_pow::thread_scratchpad'
  'crypto_pow::cn_slow_hash_with'
  'cryptonote::set_checkpoint_txt_loader'
  'tools::test_hooks::set_wallet_rpc_refresh'
  'tools::test_hooks::set_wallet_rpc_steady_clock'
  'tools::test_hooks::set_wallet_rpc_unix_clock'
  'embeddedMinerCreated'
  'cryptonote::chain_clock_test_hooks::now'
  'cryptonote::node_platform_test_hooks::wall_clock_us'
  'cryptonote::node_platform_test_hooks::available_bytes'
)

status=0
# One pass of nm over each side, streamed: the symbol lists run to hundreds
# of megabytes, too much to hold in the shell and search once per hook.
patterns=$(printf '%s\n' test_hooks "${hooks[@]}")
lib_found=$("$nm_tool" -C -A "${libs[@]}" 2>/dev/null | grep -F -- "$patterns" || true)
test_found=$("$nm_tool" -C "${tests[@]}" 2>/dev/null | grep -oF -- "$patterns" | sort -u || true)
for lib in "${libs[@]}"; do
  if found=$(grep -F -- "$lib:" <<<"$lib_found" | grep -F 'test_hooks'); then
    echo "$lib has a test seam:"; echo "$found"; status=1
  fi
done
for hook in "${hooks[@]}"; do
  if grep -qF -- "$hook" <<<"$lib_found"; then
    echo "shipped library has $hook"; status=1
  fi
  if ! grep -qxF -- "$hook" <<<"$test_found"; then
    echo "no test program has $hook: update this list"; status=1
  fi
done
[ $status -eq 0 ] && echo "checked ${#libs[@]} libraries for ${#hooks[@]} hooks"
exit $status
