// Transactions into the core: the blob limit, the pool events the chain's
// listener hears, the relay of due pool transactions to the protocol, and
// the protocol's report of what it relayed.
#include <gtest/gtest.h>

#include "common/log_capture.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "node_core/node_env.h"
#include "serialization/cryptonote_types.h"

namespace
{
using namespace cryptonote;

// Gathers the pool events the chain hands its listener, batch after batch into one flat list, so a
// test can count events over several calls.
struct event_recorder
{
  // Shared with the listener, which holds its own copy of the pointer. A recorder declared after
  // its node is destroyed first, while the core is still running with the listener installed; the
  // list must outlive the recorder then.
  std::shared_ptr<std::vector<txpool_event>> events = std::make_shared<std::vector<txpool_event>>();
  void attach(core &c)
  {
    auto sink = events;
    c.get_blockchain_storage().set_txpool_notify([sink](std::vector<txpool_event> e) {
      sink->insert(sink->end(), e.begin(), e.end());
    });
  }
};

// Spends of alice's block-2 output, in no block.
const transaction &fresh_transfer(bool second = false)
{
  // The environment is a function-local static, so the returned reference stays good until the
  // process ends. The first call builds the whole chain.
  const auto &env = nodetest::spend_env::get();
  return second ? env.spend_b : env.spend_a;
}

// The size is tested before the content: one byte over the limit is refused as too big and reaches
// no parser, while the same junk one byte shorter fails as unparsable.
TEST(tx_intake, blob_limit_at_the_edge)
{
  nodetest::node n;
  ASSERT_TRUE(n.start_testnet({}, true));
  test::log_capture log("cn:INFO");

  tx_verification_context tvc{};
  tvc.m_double_spend = true; // cleared first
  EXPECT_FALSE(n.core->handle_incoming_tx(blobdata(1000001, 'x'), tvc, relay_method::broadcast, false));
  EXPECT_TRUE(tvc.m_verification_failed);
  EXPECT_TRUE(tvc.m_too_big);
  EXPECT_FALSE(tvc.m_double_spend);
  EXPECT_EQ(1u, log.count(el::Level::Info, "cn", "WRONG TRANSACTION BLOB, too big size 1000001, rejected"));

  // Exactly the limit goes on to parsing.
  EXPECT_FALSE(n.core->handle_incoming_tx(blobdata(1000000, 'x'), tvc, relay_method::broadcast, false));
  // The context still carries m_too_big from the call before, so finding it false below also shows
  // that each submission starts from a cleared context.
  EXPECT_TRUE(tvc.m_verification_failed);
  EXPECT_FALSE(tvc.m_too_big);
  EXPECT_EQ(1u, log.count(el::Level::Info, "cn", "Incoming transactions failed to parse, rejected"));
}

// One event for each admitted public transaction, none for a private one:
// a forward admission leaves m_relay at none, and announcing on that would
// tell the chain's listener of a transaction held back for private relay.
TEST(tx_intake, one_event_per_admitted_public_transaction)
{
  // Submitted again, an embargoed transaction is taken as broadcast: it
  // becomes public then, and only then is it announced.
  struct row
  {
    relay_method method;
    // Events heard after the first submission.
    std::size_t events;
    // The running total after the second submission, not the increase: broadcast stays at 1,
    // embargo goes from 0 to 1.
    std::size_t events_after_second;
  };
  const row rows[] = {{relay_method::broadcast, 1, 1}, {relay_method::none, 1, 1}, {relay_method::local, 0, 0},
                      {relay_method::forward, 0, 0},   {relay_method::embargo, 0, 1}};
  const transaction tx = fresh_transfer();
  const blobdata blob = tx_to_blob(tx);
  for (const row &r : rows)
  {
    // A new node for each row, because the same transaction is used throughout and would already
    // be known to a pool that had seen it.
    nodetest::node n;
    ASSERT_TRUE(n.start_testnet({}, true));
    event_recorder rec;
    rec.attach(*n.core);
    tx_verification_context tvc{};
    // Captured from before the submission, so that a refusal can be explained by the core's own
    // log lines in the failure output.
    test::log_capture log("txpool:DEBUG,verify:DEBUG,cn:DEBUG,blockchain:DEBUG");
    const bool admitted = n.core->handle_incoming_tx(blob, tvc, r.method, false);
    if (!admitted)
      for (const auto &rec : log.records())
        ADD_FAILURE() << rec.category << ": " << rec.text;
    ASSERT_TRUE(admitted) << int(r.method);
    EXPECT_TRUE(tvc.m_added_to_pool) << int(r.method);
    // Fatal on a mismatch, since front() below needs an event to be there.
    ASSERT_EQ(r.events, rec.events->size()) << int(r.method);
    if (r.events)
    {
      const txpool_event &e = rec.events->front();
      EXPECT_EQ(get_transaction_hash(tx), e.hash);
      EXPECT_EQ(blob.size(), e.blob_size);
      EXPECT_EQ(get_transaction_weight(tx, blob.size()), e.weight);
      EXPECT_TRUE(e.res);
    }

    // A repeat is no failure: the call returns true, but m_added_to_pool stays false because the
    // pool has the transaction already.
    tx_verification_context again{};
    EXPECT_TRUE(n.core->handle_incoming_tx(blob, again, r.method, false));
    EXPECT_FALSE(again.m_added_to_pool);
    EXPECT_EQ(r.events_after_second, rec.events->size()) << int(r.method);
    // pool_has_tx answers for public transactions only. The local and forward rows were added to
    // the pool above, yet the answer for them is no; the embargo row turns to yes with its second
    // submission.
    EXPECT_EQ(r.events_after_second != 0, n.core->pool_has_tx(get_transaction_hash(tx))) << int(r.method);
  }
}

TEST(tx_intake, transaction_in_the_chain_is_known)
{
  nodetest::node n;
  // Without the spend flag the node gets chain_env's chain, the one whose block at transfer_height
  // holds the transaction submitted below.
  ASSERT_TRUE(n.start_testnet());
  test::log_capture log("cn:DEBUG");
  const auto &env = chaintest::chain_env::get();
  const testnode::chain_block &b = env.builder.block_at(env.transfer_height);
  tx_verification_context tvc{};
  EXPECT_TRUE(n.core->handle_incoming_tx(b.tx_blobs.at(0), tvc, relay_method::broadcast, false));
  // Neither added nor failed: a mined transaction is accepted as known, and the debug line is the
  // one trace it leaves.
  EXPECT_FALSE(tvc.m_added_to_pool);
  EXPECT_FALSE(tvc.m_verification_failed);
  std::ostringstream line;
  line << "Transaction " << env.transfer_id << " not added to pool";
  EXPECT_EQ(1u, log.count(el::Level::Debug, "cn", line.str()));
}

// A batch is announced when blobs, ids, transactions and flags agree in number and at least one
// flag is set. It then goes out whole, with the unset entries marked by res false.
TEST(tx_intake, notify_txpool_event_lengths_and_flags)
{
  nodetest::node n;
  ASSERT_TRUE(n.start_testnet({}, true));
  event_recorder rec;
  rec.attach(*n.core);
  const auto &env = chaintest::chain_env::get();
  const std::vector<transaction> txs = {fresh_transfer(), env.builder.block_at(env.transfer_height).txs.at(0)};
  const std::vector<blobdata> blobs = {tx_to_blob(txs[0]), tx_to_blob(txs[1])};
  const std::vector<crypto::hash> ids = {get_transaction_hash(txs[0]), get_transaction_hash(txs[1])};
  // Ids and transactions are two in every call; just the number of blobs and of flags varies.
  auto call = [&](std::size_t nblobs, std::vector<bool> flags) {
    n.core->notify_txpool_event(hoxa::span<const blobdata>(blobs.data(), nblobs),
                                hoxa::span<const crypto::hash>(ids.data(), ids.size()),
                                hoxa::span<const transaction>(txs.data(), txs.size()), flags);
  };
  // Two blobs against one flag, then one blob against two flags: both are dropped. The third call
  // has matching lengths but no set flag, and is dropped as well.
  call(2, {true});
  call(1, {true, true});
  call(2, {false, false});
  EXPECT_TRUE(rec.events->empty());
  // One set flag is enough to announce both entries, and the second still carries its own hash and
  // weight.
  call(2, {true, false});
  ASSERT_EQ(2u, rec.events->size());
  EXPECT_TRUE((*rec.events)[0].res);
  EXPECT_FALSE((*rec.events)[1].res);
  EXPECT_EQ(ids[1], (*rec.events)[1].hash);
  EXPECT_EQ(get_transaction_weight(txs[1], blobs[1].size()), (*rec.events)[1].weight);
}

// Pool rows written as admission would leave them once relayed: every
// method due now.
void put_row(core &c, const crypto::hash &id, const blobdata &blob, relay_method method, std::uint64_t now)
{
  // The row goes straight into the chain's pool table, past all verification, which is why the
  // blobs can be plain words and the weight and fee round numbers.
  txpool_tx_meta_t meta{};
  meta.weight = 1000;
  meta.fee = 1000000;
  meta.received_time = now - 1000;
  // Forward and embargo rows get a time that passed one second ago. The others get one 700 seconds
  // back, which is 300 seconds after their receipt at now - 1000.
  meta.relay_time = method == relay_method::forward || method == relay_method::embargo ? now - 1 : now - 700;
  meta.set_relay_method(method);
  Blockchain &chain = c.get_blockchain_storage();
  LockedTXN txn(chain.get_db());
  chain.add_txpool_tx(id, blob, meta);
  // A failed commit leaves just this helper: ASSERT returns from the function it stands in, and
  // the calling test goes on.
  ASSERT_TRUE(txn.commit());
}

// Six due rows become three requests: public ones together, then local, then forward. The row with
// method none is in no request.
TEST(tx_relay, three_requests_with_zones_and_methods)
{
  nodetest::node n;
  ASSERT_TRUE(n.start_testnet({}, true));
  const std::uint64_t now = static_cast<std::uint64_t>(std::time(nullptr));
  struct row
  {
    relay_method method;
    blobdata blob;
  };
  const row rows[] = {{relay_method::local, "local"},         {relay_method::forward, "forward"},
                      {relay_method::embargo, "embargo"},     {relay_method::broadcast, "broadcast"},
                      {relay_method::block, "block"},         {relay_method::none, "none"}};
  for (const row &r : rows)
  {
    crypto::hash id{};
    // The blobs are not hashed, so the method's number in the first byte gives each row a key of
    // its own.
    id.data[0] = static_cast<char>(r.method);
    put_row(*n.core, id, r.blob, r.method, now);
  }

  ASSERT_TRUE(n.core->relay_txpool_transactions());
  const auto calls = n.protocol.relays();
  ASSERT_EQ(3u, calls.size());
  // An embargo that has run out is sent as public, in one request with the broadcast and block
  // rows and under the broadcast method.
  const std::vector<blobdata> public_txs = {"embargo", "broadcast", "block"};
  EXPECT_EQ(public_txs, calls[0].txs);
  EXPECT_EQ(hoxa::net_utils::zone::public_, calls[0].zone);
  EXPECT_EQ(relay_method::broadcast, calls[0].method);
  EXPECT_EQ(std::vector<blobdata>{"local"}, calls[1].txs);
  EXPECT_EQ(hoxa::net_utils::zone::invalid, calls[1].zone);
  EXPECT_EQ(relay_method::local, calls[1].method);
  EXPECT_EQ(std::vector<blobdata>{"forward"}, calls[2].txs);
  EXPECT_EQ(hoxa::net_utils::zone::public_, calls[2].zone);
  // A forward row does not go out under its own method: it is passed on as embargo.
  EXPECT_EQ(relay_method::embargo, calls[2].method);
  for (const auto &c : calls)
  {
    EXPECT_TRUE(c.nil_source);
    EXPECT_TRUE(c.padding.empty());
    EXPECT_FALSE(c.fluff);
  }

  // Nothing is due again before the pool's next check.
  EXPECT_TRUE(n.core->relay_txpool_transactions());
  // The recorder's list only grows, so an unchanged count means that the second pass sent nothing.
  EXPECT_EQ(3u, n.protocol.relays().size());
}

TEST(tx_relay, report_marks_and_announces_public_methods_only)
{
  const transaction tx = fresh_transfer();
  const blobdata blob = tx_to_blob(tx);
  for (const relay_method method : {relay_method::embargo, relay_method::broadcast})
  {
    nodetest::node n;
    ASSERT_TRUE(n.start_testnet({}, true));
    tx_verification_context tvc{};
    // Admitted as local, the row starts out private and not relayed, so each later change comes
    // from the report.
    ASSERT_TRUE(n.core->handle_incoming_tx(blob, tvc, relay_method::local, false));
    event_recorder rec;
    rec.attach(*n.core);

    // The report moves the row from local to the reported method and sets relayed in both cases;
    // the listener hears of it for broadcast alone.
    n.core->on_transactions_relayed(hoxa::span<const blobdata>(&blob, 1), method);
    txpool_tx_meta_t meta{};
    ASSERT_TRUE(n.core->get_blockchain_storage().get_txpool_tx_meta(get_transaction_hash(tx), meta));
    EXPECT_EQ(method, meta.get_relay_method());
    EXPECT_TRUE(meta.relayed);
    if (method == relay_method::broadcast)
    {
      ASSERT_EQ(1u, rec.events->size());
      EXPECT_TRUE(rec.events->front().res);
    }
    else
    {
      EXPECT_TRUE(rec.events->empty());
    }
  }
}

TEST(tx_relay, unparsable_report_marks_nothing)
{
  const transaction tx = fresh_transfer();
  // The first blob is valid and in the pool, the second is junk. One bad blob voids the whole
  // report, so the good one must stay unmarked too.
  const std::vector<blobdata> blobs = {tx_to_blob(tx), "not a transaction"};
  nodetest::node n;
  ASSERT_TRUE(n.start_testnet({}, true));
  tx_verification_context tvc{};
  ASSERT_TRUE(n.core->handle_incoming_tx(blobs[0], tvc, relay_method::local, false));
  test::log_capture log("cn:ERROR");
  n.core->on_transactions_relayed(hoxa::span<const blobdata>(blobs.data(), blobs.size()), relay_method::broadcast);
  EXPECT_EQ(1u, log.count(el::Level::Error, "cn", "Failed to parse relayed transaction"));
  txpool_tx_meta_t meta{};
  ASSERT_TRUE(n.core->get_blockchain_storage().get_txpool_tx_meta(get_transaction_hash(tx), meta));
  EXPECT_EQ(relay_method::local, meta.get_relay_method());
  EXPECT_FALSE(meta.relayed);
}
} // namespace
