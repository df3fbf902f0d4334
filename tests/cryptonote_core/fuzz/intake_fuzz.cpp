// Block and transaction blobs from a peer through the chain core's intake:
// byte 0 picks the chain and the intake (see intake_fuzz::intake), the rest
// holds the blobs, handed over one after another (blocks as one batch; on
// the round chain then as one round). What a chain accepts is
// popped again and what its pool admits taken out, so every input meets the
// chain as it was built.
#include <cstdint>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/blockchain/blockchain.h"
#include "cryptonote_core/tx_pool/tx_pool.h"
#include "intake_world.h"

namespace
{
struct world
{
  intake_fuzz::chain round{testnode::core_mode::regtest};
  intake_fuzz::chain classic{testnode::core_mode::testnet};
};


// As a peer's batch arrives: prepared, each block handed over, cleaned up.
void blocks(testnode::core_chain &c, const std::vector<std::string> &blobs)
{
  const std::uint64_t height = c.height();
  std::vector<cryptonote::block_complete_entry> entries;
  for (const std::string &blob : blobs)
    if (c.core().check_incoming_block_size(blob))
    {
      entries.emplace_back();
      entries.back().block = blob;
    }
  std::vector<cryptonote::block> parsed;
  if (!c.core().prepare_handle_incoming_blocks(entries, parsed))
    return;
  for (std::size_t i = 0; i < entries.size(); ++i)
  {
    cryptonote::block_verification_context bvc{};
    c.core().handle_incoming_block(entries[i].block, parsed.empty() ? nullptr : &parsed[i], bvc);
  }
  c.core().cleanup_handle_incoming_blocks();
  if (c.height() != height)
    c.pop_to(height);
}

// The round chain's own intake: the blobs as the members of one round.
void round(testnode::core_chain &c, const std::vector<std::string> &blobs)
{
  const std::uint64_t height = c.height();
  std::vector<cryptonote::block> members;
  for (const std::string &blob : blobs)
  {
    members.emplace_back();
    if (!cryptonote::parse_and_validate_block_from_blob(blob, members.back()))
      return;
  }
  c.core().get_blockchain_storage().append_vorn_round(members, {});
  if (c.height() != height)
    c.pop_to(height);
}

void txs(testnode::core_chain &c, const std::vector<std::string> &blobs)
{
  for (const std::string &blob : blobs)
  {
    cryptonote::tx_verification_context tvc{};
    c.core().handle_incoming_tx(blob, tvc, cryptonote::relay_method::forward, true);
  }
  std::vector<crypto::hash> pooled;
  c.core().get_pool().get_transaction_hashes(pooled, true);
  for (const crypto::hash &id : pooled)
  {
    cryptonote::transaction tx;
    cryptonote::blobdata blob;
    std::size_t weight = 0;
    std::uint64_t fee = 0;
    bool relayed = false, do_not_relay = false, double_spend_seen = false, pruned = false;
    c.core().get_pool().take_tx(id, tx, blob, weight, fee, relayed, do_not_relay, double_spend_seen, pruned);
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  if (size < 1 || data[0] >= static_cast<std::uint8_t>(intake_fuzz::intake::count))
    return 0;
  world &w = fuzz_support::world_once<world>();
  const auto blobs = intake_fuzz::unframed(std::string(reinterpret_cast<const char *>(data) + 1, size - 1));
  try
  {
    switch (static_cast<intake_fuzz::intake>(data[0]))
    {
    case intake_fuzz::intake::round_blocks:
      blocks(w.round.c, blobs);
      round(w.round.c, blobs);
      break;
    case intake_fuzz::intake::classic_blocks:
      blocks(w.classic.c, blobs);
      break;
    case intake_fuzz::intake::round_txs:
      txs(w.round.c, blobs);
      break;
    case intake_fuzz::intake::classic_txs:
      txs(w.classic.c, blobs);
      break;
    case intake_fuzz::intake::count:
      break;
    }
  }
  catch (const std::exception &)
  {
  }
  return 0;
}
