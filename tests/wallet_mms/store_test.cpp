// The message store: its texts, its file byte for byte and under failing
// disks, message traffic through the Python stand-in of the Bitmessage API,
// signer configuration and the choice of the next workflow step.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include <boost/filesystem.hpp>

#include "crypto/chacha.h"
#include "crypto/pow/slow_hash.h"
#include "fake_service.h"
#include "hoxa/hex.h"
#include "hoxa/net/http_client.h"
#include "log_capture.h"
#include "scratch_dir.h"
#include "net/http.h"
#include "wallet/multisig/mms/message_store.h"
#include "wallet/wallet2.h"
#include "wallet/multisig/mms/transport_message.h"
#include "wallet/wallet_errors.h"

// Link-time stand-ins (--wrap) that let a test fail the disk's last steps.
extern "C" {
int __real_rename(const char *from, const char *to);
int __real_fsync(int fd);
}
namespace
{
bool g_fail_rename = false;
bool g_fail_fsync = false;
} // namespace
extern "C" int __wrap_rename(const char *from, const char *to)
{
  if (g_fail_rename)
  {
    errno = EIO;
    return -1;
  }
  return __real_rename(from, to);
}
extern "C" int __wrap_fsync(int fd)
{
  if (g_fail_fsync)
  {
    errno = EIO;
    return -1;
  }
  return __real_fsync(fd);
}

