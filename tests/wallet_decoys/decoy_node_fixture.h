// The decoy scenario fixture: a wallet that owns the first outputs a testnet
// node core mined, against the test node's decoy chain over that chain.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "decoys_access.h"
#include "ringct/rctOps.h"
#include "net/http.h"
#include "support/built_store.h"
#include "support/core_chain.h"
#include "support/test_node_decoys.h"
#include "wallet/wallet_errors.h"

namespace decoytest
{
using namespace testnode;
using tools::wallet2;
using ring = std::vector<wallet2::ring_member_entry>;
using outs_cmd = cryptonote::COMMAND_RPC_GET_OUTPUTS_BIN;
using dist_cmd = cryptonote::COMMAND_RPC_GET_OUTPUT_DISTRIBUTION;

// Gives a test a wallet already refreshed against a local test node whose output distribution the
// test controls. One chain per process, reached through `world`, supplies the real blocks; the
// fixture lays a decoy view over it, serves that view, and loads the miner's account into the
// wallet so that the mined outputs become its own. Tests then change the distribution or the
// replies, run ring selection through `outcome`, and inspect the result with `check_ring` and
// `outs_requests`.
constexpr std::size_t scenario_blocks = 600000;

// Bob mines the first blocks; their outputs are the wallet's own. Built once
// for every test process; each process opens its own copy.
struct decoy_world
{
  // Members initialise in declaration order, and `bob` and `chain` both read the finished store,
  // so this one has to stay first.
  built_store built = built_once("wallet-decoys", [](const std::string &dir) {
    cryptonote::account_base bob;
    bob.generate();
    core_chain chain(core_chain_options{core_mode::testnet});
    chain.add_blocks(20, bob.get_keys().m_account_address);
    chain.add_blocks(20, throwaway_address());
    chain.copy_store_to(dir);
    return state_writer(chain).account(bob).str();
  });
  cryptonote::account_base bob = state_reader(built).account();
  core_chain chain{copy_of(built)};
};

inline decoy_world &world()
{
  static decoy_world w;
  return w;
}

struct DecoyNode : ::testing::Test
{
  // The node is constructed from the view, so the view is declared before it and destroyed after
  // it.
  decoy_chain view{world().chain};
  test_node node{view};
  // GoogleTest makes a new fixture object for each test, so a test may alter transfers or settings
  // in this wallet without affecting the next one.
  wallet2 w{cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>()};
  std::unordered_set<crypto::public_key> checked_keys;

  void SetUp() override
  {
    view.set_distribution(std::vector<std::uint64_t>(scenario_blocks, 1));
    ASSERT_TRUE(node.start());
    serve_decoys(node, view);
    access::account(w) = world().bob;
    access::account(w).set_createtime(0);
    access::lookahead_major(w) = 1;
    access::lookahead_minor(w) = 1;
    w.setup_new_blockchain();
    ASSERT_TRUE(w.set_daemon("127.0.0.1:" + std::to_string(node.port()), std::nullopt, true,
                             hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, ""));
    std::uint64_t fetched = 0;
    bool received = false;
    w.refresh(true, 0, fetched, received);
    // The largest selection the tests make is 16 inputs; a fatal failure here also keeps the test
    // body from running.
    ASSERT_GE(rct_transfers().size(), 16u);
  }

  std::vector<std::size_t> rct_transfers() const
  {
    std::vector<std::size_t> out;
    auto &t = access::transfers(const_cast<wallet2 &>(w));
    for (std::size_t i = 0; i < t.size(); ++i)
      if (t[i].is_rct())
        out.push_back(i);
    return out;
  }
  std::vector<std::size_t> first_rct(std::size_t n) const
  {
    auto all = rct_transfers();
    // `resize` would pad a short list with zeros, repeating transfer 0, so n must not exceed the
    // 16 transfers that `SetUp` guarantees.
    all.resize(n);
    return all;
  }
  const wallet2::transfer_details &td(std::size_t i) { return access::transfers(w)[i]; }
  bool is_own_key(const crypto::public_key &k)
  {
    for (const auto &t : access::transfers(w))
      if (t.get_public_key() == k)
        return true;
    return false;
  }

  // What a call ended with: "" on success, else the error's text (the
  // request text for node errors, which carry a fixed message).
  std::string outcome(std::vector<ring> &outs, const std::vector<std::size_t> &selected, std::size_t fake)
  {
    try
    {
      w.get_outs(outs, selected, fake, true, checked_keys);
      return "";
    }
    catch (const tools::error::get_output_distribution &e)
    {
      return e.request();
    }
    catch (const tools::error::not_enough_outs_to_mix &e)
    {
      std::ostringstream s;
      s << "not enough outs:";
      for (const auto &o : e.scanty_outs())
        s << ' ' << o.first << '=' << o.second;
      return s.str();
    }
    catch (const std::exception &e)
    {
      return e.what();
    }
  }

  // Decodes the matching requests recorded so far in the whole test; a caller that wants only
  // those of one call notes the size beforehand.
  std::vector<std::vector<cryptonote::get_outputs_out>> outs_requests()
  {
    std::vector<std::vector<cryptonote::get_outputs_out>> out;
    for (const auto &r : node.requests())
      if (r.route == "/get_outs.bin")
      {
        outs_cmd::request req;
        EXPECT_TRUE(hoxa::serialization::load_t_from_binary(req, r.body));
        out.push_back(req.outputs);
      }
    return out;
  }
};

inline void check_ring(const ring &r, std::size_t size, const wallet2::transfer_details &own)
{
  ASSERT_EQ(r.size(), size);
  EXPECT_TRUE(std::is_sorted(r.begin(), r.end(), [](const auto &a, const auto &b) {
    return std::get<0>(a) < std::get<0>(b);
  }));
  const auto it = std::find_if(r.begin(), r.end(),
                               [&](const auto &m) { return std::get<0>(m) == own.m_global_output_index; });
  ASSERT_NE(it, r.end());
  EXPECT_EQ(std::get<1>(*it), own.get_public_key());
  EXPECT_EQ(std::get<2>(*it), rct::commit(own.amount(), own.m_mask));
  // `is_sorted` accepts equal neighbours, so duplicates need this pass; in sorted order, comparing
  // adjacent indices is enough.
  for (std::size_t i = 1; i < r.size(); ++i)
    EXPECT_NE(std::get<0>(r[i - 1]), std::get<0>(r[i]));
}
} // namespace decoytest
