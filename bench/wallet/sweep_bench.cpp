// Balances and sweeps: the unlocked balance per subaddress over 100,000
// outputs beside a bare loop making the same tests and sums over the same
// records; the balance of 50 accounts beside one pass over the outputs; and
// a sweep of 100 outputs against the test node, its builds and node
// requests counted.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include <benchmark/benchmark.h>

#include "device/device_default.h"
#include "hoxa/net/http_client.h"
#include "net/http.h"
#include "paired.h"
#include "smoke.h"
#include "support/chain_builder.h"
#include "support/test_node.h"
#include "wallet/wallet2.h"

namespace
{
// The wallet constructor takes a client factory, but records never gives its wallet a daemon
// address, so the balances come from the records alone.
class offline_factory : public hoxa::net_utils::http::http_client_factory
{
public:
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> create() override
  {
    return std::make_unique<hoxa::net_utils::http::http_simple_client>();
  }
};

constexpr std::uint64_t chain_height = 1000;
// The full size is what the benchmark's name promises; a smoke run takes 1,000 records.
const std::size_t record_count = vorn_bench::real_or_smoke<std::size_t>(100000, 1000);

// 100,000 outputs over the given number of accounts and 100 subaddresses
// each; one in ten spent, one in fifty frozen, one in five height-locked.
struct records
{
  std::unique_ptr<tools::wallet2> wallet;

  explicit records(std::uint32_t accounts)
      : wallet(std::make_unique<tools::wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<offline_factory>()))
  {
    // The balances read the records' indices, not the subaddress tables; a smoke run skips them.
    if (vorn_bench::smoke_run())
      wallet->set_subaddress_lookahead(1, 1);
    wallet->get_account().generate();
    // One account is added for each major index the records use, 0 to accounts - 1.
    for (std::uint32_t a = 0; a < accounts; ++a)
      wallet->add_subaddress_account("account");
    // The wallet's height is the length of this list, so it is filled until it agrees with the
    // chain_height handed to bare_unlocked. Each placeholder id is its own index copied into a
    // zeroed hash, which keeps the ids distinct.
    while (wallet->m_blockchain.size() < chain_height)
    {
      crypto::hash id{};
      const std::uint64_t h = wallet->m_blockchain.size();
      std::memcpy(&id, &h, sizeof(h));
      wallet->m_blockchain.push_back(id);
    }
    // The fixed seed gives the same records on each run. Every record draws its subaddress, amount
    // and height in that order, so a draw added or moved changes the data that follows.
    std::mt19937_64 rng(7);
    wallet->m_transfers.resize(record_count);
    for (std::size_t i = 0; i < wallet->m_transfers.size(); ++i)
    {
      tools::wallet2::transfer_details &td = wallet->m_transfers[i];
      td.m_subaddr_index = {static_cast<std::uint32_t>(i % accounts), static_cast<std::uint32_t>(rng() % 100)};
      // Amounts stay below 10^12, so even 100,000 of them sum to less than 10^17 and cannot
      // overflow 64 bits.
      td.m_amount = rng() % 1000000000000;
      td.m_block_height = rng() % chain_height;
      td.m_spent = i % 10 == 0;
      // Half of the spent records (i = 0, 20, 40) carry a spend height one block after their own;
      // the others (i = 10, 30, 50) keep 0. The bare loop skips both kinds on m_spent alone.
      td.m_spent_height = td.m_spent && i % 20 == 0 ? td.m_block_height + 1 : 0;
      td.m_frozen = i % 50 == 1;
      // Spent, frozen and height-locked records never coincide, since i modulo 5 is 0, 1 and 2 for
      // them. At height 1000 a lock of 30 blocks still holds for outputs from block 971 on, while
      // the others wait only if they are from block 991 on.
      td.m_tx.unlock_time = i % 5 == 2 ? td.m_block_height + 30 : 0;
    }
  }
};

using unlocked_map = std::map<std::uint32_t, std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>>;

// The same tests and sums written out: account, frozen, spent, the height
// rules, and the per-subaddress merge.
unlocked_map bare_unlocked(const std::vector<tools::wallet2::transfer_details> &transfers, std::uint32_t account,
                           std::uint64_t height)
{
  // Keyed by minor index. The tuple holds the unlocked sum, the blocks until the last locked
  // output opens, and a third value left at 0, in the shape the wallet's result is compared with.
  unlocked_map out;
  for (const tools::wallet2::transfer_details &td : transfers)
  {
    if (td.m_subaddr_index.major != account || td.m_frozen || td.m_spent)
      continue;
    // An output opens ten blocks after its own or at its unlock_time, whichever is later. At
    // height 1000, one from block 995 without a lock opens at 1005 and adds 0 with 5 blocks to
    // wait; one from block 980 locked to 1010 has 10 to wait.
    const std::uint64_t age = td.m_block_height + 10;
    const std::uint64_t unlock = std::max(td.m_tx.unlock_time, age);
    const bool unlocked = height >= unlock;
    const std::uint64_t amount = unlocked ? td.m_amount : 0;
    const std::uint64_t blocks = unlocked || unlock <= height ? 0 : unlock - height;
    // A locked output still makes an entry, with amount 0, so a subaddress holding nothing else
    // appears in the map. Later outputs of the same subaddress add their amounts, and the longest
    // wait wins.
    auto [it, inserted] = out.try_emplace(td.m_subaddr_index.minor, amount, blocks, 0);
    if (!inserted)
    {
      std::get<0>(it->second) += amount;
      std::get<1>(it->second) = std::max(std::get<1>(it->second), blocks);
    }
  }
  return out;
}

