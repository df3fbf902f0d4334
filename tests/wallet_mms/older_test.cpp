// The store file's older form, written here through Boost's example portable
// output archive with the record field lists of earlier versions: read only
// when the wallet allows older forms, and every field taken over.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include <boost/filesystem.hpp>

#include "hoxa/net/http_client.h"
#include "log_capture.h"
#include "net/http.h"
#include "older_writer.h"
#include "scratch_dir.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace
{
using mms::message_direction;
using mms::message_store;
using mms::message_type;
using older::file_key;
using older::older_file;
using older::older_store;
using older::store_shape;

using test::read_file;
using test::write_file;

// Fills a message store in memory, writes it out in the older archive form, encrypted under the
// wallet's view key, and checks how read_from_file takes it with its last argument false and true.
// Without permission the read must throw and leave the store empty; with it the compared fields
// must come back, and the next change writes the file in the current form. Damaged files must
// throw even with permission and leave a store in use as it was. The stores made here get no
// service options, so they work on files and memory only.
std::unique_ptr<message_store> offline_store()
{
  return std::make_unique<message_store>(std::make_unique<hoxa::net_utils::http::http_simple_client>());
}

// The current outer record around any archive.
std::string current_outer(const crypto::secret_key &view, const std::string &plain)
{
  crypto::chacha_iv iv;
  std::memset(iv.data, 9, sizeof(iv.data));
  // The length 8 is given because the header ends in zero bytes, at which a plain C string would
  // stop.
  std::string out("\x03MMS\0\0\0\0", 8);
  out.append(reinterpret_cast<const char *>(iv.data), 8);
  std::uint64_t n = plain.size();
  // Writes the length seven bits at a time, lowest first, with the top bit set while more follow:
  // 300 becomes 0xac 0x02. A length below 0x80 skips the loop and takes one byte.
  while (n >= 0x80)
  {
    out.push_back(char((n & 0x7f) | 0x80));
    n >>= 7;
  }
  out.push_back(char(n));
  std::string cipher(plain.size(), '\0');
  crypto::chacha20(plain.data(), plain.size(), file_key(view), iv, cipher.data());
  return out + cipher;
}

// Makes new random keys on each call, so two calls stand for two wallets. The view secret is kept
// because the store file is encrypted under it; the spend secret is dropped. An empty mms_file
// means the store has no file.
mms::multisig_wallet_state fresh_state(const std::string &mms_file)
{
  mms::multisig_wallet_state s;
  crypto::public_key spend, view;
  crypto::secret_key spend_secret;
  crypto::generate_keys(spend, spend_secret);
  crypto::generate_keys(view, s.view_secret_key);
  s.address.m_spend_public_key = spend;
  s.address.m_view_public_key = view;
  s.nettype = cryptonote::TESTNET;
  s.mms_file = mms_file;
  return s;
}

// Gives a key or hash as raw bytes for comparison. Only for plain types without padding, whose
// bytes could differ between equal values.
template <class T> std::string bytes_of(const T &pod)
{
  return std::string(reinterpret_cast<const char *>(&pod), sizeof(pod));
}

// A store whose every field differs from its default. It has no file: the
// tests write its older form themselves.
struct sample_store
{
  mms::multisig_wallet_state state = fresh_state("");
  std::unique_ptr<message_store> store = offline_store();
  sample_store()
  {
    store->init(state, "me", "BM-me", 3, 2);
    store->set_signer(state, 1, std::string("bob"), std::string("BM-bob"), fresh_state("").address);
    store->set_signer(state, 2, std::string("carol \xc3\xa9"), std::string("BM-carol"), fresh_state("").address);
    // Auto-config fields as a running auto-config leaves them; setting them up
    // here needs no service.
    mms::authorized_signer &carol = const_cast<mms::authorized_signer &>(store->get_signer(2));
    carol.auto_config_token = message_store::create_auto_config_token();
    crypto::generate_keys(carol.auto_config_public_key, carol.auto_config_secret_key);
    carol.auto_config_transport_address = "BM-auto";
    carol.auto_config_running = true;
    // 300 bytes, so the length itself does not fit in one byte.
    store->add_message(state, 1, message_type::key_set, message_direction::out, std::string(300, 'k'));
    // The explicit 5 keeps the zero byte and what follows it; cut at the zero, the content would
    // be just tx.
    store->add_message(state, 2, message_type::partially_signed_tx, message_direction::in, std::string("tx\0tx", 5));
    store->add_message(state, 0, message_type::note, message_direction::out, "");
  }
};

void expect_every_field(const message_store &want, const message_store &got)
{
  EXPECT_EQ(got.get_active(), want.get_active());
  EXPECT_EQ(got.get_auto_send(), want.get_auto_send());
  EXPECT_EQ(got.get_num_authorized_signers(), want.get_num_authorized_signers());
  EXPECT_EQ(got.get_num_required_signers(), want.get_num_required_signers());
  // Both sides format the same address, so a difference can only come from the stores themselves,
  // such as the network type each one holds.
  EXPECT_EQ(got.account_address_to_string(want.get_signer(1).ostrel_address),
            want.account_address_to_string(want.get_signer(1).ostrel_address));
  // The sizes are asserted because the loop indexes both lists; a mismatch leaves this function,
  // though not the calling test.
  ASSERT_EQ(got.get_all_signers().size(), want.get_all_signers().size());
  for (std::size_t i = 0; i < want.get_all_signers().size(); ++i)
  {
    SCOPED_TRACE("signer " + std::to_string(i));
    const auto &x = want.get_all_signers()[i];
    const auto &y = got.get_all_signers()[i];
    EXPECT_EQ(y.label, x.label);
    EXPECT_EQ(y.transport_address, x.transport_address);
    EXPECT_EQ(y.ostrel_address_known, x.ostrel_address_known);
    EXPECT_EQ(bytes_of(y.ostrel_address), bytes_of(x.ostrel_address));
    EXPECT_EQ(y.me, x.me);
    EXPECT_EQ(y.index, x.index);
    EXPECT_EQ(y.auto_config_token, x.auto_config_token);
    EXPECT_EQ(bytes_of(y.auto_config_public_key), bytes_of(x.auto_config_public_key));
    EXPECT_EQ(bytes_of(y.auto_config_secret_key), bytes_of(x.auto_config_secret_key));
    EXPECT_EQ(y.auto_config_transport_address, x.auto_config_transport_address);
    EXPECT_EQ(y.auto_config_running, x.auto_config_running);
  }
  ASSERT_EQ(got.get_all_messages().size(), want.get_all_messages().size());
  for (std::size_t i = 0; i < want.get_all_messages().size(); ++i)
  {
    SCOPED_TRACE("message " + std::to_string(i));
    const auto &x = want.get_all_messages()[i];
    const auto &y = got.get_all_messages()[i];
    EXPECT_EQ(y.id, x.id);
    EXPECT_EQ(y.type, x.type);
    EXPECT_EQ(y.direction, x.direction);
    EXPECT_EQ(y.content, x.content);
    EXPECT_EQ(y.created, x.created);
    EXPECT_EQ(y.modified, x.modified);
    EXPECT_EQ(y.sent, x.sent);
    EXPECT_EQ(y.signer_index, x.signer_index);
    EXPECT_EQ(bytes_of(y.hash), bytes_of(x.hash));
    EXPECT_EQ(y.state, x.state);
    EXPECT_EQ(y.transfer_count, x.transfer_count);
    EXPECT_EQ(y.round, x.round);
    EXPECT_EQ(y.signature_count, x.signature_count);
    EXPECT_EQ(y.transport_id, x.transport_id);
  }
}

// Fields a fresh store holds no default of, so a missed one shows.
void mark_messages(message_store &s)
{
  for (std::size_t i = 0; i < s.get_all_messages().size(); ++i)
  {
    // The cast writes straight into the store's list, in memory only. The index goes into each
    // value so that mixed-up messages show: message 2 gets hash bytes 0x42, transfer_count 13 and
    // round 4.
    mms::message &m = const_cast<mms::message &>(s.get_all_messages()[i]);
    m.sent = 1700000000 + i;
    std::memset(&m.hash, int(0x40 + i), sizeof(m.hash));
    m.transfer_count = 11 + i;
    m.round = 2 + i;
    m.signature_count = 1 + i;
    m.transport_id = "BM-id-" + std::to_string(i);
  }
}

TEST(MessageStoreOlderForm, ReadOnlyWhenAllowedWithEveryField)
{
  sample_store sample;
  mark_messages(*sample.store);
  test::scratch_dir dir;
  const std::string path = dir.file("w.mms");
  const crypto::secret_key &view = sample.state.view_secret_key;
  mms::multisig_wallet_state state = sample.state;
  state.mms_file = path;

  struct row
  {
    const char *name;
    std::string file;
    const char *refused_log;
  };
  // The third row can be opened as a current record, so only the archive inside is refused, hence
  // its shorter log text.
  const std::vector<row> rows = {
      {"older outer and store", older_file(view, older_store(*sample.store)), " has bad structure <iv,encrypted_data>"},
      {"big-endian integers", older_file(view, older_store(*sample.store, {}, endian_big), endian_big),
       " has bad structure <iv,encrypted_data>"},
      {"current outer around the older store", current_outer(view, older_store(*sample.store)), " has bad structure"},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    write_file(path, r.file);
    {
      test::log_capture logs("wallet.mms:ERROR");
      auto refused = offline_store();
      EXPECT_THROW(refused->read_from_file(state, path, false), tools::error::file_read_error);
      EXPECT_EQ(logs.count(el::Level::Error, "wallet.mms", "MMS file " + path + r.refused_log), 1u);
      EXPECT_FALSE(refused->get_active());
      EXPECT_TRUE(refused->get_all_signers().empty());
    }
    auto back = offline_store();
    back->read_from_file(state, path, true);
    expect_every_field(*sample.store, *back);
    // Reading alone must not convert the file; that happens at the next change.
    EXPECT_EQ(read_file(path), r.file);

    // The next message gets the stored next id, and the store is written in
    // the current form, which needs no permission to read.
    const std::size_t added = back->add_message(state, 1, message_type::note, message_direction::in, "new");
    // The next id in the older file is 6 past the last message's, so an id worked out from the
    // messages instead of read from the file would not match.
    EXPECT_EQ(back->get_all_messages()[added].id, sample.store->get_all_messages().back().id + 6);
    EXPECT_EQ(read_file(path).substr(0, 8), std::string("\x03MMS\0\0\0\0", 8));
    auto current = offline_store();
    current->read_from_file(state, path, false);
    // Compared with back, not sample, so the message just added is covered too.
    expect_every_field(*back, *current);
  }
}

TEST(MessageStoreOlderForm, DamagedOlderFilesAreRefused)
{
  sample_store sample;
  test::scratch_dir dir;
  const std::string path = dir.file("w.mms");
  const crypto::secret_key &view = sample.state.view_secret_key;
  mms::multisig_wallet_state state = sample.state;
  state.mms_file = path;
  const std::string good = older_file(view, older_store(*sample.store));

  struct row
  {
    const char *name;
    std::string file;
    std::string log;
  };
  // The two prefixes tell which layer refused the file: the encrypted record or the archive inside
  // it.
  const std::string outer = "MMS file " + path + " has bad structure <iv,encrypted_data>: ";
  const std::string inner = "MMS file " + path + " has bad structure: ";
  store_shape wide_network;
  // One more than a byte can hold: cut down to a byte it would become 0.
  wide_network.nettype = 256;
  store_shape short_signers;
  short_signers.drop_signers = 1;
  store_shape message_beyond;
  // Two signers announced and two present, so the counts agree; what is wrong is the message from
  // signer 2, as only 0 and 1 exist.
  message_beyond.num_authorized_signers = 2;
  message_beyond.drop_signers = 1;
  const std::vector<row> rows = {
      {"cut outer record", good.substr(0, good.size() - 1), outer + "input stream error"},
      {"byte after the outer record", good + "x", outer + "unread bytes after the record"},
      {"no archive at all", "MMS", outer + "integer cannot be represented"},
      {"byte after the store", older_file(view, older_store(*sample.store) + "x"),
       inner + "unread bytes after the record"},
      {"message of a later class version", older_file(view, older_store<1>(*sample.store)),
       inner + "class version " + typeid(mms::message).name()},
      {"network 256", older_file(view, older_store(*sample.store, wide_network)), inner + "network type out of range"},
      {"fewer signers than announced", older_file(view, older_store(*sample.store, short_signers)),
       inner + "signers and messages do not match the signer count"},
      {"a message from beyond the signers", older_file(view, older_store(*sample.store, message_beyond)),
       inner + "signers and messages do not match the signer count"},
      // Garbage to the older reader: whichever of its errors comes first.
      {"other wallet's key", older_file(fresh_state("").view_secret_key, older_store(*sample.store)), inner},
  };
  // A store in use that must keep all it has.
  auto in_use = offline_store();
  // add_message below also writes this store to path; write_file in the loop replaces that with
  // each damaged file.
  in_use->init(state, "mine", "BM-mine", 2, 2);
  in_use->add_message(state, 1, message_type::note, message_direction::in, "keep");
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    write_file(path, r.file);
    test::log_capture logs("wallet.mms:ERROR");
    EXPECT_THROW(in_use->read_from_file(state, path, true), tools::error::file_read_error);
    std::size_t logged = 0;
    // Matches by prefix, because what follows the given text may vary, as with the wrong key,
    // where any reader error will do.
    for (const auto &record : logs.records())
      logged += record.category == "wallet.mms" && record.text.rfind(r.log, 0) == 0;
    EXPECT_EQ(logged, 1u);
    // A failed read must change nothing, so a store may not be filled in before the whole file has
    // been accepted.
    EXPECT_TRUE(in_use->get_active());
    EXPECT_EQ(in_use->get_signer(0).label, "mine");
    ASSERT_EQ(in_use->get_all_messages().size(), 1u);
    EXPECT_EQ(in_use->get_all_messages()[0].content, "keep");
    auto fresh = offline_store();
    EXPECT_THROW(fresh->read_from_file(state, path, true), tools::error::file_read_error);
    EXPECT_FALSE(fresh->get_active());
    EXPECT_TRUE(fresh->get_all_signers().empty());
    EXPECT_EQ(read_file(path), r.file);
  }
}

