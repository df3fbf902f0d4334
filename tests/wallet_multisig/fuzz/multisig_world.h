// The world of the multisig fuzz target and of the tool that writes its
// seeds: three accounts of a 2-of-3 key exchange, kept before round 1 and
// before round 2, and a ready 2-of-2 wallet group owning three outputs. The
// generator runs from a fixed seed, so the seeds of one process are good in
// the next.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_world.h"
#include "multisig/multisig.h"
#include "multisig/multisig_account.h"
#include "multisig/multisig_kex_msg.h"
#include "multisig_fixture.h"

namespace multisig_fuzz
{
// The readers, in the order of the input's first byte: a message of the
// second member in round 1 or 2, a message built and signed here from the
// input's fields (round, private key, public keys) as the second member, and
// an info blob past its decryption.
enum class reader : std::uint8_t
{
  round1,
  round2,
  signed_fields,
  info,
  count
};

struct world
{
  std::vector<multisig::multisig_account> fresh;
  std::vector<crypto::secret_key> base_keys;
  std::vector<crypto::public_key> signers;
  std::vector<std::string> round1;
  std::vector<multisig::multisig_account> after_round1;
  std::vector<std::string> round2;
  mstest::group wallets{2, 2};

  world()
  {
    for (int i = 0; i < 3; ++i)
    {
      crypto::secret_key base, common;
      crypto::public_key unused;
      crypto::generate_keys(unused, base);
      crypto::generate_keys(unused, common);
      fresh.emplace_back(base, common);
      base_keys.push_back(base);
      signers.push_back(fresh.back().get_base_pubkey());
      round1.push_back(fresh.back().get_next_kex_round_msg());
    }
    for (int i = 0; i < 3; ++i)
    {
      multisig::multisig_account a = fresh[i];
      a.initialize_kex(2, signers, others(round1, i));
      round2.push_back(a.get_next_kex_round_msg());
      after_round1.push_back(std::move(a));
    }
    for (int i = 0; i < 3; ++i)
      mstest::pay_group(wallets, i);
  }

  // The messages of every member but `me`.
  static std::vector<multisig::multisig_kex_msg> others(const std::vector<std::string> &msgs, int me)
  {
    std::vector<multisig::multisig_kex_msg> out;
    for (int j = 0; j < static_cast<int>(msgs.size()); ++j)
      if (j != me)
        out.emplace_back(msgs[j]);
    return out;
  }
};
} // namespace multisig_fuzz