void BM_unlocked_balance_per_subaddress_100000(benchmark::State &state)
{
  records r(1);
  // Compared once before the timing: the two times mean something only if both sides reach the
  // same map.
  if (r.wallet->unlocked_balance_per_subaddress(0, false) != bare_unlocked(r.wallet->m_transfers, 0, chain_height))
  {
    state.SkipWithError("the bare loop disagrees");
    return;
  }
  vorn_bench::paired(
      state, 1, [&] { benchmark::DoNotOptimize(r.wallet->unlocked_balance_per_subaddress(0, false)); },
      [&] { benchmark::DoNotOptimize(bare_unlocked(r.wallet->m_transfers, 0, chain_height)); });
}
// With UseManualTime the library counts only the time passed to SetIterationTime, which is left to
// paired.
BENCHMARK(BM_unlocked_balance_per_subaddress_100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Fifty accounts: one pass per account, beside one pass over all outputs.
void BM_balance_all_50_accounts(benchmark::State &state)
{
  records r(50);
  // The anchor keeps one total and makes no height test, since locked outputs belong to the full
  // balance.
  vorn_bench::paired(
      state, 1, [&] { benchmark::DoNotOptimize(r.wallet->balance_all(false)); },
      [&] {
        std::uint64_t sum = 0;
        for (const tools::wallet2::transfer_details &td : r.wallet->m_transfers)
          if (!td.m_frozen && !td.m_spent && td.m_subaddr_index.major < 50)
            sum += td.m_amount;
        benchmark::DoNotOptimize(sum);
      });
}
BENCHMARK(BM_balance_all_50_accounts)->UseManualTime()->Unit(benchmark::kMillisecond);

// A software device that counts the transactions it opens: one per build.
class counting_device : public hw::core::device_default
{
public:
  bool open_tx(crypto::secret_key &tx_key) override
  {
    ++opened;
    return hw::core::device_default::open_tx(tx_key);
  }
  // Set back to 0 by the sweep before each iteration, so the value read after the loop is the last
  // iteration's.
  std::size_t opened = 0;
};

// Carol pays 100 outputs to Alice's (0, 1) in eight transfers.
const std::size_t swept_outputs = vorn_bench::real_or_smoke<std::size_t>(100, 10);

struct hundred_chain
{
  cryptonote::account_base alice, bob, carol;
  testnode::chain_builder chain{cryptonote::TESTNET};

  hundred_chain()
  {
    alice.generate();
    bob.generate();
    carol.generate();
    chain.add_blocks(8, carol.get_keys().m_account_address);
    chain.add_blocks(20, testnode::throwaway_address());
    const cryptonote::account_public_address to_alice =
        alice.get_keys().get_device().get_subaddress(alice.get_keys(), {0, 1});
    std::vector<cryptonote::transaction> txs;
    std::size_t paid = 0;
    // Each transfer pays Alice at most 13 times: seven make 91 outputs and the eighth adds the
    // last 9. With 10 outputs in a smoke run the first transfer pays them all, and the others pay
    // only Carol.
    for (std::uint64_t h = 1; h <= 8; ++h)
    {
      const std::uint64_t mined = chain.block_at(h).blk.miner_tx.vout[0].amount;
      std::vector<cryptonote::tx_destination_entry> dests;
      for (std::size_t n = 0; n < 13 && paid < swept_outputs; ++n, ++paid)
        dests.push_back(testnode::to(to_alice, mined / 20, true));
      // A twentieth of the mined amount goes to each payment and a hundredth is left out of the
      // destinations for the fee. Thirteen payments and the fee take 66 percent, so the remainder
      // cannot wrap below zero.
      dests.push_back(testnode::to(carol.get_keys().m_account_address, mined - dests.size() * (mined / 20) - mined / 100));
      txs.push_back(chain.transfer(carol.get_keys(), h, 0, dests, carol.get_keys().m_account_address).tx);
    }
    chain.add_block(testnode::throwaway_address(), txs);
    // Twelve blocks on top bring the outputs past the ten-block wait, so the sweep can spend them.
    chain.add_blocks(12, testnode::throwaway_address());
  }
};

void BM_sweep_100_outputs(benchmark::State &state)
{
  static hundred_chain c;
  testnode::test_node node(c.chain);
  node.set_fee(1);
  if (!node.start())
  {
    state.SkipWithError("the test node did not start");
    return;
  }
  tools::wallet2 w(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
  w.get_account() = c.alice;
  w.get_account().set_createtime(0);
  w.setup_new_blockchain();
  w.init("127.0.0.1:" + std::to_string(node.port()), std::nullopt, "", 0, true,
         hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled});
  std::uint64_t fetched = 0;
  bool received = false;
  // The sweep picks from the outputs this scan finds, so it has to come first.
  w.refresh(true, 0, fetched, received);
  counting_device dev;
  // Installed after the refresh, so the scan does not pass through the counting device.
  w.get_account().get_keys_mutable().set_device(dev);
  std::size_t txs = 0, inputs = 0;
  unsigned outs_requests = 0, requests = 0;
  for (auto _ : state)
  {
    const unsigned outs_before = node.count("/get_outs.bin");
    const std::size_t all_before = node.requests().size();
    dev.opened = 0;
    // Fifteen decoys make rings of 16, and {1} limits the sweep to the subaddress Carol paid. The
    // results are not committed, so the next iteration finds the same outputs unspent.
    const std::vector<tools::wallet2::pending_tx> ptxs =
        w.create_transactions_all(0, c.bob.get_keys().m_account_address, false, 1, 15, 1, {}, 0, {1});
    txs = ptxs.size();
    inputs = 0;
    for (const tools::wallet2::pending_tx &ptx : ptxs)
      inputs += ptx.selected_transfers.size();
    // The node's tallies run on across iterations; taking away the earlier count leaves this
    // sweep's requests.
    outs_requests = node.count("/get_outs.bin") - outs_before;
    requests = static_cast<unsigned>(node.requests().size() - all_before);
  }
  state.counters["transactions"] = static_cast<double>(txs);
  state.counters["inputs"] = static_cast<double>(inputs);
  state.counters["builds"] = static_cast<double>(dev.opened);
  state.counters["get_outs_requests"] = outs_requests;
  state.counters["node_requests"] = requests;
  // dev is declared after w and is destroyed before it, so the wallet's keys must stop referring
  // to it here.
  w.get_account().get_keys_mutable().set_device(hw::get_device("default"));
}
BENCHMARK(BM_sweep_100_outputs)->Iterations(vorn_bench::iterations(2))->Unit(benchmark::kMillisecond);
} // namespace