// The peak resident size of this process, in KiB, from the kernel's record.
long peak_kib()
{
  std::ifstream in("/proc/self/status");
  // The line holds the name, blanks, a number and a unit: substr(6) drops the six characters of
  // the name, and stol skips the blanks and stops at the unit. If the line is absent the result is
  // -1.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stol(line.substr(6));
  return -1;
}

// A stored count is held to the unread bytes, but a signer takes hundreds of
// bytes in memory for each byte it may take in the file: the list grows with
// the records actually read, not with the count.
TEST(MessageStoreOlderForm, SignerCountDoesNotReserveMemory)
{
#if defined(__SANITIZE_THREAD__)
  // The thread sanitizer's shadow of every heap byte touched counts in the
  // resident peak, several times the heap itself; no threads run here.
  GTEST_SKIP() << "the resident peak includes the thread sanitizer's shadow memory";
#endif
  sample_store sample;
  test::scratch_dir dir;
  mms::multisig_wallet_state state = sample.state;
  state.mms_file = dir.file("w.mms");
  const std::uint64_t claimed = 512 * 1024;
  older::padded_store padded{3, {claimed, {{&sample.store->get_signer(0)}}}};
  // The zeros give at least one unread byte per claimed signer, so the count alone passes and the
  // refusal has to come from reading the records.
  const std::string plain = older::portable(padded, 0) + std::string(claimed, '\0');
  write_file(state.mms_file, older_file(state.view_secret_key, plain));
  {
    // Writing 5 here makes Linux reset the peak to the present resident size. Without it an
    // earlier test's higher peak would hide growth in the read below.
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5";
    if (!reset.flush())
      GTEST_SKIP() << "the peak resident size cannot be reset here";
  }
  const long before = peak_kib();
  auto fresh = offline_store();
  EXPECT_THROW(fresh->read_from_file(state, state.mms_file, true), tools::error::file_read_error);
  EXPECT_FALSE(fresh->get_active());
  // Boost's own vector reader took about sizeof(authorized_signer) times the count.
  EXPECT_LT(peak_kib() - before, 48 * 1024) << sizeof(mms::authorized_signer) * claimed / 1024 << " KiB if reserved";
}

