// The proof and signature methods' own checks, transaction-key texts, and
// message signatures by address and by OpenAlias name.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/crypto-ops.h"
#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "dns/local_dns.h"
#include "hoxa/hex.h"
#include "openalias_zones.h"
#include "proofs_access.h"
#include "rpc_call.h"

namespace
{
using rpc_test::call;

// Sends JSON requests to the service and checks the code and message of each refusal, or the
// fields of each success. The helpers build repeatable keys and print them in lower-case hex, so
// that expected texts can be put together and compared with the replies. Refusal tables often
// carry several faults in one request, and the fault reported shows which check runs first. The
// signature tests sign in one wallet and verify in another, and they need the local DNS fixture.
// The wiping test stands apart and calls wipe_secrets on request and response objects without a
// server.
std::string key_hex(const crypto::secret_key &k)
{
  return hoxa::to_hex::string({reinterpret_cast<const std::uint8_t *>(k.data), sizeof(k.data)});
}

// Reduction modulo the group order makes any fill a canonical scalar. The bytes are little-endian,
// so scalar(3) stays thirty-two 03 bytes, its top byte being below 0x10, while scalar(0xab)
// exceeds the order and comes out as different bytes. Compare with key_hex of the result, not with
// the fill.
crypto::secret_key scalar(unsigned char fill)
{
  crypto::secret_key k;
  std::memset(k.data, fill, sizeof(k.data));
  sc_reduce32(reinterpret_cast<unsigned char *>(k.data));
  return k;
}

std::string upper(std::string s)
{
  // The lambda takes unsigned char because toupper is undefined for negative values other than
  // EOF, which a plain char can hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

TEST(WalletRpcProofs, TxidMustBe64HexDigitsOfEitherCase)
{
  proofs_test::served w;
  const std::string id(64, 'a');
  // The rows with a g and with a space are still 64 characters long, so only a check of the digits
  // can refuse them. The last two rows are well formed and get past the format check to -24, since
  // this wallet has stored no key.
  struct
  {
    std::string txid;
    std::int64_t code;
  } cases[] = {
      {std::string(63, 'a'), -8}, {std::string(65, 'a'), -8}, {id.substr(0, 63) + "g", -8}, {"", -8},
      {id.substr(0, 62) + " a", -8}, {upper(id), -24},         {id, -24},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.txid);
    auto a = call(w.server, "get_tx_key", "{\"txid\":\"" + c.txid + "\"}");
    EXPECT_EQ(a.code, c.code) << a.body;
    EXPECT_EQ(a.message, c.code == -8 ? "TX ID has invalid format" : "No tx secret key is stored for this tx");
  }
}

TEST(WalletRpcProofs, TxKeyIsTheMainKeyThenEachAdditionalInLowerCase)
{
  proofs_test::served w;
  crypto::hash txid{};
  // One non-zero byte is enough: the id reads 5a followed by 62 zeros, and its upper-case form
  // differs in a single digit.
  txid.data[0] = 0x5a;
  const crypto::secret_key main = scalar(0xab), second = scalar(0xcd), third = scalar(0xef);
  w.wallet->m_tx_keys[txid] = main;
  const std::string id = hoxa::to_hex::string(hoxa::as_byte_span(txid));

  // The key was stored under the binary hash, so an upper-case id has to find the same entry.
  auto a = call(w.server, "get_tx_key", "{\"txid\":\"" + upper(id) + "\"}");
  ASSERT_TRUE(a.ok) << a.body;
  EXPECT_EQ(a.get<std::string>("tx_key"), key_hex(main));

  // The main key stays in its own map, and the additional keys must follow it in the order of this
  // vector.
  w.wallet->m_additional_tx_keys[txid] = {second, third};
  a = call(w.server, "get_tx_key", "{\"txid\":\"" + id + "\"}");
  ASSERT_TRUE(a.ok) << a.body;
  const std::string text = a.get<std::string>("tx_key");
  // Three keys of 64 digits each, joined without a separator.
  EXPECT_EQ(text.size(), 192u);
  EXPECT_EQ(text, key_hex(main) + key_hex(second) + key_hex(third));
  EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(WalletRpcProofs, CheckTxKeyRefusesInOrderTxidKeyAddress)
{
  proofs_test::served w;
  const std::string id(64, '1'), key = key_hex(scalar(3)), own = w.address();
  // Lengths matter in these rows. 96 digits are one and a half keys, and 63 are one digit short.
  // The row with a g in its second group has 64 + 10 + 1 + 53 = 128 characters, a right length, so
  // only its digits can be at fault. The last row joins a lower-case and an upper-case key, and
  // both must pass for the address to be reached.
  struct
  {
    const char *what;
    std::string txid, tx_key, address;
    std::int64_t code;
    std::string message;
  } cases[] = {
      {"bad txid first", "zz", "x", "bad", -8, "TX ID has invalid format"},
      {"empty key", id, "", "bad", -25, "Tx key has invalid format"},
      {"96 digits", id, key + key.substr(0, 32), own, -25, "Tx key has invalid format"},
      {"63 digits", id, key.substr(1), own, -25, "Tx key has invalid format"},
      {"main key not hex", id, "g" + key.substr(1), own, -25, "Tx key has invalid format"},
      {"second group holds a g", id, key + key.substr(0, 10) + "g" + key.substr(11), own, -25,
       "Tx key has invalid format"},
      {"bad key before bad address", id, key + "zz", "bad", -25, "Tx key has invalid format"},
      {"then the address", id, key + upper(key), "bad", -2, "Invalid address"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    auto a = call(w.server, "check_tx_key",
                        "{\"txid\":\"" + c.txid + "\",\"tx_key\":\"" + c.tx_key + "\",\"address\":\"" + c.address +
                            "\"}");
    EXPECT_EQ(a.code, c.code) << a.body;
    EXPECT_EQ(a.message, c.message);
  }
  // Well formed, the wallet is asked; without a node it throws and the text comes back under -1.
  auto a = call(w.server, "check_tx_key",
                      "{\"txid\":\"" + id + "\",\"tx_key\":\"" + key + "\",\"address\":\"" + own + "\"}");
  EXPECT_EQ(a.code, -1) << a.body;
  EXPECT_FALSE(a.message.empty());
}

TEST(WalletRpcProofs, ReserveProofScopeAndAddressChecks)
{
  proofs_test::served w;
  // A fresh wallet has account 0 alone, so 1 is the first index out of bound.
  auto a = call(w.server, "get_reserve_proof", R"({"all":false,"account_index":1,"amount":5})");
  EXPECT_EQ(a.code, -1) << a.body;
  EXPECT_EQ(a.message, "Account index is out of bound");
  // With "all" the index is not looked at: the wallet itself refuses an empty wallet.
  a = call(w.server, "get_reserve_proof", R"({"all":true,"account_index":7})");
  // The wallet's own text is not pinned down; what counts is that index 7 did not cause the
  // refusal.
  EXPECT_NE(a.message, "Account index is out of bound") << a.body;

  // This address is valid text for the right network, so it parses and is refused only for being a
  // subaddress.
  const std::string sub = cryptonote::get_account_address_as_str(cryptonote::MAINNET, true,
                                                                 w.wallet->get_subaddress({0, 1}));
  a = call(w.server, "check_reserve_proof", "{\"address\":\"" + sub + "\",\"signature\":\"x\"}");
  EXPECT_EQ(a.code, -1) << a.body;
  EXPECT_EQ(a.message, "Address must not be a subaddress");
  a = call(w.server, "check_reserve_proof", R"({"address":"bad","signature":"x"})");
  EXPECT_EQ(a.code, -2);
  EXPECT_EQ(a.message, "Invalid address");
}

TEST(WalletRpcProofs, SignatureTypesAndVerifyByAddress)
{
  REQUIRE_LOCAL_DNS();
  // Two unrelated wallets: the checker has to judge from the data, address and signature alone.
  proofs_test::served signer, checker;
  const std::string own = signer.address();
  const std::string sub = cryptonote::get_account_address_as_str(cryptonote::MAINNET, true,
                                                                 signer.wallet->get_subaddress({0, 2}));
  // An empty type must act as "spend", for the main address and for a subaddress alike. The shown
  // column is the type that verify should report back.
  struct
  {
    const char *type;
    std::uint32_t minor;
    std::string address;
    const char *shown;
  } good[] = {{"", 0, own, "spend"}, {"spend", 0, own, "spend"}, {"view", 0, own, "view"}, {"", 2, sub, "spend"}};
  for (const auto &c : good)
  {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.minor));
    auto s = call(signer.server, "sign",
                  "{\"data\":\"pay me\",\"address_index\":" + std::to_string(c.minor) + ",\"signature_type\":\"" +
                      c.type + "\"}");
    ASSERT_TRUE(s.ok) << s.body;
    const std::string signature = s.get<std::string>("signature");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(signature.rfind("SigV2", 0), 0u);
    auto v = call(checker.server, "verify",
                  "{\"data\":\"pay me\",\"address\":\"" + c.address + "\",\"signature\":\"" + signature + "\"}");
    ASSERT_TRUE(v.ok) << v.body;
    EXPECT_TRUE(v.get<bool>("good"));
    EXPECT_EQ(v.get<std::uint32_t>("version"), 2u);
    EXPECT_FALSE(v.get<bool>("old"));
    EXPECT_EQ(v.get<std::string>("signature_type"), c.shown);

    // Other data: a success that says no, every field zero.
    v = call(checker.server, "verify",
             "{\"data\":\"pay you\",\"address\":\"" + c.address + "\",\"signature\":\"" + signature + "\"}");
    ASSERT_TRUE(v.ok) << v.body;
    EXPECT_FALSE(v.get<bool>("good"));
    EXPECT_EQ(v.get<std::uint32_t>("version"), 0u);
    EXPECT_FALSE(v.get<bool>("old"));
    EXPECT_EQ(v.get<std::string>("signature_type"), "spend");
  }
  // Type names match exactly: another case or a trailing space is refused, not corrected.
  for (const char *type : {"Spend", "VIEW", "spend ", "both"})
  {
    SCOPED_TRACE(type);
    auto a = call(signer.server, "sign", std::string("{\"data\":\"d\",\"signature_type\":\"") + type + "\"}");
    EXPECT_EQ(a.code, -47);
    EXPECT_EQ(a.message, "Invalid signature type requested");
  }
  auto a = call(checker.server, "verify", R"({"data":"d","address":"bad","signature":"SigV2x"})");
  EXPECT_EQ(a.code, -2);
  // The code for a bad address is the same as in check_reserve_proof, but here the message is
  // empty.
  EXPECT_EQ(a.message, "");
}

// The fixture's keys for a tag, as the signed zone publishes them.
crypto::secret_key fixture_key(char tag, char which)
{
  crypto::secret_key sec;
  unsigned char *bytes = reinterpret_cast<unsigned char *>(sec.data);
  std::fill(bytes, bytes + sizeof(sec.data), static_cast<unsigned char>(tag));
  // The first byte sets the two keys of one tag apart: for tag 'a', 's' and 'v' give 0x73 or 0x76
  // followed by 31 bytes of 0x61, before reduction.
  bytes[0] = static_cast<unsigned char>(which);
  sc_reduce32(bytes);
  return sec;
}

TEST(WalletRpcProofs, VerifyByOpenAliasTakesOnlyDnssecValidAnswers)
{
  REQUIRE_LOCAL_DNS();
  auto owned = std::make_unique<tools::wallet2>(cryptonote::MAINNET, 1, true,
                                                std::make_unique<proofs_test::simple_factory>());
  cryptonote::address_parse_info ann{};
  ASSERT_TRUE(cryptonote::get_account_address_from_str(ann, cryptonote::MAINNET, oatest::address('a', cryptonote::MAINNET)));
  // The wallet is made from the fixture's address and its secret keys, so what it signs can be
  // verified against the address published for that tag.
  owned->generate("", hoxa::wipeable_string("pw"), ann.address, fixture_key('a', 's'), fixture_key('a', 'v'));
  tools::wallet_rpc_server signer;
  signer.set_wallet(owned.release());
  auto s = call(signer, "sign", R"({"data":"hello"})");
  ASSERT_TRUE(s.ok) << s.body;
  const std::string signature = s.get<std::string>("signature");

  proofs_test::served checker;
  const auto verify = [&](const std::string &address) {
    return call(checker.server, "verify",
                "{\"data\":\"hello\",\"address\":\"" + address + "\",\"signature\":\"" + signature + "\"}");
  };
  // The good case comes first and shows that the signature itself is sound; the refusals below
  // therefore come from the names.
  auto v = verify("ann@vornpay");
  ASSERT_TRUE(v.ok) << v.body;
  EXPECT_TRUE(v.get<bool>("good"));
  v = verify("mal@vornpay");
  EXPECT_EQ(v.code, -2);
  EXPECT_EQ(v.message, "Invalid DNSSEC for mal@vornpay");
  v = verify("bob@plain.vornpay");
  EXPECT_EQ(v.code, -2);
  EXPECT_EQ(v.message, "Invalid DNSSEC for bob@plain.vornpay");
  // All three refused names share code -2, so the message tells them apart: the first two name the
  // DNSSEC failure, this one is empty.
  v = verify("carol@vornpay");
  EXPECT_EQ(v.code, -2);
  EXPECT_EQ(v.message, "");
}

TEST(WalletRpcProofs, SecretsAreWipedOnceAnswered)
{
  // The whole buffer, its spare room included, holds zeros.
  const auto wiped = [](const std::string &s) {
    return s.empty() && std::all_of(s.data(), s.data() + s.capacity(), [](char c) { return c == 0; });
  };
  tools::wallet_rpc::COMMAND_RPC_GET_TX_KEY::response key;
  // At 64 characters the text outgrows the in-object buffer of the common string implementations,
  // so heap memory is what gets checked.
  key.tx_key = std::string(64, 'a');
  tools::wallet_rpc::wipe_secrets(key);
  EXPECT_TRUE(wiped(key.tx_key));
  tools::wallet_rpc::COMMAND_RPC_CHECK_TX_KEY::request check;
  check.tx_key = std::string(128, 'b');
  tools::wallet_rpc::wipe_secrets(check);
  EXPECT_TRUE(wiped(check.tx_key));
  tools::wallet_rpc::COMMAND_RPC_MAKE_MULTISIG::request make;
  // Six characters fit inside the string object in the common implementations, so this covers the
  // inline buffer as well.
  make.password = "secret";
  tools::wallet_rpc::wipe_secrets(make);
  EXPECT_TRUE(wiped(make.password));
  tools::wallet_rpc::COMMAND_RPC_EXCHANGE_MULTISIG_KEYS::request exchange;
  exchange.password = "secret";
  tools::wallet_rpc::wipe_secrets(exchange);
  EXPECT_TRUE(wiped(exchange.password));
}
}  // namespace
