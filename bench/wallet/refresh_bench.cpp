// Output recognition of a foreign output, tagged and untagged, beside
// libsodium's noclamp point multiplication (what one derivation costs at
// least); and the transfer-list hash of 100,000 transfers beside the fast
// hash of the same bytes.
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <sodium.h>

#include "crypto/hash.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/net/http_client.h"
#include "paired.h"
#include "wallet/wallet2.h"

namespace
{
// Prepares fixed inputs once in static fixtures, then hands a wallet call and its bare
// cryptographic counterpart to the paired timer. The recognition runs share one wallet and one
// derivation computed in advance, so the derivation is not part of the wallet's time. The hash run
// fills the wallet's transfers and a flat copy of the same fields, so the anchor hashes without
// gathering them. The wallets are never given a daemon address.
class offline_factory : public hoxa::net_utils::http::http_client_factory
{
public:
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> create() override
  {
    return std::make_unique<hoxa::net_utils::http::http_simple_client>();
  }
};

struct recognise_fixture
{
  std::unique_ptr<tools::wallet2> wallet;
  crypto::key_derivation derivation;
  cryptonote::tx_out tagged, untagged;
  unsigned char scalar[32], point[32], out[32];

  // The derivation uses the wallet's own view key, but the output key is built on a stranger's
  // spend key. The scan therefore works with a valid derivation and still finds that the output is
  // not the wallet's.
  recognise_fixture()
      : wallet(std::make_unique<tools::wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<offline_factory>()))
  {
    wallet->get_account().generate();
    wallet->add_subaddress_account("Primary account");
    crypto::public_key tx_pub, other_pub;
    crypto::secret_key r, other;
    crypto::generate_keys(tx_pub, r);
    crypto::generate_keys(other_pub, other);
    crypto::generate_key_derivation(wallet->get_account().get_keys().m_account_address.m_view_public_key, r,
                                     derivation);
    cryptonote::txout_to_tagged_key t;
    crypto::derive_public_key(derivation, 0, other_pub, t.key);
    crypto::derive_view_tag(derivation, 0, t.view_tag);
    // The tag just derived would match, because the derivation is right. Flipping one bit
    // guarantees a mismatch, for example 0x5a becomes 0x5b, so this output can be turned away by
    // its tag, while the untagged one with the same key cannot.
    t.view_tag.data ^= 1;  // foreign: the tag does not match
    tagged.target = t;
    cryptonote::txout_to_key k;
    k.key = t.key;
    untagged.target = k;
    std::memcpy(scalar, &other, 32);
    // Keeps the scalar below 2^252 and so below the group order. The point is a generated public
    // key, which matters because libsodium rejects points outside the main subgroup.
    scalar[31] &= 0x0f;
    std::memcpy(point, &tx_pub, 32);
  }
};

recognise_fixture &recognise()
{
  static recognise_fixture f;
  return f;
}

void recognise_output(benchmark::State &state, bool with_tag)
{
  recognise_fixture &f = recognise();
  const std::vector<crypto::key_derivation> no_additional;
  const cryptonote::tx_out &o = with_tag ? f.tagged : f.untagged;
  vorn_bench::paired(
      state, 64,
      [&] {
        // A fresh info for each call, so no result carries over from the one before.
        tools::wallet2::tx_scan_info_t info;
        f.wallet->check_acc_out_precomp(o, f.derivation, no_additional, 0, info);
        benchmark::DoNotOptimize(info.received);
      },
      [&] { benchmark::DoNotOptimize(crypto_scalarmult_ed25519_noclamp(f.out, f.scalar, f.point)); });
}

void BM_recognise_foreign_tagged(benchmark::State &state) { recognise_output(state, true); }
void BM_recognise_foreign_untagged(benchmark::State &state) { recognise_output(state, false); }
BENCHMARK(BM_recognise_foreign_tagged)->UseManualTime();
BENCHMARK(BM_recognise_foreign_untagged)->UseManualTime();

struct hash_fixture
{
  std::unique_ptr<tools::wallet2> wallet;
  std::vector<unsigned char> records;  // the 56-byte record of each transfer
  std::vector<unsigned char> outer;    // height and record digest of each transfer

  // A record is 32 + 8 + 8 + 8 = 56 bytes and an outer entry 8 + 32 = 40. The sizes and offsets
  // below have to agree with each other and with the anchor loop.
  hash_fixture()
      : wallet(std::make_unique<tools::wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<offline_factory>()))
  {
    constexpr std::size_t count = 100000;
    wallet->m_transfers.resize(count);
    records.resize(count * 56);
    outer.resize(count * 40);
    for (std::size_t i = 0; i < count; ++i)
    {
      tools::wallet2::transfer_details &td = wallet->m_transfers[i];
      td.m_block_height = i;
      // Writes the index into the first bytes of the id, so all transfers have different ids and
      // records.
      std::memcpy(&td.m_txid, &i, sizeof(i));
      td.m_internal_output_index = i % 4;
      td.m_global_output_index = 3 * i;
      td.m_amount = 1000 + i;
      std::memcpy(&records[i * 56], &td.m_txid, 32);
      std::memcpy(&records[i * 56 + 32], &td.m_internal_output_index, 8);
      std::memcpy(&records[i * 56 + 40], &td.m_global_output_index, 8);
      std::memcpy(&records[i * 56 + 48], &td.m_amount, 8);
      // Only the height is filled in here; the 32 bytes behind it wait for the digest that the
      // anchor writes on every run.
      std::memcpy(&outer[i * 40], &td.m_block_height, 8);
    }
  }
};

void BM_hash_m_transfers_100000(benchmark::State &state)
{
  static hash_fixture f;
  vorn_bench::paired(
      state, 1,
      [&] {
        crypto::hash h;
        benchmark::DoNotOptimize(f.wallet->hash_m_transfers(std::nullopt, h));
      },
      [&] {
        // Hashes each record straight into its slot, then hashes all the slots together. For i = 2
        // it reads records from byte 112 and writes bytes 88 to 119 of outer. The second hash must
        // come after the loop, since it covers these digests.
        for (std::size_t i = 0; i < f.wallet->m_transfers.size(); ++i)
          crypto::cn_fast_hash(&f.records[i * 56], 56, *reinterpret_cast<crypto::hash *>(&f.outer[i * 40 + 8]));
        crypto::hash h;
        crypto::cn_fast_hash(f.outer.data(), f.outer.size(), h);
        benchmark::DoNotOptimize(h);
      });
}
BENCHMARK(BM_hash_m_transfers_100000)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace
