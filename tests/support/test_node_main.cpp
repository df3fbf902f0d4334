// The test node as a program: a scenario file names the chain, the bound port
// goes to standard output, commands come on standard input and the node stops
// when standard input closes.
//
// Scenario lines: "network main|testnet|stagenet|regtest", "blocks N",
// "clock now" (blocks stamped with the present time, so a wallet made from
// keys scans them; over a core chain each round or block is dated when it is
// mined, so a wallet's history shows real times), "chain core" (a real node
// core over a temporary folder: main-network and regtest chains grow by full
// rounds, testnet by blocks at difficulty 1, and the chain ends near the
// present time), "store DIR" (a chain core running on the store copy in DIR,
// left there afterwards).
// Commands: "blocks N" (mine N more; over a core chain whole rounds until
// the chain has grown by at least N), "pop H" (drop down to height H),
// "mine ADDRESS N" (mine N more to ADDRESS, over a core chain N rounds;
// answers the height and the sum of their miner outputs), "mine_pool ADDRESS"
// (the pool into the next block or round; answers the height and the count),
// "send ADDRESS AMOUNT" (a transfer from the node's own sender in a new
// block; answers the height and the transaction id), "restart", "height",
// "fault ROUTE KIND [COUNT [STATUS]]" (KIND one of slow, not_found,
// server_error, not_json, truncated, status, rpc_error, unequal_lengths,
// bad_blob, short_indices, upper_case_hash), "clear", "price DIFF CREDITS
// COST", "fee PER_BYTE", "version V", "time T", "sent", "advance SECONDS"
// (over a core chain: the next round or block is stamped that much later).
#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <cstdlib>
#include <exception>
#include <ctime>
#include <string>
#include <vector>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "support/chain_builder.h"
#include "support/core_chain.h"
#include "support/test_node.h"
#include "support/test_node_cold.h"
#include "support/test_node_pay.h"

namespace
{
cryptonote::network_type network_of(const std::string &name)
{
  if (name == "testnet")
    return cryptonote::TESTNET;
  if (name == "stagenet")
    return cryptonote::STAGENET;
  if (name == "regtest")
    return cryptonote::FAKECHAIN;
  return cryptonote::MAINNET;
}

bool fault_of(const std::string &name, testnode::fault_kind &kind)
{
  using k = testnode::fault_kind;
  static const std::map<std::string, k> kinds = {
      {"slow", k::slow},         {"not_found", k::not_found},         {"server_error", k::server_error},
      {"not_json", k::not_json}, {"truncated", k::truncated},         {"status", k::status},
      {"rpc_error", k::rpc_error}, {"unequal_lengths", k::unequal_lengths}, {"bad_blob", k::bad_blob},
      {"short_indices", k::short_indices}, {"upper_case_hash", k::upper_case_hash}};
  const auto it = kinds.find(name);
  if (it == kinds.end())
    return false;
  kind = it->second;
  return true;
}
std::unique_ptr<testnode::chain_builder> make_chain(const std::string &network, bool core, bool clock_now,
                                                    const std::string &store)
{
  if (core)
  {
    testnode::core_chain_options o;
    o.mode = network == "testnet"   ? testnode::core_mode::testnet
             : network == "regtest" ? testnode::core_mode::regtest
                                    : testnode::core_mode::main_network;
    o.data_dir = store;
    o.follow_clock = clock_now;
    return std::make_unique<testnode::core_chain>(o);
  }
  testnode::chain_builder::clock_fn clock;
  if (clock_now)
    clock = [] { return static_cast<std::uint64_t>(std::time(nullptr)); };
  return std::make_unique<testnode::chain_builder>(network_of(network), clock);
}
}  // namespace

