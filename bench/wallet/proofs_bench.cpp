// Proof checks against the work they cannot avoid. check_tx_proof over a
// transaction of one output beside libsodium doing one pair's point work
// (four scalar multiplications, two additions) and one Keccak; and
// check_reserve_proof of 1,000 outputs against an in-process node on the
// loopback beside its point operations alone on the same payload.
#include <benchmark/benchmark.h>

#include <sodium.h>

#include <memory>
#include <string>
#include <vector>

#include "cryptonote_basic/base58.h"
#include "hoxa/net/http_client.h"
#include "net/http.h"
#include "paired.h"
#include "ringct/rctOps.h"
#include "serialization/binary_archive.h"
#include "serialization/containers.h"
#include "serialization/crypto.h"
#include "smoke.h"
#include "support/chain_builder.h"
#include "support/test_node.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_internal.h"

namespace tools
{
// Builds real proofs with the wallet code, unpacks them by hand, and times the wallet's checker
// against only the point operations and hashing on the same values. One benchmark needs just an
// in-memory transaction and a wallet without a daemon. The other builds a chain, serves it from a
// test node, refreshes a wallet over it and then asks that wallet for the proof, in that order.
// Both run the checker once before timing and skip with an error if it fails, so a broken proof is
// never measured. The accessors here return references into the wallet, so the set-up can replace
// its account and lookahead sizes in place.
struct wallet2_proofs_test_access
{
  static cryptonote::account_base &account(wallet2 &w) { return w.m_account; }
  static std::size_t &lookahead_major(wallet2 &w) { return w.m_subaddress_lookahead_major; }
  static std::size_t &lookahead_minor(wallet2 &w) { return w.m_subaddress_lookahead_minor; }
};
} // namespace tools

namespace
{
using access = tools::wallet2_proofs_test_access;
using tools::wallet2;

// No daemon address is set here. The transaction proof benchmark never sets one, while the reserve
// set-up gives its wallet the test node's address through init.
std::unique_ptr<wallet2> offline_wallet()
{
  return std::make_unique<wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
}

void check_tx_proof_vs_sodium(benchmark::State &state)
{
  cryptonote::account_base bob;
  bob.generate();
  const cryptonote::account_public_address addr = bob.get_keys().m_account_address;
  const crypto::secret_key r = rct::rct2sk(rct::skGen());
  cryptonote::transaction tx;
  // Version 1 with a non-RingCT output keeps the amount in the clear, so the check can be expected
  // to report exactly 1000.
  tx.version = 1;
  tx.vin.push_back(cryptonote::txin_gen{1});
  crypto::key_derivation derivation;
  crypto::generate_key_derivation(addr.m_view_public_key, r, derivation);
  crypto::public_key out_key, R;
  crypto::derive_public_key(derivation, 0, addr.m_spend_public_key, out_key);
  cryptonote::tx_out out;
  cryptonote::set_tx_out(1000, out_key, false, crypto::view_tag{}, out);
  tx.vout.push_back(out);
  // R must be r*G for the same r that made the derivation and is passed to get_tx_proof, otherwise
  // the proof and the output would not belong together.
  crypto::secret_key_to_public_key(r, R);
  cryptonote::add_tx_pub_key_to_extra(tx.extra, R);
  const std::unique_ptr<wallet2> w = offline_wallet();
  const std::string proof = w->get_tx_proof(tx, r, {}, addr, false, "m");

  // The anchor: X = c*R + s*G, Y = c*D + s*A, one Keccak over the transcript.
  std::string raw;
  // The proof text is a 10-character header, then 44 characters for the 32-byte D and 88 for the
  // 64-byte signature. This base58 turns each 8 bytes into 11 characters: 32 / 8 * 11 = 44 and 64
  // / 8 * 11 = 88.
  tools::base58::decode(proof.substr(10 + 44, 88), raw);
  std::string D;
  tools::base58::decode(proof.substr(10, 44), D);
  const auto *c = reinterpret_cast<const unsigned char *>(raw.data());
  // The signature is two 32-byte scalars, c first and s behind it. Both pointers look into raw,
  // which must stay unchanged while the anchor runs.
  const auto *s = c + 32;
  const rct::key G = rct::G;
  // Stands in for the transcript in size only: the two sums land at offsets 64 and 96 and the
  // other bytes stay zero, since the anchor measures cost and verifies nothing.
  unsigned char buf[256] = {};
  unsigned char t1[32], t2[32];

  std::uint64_t received = 0;
  if (!w->check_tx_proof(tx, addr, false, "m", proof, received) || received != 1000)
  {
    state.SkipWithError("the proof does not check");
    return;
  }
  vorn_bench::paired(
      state, 16,
      [&] {
        w->check_tx_proof(tx, addr, false, "m", proof, received);
        benchmark::DoNotOptimize(received);
      },
      [&] {
        int rc = crypto_scalarmult_ed25519_noclamp(t1, c, reinterpret_cast<const unsigned char *>(&R));
        rc |= crypto_scalarmult_ed25519_noclamp(t2, s, G.bytes);
        rc |= crypto_core_ed25519_add(buf + 64, t1, t2);
        rc |= crypto_scalarmult_ed25519_noclamp(t1, c, reinterpret_cast<const unsigned char *>(D.data()));
        rc |= crypto_scalarmult_ed25519_noclamp(t2, s,
                                                reinterpret_cast<const unsigned char *>(&addr.m_view_public_key));
        rc |= crypto_core_ed25519_add(buf + 96, t1, t2);
        crypto::hash h;
        crypto::cn_fast_hash(buf, sizeof(buf), h);
        benchmark::DoNotOptimize(h);
        // Consuming rc and the hash keeps the compiler from dropping the point work as unused.
        benchmark::DoNotOptimize(rc);
      });
}
BENCHMARK(check_tx_proof_vs_sodium)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Dave holds 1,000 outputs, fifteen to a transaction, on a chain served by
// the test node in this process.
const std::size_t reserve_outputs = vorn_bench::real_or_smoke<std::size_t>(1000, 15);

// Members are destroyed in reverse order, so the wallet goes before the node it talks to, and the
// node before the chain it was built on.
struct reserve_setup
{
  cryptonote::account_base carol, dave;
  testnode::chain_builder chain{cryptonote::TESTNET};
  std::unique_ptr<testnode::test_node> node;
  std::unique_ptr<wallet2> w;
  std::string proof;

