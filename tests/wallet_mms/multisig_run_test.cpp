// Three wallets become one 2-of-3 multisig wallet by messages alone: their
// stores configure each other through the Python stand-in of the Bitmessage
// API, and each wallet then does only what get_processable_messages proposes.
#include <gtest/gtest.h>

#include <map>

#include "fake_service.h"
#include "hoxa/net/http_client.h"
#include "net/http.h"
#include "scratch_dir.h"
#include "wallet/multisig/mms/message_store.h"
#include "wallet/multisig/mms/transport_message.h"
#include "wallet/wallet2.h"

namespace
{
using mms::message_direction;
using mms::message_processing;
using mms::message_state;
using mms::message_store;
using mms::message_type;

// Takes three separate wallets to one shared multisig address, then reopens one of them from disk.
// The run struct holds the service, the wallets and a count of steps; its step() fetches messages,
// carries out the one proposal the store makes, marks it processed and sends what came of it.
// Auto-config has to finish first, since it gives each store the other signers' addresses. After
// it the test loops over the wallets until a whole round brings no step.
const hoxa::wipeable_string k_password("pw");

struct member
{
  std::string file;
  std::unique_ptr<tools::wallet2> wallet;
  message_store &store() { return wallet->get_message_store(); }
  // Returned by value, so it is a snapshot: take it again after a step, which may change the
  // wallet's keys.
  mms::multisig_wallet_state state() const { return wallet->get_multisig_wallet_state(); }
};

struct run
{
  // Declared first so that it is destroyed last, after the wallets and their directory.
  test::fake_service service;
  test::scratch_dir dir;
  std::vector<member> members;
  std::map<message_processing, int> steps_taken;

  run()
  {
    for (int i = 0; i < 3; ++i)
    {
      member m{dir.file("w" + std::to_string(i)),
               std::make_unique<tools::wallet2>(cryptonote::TESTNET, 1, true,
                                                std::make_unique<net::http::client_factory>())};
      m.wallet->generate(m.file, k_password);
      // The three wallets share one login; the transport addresses given to init tell their
      // messages apart.
      m.store().set_options("http://127.0.0.1:" + std::to_string(service.port) + "/",
                            hoxa::wipeable_string("alice:secret&pw"));
      members.push_back(std::move(m));
    }
  }

  std::vector<mms::message> receive(member &m)
  {
    std::vector<mms::message> got;
    m.store().check_for_messages(m.state(), got);
    return got;
  }

  // What a front end does with the messages the wallet made: send them all.
  void send_ready(member &m)
  {
    // The ids are gathered before the first send, because send_message works on the same list this
    // loop reads.
    std::vector<std::uint32_t> ready;
    for (const mms::message &x : m.store().get_all_messages())
      if (x.state == message_state::ready_to_send)
        ready.push_back(x.id);
    for (const std::uint32_t id : ready)
      m.store().send_message(m.state(), id);
  }

