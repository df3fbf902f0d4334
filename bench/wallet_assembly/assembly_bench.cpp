// The RingCT builder beside bare construction on the same sources (2 inputs,
// 2 payees, rings of 16), and the sanity check beside the proofs it makes.
#include <benchmark/benchmark.h>

#include "assembly_chain.h"
#include "paired.h"
#include "smoke.h"

namespace
{
using namespace assembly_test;

// The wallet, its chosen outputs and their rings are prepared once, so that build spends its time
// on assembling the transaction. The wallet is declared after the node it talks to and is
// therefore destroyed first.
struct setup
{
  funded_chain &c = shared_chain();
  testnode::test_node node{c.chain};
  std::unique_ptr<node_wallet> a;
  std::vector<std::size_t> sel;
  std::vector<cryptonote::tx_destination_entry> dsts;
  std::vector<std::vector<wallet2::ring_member_entry>> outs;
  const std::uint64_t fee = 100000000;

  setup()
  {
    node.start();
    a = std::make_unique<node_wallet>(c.alice, node.port());
    a->refresh();
    // These are indices into m_transfers, for two different outputs received at address (0, 0).
    sel = {a->transfer_at({0, 0}), a->transfer_at({0, 0}, 1)};
    // outs runs parallel to sel: outs[k] is the ring for sel[k], and the order must stay the same
    // in both. Its 16 members are the real output and the 15 decoys that build asks for.
    for (const std::size_t i : sel)
      outs.push_back(c.ring_for(a->wallet.m_transfers[i].m_global_output_index, 16));
    // Both payments and the fixed fee come to 12,100,000,000, which the two selected outputs have
    // to cover; what is left becomes the change.
    dsts = {testnode::to(c.bob.get_keys().m_account_address, 5000000000),
            testnode::to(c.carol.get_keys().m_account_address, 7000000000)};
    // The limit is a node query of its own; cache it as transfer creation does.
    access::weight_limit(a->wallet) = a->wallet.get_upper_transaction_weight_limit();
  }

  void build(cryptonote::transaction &tx, wallet2::pending_tx &ptx)
  {
    // A new, empty set for each call, so no build gains from keys that an earlier one has checked.
    std::unordered_set<crypto::public_key> checked;
    a->wallet.transfer_selected_rct(dsts, sel, 15, outs, checked, fee, {}, tx, ptx,
                                    {rct::RangeProofType::padded_bulletproof, 4}, true);
  }
};

// Built on first use and kept, so both benchmarks and any repeated call of them share one chain,
// node and wallet.
setup &shared()
{
  static setup s;
  return s;
}

void BM_transfer_selected_rct_vs_construct(benchmark::State &state)
{
  setup &s = shared();
  cryptonote::transaction tx;
  wallet2::pending_tx ptx;
  // This untimed build supplies the sources, the split destinations and the change address, so the
  // anchor constructs from exactly what the wallet had assembled.
  s.build(tx, ptx);
  const std::vector<cryptonote::tx_source_entry> sources = ptx.construction_data.sources;
  const std::vector<cryptonote::tx_destination_entry> splitted = ptx.construction_data.splitted_dsts;
  const cryptonote::account_public_address change = ptx.change_dts.addr;
  const cryptonote::account_keys &keys = access::account(s.a->wallet).get_keys();
  vorn_bench::paired(
      state, 1,
      [&] {
        cryptonote::transaction t;
        wallet2::pending_tx p;
        s.build(t, p);
        benchmark::DoNotOptimize(p.fee);
      },
      [&] {
        // The construction takes these lists by reference and may reorder them. Fresh copies give
        // every round the same input; their small cost falls within the anchor's time.
        std::vector<cryptonote::tx_source_entry> src = sources;
        std::vector<cryptonote::tx_destination_entry> d = splitted;
        cryptonote::transaction t;
        crypto::secret_key key;
        std::vector<crypto::secret_key> additional;
        benchmark::DoNotOptimize(cryptonote::construct_tx_and_get_tx_key(
            keys, s.a->wallet.m_subaddresses, src, d, change, {}, t, key, additional, true,
            {rct::RangeProofType::padded_bulletproof, 4}, true));
      });
}
BENCHMARK(BM_transfer_selected_rct_vs_construct)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(vorn_bench::min_time(2));

void BM_sanity_check_vs_proofs(benchmark::State &state)
{
  setup &s = shared();
  cryptonote::transaction tx;
  wallet2::pending_tx ptx;
  s.build(tx, ptx);
  const std::vector<wallet2::pending_tx> ptxs{ptx};
  const wallet2 &w = s.a->wallet;
  // The addresses it proves: both payees and the change.
  std::vector<cryptonote::tx_destination_entry> required = s.dsts;
  // The change address needs a proof as well, so three addresses are covered in all.
  required.push_back(ptx.change_dts);
  vorn_bench::paired(
      state, 4, [&] { benchmark::DoNotOptimize(w.sanity_check(ptxs, s.dsts, {})); },
      [&] {
        // Each address costs one proof made and one proof checked, so a round of the anchor does
        // three of both. The message must be the same in the two calls, because the proof is bound
        // to it.
        for (const cryptonote::tx_destination_entry &d : required)
        {
          std::uint64_t received = 0;
          const std::string proof = w.get_tx_proof(ptx.tx, ptx.tx_key, ptx.additional_tx_keys, d.addr,
                                                   d.is_subaddress, "automatic-sanity-check");
          benchmark::DoNotOptimize(
              w.check_tx_proof(ptx.tx, d.addr, d.is_subaddress, "automatic-sanity-check", proof, received));
        }
      });
}
BENCHMARK(BM_sanity_check_vs_proofs)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(vorn_bench::min_time(2));
} // namespace