  reserve_setup()
  {
    carol.generate();
    dave.generate();
    // Fifteen payments and the change: sixteen outputs, the most a transaction has.
    const std::size_t outputs = reserve_outputs, per_tx = 15;
    // Rounds up: 1,000 outputs give (1000 + 14) / 15 = 67 transactions, 66 full ones and a last
    // one with 10 payments. The smoke size of 15 gives one.
    const std::size_t txs = (outputs + per_tx - 1) / per_tx;
    // One block per transaction, so that transaction i can spend the miner output of block i + 1
    // and no two share an input.
    chain.add_blocks(txs, carol.get_keys().m_account_address);
    chain.add_blocks(20, testnode::throwaway_address());
    std::vector<cryptonote::transaction> made;
    std::size_t left = outputs;
    for (std::size_t i = 0; i < txs; ++i)
    {
      // Fifteen payments of a fortieth take 15/40, or 37.5%, of the miner output, which leaves
      // ample room for the fee and a change output.
      const std::uint64_t amount = chain.block_at(i + 1).blk.miner_tx.vout[0].amount / 40;
      std::vector<cryptonote::tx_destination_entry> dests;
      // left counts down across all transactions, so the last one stops early when the total is
      // reached.
      for (std::size_t k = 0; k < per_tx && left > 0; ++k, --left)
        dests.push_back(testnode::to(dave.get_keys().m_account_address, amount));
      made.push_back(chain.transfer(carol.get_keys(), i + 1, 0, dests, carol.get_keys().m_account_address).tx);
    }
    chain.add_block(testnode::throwaway_address(), made);
    chain.add_blocks(2, testnode::throwaway_address());
    node = std::make_unique<testnode::test_node>(chain);
    node->start();
    w = offline_wallet();
    // The account is replaced before the wallet is set up and refreshed, so the scan looks for
    // Dave's outputs. A creation time of 0 keeps the wallet from treating the early blocks as
    // older than itself.
    access::account(*w) = dave;
    access::account(*w).set_createtime(0);
    // Small lookahead sizes keep the subaddress table short. They have to be in place before
    // setup_new_blockchain and refresh.
    access::lookahead_major(*w) = 1;
    access::lookahead_minor(*w) = 2;
    w->setup_new_blockchain();
    w->init("127.0.0.1:" + std::to_string(node->port()), std::nullopt, "", 0, true,
            hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled});
    std::uint64_t fetched = 0;
    bool received = false;
    w->refresh(true, 0, fetched, received);
    // Needs the finished refresh, as the proof is made from the outputs the wallet has found.
    proof = w->get_reserve_proof(std::nullopt, "m");
  }
};

