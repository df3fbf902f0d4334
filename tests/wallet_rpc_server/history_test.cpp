// Owned outputs, the mana-receipt test and payments by payment id.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cryptonote_basic/tx_extra.h"
#include "hoxa/wipeable_string.h"
#include "rpc_call.h"
#include "server_access.h"
#include "wallet/refresh/mana_output.h"

namespace
{
using rpc_test::call;
using tools::wallet2;
using tools::wallet2_test_access;
using tools::wallet_rpc_server;
using tools::wallet_rpc_server_test_access;

// Builds a coinbase-shaped prefix with nothing signed. Output i carries amount 1000 + i and a key
// filled with the byte 0x10 + i, so outputs can be told apart by amount alone. An empty nonce
// leaves the extra field empty.
cryptonote::transaction_prefix miner_tx(std::size_t outputs, const std::string &nonce, std::size_t inputs = 1)
{
  cryptonote::transaction_prefix tx;
  for (std::size_t i = 0; i < inputs; ++i)
    tx.vin.push_back(cryptonote::txin_gen{});
  for (std::size_t i = 0; i < outputs; ++i)
  {
    cryptonote::txout_to_key key;
    std::memset(&key.key, static_cast<int>(0x10 + i), sizeof(key.key));
    tx.vout.push_back({1000 + i, key});
  }
  if (!nonce.empty())
  {
    // EXPECT rather than ASSERT: the fatal form returns without a value, which does not compile in
    // a function that returns one.
    EXPECT_TRUE(cryptonote::add_extra_nonce_to_tx_extra(tx.extra, nonce));
  }
  return tx;
}

// Pads first and cuts afterwards, so the result has exactly the requested length for any size: 164
// gives the four magic characters and 160 times 'x', while a size below four would cut into the
// magic itself.
std::string receipt(std::size_t size) { return ("VMR2" + std::string(size, 'x')).substr(0, size); }

TEST(ManaOutput, ReceiptRules)
{
  const auto good = miner_tx(3, receipt(164));
  // Index 0 is refused and every later output of the same transaction accepted; 3 is one past the
  // last of three outputs and must give false, not an out-of-range read.
  EXPECT_FALSE(tools::is_vorn_mana_output(good, 0));
  EXPECT_TRUE(tools::is_vorn_mana_output(good, 1));
  EXPECT_TRUE(tools::is_vorn_mana_output(good, 2));
  EXPECT_FALSE(tools::is_vorn_mana_output(good, 3));

  auto unparsable = good;
  // The stray byte follows a complete nonce field, so the receipt itself is still intact; the
  // refusal must come from the extra as a whole.
  unparsable.extra.push_back(0xff);
  auto spend = good;
  spend.vin[0] = cryptonote::txin_to_key{};
  // Four characters and 160 more make the accepted length of 164, so only the magic can cause the
  // refusal.
  auto wrong_magic = miner_tx(3, "VMR1" + std::string(160, 'x'));
  struct
  {
    const char *what;
    cryptonote::transaction_prefix tx;
  } refusals[] = {
      {"163 bytes", miner_tx(3, receipt(163))},
      {"165 bytes", miner_tx(3, receipt(165))},
      {"two inputs", miner_tx(3, receipt(164), 2)},
      {"no nonce", miner_tx(3, "")},
      {"other magic", wrong_magic},
      {"extra does not parse whole", unparsable},
      {"not a coinbase input", spend},
  };
  // Index 1 is one the good transaction accepts, so each refusal is due to the single thing its
  // row changes.
  for (const auto &r : refusals)
    EXPECT_FALSE(tools::is_vorn_mana_output(r.tx, 1)) << r.what;
}

using rpc_test::served;

TEST(WalletRpcHistory, IncomingTransfersByTypeAndAccount)
{
  served s;
  for (const char *type : {"", "ALL", "spent"})
  {
    // "ALL" is among the refused values because the type is matched with regard to case; a missing
    // type gets the same code below.
    const auto a = call(s.server, "incoming_transfers", std::string(R"({"transfer_type":")") + type + "\"}");
    EXPECT_EQ(a.code, -6) << type;
    EXPECT_EQ(a.message, "Transfer type must be one of: all, available, or unavailable");
  }
  EXPECT_EQ(call(s.server, "incoming_transfers", "{}").code, -6);

  // The outputs are put straight into the wallet's own list, so the replies depend on just the
  // fields set here. Output 1 is marked spent, which makes 1000 the available amount and 1001 the
  // unavailable one.
  auto &transfers = wallet2_test_access::transfers(*s.wallet);
  const auto tx = miner_tx(2, receipt(164));
  for (std::size_t i = 0; i < 2; ++i)
  {
    wallet2::transfer_details td;
    td.m_tx = tx;
    td.m_internal_output_index = i;
    td.m_amount = 1000 + i;
    td.m_spent = i == 1;
    td.m_block_height = 5;
    td.m_global_output_index = 70 + i;
    transfers.push_back(td);
  }
  struct
  {
    const char *params;
    std::vector<std::uint64_t> amounts;
  } rows[] = {
      {R"({"transfer_type":"all"})", {1000, 1001}},
      {R"({"transfer_type":"available"})", {1000}},
      {R"({"transfer_type":"unavailable"})", {1001}},
      {R"({"transfer_type":"all","subaddr_indices":[1]})", {}},
      {R"({"transfer_type":"all","account_index":9})", {}},
  };
  for (const auto &r : rows)
  {
    auto a = call(s.server, "incoming_transfers", r.params);
    ASSERT_TRUE(a.ok) << a.body;
    std::vector<std::uint64_t> amounts;
    hoxa::serialization::section *e = nullptr;
    // The section pointer is advanced by the call itself; turning it to null when there is no next
    // entry ends the loop. A reply without the list never enters it and leaves the amounts empty.
    for (auto arr = a.reply.get_first_section("transfers", e, a.result()); arr && e;
         e = a.reply.get_next_section(arr, e) ? e : nullptr)
    {
      std::uint64_t amount = 0;
      a.reply.get_value("amount", amount, e);
      amounts.push_back(amount);
    }
    EXPECT_EQ(amounts, r.amounts) << r.params;
    // With nothing to list, the reply still succeeds but leaves the whole "transfers" member out
    // instead of giving an empty array.
    if (r.amounts.empty())
    {
      EXPECT_EQ(a.body.find("\"transfers\""), std::string::npos) << a.body;
    }
  }
  // The miner's own output is not a mana payment; the next one is.
  const auto all = call(s.server, "incoming_transfers", R"({"transfer_type":"all"})");
  const auto first = all.body.find("\"amount\": 1000,");
  const auto second = all.body.find("\"amount\": 1001,");
  // Must be fatal: the substr calls below would throw if the second amount were not found.
  ASSERT_NE(second, std::string::npos) << all.body;
  // The text between the two amounts stands for the first entry. This holds as long as the flag is
  // written after the amount within an entry and the entries keep the order of the wallet's list.
  EXPECT_EQ(all.body.substr(first, second - first).find("vorn_mana"), std::string::npos) << all.body;
  EXPECT_NE(all.body.substr(second).find("\"vorn_mana\": true"), std::string::npos) << all.body;
}

TEST(WalletRpcHistory, PaymentIdChecks)
{
  served s;
  // The two methods differ. get_payments reports "012", an odd number of digits, as a format
  // error, so decoding comes before the size check, and its format message leaves the id out.
  // get_bulk_payments reports a 15-digit id by size and names the offending id in both messages;
  // one bad id refuses the call even after a valid one.
  struct
  {
    const char *method, *params, *message;
  } rows[] = {
      {"get_payments", R"({"payment_id":""})", "Payment ID has invalid size: "},
      {"get_payments", R"({"payment_id":"0123"})", "Payment ID has invalid size: 0123"},
      {"get_payments", R"({"payment_id":"012"})", "Payment ID has invalid format"},
      {"get_payments", R"({"payment_id":"zz00000000000000"})", "Payment ID has invalid format"},
      {"get_bulk_payments", R"({"payment_ids":["0000000000000000000000000000000000000000000000000000000000000000","000000000000000"]})",
       "Payment ID has invalid size: 000000000000000"},
      {"get_bulk_payments", R"({"payment_ids":["00000000000000zz"]})", "Payment ID has invalid format: 00000000000000zz"},
  };
  for (const auto &r : rows)
  {
    const auto a = call(s.server, r.method, r.params);
    EXPECT_EQ(a.code, -5) << r.params;
    EXPECT_EQ(a.message, r.message) << r.params;
  }
  // Upper-case digits are accepted, and an id without payments is a success, not an error.
  for (const char *params : {R"({"payment_id":"00000000000000AB"})"})
  {
    const auto a = call(s.server, "get_payments", params);
    EXPECT_TRUE(a.ok) << a.body;
  }
  EXPECT_TRUE(call(s.server, "get_bulk_payments", R"({"payment_ids":[],"min_block_height":0})").ok);

  wallet_rpc_server none;
  // The missing wallet is reported ahead of bad parameters: the empty id and the type "x" would
  // otherwise give -5 and -6.
  EXPECT_EQ(call(none, "get_payments", R"({"payment_id":""})").code, -13);
  EXPECT_EQ(call(none, "get_bulk_payments", "{}").code, -13);
  EXPECT_EQ(call(none, "incoming_transfers", R"({"transfer_type":"x"})").code, -13);
}
}  // namespace

