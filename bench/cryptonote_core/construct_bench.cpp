// Building a 2-input, 2-output transaction with rings of 16 end to end,
// beside its anchor: the RingCT signature alone over the same shape.
#include <benchmark/benchmark.h>

#include <cstring>

#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "device/device.h"
#include "ringct/rctSigs.h"

namespace
{
// The inputs both benchmarks share. The amounts balance with a fee: 7000 + 5000 = 12000 come in,
// 9000 + 2900 = 11900 go out, and the remaining 100 is the fee given to genRctSimple below.
struct fixture
{
  cryptonote::account_base me, payee;
  cryptonote::subaddress_map subaddresses;
  std::vector<cryptonote::tx_source_entry> sources;
  std::vector<cryptonote::tx_destination_entry> dests;
  rct::RCTConfig cfg;

  fixture()
  {
    me.generate();
    payee.generate();
    const cryptonote::account_keys &k = me.get_keys();
    // Lets construction recognise the sender's main spend key, at index {0, 0}, as the owner of
    // the sources.
    subaddresses[k.m_account_address.m_spend_public_key] = {0, 0};
    cfg.range_proof_type = rct::RangeProofType::padded_bulletproof;
    cfg.bp_version = 4;
    for (std::uint64_t amount : {7000u, 5000u})
    {
      // Each source is made as a payment to the sender would be: a random r, the derivation from
      // the view public key, then the one-time key P. With R and the view secret key the sender
      // can reach the same derivation.
      crypto::public_key R, P;
      crypto::secret_key r;
      crypto::generate_keys(R, r);
      crypto::key_derivation d;
      crypto::generate_key_derivation(k.m_account_address.m_view_public_key, r, d);
      crypto::derive_public_key(d, 0, k.m_account_address.m_spend_public_key, P);
      cryptonote::tx_source_entry src;
      src.amount = amount;
      src.rct = true;
      src.mask = rct::skGen();
      src.real_output = 9;
      src.real_out_tx_key = R;
      for (std::uint64_t m = 0; m < 16; ++m)
      {
        rct::ctkey member{rct::pkGen(), rct::pkGen()};
        // Only position 9 holds the real output, with P and a commitment that amount and src.mask
        // open; the other 15 members are random keys.
        if (m == src.real_output)
        {
          std::memcpy(member.dest.bytes, &P, 32);
          member.mask = rct::commit(amount, src.mask);
        }
        // Global indices rise strictly, from 1000 to 1555, with the real output at 1000 + 37 * 9 =
        // 1333.
        src.outputs.push_back({1000 + 37 * m, member});
      }
      sources.push_back(src);
    }
    cryptonote::tx_destination_entry to_payee, change;
    to_payee.addr = payee.get_keys().m_account_address;
    to_payee.amount = 9000;
    change.addr = k.m_account_address;
    change.amount = 2900;
    dests = {to_payee, change};
  }
};

const fixture &fx()
{
  // Built on the first call, which both benchmarks make before their loops, so key generation is
  // not timed.
  static const fixture f;
  return f;
}

void ConstructTx2in2outRing16(benchmark::State &state)
{
  const fixture &f = fx();
  cryptonote::transaction tx;
  crypto::secret_key tx_key;
  std::vector<crypto::secret_key> additional;
  for (auto _ : state)
  {
    // Fresh copies each time, so changes made during construction cannot reach the shared fixture
    // or the next iteration. The copying is part of the measured time.
    std::vector<cryptonote::tx_source_entry> sources = f.sources;
    std::vector<cryptonote::tx_destination_entry> dests = f.dests;
    if (!cryptonote::construct_tx_and_get_tx_key(f.me.get_keys(), f.subaddresses, sources, dests,
                                                 f.me.get_keys().m_account_address, {}, tx, tx_key, additional, true,
                                                 f.cfg, true))
      state.SkipWithError("construction failed");
  }
}
BENCHMARK(ConstructTx2in2outRing16)->Unit(benchmark::kMillisecond);

// Anchor: the signature of the same two inputs and two outputs.
void GenRctSimple2in2outRing16(benchmark::State &state)
{
  const fixture &f = fx();
  rct::ctkeyV inSk(2);
  rct::ctkeyM rings(2);
  // Must match real_output in the fixture, for both rings.
  std::vector<unsigned int> index{9, 9};
  for (std::size_t i = 0; i < 2; ++i)
  {
    inSk[i] = {rct::skGen(), f.sources[i].mask};
    // Signing needs just the key and commitment of a member, so the global index is dropped.
    for (const auto &m : f.sources[i].outputs)
      rings[i].push_back(m.second);
  }
  const rct::keyV dests{rct::pkGen(), rct::pkGen()}, keys{rct::skGen(), rct::skGen()};
  rct::ctkeyV outSk;
  for (auto _ : state)
    benchmark::DoNotOptimize(rct::genRctSimple(rct::skGen(), inSk, dests, {7000, 5000}, {9000, 2900}, 100, rings, keys,
                                               index, outSk, f.cfg, hw::get_device("default")));
}
BENCHMARK(GenRctSimple2in2outRing16)->Unit(benchmark::kMillisecond);
} // namespace
