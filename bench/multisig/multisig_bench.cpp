// The group key of a 7-of-14 group beside OpenSSL's SHA3-256 over as many
// bytes in as many calls (same permutation and rate), and a 2-of-2 multisig
// transaction beside an ordinary one of the same shape.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

#include "crypto/keccak.h"
#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "multisig/multisig_account.h"
#include "multisig/multisig_kex_internal.h"
#include "multisig/multisig_tx_builder_ringct.h"
#include "paired.h"
#include "smoke.h"
#include "ringct/rctOps.h"
#include "ringct/rctSigs.h"

namespace
{
// Times group-key aggregation and 2-of-2 transaction building, each row handing vorn_bench::paired
// two lambdas to run in turns. Keys, rings and buffers are prepared before the timed turns, while
// nonces and the copies that calls may change are made inside them. For transactions, two_of_two
// runs the key exchange once, and source_to uses the summed spend secret to make ring entries the
// group can really sign. A turn then runs init, the nonce totals, first_partial_sign, the second
// signer where asked for, and finalize_tx, with inputs indexed in the order init left them.
crypto::secret_key random_secret()
{
  crypto::secret_key k;
  // skGen gives a scalar already reduced modulo the group order, as secret_key_to_public_key needs
  // in public_of; the bytes are copied because the two key types differ.
  const rct::key r = rct::skGen();
  std::memcpy(k.data, r.bytes, 32);
  return k;
}

crypto::public_key public_of(const crypto::secret_key &k)
{
  crypto::public_key p;
  crypto::secret_key_to_public_key(k, p);
  return p;
}

// 7-of-14: C(14, 8) = 3003 final keys, 1716 of them held by the local signer;
// a smoke run takes a tenth of both.
const int final_keys = vorn_bench::real_or_smoke(3003, 300);
// A signer belongs to C(13, 7) = 1716 of the groups of 8, its 7 companions coming from the other
// 13. The remaining 3003 - 1716 = 1287 final keys enter the benchmark only as public keys.
const int held_keys = vorn_bench::real_or_smoke(1716, 171);

void BM_group_key_7_of_14_vs_sha3(benchmark::State &state)
{
  std::vector<crypto::public_key> others;
  for (int i = 0; i < final_keys - held_keys; ++i)
    others.push_back(public_of(random_secret()));
  std::vector<crypto::secret_key> shares_given;
  for (int i = 0; i < held_keys; ++i)
    shares_given.push_back(random_secret());
  // Sized here once, so that the std::copy in the timed part writes into existing elements and
  // does not allocate.
  std::vector<crypto::secret_key> shares = shares_given;

  // The anchor hashes the same bytes per call: the key, the final keys, the separator.
  const std::size_t message = 32 * (final_keys + 2);
  // With 3003 keys a message is 32 * 3005 = 96160 bytes, and one turn hashes it 3003 times, about
  // 289 MB. The work grows with the square of the key count, so the 300 keys of a smoke run need
  // only about 2.9 MB.
  std::vector<unsigned char> buffer(message, 0x5a);
  EVP_MD_CTX *ctx = EVP_MD_CTX_new();
  const EVP_MD *sha3 = EVP_sha3_256();
  unsigned char digest[32];

  vorn_bench::paired(
      state, 1,
      [&] {
        // Puts the original secrets back, so that a turn starts from the same input whatever the
        // previous call left in shares.
        std::copy(shares_given.begin(), shares_given.end(), shares.begin());
        benchmark::DoNotOptimize(multisig::generate_multisig_aggregate_key(others, shares));
      },
      [&] {
        for (int i = 0; i < final_keys; ++i)
        {
          // Changes the message between calls; the cast wraps at 256, which is harmless as the
          // value only has to vary.
          buffer[0] = static_cast<unsigned char>(i);
          // A finished digest context must be initialised again before reuse; keeping one context
          // leaves its allocation out of the timing.
          EVP_DigestInit_ex(ctx, sha3, nullptr);
          EVP_DigestUpdate(ctx, buffer.data(), buffer.size());
          EVP_DigestFinal_ex(ctx, digest, nullptr);
          benchmark::DoNotOptimize(digest);
        }
      });
  EVP_MD_CTX_free(ctx);
}
// The floor of the row above: the chain's Keccak alone over the same bytes.
void BM_keccak_floor_vs_sha3(benchmark::State &state)
{
  const std::size_t message = 32 * (final_keys + 2);
  std::vector<unsigned char> buffer(message, 0x5a);
  EVP_MD_CTX *ctx = EVP_MD_CTX_new();
  const EVP_MD *sha3 = EVP_sha3_256();
  unsigned char digest[32];
  vorn_bench::paired(
      state, 1,
      [&] {
        for (int i = 0; i < final_keys; ++i)
        {
          buffer[0] = static_cast<unsigned char>(i);
          // At the 136-byte rate of a 32-byte digest, 96160 bytes fill 707 blocks with 8 bytes
          // over, so both sides run 708 permutations per message and the ratio compares the
          // permutation code almost alone.
          keccak(buffer.data(), buffer.size(), digest, 32);
          benchmark::DoNotOptimize(digest);
        }
      },
      [&] {
        for (int i = 0; i < final_keys; ++i)
        {
          buffer[0] = static_cast<unsigned char>(i);
          EVP_DigestInit_ex(ctx, sha3, nullptr);
          EVP_DigestUpdate(ctx, buffer.data(), buffer.size());
          EVP_DigestFinal_ex(ctx, digest, nullptr);
          benchmark::DoNotOptimize(digest);
        }
      });
  EVP_MD_CTX_free(ctx);
}
BENCHMARK(BM_keccak_floor_vs_sha3)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(vorn_bench::min_time(3));

BENCHMARK(BM_group_key_7_of_14_vs_sha3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(vorn_bench::min_time(3));

// Hashes a public key to a curve point and returns it compressed. This point is the base of the
// key image in source_to and of the tot_H nonce totals, so both must be given the same one-time
// output key.
rct::key hash_point(const rct::key &P)
{
  ge_p3 p3;
  rct::hash_to_p3(p3, P);
  rct::key out;
  ge_p3_tobytes(out.bytes, &p3);
  return out;
}

// A 2-of-2 group after its key exchange, with both signers' wallet keys.
struct two_of_two
{
  // One entry per signer, in the order of the accounts: keys[0] creates the transaction and
  // keys[1] adds the second partial signature.
  std::vector<cryptonote::account_keys> keys;
  // Sum of both signers' shares modulo the group order, which is the secret behind the group's
  // spend key. It must start at zero because the constructor adds into it; only source_to needs
  // it, to make one-time secrets and key images.
  rct::key full_spend = rct::zero();

  two_of_two()
  {
    std::vector<multisig::multisig_account> accounts;
    std::vector<crypto::public_key> signers;
    for (int i = 0; i < 2; ++i)
    {
      accounts.emplace_back(random_secret(), random_secret());
      signers.push_back(accounts.back().get_base_pubkey());
    }
    // The accounts are new in the first pass, so they go through initialize_kex with threshold 2;
    // the second pass finds them active and calls kex_update.
    for (int round = 0; round < 2; ++round)
    {
      // Messages are gathered from both accounts before either moves on; otherwise the second
      // account would be handed a message from a later round than its own.
      std::vector<multisig::multisig_kex_msg> msgs;
      for (const auto &a : accounts)
        msgs.emplace_back(a.get_next_kex_round_msg());
      for (auto &a : accounts)
        if (a.account_is_active())
          a.kex_update(msgs);
        else
          a.initialize_kex(2, signers, msgs);
    }
    for (const auto &a : accounts)
    {
      cryptonote::account_keys k;
      k.m_account_address.m_spend_public_key = a.get_multisig_pubkey();
      k.m_account_address.m_view_public_key = a.get_common_pubkey();
      k.m_view_secret_key = a.get_common_privkey();
      k.m_multisig_keys = a.get_multisig_privkeys();
      // In a 2-of-2 group a signer holds a single share, so element 0 is its whole part. The same
      // share serves as the wallet's spend secret and is what the second signer passes to
      // next_partial_sign.
      k.m_spend_secret_key = a.get_multisig_privkeys()[0];
      keys.push_back(k);
      sc_add(full_spend.bytes, full_spend.bytes, reinterpret_cast<const unsigned char *>(k.m_multisig_keys[0].data));
    }
  }
};

// An output of amount to the address at position 5 of a ring of 16; spend is
// the address's full spend secret.
cryptonote::tx_source_entry source_to(const cryptonote::account_public_address &address, const rct::key &spend,
                                      std::uint64_t amount)
{
  // Plays the sender: r is the transaction secret, and its shared derivation with the view key
  // yields the one-time key P at output index 1. That index must agree in both derivation calls
  // and in real_output_in_tx_index, or the owner would derive another key.
  const crypto::secret_key r = random_secret();
  crypto::key_derivation derivation;
  crypto::generate_key_derivation(address.m_view_public_key, r, derivation);
  crypto::public_key P;
  crypto::derive_public_key(derivation, 1, address.m_spend_public_key, P);
  crypto::ec_scalar hs;
  crypto::derivation_to_scalar(derivation, 1, hs);
  rct::key x;
  // x = hs + spend is the secret of P, but only if spend belongs to the address's spend public
  // key; the key image below is x times the hash point of P.
  sc_add(x.bytes, reinterpret_cast<const unsigned char *>(hs.data), spend.bytes);
  cryptonote::tx_source_entry src;
  src.amount = amount;
  src.rct = true;
  src.mask = rct::skGen();
  src.real_output = 5;
  src.real_out_tx_key = public_of(r);
  src.real_output_in_tx_index = 1;
  src.multisig_kLRki.ki = rct::scalarmultKey(hash_point(rct::pk2rct(P)), x);
  std::uint64_t global = 1000;
  for (std::size_t i = 0; i < 16; ++i)
  {
    // Growing steps keep the global indices strictly increasing, as ring offsets require: 1007,
    // 1015, 1024, 1034, 1045, and 1057 for the real output at position 5.
    global += 7 + i;
    // The decoys are random points. Only position 5 carries P and a commitment that opens to
    // amount with src.mask, so it has to match real_output above.
    rct::ctkey member{rct::pkGen(), rct::pkGen()};
    if (i == 5)
      member = {rct::pk2rct(P), rct::commit(amount, src.mask)};
    src.outputs.push_back({global, member});
  }
  return src;
}

cryptonote::tx_destination_entry dest(const cryptonote::account_public_address &addr, std::uint64_t amount)
{
  cryptonote::tx_destination_entry d;
  d.addr = addr;
  d.amount = amount;
  return d;
}

// 2 inputs, a payee and change, rings of 16, Bulletproofs+ with view tags.
// Ours: the creator's init, both first partial signatures (the second
// signer's nonces in the totals) and finalize_tx. Anchor: an ordinary
// transaction of the same shape.
void two_of_two_tx(benchmark::State &state, bool with_second_signer)
{
  // Static, so the key exchange runs once in the process and both transaction rows share the
  // group.
  static two_of_two group;
  cryptonote::account_base payee, plain;
  payee.generate();
  plain.generate();
  const cryptonote::account_public_address msig_address = group.keys[0].m_account_address;
  const rct::RCTConfig cfg{rct::RangeProofType::padded_bulletproof, 4};

  // Inputs of 7000000000 + 5000000000 against outputs of 9000000000 + 2000000000 leave 1000000000
  // as the fee; the ordinary transaction uses the same amounts.
  const std::vector<cryptonote::tx_source_entry> msig_sources{
      source_to(msig_address, group.full_spend, 7000000000), source_to(msig_address, group.full_spend, 5000000000)};
  const rct::key plain_spend = rct::sk2rct(plain.get_keys().m_spend_secret_key);
  const std::vector<cryptonote::tx_source_entry> plain_sources{
      source_to(plain.get_keys().m_account_address, plain_spend, 7000000000),
      source_to(plain.get_keys().m_account_address, plain_spend, 5000000000)};
  // Lets construction recognise the plain account's outputs as belonging to its main address,
  // index {0, 0}.
  cryptonote::subaddress_map plain_subaddresses{{plain.get_keys().m_account_address.m_spend_public_key, {0, 0}}};

  // Nonces of both signers for either input order.
  rct::keyM alpha_a(2), alpha_b(2), tot_G(2), tot_H(2);

  vorn_bench::paired(
      state, 1,
      [&] {
        // init takes sources and destinations as modifiable, so each turn works on fresh copies of
        // the prepared ones.
        std::vector<cryptonote::tx_source_entry> sources = msig_sources;
        const cryptonote::tx_destination_entry change = dest(msig_address, 2000000000);
        std::vector<cryptonote::tx_destination_entry> dsts{dest(payee.get_keys().m_account_address, 9000000000),
                                                           change};
        crypto::secret_key tx_key, entropy;
        std::vector<crypto::secret_key> aux;
        cryptonote::transaction tx;
        multisig::signing::tx_builder_ringct_t builder;
        if (!builder.init(group.keys[0], {}, 0, {0}, sources, dsts, change, cfg, true, false, tx_key, aux, entropy,
                          tx))
          state.SkipWithError("init failed");
        rct::keyV c_0(2), s(2);
        for (std::size_t i = 0; i < 2; ++i)
        {
          // Read after init, since the inputs may have changed places; the hash point, nonces, c_0
          // and s at index i must all belong to the same input.
          const rct::key Hp = hash_point(sources[i].outputs[5].second.dest);
          alpha_a[i] = {rct::skGen(), rct::skGen()};
          // The second signer's nonces are drawn now, even when it does not sign, because the
          // totals have to contain both parts before the first partial signature fixes the
          // challenge.
          alpha_b[i] = {rct::skGen(), rct::skGen()};
          tot_G[i].resize(2);
          tot_H[i].resize(2);
          for (std::size_t j = 0; j < 2; ++j)
          {
            rct::key sum;
            sc_add(sum.bytes, alpha_a[i][j].bytes, alpha_b[i][j].bytes);
            // Multiplying the summed nonce once gives the same point as adding both signers'
            // separate products.
            tot_G[i][j] = rct::scalarmultBase(sum);
            tot_H[i][j] = rct::scalarmultKey(Hp, sum);
          }
          builder.first_partial_sign(i, tot_G[i], tot_H[i], alpha_a[i], c_0[i], s[i]);
        }
        if (with_second_signer)
        {
          // The second signer rebuilds from the construction data and adds its part.
          std::vector<cryptonote::tx_source_entry> given = msig_sources;
          std::vector<cryptonote::tx_destination_entry> shuffled = dsts;
          // The transaction key and entropy are handed over so that the rebuild can arrive at the
          // creator's transaction; the copies leave the creator's own values untouched.
          crypto::secret_key key2 = tx_key, entropy2 = entropy;
          std::vector<crypto::secret_key> aux2 = aux;
          cryptonote::transaction rebuilt = tx;
          multisig::signing::tx_builder_ringct_t second;
          if (!second.init(group.keys[1], {}, 0, {0}, given, shuffled, change, cfg, true, true, key2, aux2, entropy2,
                           rebuilt) ||
              !second.next_partial_sign(tot_G, tot_H, alpha_b, rct::sk2rct(group.keys[1].m_multisig_keys[0]), c_0,
                                        s))
            state.SkipWithError("second signer failed");
          tx = std::move(rebuilt);
        }
        multisig::signing::tx_builder_ringct_t::finalize_tx(sources, c_0, s, tx);
        // Checked only with both signers: without the second share and nonces the responses in s
        // are incomplete and cannot verify.
        if (with_second_signer && !rct::verRctNonSemanticsSimple(tx.rct_signatures))
          state.SkipWithError("the completed transaction does not verify");
        benchmark::DoNotOptimize(tx);
      },
      [&] {
        std::vector<cryptonote::tx_source_entry> sources = plain_sources;
        std::vector<cryptonote::tx_destination_entry> dsts{dest(payee.get_keys().m_account_address, 9000000000),
                                                           dest(plain.get_keys().m_account_address, 2000000000)};
        crypto::secret_key tx_key;
        std::vector<crypto::secret_key> aux;
        cryptonote::transaction tx;
        if (!cryptonote::construct_tx_and_get_tx_key(plain.get_keys(), plain_subaddresses, sources, dsts,
                                                     plain.get_keys().m_account_address, {}, tx, tx_key, aux, true,
                                                     cfg, true))
          state.SkipWithError("construct failed");
        benchmark::DoNotOptimize(tx);
      });
}
void BM_two_of_two_tx_vs_construct(benchmark::State &state) { two_of_two_tx(state, false); }
BENCHMARK(BM_two_of_two_tx_vs_construct)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(vorn_bench::min_time(3));
// The same with the second signer's rebuild (range-proof verification
// included) and partial signature: the whole work of a completed transaction.
void BM_two_of_two_tx_both_signers_vs_construct(benchmark::State &state) { two_of_two_tx(state, true); }
BENCHMARK(BM_two_of_two_tx_both_signers_vs_construct)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(vorn_bench::min_time(3));
} // namespace