void check_reserve_proof_vs_point_ops(benchmark::State &state)
{
  // Static, so the chain, node and proof are built once even if the benchmark function is entered
  // again.
  static reserve_setup s;
  using spendkeys = serialization::serializable_unordered_map<crypto::public_key, crypto::signature>;
  std::string bytes;
  // Skips the 14-character header. The rest decodes to the entries followed by the spend key
  // signatures, and the archive reads forward, so the two do_serialize calls must keep this order.
  tools::base58::decode(s.proof.substr(14), bytes);
  std::vector<wallet2::reserve_proof_entry> entries;
  spendkeys keys;
  serialization::binary_archive<false> ar(hoxa::to_byte_span(bytes));
  serialization::do_serialize(ar, entries);
  serialization::do_serialize(ar, keys);
  const cryptonote::account_public_address &addr = s.dave.get_keys().m_account_address;

  // What the checker reads of each output, looked up once for the anchor.
  struct output_data
  {
    crypto::public_key key, R;
    // A pointer and not a copy, so the transaction has to outlive outs.
    const rct::rctSig *rct;
  };
  std::vector<output_data> outs;
  // Rebuilds the hash the signatures were made over: message, address, then each key image in
  // entry order. A different message or order would make every signature below fail.
  std::string hashed = "m";
  hashed.append(reinterpret_cast<const char *>(&addr), sizeof(addr));
  for (const auto &e : entries)
  {
    hashed.append(reinterpret_cast<const char *>(&e.key_image), sizeof(e.key_image));
    const auto at = s.chain.find_tx(e.txid);
    const cryptonote::transaction &tx = s.chain.tx_at(*at);
    output_data o;
    cryptonote::get_output_public_key(tx.vout[e.index_in_tx], o.key);
    o.R = cryptonote::get_tx_pub_key_from_extra(tx);
    o.rct = &tx.rct_signatures;
    outs.push_back(o);
  }
  const crypto::hash prefix = crypto::cn_fast_hash(hashed.data(), hashed.size());

  std::uint64_t total = 0, spent = 0;
  // The entry count shows that the refresh found all of Dave's outputs; a smaller proof would make
  // the work per run too low.
  if (entries.size() != reserve_outputs || !s.w->check_reserve_proof(addr, "m", s.proof, total, spent))
  {
    state.SkipWithError(("the proof does not check: " + std::to_string(entries.size()) + " entries").c_str());
    return;
  }
  vorn_bench::paired(
      state, 1,
      [&] {
        s.w->check_reserve_proof(addr, "m", s.proof, total, spent);
        benchmark::DoNotOptimize(total);
      },
      [&] {
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
          const auto &e = entries[i];
          // The view public key takes the place of the transaction key here: it shows that the
          // shared secret is the view secret key times R.
          bool ok = crypto::check_tx_proof(prefix, addr.m_view_public_key, outs[i].R, std::nullopt, e.shared_secret,
                                           e.shared_secret_sig, 2);
          const crypto::public_key *ring = &outs[i].key;
          // A ring of one ties the key image to this very output key.
          ok = ok && crypto::check_ring_signature(prefix, e.key_image, &ring, 1, &e.key_image_sig);
          crypto::key_derivation derivation;
          crypto::generate_key_derivation(e.shared_secret, rct::rct2sk(rct::I), derivation);
          crypto::public_key spend;
          crypto::derive_subaddress_public_key(outs[i].key, derivation, e.index_in_tx, spend);
          rct::key mask;
          sum += ok ? tools::decodeRct(*outs[i].rct, derivation, static_cast<unsigned>(e.index_in_tx), mask,
                                       hw::get_device("default"))
                    : 0;
        }
        // Each spend key is checked once, however many outputs it owns.
        for (const auto &k : keys)
          sum += crypto::check_signature(prefix, k.first, k.second);
        benchmark::DoNotOptimize(sum);
      });
}
BENCHMARK(check_reserve_proof_vs_point_ops)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(vorn_bench::iterations(5));
} // namespace