namespace
{
using mms::message_direction;
using mms::message_processing;
using mms::message_state;
using mms::message_store;
using mms::message_transporter;
using mms::message_type;
using test::fake_service;

using test::read_file;
using test::write_file;

std::string hex(const std::string &bytes)
{
  return hoxa::to_hex::string(hoxa::to_byte_span(bytes));
}

std::string unhex(const std::string &text)
{
  std::string out;
  EXPECT_TRUE(hoxa::from_hex::to_string(out, text)) << text;
  return out;
}

cryptonote::account_public_address address_of(const crypto::secret_key &view, const crypto::public_key &spend)
{
  cryptonote::account_public_address a{};
  a.m_spend_public_key = spend;
  crypto::secret_key_to_public_key(view, a.m_view_public_key);
  return a;
}

// One member's wallet snapshot with fresh keys.
mms::multisig_wallet_state fresh_state(const std::string &mms_file)
{
  mms::multisig_wallet_state s;
  crypto::public_key spend;
  crypto::secret_key spend_secret;
  crypto::generate_keys(spend, spend_secret);
  crypto::public_key view;
  crypto::generate_keys(view, s.view_secret_key);
  s.address = address_of(s.view_secret_key, spend);
  s.nettype = cryptonote::TESTNET;
  s.mms_file = mms_file;
  return s;
}

std::unique_ptr<message_store> offline_store()
{
  return std::make_unique<message_store>(std::make_unique<hoxa::net_utils::http::http_simple_client>());
}

std::unique_ptr<message_store> online_store(int port)
{
  auto s = offline_store();
  s->set_options("http://127.0.0.1:" + std::to_string(port) + "/", hoxa::wipeable_string("alice:secret&pw"));
  return s;
}

// The file key, computed here as the store must: one slow hash of the key.
crypto::chacha_key file_key(const crypto::secret_key &view)
{
  crypto::chacha_key key;
  cn_slow_hash(&view, 32, reinterpret_cast<char *>(key.data()), 0, 0, 0);
  return key;
}

std::string varint(std::uint64_t v)
{
  std::string out;
  while (v >= 0x80)
  {
    out.push_back(char((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(char(v));
  return out;
}

// The outer record around a plaintext archive, as a file holds it.
std::string seal(const crypto::secret_key &view, const std::string &plain, unsigned char iv_byte = 7)
{
  crypto::chacha_iv iv;
  std::memset(iv.data, iv_byte, sizeof(iv.data));
  std::string cipher(plain.size(), '\0');
  crypto::chacha20(plain.data(), plain.size(), file_key(view), iv, cipher.data());
  return std::string("\x03MMS\0\0\0\0", 8) + std::string(reinterpret_cast<const char *>(iv.data), 8) +
         varint(cipher.size()) + cipher;
}

// The archive inside a file; the outer record must be a simple one.
std::string open_file(const crypto::secret_key &view, const std::string &file)
{
  EXPECT_EQ(file.substr(0, 8), std::string("\x03MMS\0\0\0\0", 8));
  crypto::chacha_iv iv;
  std::memcpy(iv.data, file.data() + 8, 8);
  std::size_t pos = 16;
  std::uint64_t n = 0;
  for (int shift = 0;; shift += 7)
  {
    const unsigned char b = static_cast<unsigned char>(file[pos++]);
    n |= std::uint64_t(b & 0x7f) << shift;
    if (!(b & 0x80))
      break;
  }
  EXPECT_EQ(file.size() - pos, n);
  std::string plain(n, '\0');
  crypto::chacha20(file.data() + pos, n, file_key(view), iv, plain.data());
  return plain;
}

std::size_t count_containing(const test::log_capture &logs, const std::string &part)
{
  std::size_t n = 0;
  for (const auto &r : logs.records())
    n += r.text.find(part) != std::string::npos;
  return n;
}

TEST(MessageStoreText, Sanitiser)
{
  struct row
  {
    std::string in;
    std::size_t limit;
    std::string out;
  };
  const std::vector<row> rows = {
      {unhex("613c623e0963"), 50, unhex("613f623f3f63")},
      {unhex("c2a0"), 50, unhex("c2a0")},
      {unhex("c285"), 50, "?"},
      {unhex("7f"), 50, "?"},
      {unhex("c181"), 50, "A"},
      {unhex("e08181"), 50, "A"},
      {unhex("f09f9880"), 50, unhex("f09f9880")},
      {std::string(51, 'a'), 50, std::string(50, 'a')},
      {std::string(49, 'a') + unhex("c2a0"), 50, "(Illegal UTF-8 string)"},
      {unhex("80"), 50, "(Illegal UTF-8 string)"},
      {unhex("f8"), 50, "(Illegal UTF-8 string)"},
      {unhex("e282"), 50, "(Illegal UTF-8 string)"},
      {"", 50, ""},
      {"BM-abc", 200, "BM-abc"},
  };
  for (const row &r : rows)
    EXPECT_EQ(hex(message_store::get_sanitized_text(r.in, r.limit)), hex(r.out)) << hex(r.in);
}

TEST(MessageStoreText, SignerToString)
{
  struct row
  {
    std::string label, address;
    std::uint32_t width;
    std::string out;
  };
  const std::vector<row> rows = {
      {"alice", "BM-12345678", 20, "alice: BM-12345678"},
      {"alice", "BM-12345678", 14, "alice"},
      {"alice", "BM-123456789012", 18, "alice: BM-123456.."},
      {"twelve_bytes", "", 10, "twelve_b.."},
      {"alice", "", 40, "alice"},
  };
  for (const row &r : rows)
  {
    mms::authorized_signer s;
    s.label = r.label;
    s.transport_address = r.address;
    EXPECT_EQ(message_store::signer_to_string(s, r.width), r.out) << r.label << " " << r.width;
  }
  EXPECT_STREQ(message_store::message_type_to_string(static_cast<message_type>(8)), "unknown message type");
  EXPECT_STREQ(message_store::message_state_to_string(message_state::cancelled), "cancelled");
  EXPECT_STREQ(message_store::message_direction_to_string(static_cast<message_direction>(2)),
               "unknown message direction");
}

TEST(MessageStoreModel, SignersIdsAndStates)
{
  test::scratch_dir dir;
  const auto state = fresh_state(dir.file("w.mms"));
  auto store = offline_store();
  // Nothing to write to before init or a read.
  store->save(state);
  EXPECT_FALSE(boost::filesystem::exists(state.mms_file));
  EXPECT_FALSE(store->get_active());

  store->init(state, "me", "BM-me", 2, 2);
  EXPECT_TRUE(store->get_active());
  EXPECT_TRUE(boost::filesystem::exists(state.mms_file));
  EXPECT_TRUE(store->get_signer(0).me);
  EXPECT_FALSE(store->get_signer(1).me);
  EXPECT_EQ(store->get_signer(1).index, 1u);
  try
  {
    store->get_signer(2);
    FAIL();
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    EXPECT_NE(std::string(e.what()).find("Invalid signer index 2"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(store->signer_config_complete());
  EXPECT_FALSE(store->signer_labels_complete());
  store->set_signer(state, 1, std::string("bob"), std::string("BM-bob"), fresh_state("").address);
  EXPECT_TRUE(store->signer_config_complete());

  struct ids_row
  {
    std::vector<std::uint32_t> ids;
    bool complete;
    std::size_t others;
  };
  for (const ids_row &r : std::vector<ids_row>{{{}, false, 0}, {{0}, true, 0}, {{0, 5, 0}, false, 1}, {{7, 5, 9}, true, 2}})
  {
    EXPECT_EQ(message_store::message_ids_complete(r.ids), r.complete) << r.ids.size();
    EXPECT_EQ(message_store::get_other_signers_id_count(r.ids), r.others);
  }

  const std::size_t out = store->add_message(state, 1, message_type::note, message_direction::out, "hello");
  const std::size_t in = store->add_message(state, 1, message_type::note, message_direction::in, "hi");
  const std::uint32_t out_id = store->get_all_messages()[out].id;
  const std::uint32_t in_id = store->get_all_messages()[in].id;
  store->set_message_processed_or_sent(out_id);
  store->set_message_processed_or_sent(in_id);
  EXPECT_EQ(store->get_message_by_id(out_id).state, message_state::sent);
  EXPECT_EQ(store->get_message_by_id(in_id).state, message_state::processed);
  store->set_message_processed_or_sent(out_id);
  EXPECT_EQ(store->get_message_by_id(out_id).state, message_state::sent);
  EXPECT_THROW(store->get_message_by_id(99), tools::error::wallet_internal_error);
  store->delete_message(out_id);
  EXPECT_EQ(store->get_all_messages().size(), 1u);
  // Ids are never reused.
  store->add_message(state, 1, message_type::note, message_direction::out, "again");
  EXPECT_EQ(store->get_all_messages().back().id, 3u);
}

TEST(MessageStoreMessages, AddingAndRounds)
{
  test::scratch_dir dir;
  auto state = fresh_state("");
  auto store = offline_store();
  store->init(state, "me", "BM-me", 3, 2);
  test::log_capture logs("wallet.mms:INFO");
  EXPECT_EQ(store->add_message(state, 2, message_type::key_set, message_direction::out, "k"), 0u);
  const mms::message first = store->get_all_messages()[0];
  EXPECT_EQ(first.id, 1u);
  EXPECT_EQ(first.state, message_state::ready_to_send);
  EXPECT_EQ(first.hash, crypto::hash{});
  EXPECT_TRUE(first.transport_id.empty());
  EXPECT_EQ(logs.count(el::Level::Info, "wallet.mms", "Added out message 1 for signer 2 of type key set"), 1u);
  state.multisig_rounds_passed = 3;
  state.num_transfer_details = 0x100000005ull;
  store->add_message(state, 1, message_type::additional_key_set, message_direction::in, "a");
  store->add_message(state, 1, message_type::key_set, message_direction::in, "b");
  EXPECT_EQ(store->get_all_messages()[1].round, 3u);
  EXPECT_EQ(store->get_all_messages()[1].state, message_state::waiting);
  EXPECT_EQ(store->get_all_messages()[1].transfer_count, 5u);
  EXPECT_EQ(store->get_all_messages()[2].round, 0u);
}

TEST(MessageStoreMessages, EncryptionRoundTripAndBadKey)
{
  const auto receiver = fresh_state("");
  std::string cipher, plain;
  crypto::public_key r;
  crypto::chacha_iv iv;
  const std::string text = std::string("multisig\0data", 13);
  message_store::encrypt(receiver.address.m_view_public_key, text, cipher, r, iv);
  EXPECT_EQ(cipher.size(), text.size());
  EXPECT_NE(cipher, text);
  message_store::decrypt(cipher, r, iv, receiver.view_secret_key, plain);
  EXPECT_EQ(plain, text);

  crypto::public_key not_a_point;
  std::memset(&not_a_point, 0xff, sizeof(not_a_point));
  try
  {
    message_store::encrypt(not_a_point, text, cipher, r, iv);
    FAIL();
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    EXPECT_NE(std::string(e.what()).find("Failed to generate key derivation for message encryption"),
              std::string::npos);
  }
}

// A store with two signers, one message of each direction, written once.
struct written_store
{
  test::scratch_dir dir;
  mms::multisig_wallet_state state = fresh_state(dir.file("w.mms"));
  std::unique_ptr<message_store> store = offline_store();
  written_store()
  {
    store->init(state, "me", "BM-me", 2, 2);
    store->set_signer(state, 1, std::string("bob"), std::string("BM-bob"), fresh_state("").address);
    store->add_message(state, 1, message_type::key_set, message_direction::out, std::string(300, 'k'));
    store->add_message(state, 1, message_type::note, message_direction::in, "note");
  }
};

void expect_same_store(const message_store &a, const message_store &b)
{
  EXPECT_EQ(a.get_active(), b.get_active());
  EXPECT_EQ(a.get_num_authorized_signers(), b.get_num_authorized_signers());
  EXPECT_EQ(a.get_num_required_signers(), b.get_num_required_signers());
  ASSERT_EQ(a.get_all_signers().size(), b.get_all_signers().size());
  for (std::size_t i = 0; i < a.get_all_signers().size(); ++i)
  {
    const auto &x = a.get_all_signers()[i];
    const auto &y = b.get_all_signers()[i];
    EXPECT_EQ(x.label, y.label);
    EXPECT_EQ(x.transport_address, y.transport_address);
    EXPECT_EQ(x.ostrel_address, y.ostrel_address);
    EXPECT_EQ(x.me, y.me);
    EXPECT_EQ(x.index, y.index);
  }
  ASSERT_EQ(a.get_all_messages().size(), b.get_all_messages().size());
  for (std::size_t i = 0; i < a.get_all_messages().size(); ++i)
  {
    const auto &x = a.get_all_messages()[i];
    const auto &y = b.get_all_messages()[i];
    EXPECT_EQ(x.id, y.id);
    EXPECT_EQ(x.content, y.content);
    EXPECT_EQ(x.state, y.state);
    EXPECT_EQ(x.created, y.created);
  }
}

TEST(MessageStoreFile, LayoutAndRoundTrip)
{
  written_store w;
  const std::string first = read_file(w.state.mms_file);
  EXPECT_EQ(hex(first.substr(0, 8)), "034d4d5300000000");
  const std::string plain = open_file(w.state.view_secret_key, first);
  // Version, active, two signers, the network (test network 1).
  EXPECT_EQ(hex(plain.substr(0, 4)), "00010201");

  w.store->save(w.state);
  const std::string second = read_file(w.state.mms_file);
  EXPECT_NE(first.substr(8, 8), second.substr(8, 8));
  EXPECT_EQ(open_file(w.state.view_secret_key, second), plain);

  auto back = offline_store();
  back->read_from_file(w.state, w.state.mms_file, false);
  expect_same_store(*w.store, *back);
  // Written again by the reader, the same archive comes out.
  back->save(w.state);
  EXPECT_EQ(open_file(w.state.view_secret_key, read_file(w.state.mms_file)), plain);

  // The magic text is not compared.
  std::string other_magic = first;
  other_magic[1] = 'X';
  write_file(w.state.mms_file, other_magic);
  auto again = offline_store();
  again->read_from_file(w.state, w.state.mms_file, false);
  expect_same_store(*w.store, *again);

  // No file is no error, and leaves the store as it was.
  auto none = offline_store();
  none->read_from_file(w.state, w.dir.file("missing.mms"), false);
  EXPECT_FALSE(none->get_active());
}

TEST(MessageStoreFile, DamagedFilesAreRefusedAndChangeNothing)
{
  written_store w;
  const std::string good = read_file(w.state.mms_file);
  const std::string plain = open_file(w.state.view_secret_key, good);
  const crypto::secret_key &key = w.state.view_secret_key;
  // An archive that is good up to its messages: active, two whole signers.
  const std::string signers_part = plain.substr(0, plain.size() - 1);

  struct row
  {
    const char *name;
    std::string file;
    const char *log_end;
  };
  const std::vector<row> rows = {
      {"extra byte after the outer record", good + "x", " has bad structure <iv,encrypted_data>"},
      {"cut outer record", good.substr(0, good.size() - 1), " has bad structure <iv,encrypted_data>"},
      {"extra byte in the archive", seal(key, plain + std::string(1, '\0')), " has bad structure"},
      {"cut archive", seal(key, signers_part), " has bad structure"},
      {"three signers, two bytes", seal(key, unhex("0001030103") + varint(3) + "ab"), " has bad structure"},
      {"network 256", seal(key, unhex("00010180020100000100")), " has bad structure"},
      {"other wallet's key", seal(fresh_state("").view_secret_key, plain), " has bad structure"},
      // Whole records, but three signers announced and two given.
      {"signer count off", seal(key, plain.substr(0, 2) + "\x03" + plain.substr(3)), " has bad structure"},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    write_file(w.state.mms_file, r.file);
    // A store in use keeps everything it had.
    test::log_capture logs("wallet.mms:ERROR");
    EXPECT_THROW(w.store->read_from_file(w.state, w.state.mms_file, false), tools::error::file_read_error);
    EXPECT_EQ(logs.count(el::Level::Error, "wallet.mms", "MMS file " + w.state.mms_file + r.log_end), 1u);
    EXPECT_TRUE(w.store->get_active());
    EXPECT_EQ(w.store->get_all_messages().size(), 2u);
    EXPECT_EQ(w.store->get_all_signers().size(), 2u);
    // A fresh one stays inactive, so the wallet never writes over the file.
    auto fresh = offline_store();
    EXPECT_THROW(fresh->read_from_file(w.state, w.state.mms_file, false), tools::error::file_read_error);
    EXPECT_FALSE(fresh->get_active());
    EXPECT_TRUE(fresh->get_all_signers().empty());
    EXPECT_EQ(read_file(w.state.mms_file), r.file);
  }
  // The value 128 still fits the network's byte.
  write_file(w.state.mms_file, seal(key, unhex("00010080010000000100")));
  auto wide = offline_store();
  EXPECT_NO_THROW(wide->read_from_file(w.state, w.state.mms_file, false));
  EXPECT_TRUE(wide->get_active());
}

TEST(MessageStoreFile, FailedWriteKeepsTheOldFile)
{
  written_store w;
  const std::string before = read_file(w.state.mms_file);
  for (bool *fault : {&g_fail_rename, &g_fail_fsync})
  {
    *fault = true;
    EXPECT_THROW(w.store->add_message(w.state, 1, message_type::note, message_direction::out, "lost?"),
                 tools::error::file_save_error);
    *fault = false;
    EXPECT_EQ(read_file(w.state.mms_file), before);
    EXPECT_FALSE(boost::filesystem::exists(w.state.mms_file + ".new"));
    // The change stays in memory and is written with the next save.
    w.store->delete_message(w.store->get_all_messages().back().id);
  }
  // The temporary name is the cache of a wallet copied in beside: no write
  // takes it, and the error names it.
  write_file(w.state.mms_file + ".new", "their cache");
  write_file(w.state.mms_file + ".new.keys", "their keys");
  try
  {
    w.store->save(w.state);
    ADD_FAILURE() << "the other wallet's cache was written over";
  }
  catch (const tools::error::file_of_another_wallet &e)
  {
    EXPECT_STREQ(e.what(), "Wallet \"w\" cannot write its temporary message store \"w.mms.new\": it is the cache of "
                           "wallet \"w.mms.new\". Rename one of the two wallets");
  }
  EXPECT_EQ(read_file(w.state.mms_file), before);
  EXPECT_EQ(read_file(w.state.mms_file + ".new"), "their cache");
  boost::filesystem::remove(w.state.mms_file + ".new.keys");
  w.store->save(w.state);
  auto back = offline_store();
  back->read_from_file(w.state, w.state.mms_file, false);
  expect_same_store(*w.store, *back);

  // A leftover link at the temporary name leads to another wallet's file:
  // the store is written anew beside it, never through it.
  const std::string other = w.state.mms_file + ".other";
  write_file(other, "another wallet's cache");
  boost::filesystem::create_symlink(other, w.state.mms_file + ".new");
  w.store->save(w.state);
  EXPECT_EQ(read_file(other), "another wallet's cache");
  EXPECT_FALSE(boost::filesystem::exists(boost::filesystem::symlink_status(w.state.mms_file + ".new")));
  back = offline_store();
  back->read_from_file(w.state, w.state.mms_file, false);
  expect_same_store(*w.store, *back);
}

TEST(MessageStoreConfig, Tokens)
{
  const std::string token = message_store::create_auto_config_token();
  ASSERT_EQ(token.size(), 13u);
  EXPECT_EQ(token.substr(0, 3), "mms");
  std::string adjusted;
  ASSERT_TRUE(message_store::check_auto_config_token(token, adjusted));
  EXPECT_EQ(adjusted, token);

  // 4 random bytes 00 11 01 10 and their check byte.
  const std::uint8_t random4[4] = {0x00, 0x11, 0x01, 0x10};
  const std::uint8_t check = static_cast<std::uint8_t>(crypto::cn_fast_hash(random4, 4).data[0]);
  const std::string digits = "00110110" + hoxa::to_hex::string(hoxa::span<const std::uint8_t>(&check, 1));
  std::string wrong_check = digits;
  wrong_check[9] = wrong_check[9] == 'f' ? 'e' : static_cast<char>(wrong_check[9] + 1);
  std::string typed = digits;
  typed[0] = 'o';
  typed[2] = 'I';
  typed[3] = 'l';
  struct row
  {
    std::string raw;
    bool ok;
  };
  const std::vector<row> rows = {
      {"mms" + digits, true},     {"MMS" + digits, true},         {digits, true},
      {"MmS" + typed, true},      {"mmt" + digits, false},        {"mms" + digits.substr(1), false},
      {"mms" + wrong_check, false}, {"mms" + digits + "0", false}, {"mms00110110zz", false},
  };
  for (const row &r : rows)
  {
    std::string out = "untouched";
    EXPECT_EQ(message_store::check_auto_config_token(r.raw, out), r.ok) << r.raw;
    EXPECT_EQ(out, r.ok ? "mms" + digits : "untouched") << r.raw;
  }
}

TEST(MessageStoreConfig, ChecksumAndSignerConfig)
{
  const auto me = fresh_state("");
  const auto b = fresh_state("");
  const auto c = fresh_state("");
  auto one = offline_store();
  one->init(me, "me", "BM-me", 3, 2);
  one->set_signer(me, 1, std::string("b"), std::string("BM-b"), b.address);
  one->set_signer(me, 2, std::string("c"), std::string("BM-c"), c.address);
  auto two = offline_store();
  two->init(b, "other label", "BM-b", 3, 2);
  two->set_signer(b, 1, std::string("x"), std::string("BM-c"), c.address);
  two->set_signer(b, 2, std::string("y"), std::string("BM-me"), me.address);
  EXPECT_EQ(one->get_config_checksum().size(), 8u);
  EXPECT_EQ(one->get_config_checksum(), two->get_config_checksum());
  auto three = offline_store();
  three->init(c, "c", "BM-c", 3, 2);
  three->set_signer(c, 1, std::string("me"), std::string("BM-me"), std::nullopt);
  three->set_signer(c, 2, std::string("b"), std::string("BM-b"), std::nullopt);
  const std::string before = three->get_config_checksum();
  EXPECT_NE(before, one->get_config_checksum());

  // The config from the first store: entries matched by address, labels taken.
  std::string config;
  one->get_signer_config(config);
  three->set_signer(c, 2, std::nullopt, std::nullopt, b.address);
  three->process_signer_config(c, config);
  EXPECT_EQ(three->get_signer(0).label, "c");
  EXPECT_EQ(three->get_signer(0).transport_address, "BM-c");
  EXPECT_EQ(three->get_signer(2).label, "b");
  EXPECT_EQ(three->get_signer(1).label, "me");
  EXPECT_EQ(three->get_signer(1).ostrel_address, me.address);
  EXPECT_EQ(three->get_config_checksum(), one->get_config_checksum());

  // Unknown addresses fill positions 1, 2 and 2 again; entry 0 stays.
  auto stranger = offline_store();
  const auto s = fresh_state("");
  stranger->init(s, "s", "BM-s", 3, 2);
  stranger->process_signer_config(s, config);
  EXPECT_EQ(stranger->get_signer(0).label, "s");
  EXPECT_EQ(stranger->get_signer(1).label, "me");
  EXPECT_EQ(stranger->get_signer(2).label, "c");

  auto small = offline_store();
  small->init(s, "s", "BM-s", 2, 2);
  std::string two_config;
  small->get_signer_config(two_config);
  try
  {
    one->process_signer_config(me, two_config);
    FAIL();
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    EXPECT_NE(std::string(e.what()).find("Wrong number of signers in config: 2"), std::string::npos);
  }
  EXPECT_THROW(one->process_signer_config(me, config + "x"), tools::error::wallet_internal_error);
  EXPECT_THROW(one->process_wallet_created_data(me, message_type::note, "x"), tools::error::wallet_internal_error);
  one->process_wallet_created_data(me, message_type::key_set, "keys");
  one->process_wallet_created_data(me, message_type::partially_signed_tx, "tx");
  ASSERT_EQ(one->get_all_messages().size(), 3u);
  EXPECT_EQ(one->get_all_messages()[0].signer_index, 1u);
  EXPECT_EQ(one->get_all_messages()[1].signer_index, 2u);
  EXPECT_EQ(one->get_all_messages()[2].type, message_type::partially_signed_tx);
  EXPECT_EQ(one->get_all_messages()[2].direction, message_direction::in);
}

TEST(MessageStoreConfig, AutoConfigDataIsOutsideText)
{
  fake_service service;
  const auto me = fresh_state("");
  auto store = online_store(service.port);
  store->init(me, "me", "BM-me", 2, 2);
  store->start_auto_config(me);
  const auto sender = fresh_state("");
  const std::string address = "BM-<" + std::string(250, 'x');
  const std::string content = varint(0) + varint(5) + "label" + varint(address.size()) + address +
                              std::string(reinterpret_cast<const char *>(&sender.address), 64);

  const std::size_t bad = store->add_message(me, 1, message_type::auto_config_data, message_direction::in, content + "x");
  try
  {
    store->process_auto_config_data_message(store->get_all_messages()[bad].id);
    FAIL();
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    EXPECT_NE(std::string(e.what()).find("Invalid structure of auto config data"), std::string::npos);
  }
  EXPECT_FALSE(store->get_signer(1).ostrel_address_known);
  EXPECT_TRUE(store->get_signer(1).auto_config_running);

  const std::size_t i = store->add_message(me, 1, message_type::auto_config_data, message_direction::in, content);
  store->process_auto_config_data_message(store->get_all_messages()[i].id);
  const mms::authorized_signer &s = store->get_signer(1);
  EXPECT_EQ(s.transport_address, "BM-?" + std::string(196, 'x'));
  EXPECT_EQ(s.ostrel_address, sender.address);
  EXPECT_TRUE(s.ostrel_address_known);
  EXPECT_FALSE(s.auto_config_running);
  // The label the starter gave stays.
  EXPECT_EQ(s.label, "");
}

std::string auto_config_bytes(const std::string &label, const std::string &transport_address,
                              const cryptonote::account_public_address &address)
{
  return varint(0) + varint(label.size()) + label + varint(transport_address.size()) + transport_address +
         std::string(reinterpret_cast<const char *>(&address.m_spend_public_key), 32) +
         std::string(reinterpret_cast<const char *>(&address.m_view_public_key), 32);
}

// Well-formed auto-config data is taken only as what it claims to be, and only
// for a signer whose auto-config still runs.
TEST(MessageStoreConfig, AutoConfigDataIsTakenOnlyWhileItRuns)
{
  fake_service service;
  const auto me = fresh_state("");
  auto store = online_store(service.port);
  store->init(me, "me", "BM-me", 3, 2);
  store->start_auto_config(me);
  const auto first = fresh_state("");
  const std::size_t taken = store->add_message(me, 1, message_type::auto_config_data, message_direction::in,
                                               auto_config_bytes("b", "BM-first", first.address));
  store->process_auto_config_data_message(store->get_all_messages()[taken].id);

  const auto intruder = fresh_state("");
  const std::string data = auto_config_bytes("x", "BM-intruder", intruder.address);
  struct refused
  {
    const char *what;
    std::uint32_t signer;
    message_type type;
    message_direction direction;
    bool stop_first;
    const char *error;
  };
  const refused cases[] = {
      {"a note", 2, message_type::note, message_direction::in, false, "is no received auto config data"},
      {"a signer config", 2, message_type::signer_config, message_direction::in, false,
       "is no received auto config data"},
      {"own outgoing data", 0, message_type::auto_config_data, message_direction::out, false,
       "is no received auto config data"},
      {"data for the own entry", 0, message_type::auto_config_data, message_direction::in, false,
       "No auto-config running for signer 0"},
      {"a second answer", 1, message_type::auto_config_data, message_direction::in, false,
       "No auto-config running for signer 1"},
      {"data after a stop", 2, message_type::auto_config_data, message_direction::in, true,
       "No auto-config running for signer 2"},
  };
  for (const refused &c : cases)
  {
    SCOPED_TRACE(c.what);
    if (c.stop_first)
      store->stop_auto_config();
    const std::size_t index = store->add_message(me, c.signer, c.type, c.direction, data);
    try
    {
      store->process_auto_config_data_message(store->get_all_messages()[index].id);
      ADD_FAILURE() << "taken";
    }
    catch (const tools::error::wallet_internal_error &e)
    {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    EXPECT_EQ(store->get_signer(0).ostrel_address, me.address);
    EXPECT_EQ(store->get_signer(0).transport_address, "BM-me");
    EXPECT_EQ(store->get_signer(1).ostrel_address, first.address);
    EXPECT_EQ(store->get_signer(1).transport_address, "BM-first");
    EXPECT_FALSE(store->get_signer(2).ostrel_address_known);
    EXPECT_TRUE(store->get_signer(2).transport_address.empty());
  }
}

// Three members sharing one stand-in service.
struct group
{
  test::scratch_dir dir;
  fake_service service;
  std::vector<mms::multisig_wallet_state> states;
  std::vector<std::unique_ptr<message_store>> stores;
  group()
  {
    for (int i = 0; i < 3; ++i)
    {
      states.push_back(fresh_state(dir.file("m" + std::to_string(i) + ".mms")));
      stores.push_back(online_store(service.port));
    }
  }
  std::vector<mms::message> receive(int i)
  {
    std::vector<mms::message> got;
    stores[i]->check_for_messages(states[i], got);
    return got;
  }
};

TEST(MessageStoreTraffic, AutoConfigThenMessages)
{
  group g;
  const char *labels[] = {"alice", "bob", "carol"};
  std::vector<std::string> own_addresses;
  for (int i = 0; i < 3; ++i)
  {
    own_addresses.push_back("BM-own-" + std::to_string(i));
    g.stores[i]->init(g.states[i], labels[i], own_addresses[i], 3, 2);
  }
  // The starter names the others and hands out their tokens.
  g.stores[0]->set_signer(g.states[0], 1, std::string("bob"), std::nullopt, std::nullopt);
  g.stores[0]->set_signer(g.states[0], 2, std::string("carol"), std::nullopt, std::nullopt);
  g.stores[0]->start_auto_config(g.states[0]);
  for (int i = 1; i < 3; ++i)
  {
    const std::string token = g.stores[0]->get_signer(i).auto_config_token;
    std::string adjusted;
    ASSERT_TRUE(message_store::check_auto_config_token(token, adjusted));
    const std::size_t index = g.stores[i]->add_auto_config_data_message(g.states[i], token);
    g.stores[i]->send_message(g.states[i], g.stores[i]->get_all_messages()[index].id);
  }
  std::vector<mms::processing_data> steps;
  std::string wait;
  ASSERT_EQ(g.receive(0).size(), 2u);
  ASSERT_TRUE(g.stores[0]->get_processable_messages(g.states[0], false, steps, wait)) << wait;
  ASSERT_EQ(steps.size(), 1u);
  ASSERT_EQ(steps[0].processing, message_processing::process_auto_config_data);
  for (const std::uint32_t id : steps[0].message_ids)
    g.stores[0]->process_auto_config_data_message(id);
  g.stores[0]->set_messages_processed(steps[0]);
  g.stores[0]->stop_auto_config();
  ASSERT_TRUE(g.stores[0]->signer_config_complete());
  EXPECT_EQ(g.stores[0]->get_signer(1).transport_address, own_addresses[1]);

  // The complete list goes out as a signer config.
  std::string config;
  g.stores[0]->get_signer_config(config);
  for (std::uint32_t i = 1; i < 3; ++i)
  {
    const std::size_t index = g.stores[0]->add_message(g.states[0], i, message_type::signer_config,
                                                       message_direction::out, config);
    g.stores[0]->send_message(g.states[0], g.stores[0]->get_all_messages()[index].id);
  }
  for (int i = 1; i < 3; ++i)
  {
    ASSERT_EQ(g.receive(i).size(), 1u);
    ASSERT_TRUE(g.stores[i]->get_processable_messages(g.states[i], false, steps, wait)) << wait;
    ASSERT_EQ(steps[0].processing, message_processing::process_signer_config);
    g.stores[i]->process_signer_config(g.states[i], g.stores[i]->get_message_by_id(steps[0].message_ids[0]).content);
    g.stores[i]->set_messages_processed(steps[0]);
    EXPECT_EQ(g.stores[i]->get_config_checksum(), g.stores[0]->get_config_checksum());
    ASSERT_TRUE(g.stores[i]->get_processable_messages(g.states[i], false, steps, wait)) << wait;
    EXPECT_EQ(steps[0].processing, message_processing::prepare_multisig);
  }

  // A key set from 1 to 0, sent twice: stored once, the content intact.
  g.stores[1]->process_wallet_created_data(g.states[1], message_type::key_set, "key set of bob");
  const std::uint32_t to_alice = g.stores[1]->get_all_messages().back().id - 1;
  ASSERT_EQ(g.stores[1]->get_message_by_id(to_alice).signer_index, 1u);
  g.stores[1]->send_message(g.states[1], to_alice);
  const std::vector<mms::message> got = g.receive(0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].content, "key set of bob");
  EXPECT_EQ(got[0].signer_index, 1u);
  EXPECT_FALSE(got[0].transport_id.empty());
  const std::size_t stored = g.stores[0]->get_all_messages().size();
  EXPECT_TRUE(g.receive(0).empty());
  EXPECT_EQ(g.stores[0]->get_all_messages().size(), stored);
  // Processed, its transport copy goes.
  g.stores[0]->set_message_processed_or_sent(got[0].id);
  EXPECT_TRUE(g.receive(0).empty());
}

TEST(MessageStoreTraffic, ForgedMessagesAreSkipped)
{
  group g;
  for (int i = 0; i < 2; ++i)
    g.stores[i]->init(g.states[i], "m" + std::to_string(i), "BM-own-" + std::to_string(i), 2, 2);
  g.stores[0]->set_signer(g.states[0], 1, std::string("b"), std::string("BM-own-1"), g.states[1].address);
  g.stores[1]->set_signer(g.states[1], 1, std::string("a"), std::string("BM-own-0"), g.states[0].address);

  // A forger who knows both addresses but not the sender's view key.
  auto forger_state = g.states[1];
  forger_state.view_secret_key = fresh_state("").view_secret_key;
  auto forger = online_store(g.service.port);
  forger->init(forger_state, "b", "BM-own-1", 2, 2);
  forger->set_signer(forger_state, 1, std::string("a"), std::string("BM-own-0"), g.states[0].address);
  const std::size_t forged = forger->add_message(forger_state, 1, message_type::note, message_direction::out, "forged");
  forger->send_message(forger_state, forger->get_all_messages()[forged].id);
  const std::size_t genuine =
      g.stores[1]->add_message(g.states[1], 1, message_type::note, message_direction::out, "genuine");
  g.stores[1]->send_message(g.states[1], g.stores[1]->get_all_messages()[genuine].id);
  // A copy changed on the way, ahead of the genuine one.
  message_transporter raw(std::make_unique<hoxa::net_utils::http::http_simple_client>());
  raw.set_options("http://127.0.0.1:" + std::to_string(g.service.port), hoxa::wipeable_string("alice:secret&pw"));
  std::vector<hoxa::misc_utils::struct_init<mms::transport_message_t>> inbox;
  ASSERT_TRUE(raw.receive_messages({"BM-own-0"}, inbox));
  ASSERT_EQ(inbox.size(), 2u);
  auto changed = inbox[1];
  changed.content[0] ^= 1;
  ASSERT_TRUE(raw.delete_message(inbox[1].transport_id));
  ASSERT_TRUE(raw.send_message(changed));
  ASSERT_TRUE(raw.send_message(inbox[1]));

  test::log_capture logs("wallet.mms:ERROR");
  const std::vector<mms::message> got = g.receive(0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].content, "genuine");
  EXPECT_EQ(count_containing(logs, "Message signature not valid"), 1u);
  EXPECT_EQ(count_containing(logs, "Message hash mismatch"), 1u);
}

// Received messages reach the file with their transport fields, with no
// other save after the check: after a crash the next check must know them.
TEST(MessageStoreTraffic, ReceivedMessagesAreSavedWhole)
{
  group g;
  for (int i = 0; i < 2; ++i)
    g.stores[i]->init(g.states[i], "m" + std::to_string(i), "BM-own-" + std::to_string(i), 2, 2);
  g.stores[0]->set_signer(g.states[0], 1, std::string("b"), std::string("BM-own-1"), g.states[1].address);
  g.stores[1]->set_signer(g.states[1], 1, std::string("a"), std::string("BM-own-0"), g.states[0].address);
  // The sender is a round ahead of the receiver.
  auto ahead = g.states[1];
  ahead.multisig_rounds_passed = 2;
  const std::size_t sent =
      g.stores[1]->add_message(ahead, 1, message_type::additional_key_set, message_direction::out, "round two");
  g.stores[1]->send_message(ahead, g.stores[1]->get_all_messages()[sent].id);

  const std::vector<mms::message> got = g.receive(0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].round, 2u);
  auto after_crash = online_store(g.service.port);
  after_crash->read_from_file(g.states[0], g.states[0].mms_file, false);
  ASSERT_EQ(after_crash->get_all_messages().size(), 1u);
  const mms::message &m = after_crash->get_all_messages()[0];
  EXPECT_EQ(m.round, 2u);
  EXPECT_EQ(m.transport_id, got[0].transport_id);
  EXPECT_EQ(m.sent, got[0].sent);
  EXPECT_EQ(hex(std::string(reinterpret_cast<const char *>(&m.hash), 32)),
            hex(std::string(reinterpret_cast<const char *>(&got[0].hash), 32)));
  // The copy still in the inbox is known by its hash.
  std::vector<mms::message> again;
  EXPECT_FALSE(after_crash->check_for_messages(g.states[0], again));
  EXPECT_EQ(after_crash->get_all_messages().size(), 1u);
}

TEST(MessageStoreProcessing, NextSteps)
{
  const auto me = fresh_state("");
  auto store = offline_store();
  store->init(me, "me", "BM-me", 3, 2);
  for (std::uint32_t i = 1; i < 3; ++i)
    store->set_signer(me, i, "s" + std::to_string(i), "BM-" + std::to_string(i), fresh_state("").address);
  std::vector<mms::processing_data> steps;
  std::string wait;
  const auto next = [&](const mms::multisig_wallet_state &s, bool force = false) {
    return store->get_processable_messages(s, force, steps, wait);
  };
  ASSERT_TRUE(next(me));
  EXPECT_EQ(steps[0].processing, message_processing::prepare_multisig);

  store->process_wallet_created_data(me, message_type::key_set, "own");  // ids 1, 2
  store->add_message(me, 1, message_type::note, message_direction::in, "n");  // 3
  store->add_message(me, 1, message_type::key_set, message_direction::in, "k1");  // 4
  EXPECT_FALSE(next(me));
  EXPECT_EQ(wait, "Wallet can't go multisig because key sets from other signers are missing or not complete.");
  auto later = me;
  later.multisig_rounds_passed = 1;
  store->add_message(later, 2, message_type::additional_key_set, message_direction::in, "round 1");  // 5
  store->add_message(me, 2, message_type::key_set, message_direction::in, "k2");  // 6
  store->add_message(me, 1, message_type::key_set, message_direction::in, "k1 again");  // 7
  ASSERT_TRUE(next(me));
  EXPECT_EQ(steps[0].processing, message_processing::make_multisig);
  EXPECT_EQ(steps[0].message_ids, (std::vector<std::uint32_t>{4, 6}));

  auto multisig = me;
  multisig.multisig = true;
  multisig.multisig_rounds_passed = 1;
  EXPECT_FALSE(next(multisig));
  EXPECT_EQ(wait, "Wallet can't start another key exchange round because key sets from other signers are missing or "
                  "not complete.");

  auto ready = multisig;
  ready.multisig_is_ready = true;
  // Only a note (and used key sets) waiting.
  for (const std::uint32_t id : {4u, 5u, 6u, 7u})
    store->set_message_processed_or_sent(id);
  EXPECT_FALSE(next(ready));
  EXPECT_EQ(wait, "There are waiting messages, but nothing is ready to process under normal circumstances\n"
                  "Use \"mms note\" to display the waiting notes");

  auto syncing = ready;
  syncing.has_multisig_partial_key_images = true;
  syncing.num_transfer_details = 4;
  ASSERT_TRUE(next(syncing));
  EXPECT_EQ(steps[0].processing, message_processing::create_sync_data);
  store->process_wallet_created_data(syncing, message_type::multisig_sync_data, "own sync");  // 8, 9
  const std::size_t from_1 = store->add_message(syncing, 1, message_type::multisig_sync_data, message_direction::in, "s1");
  const std::uint32_t sync_1 = store->get_all_messages()[from_1].id;
  auto other_state = syncing;
  other_state.num_transfer_details = 3;
  store->add_message(other_state, 2, message_type::multisig_sync_data, message_direction::in, "old s2");
  EXPECT_FALSE(next(syncing));
  EXPECT_EQ(wait, "Syncing not done because multisig sync data from other signers are missing or not complete.\n"
                  "Use \"mms next sync\" if you want to sync with just 1 out of 2 authorized signers and transact "
                  "just with them");
  ASSERT_TRUE(next(syncing, true));
  EXPECT_EQ(steps[0].processing, message_processing::process_sync_data);
  // With force, data of another wallet state counts too.
  EXPECT_EQ(steps[0].message_ids.size(), 2u);
  EXPECT_EQ(steps[0].message_ids[0], sync_1);

  // Transactions once syncing is done.
  for (const auto &m : std::vector<mms::message>(store->get_all_messages()))
    if (m.type == message_type::multisig_sync_data || m.type == message_type::note)
      store->set_message_processed_or_sent(m.id);
  store->process_wallet_created_data(ready, message_type::fully_signed_tx, "tx");
  ASSERT_TRUE(next(ready));
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].processing, message_processing::submit_tx);
  EXPECT_EQ(steps[1].processing, message_processing::send_tx);
  EXPECT_EQ(steps[1].receiving_signer_index, 1u);
  EXPECT_EQ(steps[2].receiving_signer_index, 2u);
  store->set_message_processed_or_sent(store->get_all_messages().back().id);
  store->add_message(ready, 2, message_type::partially_signed_tx, message_direction::in, "ptx");
  ASSERT_TRUE(next(ready));
  EXPECT_EQ(steps[0].processing, message_processing::sign_tx);

  // Waiting auto-config data blocks everything, even a waiting signer config.
  store->add_message(ready, 1, message_type::signer_config, message_direction::in, "cfg");
  store->add_message(ready, 1, message_type::auto_config_data, message_direction::in, "acd");
  EXPECT_FALSE(next(ready));
  EXPECT_EQ(wait, "Auto-config cannot proceed because auto config data from other signers is not complete");
  store->set_message_processed_or_sent(store->get_all_messages().back().id);
  ASSERT_TRUE(next(ready));
  EXPECT_EQ(steps[0].processing, message_processing::process_signer_config);
}

std::string run(const std::string &command)
{
  std::string out;
  FILE *p = popen(command.c_str(), "r");
  if (!p)
    return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    out.append(buf, n);
  pclose(p);
  return out;
}

std::string python(const std::string &args) { return run(std::string(VORN_PYTHON) + " " + VORN_MMS_REF + " " + args); }

template <class T> std::string hex_of(const T &pod)
{
  return hoxa::to_hex::string(hoxa::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(&pod), sizeof(T)));
}

// Every field of a real file, read by Python with the key the store derives;
// every message's hash, signature, derivation and plaintext, and the token
// keys and the checksum, all recomputed outside.
TEST(MessageStoreReference, PythonReadsFileMessagesAndTokens)
{
  group g;
  for (int i = 0; i < 3; ++i)
    g.stores[i]->init(g.states[i], "m" + std::to_string(i), "BM-own-" + std::to_string(i), 3, 2);
  g.stores[0]->set_signer(g.states[0], 1, std::string("b\xc2\xa0"), std::string("BM-own-1"), g.states[1].address);
  g.stores[1]->set_signer(g.states[1], 1, std::string("a"), std::string("BM-own-0"), g.states[0].address);
  g.stores[0]->set_signer(g.states[0], 2, std::string("c"), std::nullopt, std::nullopt);
  g.stores[0]->start_auto_config(g.states[0]);
  const std::size_t i = g.stores[1]->add_message(g.states[1], 1, message_type::note, message_direction::out,
                                                 std::string("python\0check", 12));
  g.stores[1]->send_message(g.states[1], g.stores[1]->get_all_messages()[i].id);

  // The message as it travels.
  message_transporter raw(std::make_unique<hoxa::net_utils::http::http_simple_client>());
  raw.set_options("http://127.0.0.1:" + std::to_string(g.service.port), hoxa::wipeable_string("alice:secret&pw"));
  std::vector<hoxa::misc_utils::struct_init<mms::transport_message_t>> travelled;
  ASSERT_TRUE(raw.receive_messages({"BM-own-0"}, travelled));
  ASSERT_EQ(travelled.size(), 1u);
  const mms::transport_message_t &tm = travelled[0];
  crypto::key_derivation derivation;
  ASSERT_TRUE(crypto::generate_key_derivation(tm.encryption_public_key, g.states[0].view_secret_key, derivation));
  crypto::chacha_key message_key;
  cn_slow_hash(&derivation, 32, reinterpret_cast<char *>(message_key.data()), 0, 0, 0);
  const std::string line = hex_of(g.states[0].view_secret_key) + " " + hex_of(tm.encryption_public_key) + " " +
                           hex_of(tm.iv) + " " + hex(tm.content) + " " + hex_of(tm.hash) + " " +
                           hex_of(tm.signature) + " " + hex_of(g.states[1].address.m_view_public_key) + " " +
                           hoxa::to_hex::string(hoxa::span<const std::uint8_t>(message_key.data(), 32));
  write_file(g.dir.file("message.txt"), line + "\n");
  EXPECT_EQ(python("message < " + g.dir.file("message.txt")),
            "1 1 " + hex_of(derivation) + " " + hex(std::string("python\0check", 12)) + "\n");

  std::vector<mms::message> got;
  ASSERT_TRUE(g.stores[0]->check_for_messages(g.states[0], got));
  g.stores[0]->save(g.states[0]);

  // The file, field by field.
  const crypto::chacha_key key = file_key(g.states[0].view_secret_key);
  std::map<std::string, std::string> fields;
  std::istringstream decoded(python("decode " + g.states[0].mms_file + " " +
                                    hoxa::to_hex::string(hoxa::span<const std::uint8_t>(key.data(), 32))));
  for (std::string row; std::getline(decoded, row);)
  {
    const std::size_t blank = row.find(' ');
    fields[row.substr(0, blank)] = blank == std::string::npos ? std::string() : row.substr(blank + 1);
  }
  const message_store &s = *g.stores[0];
  EXPECT_EQ(fields["magic"], "MMS");
  EXPECT_EQ(fields["active"], "1");
  EXPECT_EQ(fields["num_authorized_signers"], "3");
  EXPECT_EQ(fields["num_required_signers"], "2");
  EXPECT_EQ(fields["nettype"], "1");
  EXPECT_EQ(fields["next_message_id"], "2");
  EXPECT_EQ(fields["auto_send"], "0");
  EXPECT_EQ(fields["checksum"], s.get_config_checksum());
  for (std::uint32_t k = 0; k < 3; ++k)
  {
    const mms::authorized_signer &m = s.get_signer(k);
    const std::string p = "signer" + std::to_string(k) + ".";
    EXPECT_EQ(fields[p + "label"], hex(m.label));
    EXPECT_EQ(fields[p + "transport_address"], hex(m.transport_address));
    EXPECT_EQ(fields[p + "ostrel_address_known"], m.ostrel_address_known ? "1" : "0");
    EXPECT_EQ(fields[p + "ostrel_address"], hex_of(m.ostrel_address));
    EXPECT_EQ(fields[p + "me"], m.me ? "1" : "0");
    EXPECT_EQ(fields[p + "index"], std::to_string(k));
    EXPECT_EQ(fields[p + "auto_config_token"], hex(m.auto_config_token));
    EXPECT_EQ(fields[p + "auto_config_public_key"], hex_of(m.auto_config_public_key));
    EXPECT_EQ(fields[p + "auto_config_secret_key"], hex_of(m.auto_config_secret_key));
    EXPECT_EQ(fields[p + "auto_config_transport_address"], hex(m.auto_config_transport_address));
    EXPECT_EQ(fields[p + "auto_config_running"], "1");
    if (!m.me)
    {
      // The token's keys, from the token alone.
      EXPECT_EQ(python("token " + m.auto_config_token),
                "1 " + hex_of(m.auto_config_secret_key) + " " + hex_of(m.auto_config_public_key) + "\n");
    }
  }
  const mms::message &m = s.get_all_messages().at(0);
  const std::map<std::string, std::string> expected = {
      {"id", "1"},
      {"type", std::to_string(static_cast<std::uint32_t>(m.type))},
      {"direction", "0"},
      {"content", hex(m.content)},
      {"created", std::to_string(m.created)},
      {"modified", std::to_string(m.modified)},
      {"sent", std::to_string(tm.timestamp)},
      {"signer_index", "1"},
      {"hash", hex_of(tm.hash)},
      {"state", "2"},
      {"transfer_count", "0"},
      {"round", "0"},
      {"signature_count", "0"},
      {"transport_id", hex(tm.transport_id)},
  };
  for (const auto &[name, value] : expected)
    EXPECT_EQ(fields["message0." + name], value) << name;
}

// A real client that can change each request and runs a hook once it is answered.
class hooked_client final : public hoxa::net_utils::http::abstract_http_client
{
public:
  std::function<std::string(std::string)> rewrite;
  std::function<void()> after_invoke;
  bool invoke(std::string_view uri, std::string_view method, std::string_view body, std::chrono::milliseconds t,
              const hoxa::net_utils::http::http_response_info **info,
              const hoxa::net_utils::http::fields_list &fields) override
  {
    const std::string sent = rewrite ? rewrite(std::string(body)) : std::string(body);
    const bool r = m_real.invoke(uri, method, sent, t, info, fields);
    if (after_invoke)
      after_invoke();
    return r;
  }
  void set_server(std::string host, std::string port, std::optional<hoxa::net_utils::http::login> login,
                  hoxa::net_utils::ssl_options_t ssl) override
  {
    m_real.set_server(std::move(host), std::move(port), std::move(login), std::move(ssl));
  }
  void set_auto_connect(bool on) override { m_real.set_auto_connect(on); }
  bool connect(std::chrono::milliseconds t) override { return m_real.connect(t); }
  bool disconnect() override { return m_real.disconnect(); }
  bool is_connected(bool *ssl) override { return m_real.is_connected(ssl); }
  bool invoke_get(std::string_view uri, std::chrono::milliseconds t, const std::string &body,
                  const hoxa::net_utils::http::http_response_info **info,
                  const hoxa::net_utils::http::fields_list &fields) override
  {
    return m_real.invoke_get(uri, t, body, info, fields);
  }
  bool invoke_post(std::string_view uri, const std::string &body, std::chrono::milliseconds t,
                   const hoxa::net_utils::http::http_response_info **info,
                   const hoxa::net_utils::http::fields_list &fields) override
  {
    return m_real.invoke_post(uri, body, t, info, fields);
  }
  std::uint64_t get_bytes_sent() const override { return m_real.get_bytes_sent(); }
  std::uint64_t get_bytes_received() const override { return m_real.get_bytes_received(); }

private:
  hoxa::net_utils::http::http_simple_client m_real;
};

TEST(MessageStoreTraffic, StopDuringCheck)
{
  group g;
  auto *client = new hooked_client;
  message_store stopped(std::unique_ptr<hooked_client>{client});
  stopped.set_options("http://127.0.0.1:" + std::to_string(g.service.port), hoxa::wipeable_string("alice:secret&pw"));
  stopped.init(g.states[0], "a", "BM-a", 2, 2);
  stopped.set_signer(g.states[0], 1, std::string("b"), std::string("BM-b"), g.states[1].address);
  g.stores[1]->init(g.states[1], "b", "BM-b", 2, 2);
  g.stores[1]->set_signer(g.states[1], 1, std::string("a"), std::string("BM-a"), g.states[0].address);
  const std::size_t i = g.stores[1]->add_message(g.states[1], 1, message_type::note, message_direction::out, "n");
  g.stores[1]->send_message(g.states[1], g.stores[1]->get_all_messages()[i].id);

  // The stop arrives while the inbox request is under way.
  client->after_invoke = [&] { stopped.stop(); };
  std::vector<mms::message> got;
  EXPECT_FALSE(stopped.check_for_messages(g.states[0], got));
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(stopped.get_all_messages().empty());
  // The next check runs again.
  client->after_invoke = nullptr;
  EXPECT_TRUE(stopped.check_for_messages(g.states[0], got));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].content, "n");
}
// Someone outside the group who knows a member's Bitmessage address: its own
// keys and address, messages signed by itself, and a service request it may
// address elsewhere than the message inside says.
struct stranger
{
  mms::multisig_wallet_state state = fresh_state("");
  hooked_client *client = new hooked_client;
  message_transporter transport{std::unique_ptr<hooked_client>(client)};

