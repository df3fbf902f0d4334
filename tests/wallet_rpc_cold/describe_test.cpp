// "describe_transfer" over hand-built unsigned sets: the sums, the recipients,
// the change checks, and the sets it must refuse rather than show.
#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "cryptonote_basic/tx_extra.h"
#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "server_access.h"

namespace
{
using tools::wallet2;
using tools::wallet_rpc::COMMAND_RPC_DESCRIBE_TRANSFER;
using cd_t = tools::wallet2_records::tx_construction_data;

// The keys are newly generated on each call, so addresses from separate calls differ and their
// texts cannot be written down as constants. Expected texts are computed from the address instead.
cryptonote::account_public_address new_address()
{
  cryptonote::account_base a;
  a.generate();
  return a.get_keys().m_account_address;
}

// The plain main-network form, with neither a subaddress mark nor a payment id. Tests that expect
// one of those forms build the text themselves.
std::string standard(const cryptonote::account_public_address &a)
{
  return cryptonote::get_account_address_as_str(cryptonote::MAINNET, false, a);
}

// Builds a ring whose members can be told apart in the reply. Member i has global index 100 + i,
// key byte 0 set to i + 1 and mask byte 31 set to i + 7. With the default real position 1 that
// gives index 101 and the bytes 02 and 08.
cryptonote::tx_source_entry source(std::uint64_t amount, std::size_t ring = 3, std::uint64_t real = 1)
{
  cryptonote::tx_source_entry s;
  for (std::size_t i = 0; i < ring; ++i)
  {
    rct::ctkey k;
    k.dest.bytes[0] = static_cast<unsigned char>(i + 1);
    k.mask.bytes[31] = static_cast<unsigned char>(i + 7);
    s.outputs.emplace_back(100 + i, k);
  }
  s.real_output = real;
  s.amount = amount;
  s.rct = true;
  return s;
}

// The argument entered stands for the text the sender typed. It is kept beside the address because
// the reply may show it in another form than the standard one; left empty, it is the standard
// text.
cryptonote::tx_destination_entry dest(const cryptonote::account_public_address &a, std::uint64_t amount,
                                      const std::string &entered = "")
{
  cryptonote::tx_destination_entry d;
  d.addr = a;
  d.amount = amount;
  d.address_text = entered.empty() ? standard(a) : entered;
  return d;
}

// A record spending `in` to the destinations, with change to `change` when its amount is not 0.
cd_t record(std::vector<std::uint64_t> in, std::vector<cryptonote::tx_destination_entry> dsts,
            cryptonote::tx_destination_entry change = {}, std::uint32_t account = 0)
{
  cd_t cd;
  for (std::uint64_t a : in)
    cd.sources.push_back(source(a));
  cd.splitted_dsts = std::move(dsts);
  // Change is a claim about the destinations, not one more output. The same payment has to be in
  // dsts as well: a change of 900 goes with a destination of 900, and it counts once in the amount
  // going out.
  cd.change_dts = change;
  cd.subaddr_account = account;
  return cd;
}

std::string hex(const std::string &bytes) { return hoxa::to_hex::string(hoxa::to_byte_span(bytes)); }

// One wallet writes the unsigned set and then describes it, so a test needs no second wallet
// holding the same keys.
struct describer
{
  rpc_test::served w;

  // The records as the unsigned set a watch-only copy of this wallet would hand over.
  std::string set_of(const std::vector<cd_t> &records)
  {
    // Only the construction data of each pending transaction is filled in; the rest keeps its
    // defaults, since the description is drawn from these records.
    std::vector<wallet2::pending_tx> ptxs(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
      ptxs[i].construction_data = records[i];
    const std::string text = w.wallet->dump_tx_to_str(ptxs);
    EXPECT_FALSE(text.empty());
    return hex(text);
  }

  // Calls the handler directly, with no JSON or HTTP in between, so the tests see the response and
  // error objects as the handler left them. The return value is false on a refusal, with the
  // reason in er.
  bool describe(const std::vector<cd_t> &records, COMMAND_RPC_DESCRIBE_TRANSFER::response &res,
                hoxa::json_rpc::error &er)
  {
    COMMAND_RPC_DESCRIBE_TRANSFER::request req;
    req.unsigned_txset = set_of(records);
    return w.server.on_describe_transfer(req, res, er, nullptr);
  }
};

// Adds up the amounts per address and drops the order, which would vary with the random keys.
// Adding up also hides an address listed twice, so the number of recipients has to be checked
// separately where it matters.
std::map<std::string, std::uint64_t> as_map(const std::list<COMMAND_RPC_DESCRIBE_TRANSFER::recipient> &l)
{
  std::map<std::string, std::uint64_t> out;
  for (const auto &r : l)
    out[r.address] += r.amount;
  return out;
}

TEST(WalletRpcColdDescribe, SumsRecipientsAndDummies)
{
  describer d;
  const auto a = new_address(), b = new_address(), c = new_address(), own = new_address();
  COMMAND_RPC_DESCRIBE_TRANSFER::response res;
  hoxa::json_rpc::error er{};
  // Record 0: two payments to a (one recipient, the first text), a zero output to b, change
  // equal to the whole payment to own (neither recipient nor dummy). Record 1 pays a again and c.
  const std::vector<cd_t> records = {
      record({1000, 500}, {dest(a, 300), dest(a, 200), dest(b, 0), dest(own, 900)}, dest(own, 900)),
      record({700}, {dest(a, 100), dest(c, 550), dest(own, 40)}, dest(own, 30)),
  };
  ASSERT_TRUE(d.describe(records, res, er)) << er.message;
  ASSERT_EQ(res.desc.size(), 2u);
  const auto &d0 = res.desc.front();
  // In: 1000 + 500 = 1500. Out: 300 + 200 + 0 + 900 = 1400, with the change included, which leaves
  // a fee of 100.
  EXPECT_EQ(d0.amount_in, 1500u);
  EXPECT_EQ(d0.amount_out, 1400u);
  EXPECT_EQ(d0.fee, 100u);
  EXPECT_EQ(d0.change_amount, 900u);
  EXPECT_EQ(d0.change_address, standard(own));
  EXPECT_EQ(d0.ring_size, 3u);
  EXPECT_EQ(d0.dummy_outputs, 1u);
  // The change is taken off what its address receives. For own that is 900 - 900 = 0, so it is
  // dropped from the list, and it is no dummy either: the count of 1 comes from the zero output to
  // b.
  EXPECT_EQ(as_map(d0.recipients), (std::map<std::string, std::uint64_t>{{standard(a), 500}}));
  ASSERT_EQ(d0.sources.size(), 2u);
  EXPECT_EQ(d0.sources.front().global_index, 101u);
  // The text is the key followed by the mask of the real ring member, 64 digits each: 02 opens the
  // first half and 08 closes the second.
  EXPECT_EQ(d0.sources.front().pubkey, std::string("02") + std::string(62, '0') + std::string(62, '0') + "08");
  const auto &d1 = res.desc.back();
  // Out is 100 + 550 + 40 = 690 of 700. Here the address own is paid 40 but claims just 30 as
  // change, so it stays a recipient with the remaining 10.
  EXPECT_EQ(d1.fee, 700u - 690u);
  EXPECT_EQ(as_map(d1.recipients),
            (std::map<std::string, std::uint64_t>{{standard(a), 100}, {standard(c), 550}, {standard(own), 10}}));
  // The summary adds up the records: 1500 + 700 in, 1400 + 690 out, 900 + 30 change and 100 + 10
  // fee. Recipients are merged across records, so a has 500 + 100 = 600.
  EXPECT_EQ(res.summary.amount_in, 2200u);
  EXPECT_EQ(res.summary.amount_out, 2090u);
  EXPECT_EQ(res.summary.change_amount, 930u);
  EXPECT_EQ(res.summary.fee, 110u);
  EXPECT_EQ(res.summary.change_address, standard(own));
  EXPECT_EQ(as_map(res.summary.recipients),
            (std::map<std::string, std::uint64_t>{{standard(a), 600}, {standard(c), 550}, {standard(own), 10}}));
  // as_map would hide a repeated address, so this is the line that shows that a, paid in both
  // records, is listed once.
  EXPECT_EQ(res.summary.recipients.size(), 3u);
}

TEST(WalletRpcColdDescribe, EmptySetsAndSourcelessRecords)
{
  describer d;
  COMMAND_RPC_DESCRIBE_TRANSFER::response res;
  hoxa::json_rpc::error er{};
  // A set with no records is still a valid set. It gives a reply with zero sums and empty texts,
  // not an error.
  ASSERT_TRUE(d.describe({}, res, er)) << er.message;
  EXPECT_TRUE(res.desc.empty());
  EXPECT_EQ(res.summary.amount_in + res.summary.amount_out + res.summary.fee + res.summary.change_amount, 0u);
  EXPECT_TRUE(res.summary.recipients.empty());
  EXPECT_TRUE(res.summary.change_address.empty());

  COMMAND_RPC_DESCRIBE_TRANSFER::response one;
  ASSERT_TRUE(d.describe({record({}, {})}, one, er)) << er.message;
  ASSERT_EQ(one.desc.size(), 1u);
  // With no source there is no ring to measure, and the size is reported as the largest 32-bit
  // value, not as 0.
  EXPECT_EQ(one.desc.front().ring_size, std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(one.desc.front().amount_in, 0u);
}

TEST(WalletRpcColdDescribe, PaymentIdsAndTheIntegratedDisplay)
{
  describer d;
  const auto a = new_address(), sub = new_address();
  // The first and last bytes differ from zero and from each other, so a reversed or shortened id
  // would show in the expected text 5a000000000000c3.
  crypto::hash8 id{};
  id.data[0] = 0x5a;
  id.data[7] = 0xc3;
  const auto extra_with = [](const cryptonote::blobdata &nonce) {
    std::vector<std::uint8_t> extra;
    EXPECT_TRUE(cryptonote::add_extra_nonce_to_tx_extra(extra, nonce));
    return extra;
  };
  cryptonote::blobdata short_nonce, zero_nonce, long_nonce;
  // This packs the id into a nonce without encrypting it, so the description shows the same digits
  // that were put in.
  cryptonote::set_encrypted_payment_id_to_tx_extra_nonce(short_nonce, id);
  cryptonote::set_encrypted_payment_id_to_tx_extra_nonce(zero_nonce, crypto::null_hash8);
  crypto::hash long_id{};
  long_id.data[31] = 9;
  cryptonote::set_payment_id_to_tx_extra_nonce(long_nonce, long_id);
  const std::string integrated = cryptonote::get_account_integrated_address_as_str(cryptonote::MAINNET, a, id);

  // The entered text is neither the address nor an integrated form. The expected answer is the
  // subaddress text, so what was typed is not shown for a subaddress.
  auto sub_dest = dest(sub, 20, "entered as something else");
  sub_dest.is_subaddress = true;
  // An integrated address appears in just one row, where the short id is not zero and the entry
  // differs from the standard text. With a zero id, a long id or unreadable extra, the same
  // integrated entry is shown as the standard address.
  const struct
  {
    const char *what;
    std::vector<std::uint8_t> extra;
    cryptonote::tx_destination_entry shown;
    std::string payment_id;
    std::string address;
  } cases[] = {
      {"non-zero short id, entered as standard", extra_with(short_nonce), dest(a, 10), "5a000000000000c3",
       standard(a)},
      {"non-zero short id, entered otherwise", extra_with(short_nonce), dest(a, 10, integrated), "5a000000000000c3",
       integrated},
      {"a subaddress is never integrated", extra_with(short_nonce), sub_dest, "5a000000000000c3",
       cryptonote::get_account_address_as_str(cryptonote::MAINNET, true, sub)},
      {"all-zero short id", extra_with(zero_nonce), dest(a, 10, integrated), "", standard(a)},
      {"long id", extra_with(long_nonce), dest(a, 10, integrated), std::string(62, '0') + "09", standard(a)},
      {"extra that does not parse", {2, 9, 1}, dest(a, 10, integrated), "", standard(a)},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    // A single payment and no change, so the one recipient in the reply must be the destination
    // under test.
    cd_t cd = record({100}, {c.shown});
    cd.extra = c.extra;
    cd.unlock_time = 77;
    COMMAND_RPC_DESCRIBE_TRANSFER::response res;
    hoxa::json_rpc::error er{};
    ASSERT_TRUE(d.describe({cd}, res, er)) << er.message;
    const auto &desc = res.desc.front();
    EXPECT_EQ(desc.payment_id, c.payment_id);
    ASSERT_EQ(desc.recipients.size(), 1u);
    EXPECT_EQ(desc.recipients.front().address, c.address);
    EXPECT_EQ(desc.unlock_time, 77u);
    // The extra bytes are passed on as they are, even those that do not parse, so a signer can
    // still look at them.
    EXPECT_EQ(desc.extra, hoxa::to_hex::string(hoxa::span<const std::uint8_t>(c.extra.data(), c.extra.size())));
  }
}

// The change claims, and the change address shown: that of the first record
// with change, in the form of that record's account.
TEST(WalletRpcColdDescribe, ChangeChecksAndTheAddressShown)
{
  describer d;
  const auto pay = new_address(), change = new_address(), other = new_address(), first = new_address();
  // Records 1 and 2 spend from account 1, so their change address is expected in subaddress form,
  // though the record holds the same bare address either way.
  const std::string change_sub = cryptonote::get_account_address_as_str(cryptonote::MAINNET, true, change);

  {
    SCOPED_TRACE("record 0 without change, records 1 and 2 to a subaddress account");
    // Record 0's change entry names another address with amount 0: it has no change.
    COMMAND_RPC_DESCRIBE_TRANSFER::response res;
    hoxa::json_rpc::error er{};
    const std::vector<cd_t> records = {
        record({100}, {dest(pay, 90)}, dest(first, 0), 0),
        record({100}, {dest(pay, 50), dest(change, 40)}, dest(change, 40), 1),
        record({100}, {dest(pay, 50), dest(change, 45)}, dest(change, 45), 1),
    };
    ASSERT_TRUE(d.describe(records, res, er)) << er.message;
    auto it = res.desc.begin();
    EXPECT_TRUE(it->change_address.empty());
    // Each step moves the iterator on by one record, so the order of these lines matters.
    EXPECT_EQ((++it)->change_address, change_sub);
    EXPECT_EQ((++it)->change_address, change_sub);
    EXPECT_EQ(res.summary.change_address, change_sub);
    // Record 0 adds nothing: 40 + 45 = 85.
    EXPECT_EQ(res.summary.change_amount, 85u);
  }

  // Each set breaks one rule. A change of 41 is more than the 40 paid to its address. Outputs of
  // 101 from inputs of 100 would make the fee wrap to 2^64 - 1. Inputs of 2^63 + 2^63 + 5 would
  // wrap to 5, which looks enough for a payment of 1.
  const struct
  {
    const char *what;
    std::vector<cd_t> records;
    std::string message;
  } refusals[] = {
      {"change to an unpaid address", {record({100}, {dest(pay, 90)}, dest(change, 5))},
       "Claimed change does not go to a paid address"},
      {"change above the payment to its address", {record({100}, {dest(pay, 50), dest(change, 40)}, dest(change, 41))},
       "Claimed change is larger than payment to the change address"},
      {"second and third change to different addresses",
       {record({100}, {dest(pay, 90)}), record({100}, {dest(pay, 50), dest(change, 40)}, dest(change, 40)),
        record({100}, {dest(pay, 50), dest(other, 40)}, dest(other, 40))},
       "Change goes to more than one address"},
      // A signer must never be shown a wrapped fee or a wrapped total.
      {"outputs above inputs", {record({100}, {dest(pay, 101)})}, "failed to parse unsigned transfers"},
      {"inputs past 2^64", {record({1ull << 63, 1ull << 63, 5}, {dest(pay, 1)})}, "failed to parse unsigned transfers"},
      {"outputs past 2^64",
       {record({100}, {dest(pay, std::numeric_limits<std::uint64_t>::max()), dest(other, 102)})},
       "failed to parse unsigned transfers"},
      {"one address's outputs past 2^64",
       {record({100}, {dest(pay, std::numeric_limits<std::uint64_t>::max()), dest(pay, 102)})},
       "failed to parse unsigned transfers"},
      {"set totals past 2^64",
       {record({std::numeric_limits<std::uint64_t>::max()}, {dest(pay, 1)}), record({2}, {dest(pay, 1)})},
       "failed to parse unsigned transfers"},
  };
  for (const auto &c : refusals)
  {
    SCOPED_TRACE(c.what);
    COMMAND_RPC_DESCRIBE_TRANSFER::response res;
    hoxa::json_rpc::error er{};
    EXPECT_FALSE(d.describe(c.records, res, er));
    // The code is the same for all these refusals, so the message alone tells which rule was
    // broken.
    EXPECT_EQ(er.code, -39);
    EXPECT_EQ(er.message, c.message);
  }
}

TEST(WalletRpcColdDescribe, WatchOnlyRefusedBeforeTheSetIsRead)
{
  describer d;
  tools::wallet2_test_access::watch_only(*d.w.wallet) = true;
  COMMAND_RPC_DESCRIBE_TRANSFER::request req;
  // This is not hex, so a handler that read the set before checking the wallet would answer with a
  // code other than -29.
  req.unsigned_txset = "zz";
  COMMAND_RPC_DESCRIBE_TRANSFER::response res;
  hoxa::json_rpc::error er{};
  EXPECT_FALSE(d.w.server.on_describe_transfer(req, res, er, nullptr));
  EXPECT_EQ(er.code, -29);
}
}  // namespace