int main(int argc, char **argv)
{
  std::string network = "main";
  std::size_t blocks = 0;
  bool clock_now = false;
  bool core = false;
  std::string store;
  if (argc > 1)
  {
    std::ifstream scenario(argv[1]);
    if (!scenario)
    {
      std::cerr << "cannot read the scenario file" << std::endl;
      return 1;
    }
    std::string key;
    while (scenario >> key)
    {
      if (key == "network")
        scenario >> network;
      else if (key == "blocks")
        scenario >> blocks;
      else if (key == "clock")
      {
        std::string value;
        scenario >> value;
        clock_now = value == "now";
      }
      else if (key == "chain")
      {
        std::string value;
        scenario >> value;
        core = value == "core";
      }
      else if (key == "store")
      {
        scenario >> store;
        core = true;
      }
      else
      {
        std::cerr << "unknown scenario line: " << key << std::endl;
        return 1;
      }
    }
  }
  const std::unique_ptr<testnode::chain_builder> owned = make_chain(network, core, clock_now, store);
  testnode::chain_builder &chain = *owned;
  chain.add_blocks(blocks, testnode::throwaway_address());
  testnode::test_node node(chain);
  if (!node.start("0"))
  {
    std::cerr << "cannot bind 127.0.0.1" << std::endl;
    return 1;
  }
  std::cout << node.port() << std::endl;

  // The chain is only changed while the node holds its requests back. It is
  // not stopped for that: the connections it would close itself would hold
  // its port, and the restart on that port would fail.
  const auto address_of = [&chain](const std::string &text, cryptonote::address_parse_info &info) {
    if (cryptonote::get_account_address_from_str(info, chain.nettype(), text))
      return true;
    std::cout << "bad address" << std::endl;
    return false;
  };
  std::string line;
  while (std::getline(std::cin, line))
  {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    // A block or transaction the core refuses is answered with the reason,
    // not fatal; what the command added before it stays.
    try
    {
      if (cmd == "blocks" || cmd == "pop")
      {
        std::uint64_t n = 0;
        in >> n;
        auto held = node.hold_chain();
        if (cmd == "blocks")
          chain.add_blocks(n, testnode::throwaway_address());
        else
          chain.pop_to(n);
        held.unlock();
        std::cout << "height " << chain.height() << std::endl;
      }
      else if (cmd == "mine")
      {
        std::string text;
        std::size_t n = 0;
        in >> text >> n;
        cryptonote::address_parse_info info;
        if (!address_of(text, info))
          continue;
        auto held = node.hold_chain();
        const std::uint64_t from = chain.height();
        for (std::size_t i = 0; i < n; ++i)
          chain.add_block(info.address);
        std::uint64_t sum = 0;
        for (std::uint64_t h = from; h < chain.height(); ++h)
          for (const auto &out : chain.block_at(h).blk.miner_tx.vout)
            sum += out.amount;
        held.unlock();
        std::cout << "height " << chain.height() << " amount " << sum << std::endl;
      }
      else if (cmd == "mine_pool")
      {
        std::string text;
        in >> text;
        cryptonote::address_parse_info info;
        if (!address_of(text, info))
          continue;
        auto held = node.hold_chain();
        const std::size_t mined = node.mine_pool(chain, info.address);
        held.unlock();
        std::cout << "height " << chain.height() << " txs " << mined << std::endl;
      }
      else if (cmd == "send")
      {
        std::string text;
        std::uint64_t amount = 0;
        in >> text >> amount;
        cryptonote::address_parse_info info;
        if (!address_of(text, info))
          continue;
        static cryptonote::account_base sender;
        static const bool made = (sender.generate(), true);
        (void)made;
        const cryptonote::account_keys &keys = sender.get_keys();
        auto held = node.hold_chain();
        const std::uint64_t source = chain.height();
        chain.add_block(keys.m_account_address);
        // Rings are drawn from the chain's own outputs; a core also waits for
        // the coinbase's unlock.
        chain.add_blocks(core ? 60 : 16, testnode::throwaway_address());
        cryptonote::tx_destination_entry dest;
        dest.amount = amount;
        dest.addr = info.address;
        dest.is_subaddress = info.is_subaddress;
        std::vector<cryptonote::tx_destination_entry> dests = {dest};
        // A core refuses a transfer of one output: the rest comes back less a
        // fee of a fiftieth.
        const std::uint64_t input = chain.block_at(source).blk.miner_tx.vout.at(0).amount;
        if (core && (input < amount || input - amount <= input / 50))
        {
          held.unlock();
          std::cout << "too much" << std::endl;
          continue;
        }
        if (core)
          dests.push_back(testnode::to(keys.m_account_address, input - amount - input / 50));
        const testnode::built_transfer t = chain.transfer(keys, source, 0, dests, keys.m_account_address);
        chain.add_block(testnode::throwaway_address(), {t.tx});
        held.unlock();
        std::cout << "height " << chain.height() << " txid " << cryptonote::get_transaction_hash(t.tx) << std::endl;
      }
      else if (cmd == "restart")
      {
        node.restart();
        std::cout << "restarted" << std::endl;
      }
      else if (cmd == "height")
        std::cout << "height " << chain.height() << std::endl;
      else if (cmd == "fault")
      {
        std::string route, kind;
        testnode::fault f;
        in >> route >> kind;
        if (!(in >> f.count))
          f.count = 1;
        std::getline(in >> std::ws, f.status);
        // A slow reply waits the given milliseconds; an error object carries the given message.
        if (kind == "slow")
          f.delay = std::chrono::milliseconds(std::atoi(f.status.c_str()));
        f.rpc_message = f.status;
        if (route.empty() || !fault_of(kind, f.kind) || f.count == 0)
        {
          std::cout << "bad fault" << std::endl;
          continue;
        }
        node.inject(route, f);
        std::cout << "ok" << std::endl;
      }
      else if (cmd == "clear")
      {
        node.clear_faults();
        std::cout << "ok" << std::endl;
      }
      else if (cmd == "price")
      {
        std::uint64_t diff = 0, credits = 0, cost = 0;
        in >> diff >> credits >> cost;
        node.set_price(diff, credits, cost);
        std::cout << "ok" << std::endl;
      }
      else if (cmd == "fee" || cmd == "version" || cmd == "time")
      {
        std::uint64_t v = 0;
        in >> v;
        if (cmd == "fee")
          node.set_fee(v);
        else if (cmd == "version")
          node.set_reported_version(static_cast<std::uint8_t>(v));
        else
          node.set_daemon_time(v);
        std::cout << "ok" << std::endl;
      }
      else if (cmd == "sent")
        std::cout << "sent " << node.sent().size() << std::endl;
      else if (cmd == "advance")
      {
        std::uint64_t seconds = 0;
        in >> seconds;
        auto *on_core = dynamic_cast<testnode::core_chain *>(&chain);
        if (!on_core)
        {
          std::cout << "no core chain" << std::endl;
          continue;
        }
        auto held = node.hold_chain();
        on_core->advance(seconds);
        held.unlock();
        std::cout << "next " << on_core->next_time() << std::endl;
      }
      else if (testnode::pay_command(cmd, in, std::cout, node))
        continue;
      else if (testnode::cold_command(cmd, in, std::cout, node))
        continue;
      else if (!cmd.empty())
        std::cout << "unknown command" << std::endl;
    }
    catch (const std::exception &e)
    {
      std::cout << "error " << e.what() << std::endl;
    }
  }
  node.stop();
  return 0;
}