  explicit stranger(int port)
  {
    transport.set_options("http://127.0.0.1:" + std::to_string(port), hoxa::wipeable_string("alice:secret&pw"));
  }
  hoxa::misc_utils::struct_init<mms::transport_message_t> message(message_type type, const std::string &plain,
                                                                  const crypto::public_key &to_key) const
  {
    hoxa::misc_utils::struct_init<mms::transport_message_t> m;
    m.source_transport_address = "BM-stranger";
    m.source_ostrel_address = state.address;
    message_store::encrypt(to_key, plain, m.content, m.encryption_public_key, m.iv);
    m.type = static_cast<std::uint32_t>(type);
    m.timestamp = 1700000000;
    m.subject = "MMS V0";
    m.hash = crypto::cn_fast_hash(m.content.data(), m.content.size());
    crypto::generate_signature(m.hash, state.address.m_view_public_key, state.view_secret_key, m.signature);
    return m;
  }
  // The service delivers to `to`, whatever the message names inside.
  void deliver(const std::string &to, const hoxa::misc_utils::struct_init<mms::transport_message_t> &m)
  {
    const std::string inner = "<string>" + m.destination_transport_address + "</string>";
    client->rewrite = [&](std::string body) {
      return body.replace(body.find(inner), inner.size(), "<string>" + to + "</string>");
    };
    ASSERT_TRUE(transport.send_message(m));
    client->rewrite = nullptr;
  }
};

// Two members with a complete configuration, as a front end leaves them.
void complete_pair(group &g)
{
  for (int i = 0; i < 2; ++i)
    g.stores[i]->init(g.states[i], "m" + std::to_string(i), "BM-own-" + std::to_string(i), 2, 2);
  g.stores[0]->set_signer(g.states[0], 1, std::string("b"), std::string("BM-own-1"), g.states[1].address);
  g.stores[1]->set_signer(g.states[1], 1, std::string("a"), std::string("BM-own-0"), g.states[0].address);
}

// Outside a running auto-config a signer's token key is all zero, known to all.
TEST(MessageStoreTraffic, AutoConfigDataFromAStrangerIsSkipped)
{
  group g;
  complete_pair(g);
  g.stores[2]->init(g.states[2], "c", "BM-own-2", 2, 2);
  g.stores[2]->set_signer(g.states[2], 1, std::string("d"), std::nullopt, std::nullopt);
  g.stores[2]->start_auto_config(g.states[2]);
  const std::string chan = g.stores[2]->get_signer(1).auto_config_transport_address;
  ASSERT_FALSE(chan.empty());

  stranger s(g.service.port);
  crypto::public_key zero_key;
  ASSERT_TRUE(crypto::secret_key_to_public_key(crypto::secret_key{}, zero_key));
  const std::string data = auto_config_bytes("x", "BM-stranger", s.state.address);
  // No destination inside, matching every signer with no auto-config.
  s.deliver("BM-own-0", s.message(message_type::auto_config_data, data, zero_key));
  // The chan of a running auto-config named inside, the member's own address outside.
  auto claimed = s.message(message_type::auto_config_data, data, zero_key);
  claimed.destination_transport_address = chan;
  s.deliver("BM-own-2", claimed);

  test::log_capture logs("wallet.mms:ERROR");
  EXPECT_TRUE(g.receive(0).empty());
  EXPECT_TRUE(g.receive(2).empty());
  EXPECT_EQ(count_containing(logs, "Auto-config data for no running auto-config"), 2u);
  EXPECT_TRUE(g.stores[0]->get_all_messages().empty());
  EXPECT_TRUE(g.stores[2]->get_all_messages().empty());
  EXPECT_EQ(g.stores[0]->get_signer(1).transport_address, "BM-own-1");
  EXPECT_EQ(g.stores[0]->get_signer(1).ostrel_address, g.states[1].address);
}

// From a signer, signed and addressed right, but its key is no curve point.
TEST(MessageStoreTraffic, UndecryptableMessageIsSkipped)
{
  group g;
  complete_pair(g);
  stranger s(g.service.port);
  s.state = g.states[1];
  auto m = s.message(message_type::note, "note", g.states[0].address.m_view_public_key);
  m.destination_ostrel_address = g.states[0].address;
  m.destination_transport_address = "BM-own-0";
  for (unsigned char b = 1; crypto::check_key(m.encryption_public_key); ++b)
    std::memset(&m.encryption_public_key, b, sizeof(m.encryption_public_key));
  s.deliver("BM-own-0", m);
  const std::size_t genuine =
      g.stores[1]->add_message(g.states[1], 1, message_type::note, message_direction::out, "genuine");
  g.stores[1]->send_message(g.states[1], g.stores[1]->get_all_messages()[genuine].id);

  test::log_capture logs("wallet.mms:ERROR");
  const std::vector<mms::message> got = g.receive(0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].content, "genuine");
  EXPECT_EQ(count_containing(logs, "Message could not be decrypted"), 1u);
  // Skipped again on the next check, not stored.
  EXPECT_TRUE(g.receive(0).empty());
  EXPECT_EQ(g.stores[0]->get_all_messages().size(), 1u);
}

