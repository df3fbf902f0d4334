# How scripts/run.sh builds the programs it starts, sourced by it and by
# .ci/run, which builds them the same way: file by file at -O2 with debug
# information (RelWithDebInfo), as on a user's machine. VORN_FAST_BUILD is
# said outright, so that neither CI=true nor a setting another command left
# in the folder's cache changes how the user's programs are built.
RUN_CONFIGURE=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_FAST_BUILD=OFF)
# Every program the roads start: the desktop wallet, the service, and for the
# local chain the test node and the builder of its first chain.
RUN_PROGRAMS=(vorn-wallet vorn-wallet-rpc test_node mainnet_staking_chain)
# A folder of its own, never the test command's build/ with its fast build.
RUN_BUILD_DIR=${RUN_BUILD_DIR:-build-run}
