// Replies of a hostile node that once mattered: each ends the refresh with
// the error a bad reply of its kind raises, and the wallet is as it was.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "crypto/crypto-ops.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "hoxa/net/http_client.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "log_capture.h"
#include "refresh_access.h"
#include "rpc/core_rpc_bin_commands.h"
#include "rpc/core_rpc_json_commands.h"
#include "support/built_store.h"
#include "support/core_chain.h"
#include "support/test_node.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"
#include "net/http.h"

namespace
{
using namespace testnode;
using refresh_test::access;
using tools::wallet2;
using blocks_reply = cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::response;

// Alice pays Bob a third of her coinbase at that height.
built_transfer alice_pays_bob(chain_builder &chain, const cryptonote::account_base &alice,
                              const cryptonote::account_base &bob, std::uint64_t from_height)
{
  const cryptonote::account_keys &a = alice.get_keys();
  const std::uint64_t mined = chain.block_at(from_height).blk.miner_tx.vout[0].amount;
  const std::uint64_t part = mined / 3;
  return chain.transfer(a, from_height, 0,
                        {to(bob.get_keys().m_account_address, part), to(a.m_account_address, mined - part - mined / 100)},
                        a.m_account_address);
}

// Alice's coinbases wait out the core's lock before she pays Bob, who then
// mines two blocks.
const built_store &built_base()
{
  static const built_store b = built_once("wallet-hostile-base", [](const std::string &dir) {
    cryptonote::account_base alice, bob;
    alice.generate();
    bob.generate();
    core_chain base(core_chain_options{core_mode::testnet});
    base.add_blocks(3, alice.get_keys().m_account_address);
    base.add_blocks(78, throwaway_address());
    base.add_block(throwaway_address(), {alice_pays_bob(base, alice, bob, 1).tx});
    base.add_blocks(2, bob.get_keys().m_account_address);
    base.copy_store_to(dir);
    return state_writer(base).account(alice).account(bob).str();
  });
  return b;
}

// The base grown by a block whose coinbase and one transaction both pay Bob.
const built_store &built_extended()
{
  static const built_store b = built_once("wallet-hostile-extended", [](const std::string &dir) {
    const built_store &base = built_base();
    core_chain extended(copy_of(base));
    state_reader r(base);
    const cryptonote::account_base alice = r.account(), bob = r.account();
    const std::uint64_t attacked_height = extended.height();
    extended.add_block(bob.get_keys().m_account_address, {alice_pays_bob(extended, alice, bob, 2).tx});
    extended.add_blocks(2, throwaway_address());
    extended.copy_store_to(dir);
    return state_writer(extended).account(alice).account(bob).pod(attacked_height).str();
  });
  return b;
}

// Bob owns a payment and two coinbase outputs at the base; the extension
// holds a block whose coinbase and one transaction both pay him, so a
// failure at the transaction comes after the wallet has already changed.
// Both are copies of testnet node cores built once for every test process.
struct hostile_chain
{
  cryptonote::account_base alice, bob;
  core_chain base{copy_of(built_base())};
  core_chain extended{copy_of(built_extended())};
  std::uint64_t attacked_height = 0;