// A message from `s` to member 0 of the group, addressed right inside.
hoxa::misc_utils::struct_init<mms::transport_message_t> to_member_0(const stranger &s, const group &g,
                                                                    message_type type, const std::string &plain)
{
  auto m = s.message(type, plain, g.states[0].address.m_view_public_key);
  m.destination_ostrel_address = g.states[0].address;
  m.destination_transport_address = "BM-own-0";
  return m;
}

// Once the list is complete, a signer config that would rewrite it must come
// from one of its signers; before that, from whoever sends one.
TEST(MessageStoreTraffic, CompleteSignerListTakesConfigOnlyFromASigner)
{
  group g;
  complete_pair(g);
  g.stores[2]->init(g.states[2], "c", "BM-own-2", 2, 2);
  stranger s(g.service.port);
  auto own = offline_store();
  own->init(s.state, "evil", "BM-stranger", 2, 2);
  own->set_signer(s.state, 1, std::string("a"), std::string("BM-own-0"), g.states[0].address);
  std::string config;
  own->get_signer_config(config);
  s.deliver("BM-own-0", to_member_0(s, g, message_type::signer_config, config));
  auto to_2 = s.message(message_type::signer_config, config, g.states[2].address.m_view_public_key);
  to_2.destination_ostrel_address = g.states[2].address;
  to_2.destination_transport_address = "BM-own-2";
  s.deliver("BM-own-2", to_2);
  // Claiming member 1's address is not enough: the signature is checked
  // against that signer's key.
  stranger forger(g.service.port);
  forger.state.address = g.states[1].address;
  forger.deliver("BM-own-0", to_member_0(forger, g, message_type::signer_config, config));
  // Member 1's own config goes through.
  std::string from_signer;
  g.stores[1]->get_signer_config(from_signer);
  const std::size_t sent =
      g.stores[1]->add_message(g.states[1], 1, message_type::signer_config, message_direction::out, from_signer);
  g.stores[1]->send_message(g.states[1], g.stores[1]->get_all_messages()[sent].id);

  test::log_capture logs("wallet.mms:WARNING");
  const std::vector<mms::message> got = g.receive(0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, message_type::signer_config);
  EXPECT_EQ(got[0].content, from_signer);
  EXPECT_EQ(count_containing(logs, "Signer config from no authorized signer"), 1u);
  EXPECT_EQ(count_containing(logs, "Message signature not valid"), 1u);
  EXPECT_EQ(g.stores[0]->get_signer(1).transport_address, "BM-own-1");
  EXPECT_EQ(g.stores[0]->get_signer(1).ostrel_address, g.states[1].address);

  const std::vector<mms::message> first = g.receive(2);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].content, config);
}