// The wallet passes its own setting: without it the wallet opens with an
// unusable store and never writes over the file; with it the messages are back.
TEST(MessageStoreOlderForm, WalletOpensWithOlderStore)
{
  test::scratch_dir dir;
  const hoxa::wipeable_string password("pw");
  const std::string wallet_file = dir.file("w");
  std::string file;
  {
    tools::wallet2 w(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
    w.generate(wallet_file, password);
    const mms::multisig_wallet_state state = w.get_multisig_wallet_state();
    // A separate store given the wallet's own state, so its file lands where the wallet looks and
    // opens with the wallet's key.
    auto made = offline_store();
    made->init(state, "me", "BM-me", 2, 2);
    made->add_message(state, 1, message_type::note, message_direction::in, "kept");
    file = older_file(state.view_secret_key, older_store(*made));
    // Replaces the current form that add_message has just written at this path.
    write_file(state.mms_file, file);
  }
  {
    test::log_capture logs("wallet.wallet2:ERROR,wallet.mms:ERROR");
    tools::wallet2 w(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
    w.load(wallet_file, password);
    EXPECT_EQ(logs.count(el::Level::Error, "wallet.wallet2", "Failed to initialize MMS, it will be unusable"), 1u);
    EXPECT_FALSE(w.get_message_store().get_active());
    // Saving the wallet must leave the file alone while its store is inactive, or the older data
    // would be lost.
    w.store();
    EXPECT_EQ(read_file(wallet_file + ".mms"), file);
    w.load_deprecated_formats(true);
    // rewrite saves the setting with the wallet, so the next wallet object finds it on load.
    w.rewrite(wallet_file, password);
  }
  tools::wallet2 w(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
  w.load(wallet_file, password);
  // Shows that the setting came back from disk; the checks after it depend on it.
  ASSERT_TRUE(w.load_deprecated_formats());
  const message_store &s = w.get_message_store();
  EXPECT_TRUE(s.get_active());
  EXPECT_EQ(s.get_signer(0).label, "me");
  ASSERT_EQ(s.get_all_messages().size(), 1u);
  EXPECT_EQ(s.get_all_messages()[0].content, "kept");
  // Stored again, it is in the current form.
  w.store();
  EXPECT_EQ(read_file(wallet_file + ".mms").substr(0, 8), std::string("\x03MMS\0\0\0\0", 8));
}
} // namespace