  hostile_chain()
  {
    state_reader r(built_extended());
    alice = r.account();
    bob = r.account();
    attacked_height = r.pod<std::uint64_t>();
  }
};

hostile_chain &shared()
{
  static hostile_chain c;
  return c;
}

struct hostile_node_wallet
{
  explicit hostile_node_wallet(const cryptonote::account_base &account)
  {
    access::account(wallet) = account;
    access::account(wallet).set_createtime(0);
    access::lookahead_major(wallet) = 2;
    access::lookahead_minor(wallet) = 5;
    wallet.setup_new_blockchain();
  }
  void use(const test_node &node)
  {
    EXPECT_TRUE(wallet.set_daemon("127.0.0.1:" + std::to_string(node.port()), std::nullopt, true,
                                  hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, ""));
  }
  wallet2 wallet{cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>()};
};

// Everything a half-applied block would show in.
std::string wallet_state(wallet2 &w)
{
  std::ostringstream out;
  out << "chain " << w.m_blockchain.size() << " top " << w.m_blockchain[w.m_blockchain.size() - 1] << "\n";
  for (const auto &td : w.m_transfers)
    out << "transfer " << td.m_txid << " " << td.m_internal_output_index << " " << td.amount() << " " << td.m_spent
        << " " << td.m_block_height << " " << td.m_key_image << "\n";
  std::map<std::string, std::uint64_t> images;
  for (const auto &ki : w.m_key_images)
    images[hoxa::to_hex::string(hoxa::as_byte_span(ki.first))] = ki.second;
  for (const auto &ki : images)
    out << "key image " << ki.first << " " << ki.second << "\n";
  out << "pub keys " << w.m_pub_keys.size() << " payments " << w.m_payments.size() << " confirmed "
      << w.m_confirmed_txs.size() << "\n";
  out << "balance " << w.balance_all(false) << " unlocked " << w.unlocked_balance_all(false) << "\n";
  return out.str();
}

std::uint64_t do_refresh(wallet2 &w)
{
  std::uint64_t fetched = 0;
  bool received_money = false;
  w.refresh(true, 0, fetched, received_money);
  return fetched;
}

// Rewrites each "/getblocks.bin" reply through `edit`.
test_node::reply_hook edit_blocks(std::function<void(blocks_reply &)> edit)
{
  return [edit](const std::string &route, std::string &body) {
    if (route != "/getblocks.bin")
      return;
    blocks_reply resp;
    if (!hoxa::serialization::load_t_from_binary(resp, body))
      return;
    edit(resp);
    hoxa::serialization::portable_storage stg;
    resp.store(stg);
    body.clear();
    stg.store_to_binary(body);
  };
}

// 32 bytes that do not decode as a curve point.
rct::key not_a_point()
{
  rct::key k{};
  for (unsigned char b = 2;; ++b)
  {
    k.bytes[0] = b;
    ge_p3 p;
    if (ge_frombytes_vartime(&p, k.bytes) != 0)
      return k;
  }
}

struct hostile_case
{
  const char *name;
  std::function<void(test_node &)> arm;
  // The exception the refresh ends with.
  std::function<bool(const std::exception &)> expected;
  std::string what_part;
};

TEST(HostileReplies, EachEndsInItsRefreshErrorAndLeavesTheWalletAsItWas)
{
  hostile_chain &c = shared();
  const std::uint64_t attacked = c.attacked_height;
  test_node base_node(c.base), node(c.extended);
  ASSERT_TRUE(base_node.start());
  ASSERT_TRUE(node.start());

  // The first reply holding the attacked block is changed; the node sends
  // it again on every try, so the fourth failure reaches the caller.
  const auto at_attacked = [attacked](blocks_reply &resp, const std::function<void(std::size_t)> &f) {
    for (std::size_t i = 0; i < resp.blocks.size(); ++i)
      if (resp.start_height + i == attacked)
        f(i);
  };
  const rct::key bad_point = not_a_point();

  // Each transaction of the attacked block rewritten by `edit` and sent pruned again.
  const auto rewrite_txs = [&](test_node &n, std::function<void(cryptonote::transaction &)> edit) {
    n.set_reply_hook(edit_blocks([&, edit](blocks_reply &resp) {
      at_attacked(resp, [&](std::size_t i) {
        for (auto &entry : resp.blocks[i].txs)
        {
          cryptonote::transaction tx;
          EXPECT_TRUE(cryptonote::parse_and_validate_tx_base_from_blob(entry.blob, tx));
          edit(tx);
          entry.blob = cryptonote::tx_to_blob(tx);
        }
      });
    }));
  };
  const auto node_error = [](const std::exception &e) {
    return dynamic_cast<const tools::error::wallet_internal_error *>(&e) != nullptr;
  };

  const hostile_case cases[] = {
      // The commitment is part of the transaction's id: the blob is no longer
      // the one its block names.
      {"bad point in a commitment",
       [&](test_node &n) {
         rewrite_txs(n, [&](cryptonote::transaction &tx) {
           for (auto &out : tx.rct_signatures.outPk)
             out.mask = bad_point;
         });
       },
       node_error, "wrong daemon response: transaction 0 of the block at height " + std::to_string(attacked)},
      {"a transaction under a block that does not name it",
       [&](test_node &n) { rewrite_txs(n, [](cryptonote::transaction &tx) { tx.unlock_time += 1; }); },
       node_error,
       "wrong daemon response: transaction 0 of the block at height " + std::to_string(attacked) +
           " does not hash to the block's id for it"},
      {"a block that does not follow the previous one",
       [&](test_node &n) {
         n.set_reply_hook(edit_blocks([&](blocks_reply &resp) {
           at_attacked(resp, [&](std::size_t i) {
             resp.blocks.erase(resp.blocks.begin() + static_cast<std::ptrdiff_t>(i));
             resp.output_indices.erase(resp.output_indices.begin() + static_cast<std::ptrdiff_t>(i));
           });
         }));
       },
       node_error,
       "wrong daemon response: block at height " + std::to_string(attacked) + " does not follow the previous one"},
      {"unequal block and index counts",
       [](test_node &n) { n.inject("/getblocks.bin", {fault_kind::unequal_lengths, 4}); },
       [](const std::exception &e) { return dynamic_cast<const tools::error::wallet_internal_error *>(&e); },
       "mismatched blocks ("},
      {"an index list of the wrong length",
       [&](test_node &n) {
         n.set_reply_hook(edit_blocks([&](blocks_reply &resp) {
           at_attacked(resp, [&](std::size_t i) { resp.output_indices[i].indices.back().indices.clear(); });
         }));
       },
       [](const std::exception &e) { return dynamic_cast<const tools::error::wallet_internal_error *>(&e); },
       "transactions outputs size=2 not match with daemon response size=0"},
      {"a blob that does not parse",
       [&](test_node &n) {
         n.set_reply_hook(edit_blocks([&](blocks_reply &resp) {
           at_attacked(resp, [&](std::size_t i) { resp.blocks[i].txs[0].blob = "\x02\x01not a transaction"; });
         }));
       },
       [](const std::exception &e) { return dynamic_cast<const std::runtime_error *>(&e); },
       "proxy exception in refresh thread"},
      // Its transactions are not read against the ids it failed to give.
      {"a block blob that does not parse, above its transactions",
       [&](test_node &n) {
         n.set_reply_hook(edit_blocks([&](blocks_reply &resp) {
           at_attacked(resp, [&](std::size_t i) { resp.blocks[i].block = "\x01\x02not a block"; });
         }));
       },
       [](const std::exception &e) { return dynamic_cast<const std::runtime_error *>(&e); },
       "proxy exception in refresh thread"},
      {"a reply larger than the client accepts",
       [&](test_node &n) {
         n.set_reply_hook(edit_blocks([&](blocks_reply &resp) {
           // More objects than a binary reply may hold.
           at_attacked(resp, [&](std::size_t i) { resp.output_indices[i].indices.resize(200000); });
         }));
       },
       [](const std::exception &e) { return dynamic_cast<const tools::error::no_connection_to_daemon *>(&e); },
       "no connection to daemon"},
  };

  hostile_node_wallet clean(c.bob);
  clean.use(node);
  ASSERT_EQ(do_refresh(clean.wallet), c.extended.height() - 1);
  const std::string clean_state = wallet_state(clean.wallet);

  for (const hostile_case &hc : cases)
  {
    SCOPED_TRACE(hc.name);
    hostile_node_wallet bob(c.bob);
    bob.use(base_node);
    ASSERT_EQ(do_refresh(bob.wallet), c.base.height() - 1);
    ASSERT_EQ(bob.wallet.m_transfers.size(), 3u);
    const std::string before = wallet_state(bob.wallet);

    node.clear_faults();
    node.set_reply_hook(nullptr);
    hc.arm(node);
    bob.use(node);
    test::log_capture logs("wallet.wallet2:INFO");
    try
    {
      do_refresh(bob.wallet);
      ADD_FAILURE() << "the refresh took the hostile reply";
    }
    catch (const std::exception &e)
    {
      EXPECT_TRUE(hc.expected(e)) << e.what();
      EXPECT_NE(std::string(e.what()).find(hc.what_part), std::string::npos) << e.what();
    }
    EXPECT_EQ(logs.count(el::Level::Error, "wallet.wallet2", "pull_blocks failed, try_count=3"), 1u);
    EXPECT_EQ(wallet_state(bob.wallet), before);

    // Nothing of the refused block lingers: the honest reply gives what a
    // wallet that never saw the hostile one has.
    node.clear_faults();
    node.set_reply_hook(nullptr);
    EXPECT_EQ(do_refresh(bob.wallet), c.extended.height() - c.base.height());
    EXPECT_EQ(wallet_state(bob.wallet), clean_state);
  }
}
// Pool transactions come back whole from "/gettransactions", and reading a
// whole one rebuilds its range proof from the commitments: a commitment that
// is not a point throws there. The transaction is left out like any that
// does not parse, and the refresh completes.
TEST(HostileReplies, PoolTransactionWithABadPointIsLeftOut)
{
  hostile_chain &c = shared();
  test_node node(c.extended);
  ASSERT_TRUE(node.start());
  const cryptonote::transaction pending = alice_pays_bob(c.extended, c.alice, c.bob, 3).tx;
  ASSERT_TRUE(c.extended.submit(pending));
  // Ids only in the block-list reply, so the wallet asks for the transaction.
  node.set_pool_blob_limit(0);

  cryptonote::transaction forged = pending;
  for (auto &out : forged.rct_signatures.outPk)
    out.mask = not_a_point();
  const std::string forged_hex = hoxa::to_hex::string(hoxa::to_byte_span(cryptonote::tx_to_blob(forged)));
  node.set_reply_hook([&forged_hex](const std::string &route, std::string &body) {
    if (route != "/gettransactions")
      return;
    cryptonote::COMMAND_RPC_GET_TRANSACTIONS::response resp;
    if (!hoxa::serialization::load_t_from_json(resp, body))
      return;
    for (auto &e : resp.txs)
    {
      e.as_hex = forged_hex;
      e.pruned_as_hex.clear();
      e.prunable_as_hex.clear();
    }
    body.clear();
    hoxa::serialization::store_t_to_json(resp, body);
  });

  hostile_node_wallet bob(c.bob);
  bob.use(node);
  test::log_capture logs("wallet.wallet2:INFO");
  EXPECT_EQ(do_refresh(bob.wallet), c.extended.height() - 1);
  EXPECT_GE(node.count("/gettransactions"), 1u);
  EXPECT_EQ(logs.count(el::Level::Warning, "wallet.wallet2", "Failed to parse transaction from daemon"), 1u);
  std::size_t thrown = 0;
  for (const auto &r : logs.records())
    if (r.text.rfind("Transaction blob from daemon does not parse: ge_frombytes_vartime failed at ", 0) == 0)
      ++thrown;
  EXPECT_EQ(thrown, 1u);
  EXPECT_TRUE(bob.wallet.m_unconfirmed_payments.empty());

  node.set_reply_hook(nullptr);
  EXPECT_NO_THROW(do_refresh(bob.wallet));
  EXPECT_FALSE(bob.wallet.m_unconfirmed_payments.empty());
}

}  // namespace