// A config from a signer of the list stands under that signer, in the list
// and in the file; one stored under the own entry, as every received config
// once was, still loads and is still proposed.
TEST(MessageStoreTraffic, SignerConfigStandsUnderItsSender)
{
  group g;
  complete_pair(g);
  std::string config;
  g.stores[1]->get_signer_config(config);
  const std::size_t sent =
      g.stores[1]->add_message(g.states[1], 1, message_type::signer_config, message_direction::out, config);
  g.stores[1]->send_message(g.states[1], g.stores[1]->get_all_messages()[sent].id);
  const std::vector<mms::message> got = g.receive(0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, message_type::signer_config);
  EXPECT_EQ(got[0].signer_index, 1u);
  auto back = offline_store();
  back->read_from_file(g.states[0], g.states[0].mms_file, false);
  ASSERT_EQ(back->get_all_messages().size(), 1u);
  EXPECT_EQ(back->get_all_messages()[0].signer_index, 1u);

  const auto me = fresh_state(g.dir.file("older.mms"));
  auto older = offline_store();
  older->init(me, "me", "BM-me", 2, 2);
  older->add_message(me, 0, message_type::signer_config, message_direction::in, config);
  auto reread = offline_store();
  reread->read_from_file(me, me.mms_file, false);
  ASSERT_EQ(reread->get_all_messages().size(), 1u);
  EXPECT_EQ(reread->get_all_messages()[0].signer_index, 0u);
  std::vector<mms::processing_data> steps;
  std::string wait;
  ASSERT_TRUE(reread->get_processable_messages(me, false, steps, wait)) << wait;
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].processing, message_processing::process_signer_config);
  EXPECT_EQ(steps[0].message_ids, std::vector<std::uint32_t>{reread->get_all_messages()[0].id});
}

