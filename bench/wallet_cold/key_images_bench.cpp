// The signed key-image import of 10,000 pairs against an in-process node on
// the loopback, beside the point operations it cannot avoid on the same
// pairs: the subgroup test and the one-member ring check of each.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "crypto/crypto.h"
#include "net/http.h"
#include "paired.h"
#include "ringct/rctOps.h"
#include "smoke.h"
#include "support/chain_builder.h"
#include "support/test_node.h"
#include "wallet/wallet2.h"

namespace
{
using tools::wallet2;

// ski[i], keys[i] and the wallet's m_transfers[i] all describe the same output; the import and the
// anchor both rely on that shared order.
struct import_setup
{
  inline static const std::size_t pairs = vorn_bench::real_or_smoke<std::size_t>(10000, 20);
  testnode::chain_builder chain{cryptonote::TESTNET};
  std::unique_ptr<testnode::test_node> node;
  std::unique_ptr<wallet2> w;
  std::vector<wallet2::signed_key_image> ski;
  std::vector<crypto::public_key> keys;

  import_setup()
  {
    chain.add_blocks(3, testnode::throwaway_address());
    node = std::make_unique<testnode::test_node>(chain);
    node->start();
    w = std::make_unique<wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
    w->set_daemon("127.0.0.1:" + std::to_string(node->port()), std::nullopt, true,
                  hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, "");
    // Records holding only their output key, each with a signed key image.
    w->m_transfers.resize(pairs);
    for (std::size_t i = 0; i < pairs; ++i)
    {
      crypto::public_key pub;
      crypto::secret_key sec;
      crypto::generate_keys(pub, sec);
      crypto::key_image ki;
      crypto::generate_key_image(pub, sec, ki);
      const crypto::public_key *ring[] = {&pub};
      crypto::signature sig;
      // A ring of one: the only member is the output's own key, at index 0, and the signed message
      // is the key image itself read as a hash. The anchor has to check against the same message.
      crypto::generate_ring_signature(reinterpret_cast<const crypto::hash &>(ki), ki, ring, 1, sec, 0, &sig);
      ski.emplace_back(ki, sig);
      keys.push_back(pub);
      cryptonote::tx_out out;
      out.amount = 1;
      // The record needs its output key because the signature of its key image is verified against
      // it.
      out.target = cryptonote::txout_to_key{pub};
      w->m_transfers[i].m_tx.vout.push_back(out);
      // With an amount of 1 for each record, the unspent sum is also the number of outputs
      // counted.
      w->m_transfers[i].m_amount = 1;
    }
  }
};

void import_key_images_vs_point_ops(benchmark::State &state)
{
  static import_setup s;
  std::uint64_t spent = 0, unspent = 0;
  const rct::key l = rct::curveOrder;
  vorn_bench::paired(
      state, 1,
      [&] {
        // The import can pass over the checks for a key image the record already knows, so the
        // flags are cleared before each round; otherwise only the first would do the full work.
        for (auto &td : s.w->m_transfers)
          td.m_key_image_known = false;
        s.w->import_key_images(s.ski, 0, spent, unspent);
        benchmark::DoNotOptimize(unspent);
      },
      [&] {
        std::size_t good = 0;
        for (std::size_t i = 0; i < s.ski.size(); ++i)
        {
          const crypto::key_image &ki = s.ski[i].first;
          // Multiplying by the group order gives the identity only for a point in the prime-order
          // subgroup; a key image with a small-order part fails here.
          const bool in_group = rct::scalarmultKey(rct::ki2rct(ki), l) == rct::identity();
          const crypto::public_key *ring[] = {&s.keys[i]};
          // The ring check runs only after the subgroup test has passed. All the images are
          // generated from real key pairs, so both operations are done for every pair.
          good += in_group && crypto::check_ring_signature(reinterpret_cast<const crypto::hash &>(ki), ki, ring, 1,
                                                           &s.ski[i].second);
        }
        benchmark::DoNotOptimize(good);
      });
  // No output is spent on the chain, so the last import must report 10,000 unspent for 10,000
  // pairs; a lower sum means some records were not counted.
  if (unspent != import_setup::pairs)
    state.SkipWithError("the import did not count every pair");
}
BENCHMARK(import_key_images_vs_point_ops)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(vorn_bench::iterations(5));
} // namespace