namespace
{
TEST(WalletRpcHistory, PaymentsEchoTheRequestedIdAndKeepHeightsAboveTheMinimum)
{
  served s;
  crypto::hash short_id{};
  // A short id of 8 bytes is stored in a 32-byte hash with zeros behind it; a request with 16
  // digits has to find this padded key.
  std::memset(&short_id, 0xab, 8);
  crypto::hash long_id{};
  std::memset(&long_id, 0x11, sizeof(long_id));
  // Two payments under one id, with amounts 1000 and 1100 that reveal the height in the textual
  // checks below.
  for (std::uint64_t height : {10, 11})
  {
    wallet2::payment_details pd;
    pd.m_block_height = height;
    pd.m_amount = height * 100;
    pd.m_subaddr_index = {0, 0};
    s.wallet->m_payments.emplace(short_id, pd);
  }
  wallet2::payment_details pd;
  pd.m_block_height = 12;
  pd.m_amount = 7;
  s.wallet->m_payments.emplace(long_id, pd);

  // The id is asked for in upper case and must come back as typed, not as re-encoded lower-case
  // hex.
  auto one = call(s.server, "get_payments", R"({"payment_id":"ABABABABABABABAB"})");
  ASSERT_TRUE(one.ok) << one.body;
  EXPECT_EQ(one.body.find("\"payment_id\": \"ABABABABABABABAB\"") != std::string::npos, true) << one.body;
  EXPECT_NE(one.body.find("\"amount\": 1000,"), std::string::npos);
  EXPECT_NE(one.body.find("\"amount\": 1100,"), std::string::npos);
  EXPECT_NE(one.body.find("\"address\": \"" + s.wallet->get_address_as_str() + "\""), std::string::npos);

  // Above min_block_height only, and the ids never shortened without a filter.
  auto bulk = call(s.server, "get_bulk_payments", R"({"payment_ids":[],"min_block_height":10})");
  ASSERT_TRUE(bulk.ok) << bulk.body;
  // The minimum is exclusive: the payment at height 10 is dropped for a minimum of 10, while the
  // one at 11 stays.
  EXPECT_EQ(bulk.body.find("\"amount\": 1000,"), std::string::npos) << bulk.body;
  // Without a filter there is no requested form to echo, so the short id appears with its padding:
  // 16 digits and 48 zeros, 64 in all.
  EXPECT_NE(bulk.body.find("\"payment_id\": \"abababababababab" + std::string(48, '0') + "\""), std::string::npos)
      << bulk.body;
  EXPECT_NE(bulk.body.find("\"payment_id\": \"" + std::string(64, '1') + "\""), std::string::npos) << bulk.body;

  // Both ids are named, but a minimum of 11 leaves just the payment at height 12, with amount 7;
  // the short id then adds nothing and causes no error.
  auto listed = call(s.server, "get_bulk_payments",
                     "{\"payment_ids\":[\"abababababababab\",\"" + std::string(64, '1') + "\"],\"min_block_height\":11}");
  ASSERT_TRUE(listed.ok) << listed.body;
  EXPECT_EQ(listed.body.find("\"amount\": 1100,"), std::string::npos) << listed.body;
  EXPECT_NE(listed.body.find("\"amount\": 7,"), std::string::npos) << listed.body;
}
}  // namespace