// A signature that checks against the all-zero key, whose point has order 4:
// with c a multiple of 4, c times the key vanishes and r alone makes the
// commitment, so no secret is needed.
crypto::signature signature_for_zero_key(const crypto::hash &h)
{
  struct
  {
    crypto::hash h;
    crypto::public_key key;
    crypto::public_key comm;
  } buf{};
  buf.h = h;
  crypto::signature sig;
  do
  {
    crypto::secret_key r;
    crypto::generate_keys(buf.comm, r);
    std::memcpy(sig.r.data, &r, sizeof(sig.r.data));
    crypto::hash_to_scalar(&buf, sizeof(buf), sig.c);
  } while ((static_cast<unsigned char>(sig.c.data[0]) & 3) != 0);
  return sig;
}

// The all-zero address is that of every entry not filled in yet: a sender
// naming it must not be taken for such a signer.
TEST(MessageStoreTraffic, AllZeroSenderIsNoSigner)
{
  group g;
  g.stores[0]->init(g.states[0], "a", "BM-own-0", 3, 2);
  g.stores[0]->set_signer(g.states[0], 1, std::string("b"), std::string("BM-own-1"), g.states[1].address);
  stranger s(g.service.port);
  auto m = to_member_0(s, g, message_type::key_set, "keys of nobody");
  m.source_ostrel_address = cryptonote::account_public_address{};
  m.signature = signature_for_zero_key(m.hash);
  ASSERT_TRUE(crypto::check_signature(m.hash, m.source_ostrel_address.m_view_public_key, m.signature));
  s.deliver("BM-own-0", m);

  test::log_capture logs("wallet.mms:WARNING");
  EXPECT_TRUE(g.receive(0).empty());
  EXPECT_TRUE(g.stores[0]->get_all_messages().empty());
  EXPECT_EQ(count_containing(logs, "No authorized signer with Ostrel address"), 1u);
}