  // One proposed step, if any: false when the wallet waits.
  bool step(member &m, std::string &wait)
  {
    // Fetched first, so that the proposals take in whatever the other wallets have sent since.
    receive(m);
    std::vector<mms::processing_data> proposals;
    if (!m.store().get_processable_messages(m.state(), false, proposals, wait))
      return false;
    EXPECT_EQ(proposals.size(), 1u);
    const mms::processing_data &p = proposals[0];
    std::vector<std::string> contents;
    for (const std::uint32_t id : p.message_ids)
      contents.push_back(m.store().get_message_by_id(id).content);
    ++steps_taken[p.processing];
    switch (p.processing)
    {
    case message_processing::prepare_multisig:
      m.store().process_wallet_created_data(m.state(), message_type::key_set, m.wallet->get_multisig_first_kex_msg());
      break;
    case message_processing::make_multisig:
    {
      // The 2 is the number of signatures required. An empty result means there is nothing to hand
      // on, and no message is made.
      const std::string next = m.wallet->make_multisig(k_password, contents, 2);
      if (!next.empty())
        m.store().process_wallet_created_data(m.state(), message_type::additional_key_set, next);
      break;
    }
    case message_processing::exchange_multisig_keys:
    {
      const std::string next = m.wallet->exchange_multisig_keys(k_password, contents);
      if (!next.empty())
        m.store().process_wallet_created_data(m.state(), message_type::additional_key_set, next);
      break;
    }
    default:
      ADD_FAILURE() << "unexpected step " << static_cast<int>(p.processing);
      // Ends this wallet's turn without marking the proposal processed.
      return false;
    }
    // Marked only now: had the wallet call thrown, the messages would still count as unprocessed.
    m.store().set_messages_processed(p);
    send_ready(m);
    return true;
  }
};

TEST(MessageStoreMultisigRun, TwoOfThreeByMessagesAlone)
{
  run r;
  const char *labels[] = {"alice", "bob", "carol"};
  // Each store puts its own wallet at index 0, so the same signer has a different index in
  // different stores.
  for (int i = 0; i < 3; ++i)
    r.members[i].store().init(r.members[i].state(), labels[i], "BM-own-" + std::to_string(i), 3, 2);

  // Auto-config: alice names the others and hands out their tokens.
  member &alice = r.members[0];
  // Only labels are given; the two addresses are left empty for auto-config to fill.
  alice.store().set_signer(alice.state(), 1, std::string("bob"), std::nullopt, std::nullopt);
  alice.store().set_signer(alice.state(), 2, std::string("carol"), std::nullopt, std::nullopt);
  alice.store().start_auto_config(alice.state());
  for (int i = 1; i < 3; ++i)
  {
    // The call returns a position in the message list, while send_message wants an id, hence the
    // lookup.
    const std::size_t index =
        r.members[i].store().add_auto_config_data_message(r.members[i].state(), alice.store().get_signer(i).auto_config_token);
    r.members[i].store().send_message(r.members[i].state(), r.members[i].store().get_all_messages()[index].id);
  }
  std::vector<mms::processing_data> proposals;
  std::string wait;
  ASSERT_EQ(r.receive(alice).size(), 2u);
  ASSERT_TRUE(alice.store().get_processable_messages(alice.state(), false, proposals, wait)) << wait;
  ASSERT_EQ(proposals[0].processing, message_processing::process_auto_config_data);
  for (const std::uint32_t id : proposals[0].message_ids)
    alice.store().process_auto_config_data_message(id);
  alice.store().set_messages_processed(proposals[0]);
  alice.store().stop_auto_config();
  ASSERT_TRUE(alice.store().signer_config_complete());
  std::string config;
  alice.store().get_signer_config(config);
  // One outgoing copy for each other signer; send_ready then picks both up.
  for (std::uint32_t i = 1; i < 3; ++i)
    alice.store().add_message(alice.state(), i, message_type::signer_config, message_direction::out, config);
  r.send_ready(alice);
  for (int i = 1; i < 3; ++i)
  {
    member &m = r.members[i];
    ASSERT_EQ(r.receive(m).size(), 1u);
    ASSERT_TRUE(m.store().get_processable_messages(m.state(), false, proposals, wait)) << wait;
    ASSERT_EQ(proposals[0].processing, message_processing::process_signer_config);
    m.store().process_signer_config(m.state(), m.store().get_message_by_id(proposals[0].message_ids[0]).content);
    m.store().set_messages_processed(proposals[0]);
    EXPECT_EQ(m.store().get_config_checksum(), alice.store().get_config_checksum());
    // Each store knows every wallet by its address from before multisig.
    for (std::uint32_t j = 0; j < 3; ++j)
    {
      // 99 is not an index in use, so a lookup that left it unset could not pass for the wallet's
      // own 0.
      std::uint32_t index = 99;
      ASSERT_TRUE(m.store().get_signer_index_by_ostrel_address(r.members[j].state().address, index));
      EXPECT_EQ(index == 0, int(j) == i);
    }
  }

  // Bob's first key set reaches alice's inbox twice, the same transport
  // message both times; alice stores it once.
  member &bob = r.members[1];
  ASSERT_TRUE(r.step(bob, wait)) << wait;
  // A second transporter with the same login looks into alice's inbox behind her store's back, so
  // her store has not yet seen what it finds there.
  mms::message_transporter raw(std::make_unique<hoxa::net_utils::http::http_simple_client>());
  raw.set_options("http://127.0.0.1:" + std::to_string(r.service.port) + "/", hoxa::wipeable_string("alice:secret&pw"));
  std::vector<hoxa::misc_utils::struct_init<mms::transport_message_t>> inbox;
  ASSERT_TRUE(raw.receive_messages({"BM-own-0"}, inbox));
  ASSERT_EQ(inbox.size(), 1u);
  ASSERT_TRUE(raw.send_message(inbox[0]));
  ASSERT_TRUE(raw.receive_messages({"BM-own-0"}, inbox));
  // 2, not 1 or 3: reading leaves messages in the inbox, and the vector is refilled, not appended
  // to.
  ASSERT_EQ(inbox.size(), 2u);
  const std::vector<mms::message> first = r.receive(alice);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].type, message_type::key_set);
  std::uint32_t bob_index = 0;
  ASSERT_TRUE(alice.store().get_signer_index_by_ostrel_address(bob.state().address, bob_index));
  EXPECT_EQ(first[0].signer_index, bob_index);
  const std::size_t stored = alice.store().get_all_messages().size();
  // A later fetch must not bring the second copy in either.
  EXPECT_TRUE(r.receive(alice).empty());
  EXPECT_EQ(alice.store().get_all_messages().size(), stored);

  // From here on every wallet only follows the proposals, round after round,
  // until none of them has anything left to do.
  for (int round = 0; round < 20; ++round)
  {
    // 20 rounds is only a ceiling; a round with no step ends the loop sooner.
    bool any = false;
    // step() stands left of the || so that it runs for each wallet even when an earlier one has
    // already acted.
    for (member &m : r.members)
      any = r.step(m, wait) || any;
    if (!any)
      break;
  }
  // Bob's first step before the loop is counted here too. The 6 exchanges are two for each of the
  // three wallets.
  EXPECT_EQ(r.steps_taken[message_processing::prepare_multisig], 3);
  EXPECT_EQ(r.steps_taken[message_processing::make_multisig], 3);
  EXPECT_EQ(r.steps_taken[message_processing::exchange_multisig_keys], 6);

  std::string address;
  for (member &m : r.members)
  {
    bool ready = false;
    std::uint32_t threshold = 0, total = 0;
    ASSERT_TRUE(m.wallet->multisig(&ready, &threshold, &total));
    EXPECT_TRUE(ready);
    EXPECT_EQ(threshold, 2u);
    EXPECT_EQ(total, 3u);
    // The first wallet's address becomes the reference the other two must match.
    const std::string own = m.wallet->get_account().get_public_address_str(cryptonote::TESTNET);
    if (address.empty())
      address = own;
    EXPECT_EQ(own, address);
    const mms::multisig_wallet_state state = m.state();
    EXPECT_TRUE(state.multisig_is_ready);
    // Nothing it received is left unprocessed, and nothing is left to do.
    for (const mms::message &x : m.store().get_all_messages())
      if (x.direction == message_direction::in && x.type != message_type::additional_key_set)
      {
        EXPECT_EQ(x.state, message_state::processed) << x.id;
      }
    // Covers the additional_key_set messages too, which the loop above leaves out: none may lead
    // to a further step.
    EXPECT_FALSE(m.store().get_processable_messages(state, false, proposals, wait));
  }

  // The ready wallet stores and opens again with its messages.
  member &carol = r.members[2];
  // Counted before storing, to compare with what the second wallet object reads from the files.
  const std::size_t carol_messages = carol.store().get_all_messages().size();
  carol.wallet->store();
  tools::wallet2 reopened(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
  reopened.load(carol.file, k_password);
  EXPECT_TRUE(reopened.get_message_store().get_active());
  EXPECT_EQ(reopened.get_message_store().get_all_messages().size(), carol_messages);
  EXPECT_EQ(reopened.get_message_store().get_config_checksum(), alice.store().get_config_checksum());
  EXPECT_EQ(reopened.get_account().get_public_address_str(cryptonote::TESTNET), address);
}
} // namespace
