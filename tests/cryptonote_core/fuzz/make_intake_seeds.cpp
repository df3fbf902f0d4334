// Writes the seeds of core_intake_fuzz: the next round of the round chain
// and the next block of the classic one, mined but not appended, and a
// payment for each pool, behind the intake's byte.
//   make_intake_seeds <corpus folder>
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "intake_world.h"

namespace
{
void seed(const std::string &dir, const std::string &name, intake_fuzz::intake i,
          const std::vector<std::string> &blobs)
{
  fuzz_support::write_seed(dir, name, i, intake_fuzz::framed(blobs));
}
} // namespace

int main(int argc, char **argv)
{
  const std::string dir = fuzz_support::seed_folder(argc, argv);
  using intake_fuzz::intake;
  intake_fuzz::chain round{testnode::core_mode::regtest};
  intake_fuzz::chain classic{testnode::core_mode::testnet};

  std::vector<std::string> members;
  for (const cryptonote::block &b : round.c.mine_round(round.alice.get_keys().m_account_address))
    members.push_back(cryptonote::block_to_blob(b));
  seed(dir, "round_next", intake::round_blocks, members);

  cryptonote::block b;
  cryptonote::difficulty_type diff;
  std::uint64_t height = 0, reward = 0, seed_height = 0;
  crypto::hash seed_hash{};
  if (!classic.c.core().get_block_template(b, classic.alice.get_keys().m_account_address, diff, height, reward, {},
                                           seed_height, seed_hash))
    return 1;
  seed(dir, "classic_next", intake::classic_blocks, {cryptonote::block_to_blob(b)});

  seed(dir, "round_payment", intake::round_txs, {cryptonote::tx_to_blob(round.payment())});
  seed(dir, "classic_payment", intake::classic_txs, {cryptonote::tx_to_blob(classic.payment())});
  return 0;
}