TEST(MessageStoreConfig, AllZeroAddressMatchesNoSigner)
{
  const auto me = fresh_state("");
  auto store = offline_store();
  store->init(me, "me", "BM-me", 4, 2);
  std::uint32_t index = 99;
  EXPECT_FALSE(store->get_signer_index_by_ostrel_address(cryptonote::account_public_address{}, index));
  EXPECT_EQ(index, 99u);

  // A starter's list with one address not known yet, ahead of one it knows.
  const auto starter = fresh_state("");
  const auto known = fresh_state("");
  auto from = offline_store();
  from->init(starter, "starter", "BM-starter", 4, 2);
  from->set_signer(starter, 1, std::string("later"), std::string("BM-later"), std::nullopt);
  from->set_signer(starter, 2, std::string("known"), std::string("BM-known"), known.address);
  from->set_signer(starter, 3, std::string("me"), std::string("BM-me"), me.address);
  std::string config;
  from->get_signer_config(config);
  store->process_signer_config(me, config);
  const char *labels[] = {"me", "starter", "later", "known"};
  for (std::uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(store->get_signer(i).label, labels[i]) << i;
  EXPECT_EQ(store->get_signer(2).transport_address, "BM-later");
  EXPECT_FALSE(store->get_signer(2).ostrel_address_known);
  EXPECT_EQ(store->get_signer(3).ostrel_address, known.address);
  EXPECT_EQ(store->get_signer(1).ostrel_address, starter.address);
}

// A skipped message stays in the service's inbox: each is logged at the
// first check that skips it, and looked at again at every later one.
TEST(MessageStoreTraffic, SkippedMessagesAreLoggedOnce)
{
  group g;
  g.stores[0]->init(g.states[0], "a", "BM-own-0", 3, 2);
  g.stores[0]->set_signer(g.states[0], 1, std::string("b"), std::string("BM-own-1"), g.states[1].address);
  g.stores[0]->set_signer(g.states[0], 2, std::string("c"), std::string("BM-own-2"), std::nullopt);

  // Member 2, not known to member 0 yet.
  stranger c(g.service.port);
  c.state = g.states[2];
  c.deliver("BM-own-0", to_member_0(c, g, message_type::note, "from c"));
  stranger b(g.service.port);
  b.state = g.states[1];
  auto changed = to_member_0(b, g, message_type::note, "changed");
  changed.content[0] ^= 1;
  b.deliver("BM-own-0", changed);
  auto undecryptable = to_member_0(b, g, message_type::note, "undecryptable");
  for (unsigned char v = 1; crypto::check_key(undecryptable.encryption_public_key); ++v)
    std::memset(&undecryptable.encryption_public_key, v, sizeof(undecryptable.encryption_public_key));
  b.deliver("BM-own-0", undecryptable);
  stranger forger(g.service.port);
  forger.state.address = g.states[1].address;
  forger.deliver("BM-own-0", to_member_0(forger, g, message_type::note, "forged"));
  crypto::public_key zero_key;
  ASSERT_TRUE(crypto::secret_key_to_public_key(crypto::secret_key{}, zero_key));
  forger.deliver("BM-own-0", forger.message(message_type::auto_config_data,
                                            auto_config_bytes("x", "BM-x", forger.state.address), zero_key));

  const char *faults[] = {"No authorized signer with Ostrel address", "Message hash mismatch",
                          "Message could not be decrypted", "Message signature not valid",
                          "Auto-config data for no running auto-config"};
  test::log_capture logs("wallet.mms:WARNING");
  for (int check = 0; check < 3; ++check)
    EXPECT_TRUE(g.receive(0).empty()) << check;
  for (const char *fault : faults)
    EXPECT_EQ(count_containing(logs, fault), 1u) << fault;

  // Once member 2 is known, its message is taken.
  g.stores[0]->set_signer(g.states[0], 2, std::nullopt, std::nullopt, g.states[2].address);
  const std::vector<mms::message> got = g.receive(0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].content, "from c");
  EXPECT_EQ(got[0].signer_index, 2u);
  EXPECT_TRUE(g.receive(0).empty());
  for (const char *fault : faults)
    EXPECT_EQ(count_containing(logs, fault), 1u) << fault;

  // The same fault in a new message is logged again.
  forger.deliver("BM-own-0", to_member_0(forger, g, message_type::note, "forged again"));
  EXPECT_TRUE(g.receive(0).empty());
  EXPECT_EQ(count_containing(logs, "Message signature not valid"), 2u);
}

