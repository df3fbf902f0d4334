// Helpers shared by the wallet core's refresh files and reached by their
// tests; nothing outside the wallet core includes this.
#pragma once

#include <cstdint>
#include <list>

#include "crypto/hash.h"
#include "device/device.h"
#include "ringct/rctTypes.h"
#include "wallet/wallet2.h"

namespace tools
{
struct wallet2::tx_scan_state
{
  std::unordered_map<cryptonote::subaddress_index, std::uint64_t> tx_money_got_in_outs;
  std::unordered_map<cryptonote::subaddress_index, std::vector<std::uint64_t>> tx_amounts_individual_outs;
  std::uint64_t total_received = 0;
  bool notify = false;
  crypto::public_key tx_pub_key{};
  std::vector<cryptonote::tx_extra_field> tx_extra_fields;
};

// Removes the n ids just before the last one (the genesis or base id stays);
// lists of n entries or fewer are left alone.
void drop_from_short_history(std::list<crypto::hash> &short_chain_history, std::size_t n);

// The amount of output i of a RingCT signature, with its mask; 0 when it
// cannot be read.
std::uint64_t decodeRct(const rct::rctSig &rv, const crypto::key_derivation &derivation, unsigned int i,
                        rct::key &mask, hw::device &hwdev);

// One pool payment record per (transaction, subaddress) under a payment id;
// true when a record was replaced rather than added.
using pool_payment_container =
    serialization::serializable_unordered_multimap<crypto::hash, wallet2::pool_payment_details>;
bool emplace_or_replace(pool_payment_container &pool_payments, const crypto::hash &payment_id,
                        const wallet2::pool_payment_details &pd);

// One "/gettransactions" entry to a transaction and its id; false, with an
// error logged, when the entry does not yield both.
bool get_pruned_tx(const cryptonote::COMMAND_RPC_GET_TRANSACTIONS::entry &entry, cryptonote::transaction &tx,
                   crypto::hash &tx_hash);

// Appends the pool transactions of one "/gettransactions" chunk. False when
// some asked transaction still in the pool did not come out of it (failed
// call, wrong count, an entry that does not parse or was not asked for).
bool read_pool_txs(const cryptonote::COMMAND_RPC_GET_TRANSACTIONS::request &req,
                   const cryptonote::COMMAND_RPC_GET_TRANSACTIONS::response &res, bool r,
                   const std::vector<crypto::hash> &asked, std::vector<wallet2::pool_tx_entry> &pool_txs);
} // namespace tools
