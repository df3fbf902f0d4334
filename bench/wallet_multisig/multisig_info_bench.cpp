// Multisig info of a 2-of-3 wallet with 10,000 outputs: the export beside a
// libsodium loop of the same point multiplications, the import of two
// exports beside libsodium's subgroup checks of the points they carry.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <memory>
#include <string>
#include <vector>

#include "cryptonote_basic/tx_extra.h"
#include "net/http.h"
#include "paired.h"
#include "smoke.h"
#include "wallet/wallet2.h"

namespace tools
{
struct wallet2_multisig_test_access
{
  static std::vector<wallet2::transfer_details> &transfers(wallet2 &w) { return w.m_transfers; }
  // Empties both lists an import leaves behind, so that repeated imports all start from the same
  // state.
  static void drop_pending_import(wallet2 &w)
  {
    w.m_multisig_rescan_info.clear();
    w.m_multisig_rescan_k.clear();
  }
};
} // namespace tools

namespace
{
using access = tools::wallet2_multisig_test_access;
using tools::wallet2;
const std::size_t outputs = vorn_bench::real_or_smoke<std::size_t>(10000, 20);
// Per output of a 2-of-3 wallet: 2 partial key images and 4 nonce pairs.
constexpr std::size_t images = 2, nonces = 4;

std::unique_ptr<wallet2> new_wallet()
{
  auto w = std::make_unique<wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
  w->set_offline(true);
  // The outputs are all to the main address; a smoke run skips the subaddress tables.
  if (vorn_bench::smoke_run())
    w->set_subaddress_lookahead(1, 1);
  w->generate("", "pw");
  return w;
}

struct group
{
  std::vector<std::unique_ptr<wallet2>> wallets;
  std::vector<std::string> exports;

  // Builds three wallets, runs the key exchange between them, gives them all the same outputs, and
  // only then takes the exports.
  group()
  {
    for (int i = 0; i < 3; ++i)
      wallets.push_back(new_wallet());
    std::vector<std::string> messages(3);
    for (int i = 0; i < 3; ++i)
      messages[i] = wallets[i]->get_multisig_first_kex_msg();
    // Round 0 turns the wallets into 2-of-3 ones from their first messages; rounds 1 and 2 go on
    // exchanging keys. Replies are collected in next, because writing them into messages at once
    // would hand wallet 1 the new message of wallet 0 instead of the one from the previous round.
    for (int round = 0; round < 3; ++round)
    {
      std::vector<std::string> next(3);
      for (int i = 0; i < 3; ++i)
      {
        std::vector<std::string> others;
        for (int j = 0; j < 3; ++j)
          if (j != i)
            others.push_back(messages[j]);
        next[i] = round == 0 ? wallets[i]->make_multisig("pw", others, 2)
                             : wallets[i]->exchange_multisig_keys("pw", others);
      }
      messages = next;
    }
    // Read only after the last round, when the wallet has its shared multisig address.
    const cryptonote::account_public_address address = wallets[0]->get_account().get_keys().m_account_address;
    for (std::size_t n = 0; n < outputs; ++n)
    {
      crypto::public_key tx_pub, out_key;
      crypto::secret_key tx_sec;
      crypto::generate_keys(tx_pub, tx_sec);
      crypto::key_derivation derivation;
      // The sender's side of the derivation: public view key with the transaction's secret key.
      // Index 0 below matches the single output put into vout.
      crypto::generate_key_derivation(address.m_view_public_key, tx_sec, derivation);
      crypto::derive_public_key(derivation, 0, address.m_spend_public_key, out_key);
      wallet2::transfer_details td;
      cryptonote::add_tx_pub_key_to_extra(td.m_tx, tx_pub);
      cryptonote::tx_out o;
      o.target = cryptonote::txout_to_key{out_key};
      td.m_tx.vout.push_back(o);
      // Every wallet gets the same outputs in the same order, so entry n of one wallet's export
      // describes entry n of the others.
      for (auto &w : wallets)
        access::transfers(*w).push_back(td);
    }
    for (auto &w : wallets)
      exports.push_back(w->export_multisig());
  }
};

// Built on first use and then shared by both benchmarks, since the key exchange and the outputs
// are costly to make.
group &shared_group()
{
  static group g;
  return g;
}

std::vector<unsigned char> scalar()
{
  std::vector<unsigned char> s(crypto_core_ed25519_SCALARBYTES);
  crypto_core_ed25519_scalar_random(s.data());
  return s;
}

void BM_export_multisig(benchmark::State &state)
{
  group &g = shared_group();
  std::vector<unsigned char> point(crypto_core_ed25519_BYTES), out(crypto_core_ed25519_BYTES);
  const std::vector<unsigned char> k = scalar();
  // A multiple of the base point lies in the main subgroup, so libsodium accepts it in the
  // multiplications below instead of returning early with an error.
  crypto_scalarmult_ed25519_base_noclamp(point.data(), k.data());
  vorn_bench::paired(
      state, 1, [&] { benchmark::DoNotOptimize(g.wallets[1]->export_multisig()); },
      [&] {
        // With 10,000 outputs this is 60,000 general and 40,000 base-point multiplications.
        // Results overwrite the same buffer, as only the time matters.
        for (std::size_t n = 0; n < outputs; ++n)
        {
          for (std::size_t i = 0; i < images + nonces; ++i)
            benchmark::DoNotOptimize(crypto_scalarmult_ed25519_noclamp(out.data(), k.data(), point.data()));
          for (std::size_t i = 0; i < nonces; ++i)
            benchmark::DoNotOptimize(crypto_scalarmult_ed25519_base_noclamp(out.data(), k.data()));
        }
      });
}
BENCHMARK(BM_export_multisig)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(vorn_bench::iterations(3));

void BM_import_multisig(benchmark::State &state)
{
  group &g = shared_group();
  wallet2 &w = *g.wallets[0];
  std::vector<unsigned char> point(crypto_core_ed25519_BYTES);
  crypto_scalarmult_ed25519_base_noclamp(point.data(), scalar().data());
  vorn_bench::paired(
      state, 1,
      [&] {
        // Wallet 0 imports the exports of the two other wallets; its own is not among them.
        benchmark::DoNotOptimize(w.import_multisig({g.exports[1], g.exports[2]}, false));
        access::drop_pending_import(w);
      },
      [&] {
        // Two exports of 10,000 outputs with 10 points each give 200,000 checks. The same valid
        // point serves for all of them, so each check runs to its end.
        for (std::size_t e = 0; e < 2; ++e)
          for (std::size_t n = 0; n < outputs; ++n)
            for (std::size_t i = 0; i < images + 2 * nonces; ++i)
              benchmark::DoNotOptimize(crypto_core_ed25519_is_valid_point(point.data()));
      });
}
BENCHMARK(BM_import_multisig)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(vorn_bench::iterations(3));
} // namespace