// A store of one signer has no position for anyone else's record.
TEST(MessageStoreConfig, SignerConfigForAOneSignerStoreIsRefused)
{
  const auto me = fresh_state("");
  auto store = offline_store();
  store->init(me, "me", "BM-me", 1, 1);
  const auto other = fresh_state("");
  auto strange = offline_store();
  strange->init(other, "x", "BM-stranger", 1, 1);
  std::string config;
  strange->get_signer_config(config);
  const std::string before = store->get_config_checksum();
  try
  {
    store->process_signer_config(me, config);
    ADD_FAILURE() << "accepted";
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    EXPECT_NE(std::string(e.what()).find("No free signer position"), std::string::npos) << e.what();
  }
  EXPECT_EQ(store->get_config_checksum(), before);
  EXPECT_EQ(store->get_signer(0).label, "me");
  EXPECT_EQ(store->get_signer(0).ostrel_address, me.address);
  // Its own record, relabelled, is still taken.
  auto relabelled = offline_store();
  relabelled->init(me, "renamed", "BM-me", 1, 1);
  std::string own;
  relabelled->get_signer_config(own);
  store->process_signer_config(me, own);
  EXPECT_EQ(store->get_signer(0).label, "renamed");
}

TEST(MessageStoreTraffic, StoreNeverInitialisedRefuses)
{
  const auto me = fresh_state("");
  auto store = offline_store();
  std::vector<mms::message> got;
  EXPECT_THROW(store->check_for_messages(me, got), tools::error::wallet_not_initialized);
  EXPECT_THROW(store->add_auto_config_data_message(me, message_store::create_auto_config_token()),
               tools::error::wallet_not_initialized);
  EXPECT_TRUE(store->get_all_messages().empty());
}

// The wallet hands its own keys and file name to the store, writes an active
// store with itself and reads it back when opened.
TEST(MessageStoreWallet, ActiveStoreTravelsWithTheWallet)
{
  test::scratch_dir dir;
  const hoxa::wipeable_string password("pw");
  {
    tools::wallet2 w(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
    w.generate(dir.file("w"), password);
    const mms::multisig_wallet_state state = w.get_multisig_wallet_state();
    EXPECT_EQ(state.mms_file, dir.file("w.mms"));
    EXPECT_EQ(state.address, w.get_account().get_keys().m_account_address);
    EXPECT_EQ(hex_of(state.view_secret_key), hex_of(w.get_account().get_keys().m_view_secret_key));
    EXPECT_FALSE(state.multisig);
    EXPECT_FALSE(state.multisig_is_ready);
    // Inactive: the wallet writes no store file.
    w.store();
    EXPECT_FALSE(boost::filesystem::exists(state.mms_file));
    w.get_message_store().init(state, "me", "BM-me", 2, 2);
    w.get_message_store().add_message(state, 1, message_type::note, message_direction::in, "kept");
    w.store();
    // A wallet copied in whose cache has the store's temporary name: the
    // wallet's store touches none of the files.
    write_file(state.mms_file + ".new", "their cache");
    write_file(state.mms_file + ".new.keys", "their keys");
    const std::string cache = read_file(dir.file("w")), store = read_file(state.mms_file);
    EXPECT_THROW(w.store(), tools::error::file_of_another_wallet);
    EXPECT_EQ(read_file(dir.file("w")), cache);
    EXPECT_EQ(read_file(state.mms_file), store);
    EXPECT_EQ(read_file(state.mms_file + ".new"), "their cache");
    boost::filesystem::remove(state.mms_file + ".new.keys");
  }
  tools::wallet2 w(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
  w.load(dir.file("w"), password);
  const message_store &s = w.get_message_store();
  EXPECT_TRUE(s.get_active());
  EXPECT_EQ(s.get_signer(0).label, "me");
  ASSERT_EQ(s.get_all_messages().size(), 1u);
  EXPECT_EQ(s.get_all_messages()[0].content, "kept");
}

// A wallet restored from its multisig seed has no original keys, and no store
// file until it makes one.
TEST(MessageStoreWallet, MultisigWalletFromSeedOpensQuietly)
{
  test::scratch_dir dir;
  const hoxa::wipeable_string password("pw");
  std::vector<std::unique_ptr<tools::wallet2>> members;
  for (int i = 0; i < 2; ++i)
  {
    members.push_back(std::make_unique<tools::wallet2>(cryptonote::TESTNET, 1, true,
                                                       std::make_unique<net::http::client_factory>()));
    members.back()->generate("", password);
  }
  std::vector<std::string> first, second;
  for (const auto &m : members)
    first.push_back(m->get_multisig_first_kex_msg());
  for (int i = 0; i < 2; ++i)
    second.push_back(members[i]->make_multisig(password, {first[1 - i]}, 2));
  for (int i = 0; i < 2; ++i)
    members[i]->exchange_multisig_keys(password, {second[1 - i]});
  hoxa::wipeable_string seed;
  ASSERT_TRUE(members[0]->get_multisig_seed(seed));
  {
    tools::wallet2 w(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
    w.generate(dir.file("m"), password, hoxa::wipeable_string(unhex(std::string(seed.data(), seed.size()))));
  }
  test::log_capture logs("wallet.wallet2:ERROR");
  tools::wallet2 w(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
  w.load(dir.file("m"), password);
  EXPECT_EQ(count_containing(logs, "Failed to initialize MMS"), 0u);
  EXPECT_FALSE(w.get_message_store().get_active());
}
} // namespace
