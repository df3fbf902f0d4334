// The keys file: what the writer puts on disk (checked from outside), what
// the reader takes back, its refusals, and the file's lock and replacement.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "common/scratch_dir.h"
#include "crypto/crypto.h"
#include "crypto/pow/chacha_key.h"
#include "crypto/pow/slow_hash.h"
#include "cryptonote_basic/money_format.h"
#include "data_fixture.h"
#include "fake_http_client.h"
#include "free_seam.h"
#include "helpers.h"
#include "log_capture.h"
#include "pyref.h"
#include "replace_seam.h"
#include "test_device.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace tools
{
// Each accessor returns a reference to a wallet2 member, so a test can set state before a store
// and read it after a load, without the checks or side effects a setter may have. A reference is
// good only while its wallet lives.
struct wallet2_keys_file_test_access
{
  static cryptonote::account_base &account(wallet2 &w) { return w.m_account; }
  static bool &watch_only(wallet2 &w) { return w.m_watch_only; }
  static bool &multisig(wallet2 &w) { return w.m_multisig; }
  static std::uint32_t &threshold(wallet2 &w) { return w.m_multisig_threshold; }
  static std::vector<crypto::public_key> &signers(wallet2 &w) { return w.m_multisig_signers; }
  static bool &original_keys(wallet2 &w) { return w.m_original_keys_available; }
  static cryptonote::account_public_address &original_address(wallet2 &w) { return w.m_original_address; }
  static crypto::secret_key &original_view(wallet2 &w) { return w.m_original_view_secret_key; }
  static wallet2::BackgroundSyncType &sync_type(wallet2 &w) { return w.m_background_sync_type; }
  static std::optional<crypto::chacha_key> &custom_key(wallet2 &w) { return w.m_custom_background_key; }
  static bool &background_wallet(wallet2 &w) { return w.m_is_background_wallet; }
  static std::uint32_t &inactivity(wallet2 &w) { return w.m_inactivity_lock_timeout; }
  static std::uint32_t &default_mixin(wallet2 &w) { return w.m_default_mixin; }
  static bool &store_tx_info(wallet2 &w) { return w.m_store_tx_info; }
  static bool &always_confirm(wallet2 &w) { return w.m_always_confirm_transfers; }
  static bool &print_ring_members(wallet2 &w) { return w.m_print_ring_members; }
  static std::uint32_t &default_priority(wallet2 &w) { return w.m_default_priority; }
  static wallet2::RefreshType &refresh_type(wallet2 &w) { return w.m_refresh_type; }
  static std::uint64_t &above(wallet2 &w) { return w.m_ignore_outputs_above; }
  static bool &above_explicit(wallet2 &w) { return w.m_ignore_outputs_above_explicit; }
  static std::size_t &lookahead_major(wallet2 &w) { return w.m_subaddress_lookahead_major; }
  static std::uint64_t &segregation_height(wallet2 &w) { return w.m_segregation_height; }
  static float &auto_mine(wallet2 &w) { return w.m_auto_mine_for_rpc_payment_threshold; }
  static std::string &seed_language(wallet2 &w) { return w.m_seed_language; }
  static std::string &device_path(wallet2 &w) { return w.m_device_derivation_path; }
  static std::string &device_name(wallet2 &w) { return w.m_device_name; }
  static bool &old_format(wallet2 &w) { return w.m_is_old_file_format; }
  static std::uint64_t &max_reorg(wallet2 &w) { return w.m_max_reorg_depth; }
  static bool &initialized(wallet2 &w) { return w.m_is_initialized; }
  static hw::device::device_type &device_type(wallet2 &w) { return w.m_key_device_type; }
};
} // namespace tools

namespace
{
using keys_file_access = tools::wallet2_keys_file_test_access;
using test::read_file;
using wallet_test::flock_exit;
using wallet_test::hex;
using wallet_test::thrown_text;
using wallet_data_test::scratch_dir;

// Runs the reference script through the shell and returns its output with the newlines dropped, so
// a hex result can go straight into the next command line. The arguments are pasted in unquoted: a
// caller whose argument holds spaces or JSON quotes must quote it, as outside_files::make does. A
// script that fails throws, so a broken tool cannot pass for an empty answer.
std::string run(const std::string &args)
{
  const std::string cmd = std::string(VORN_REF_PYTHON) + " " + KEYS_FILE_REF_SCRIPT + " " + args;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p)
    throw std::runtime_error("popen failed");
  std::string out;
  // An int, not a char: fgetc returns EOF outside the byte range, and a char could not tell it
  // from the byte 0xFF.
  int c;
  while ((c = fgetc(p)) != EOF)
    if (c != '\n')
      out.push_back(static_cast<char>(c));
  // pclose waits for the script and returns its wait status, so a non-zero exit and death by a
  // signal both count as failure, even if some output was read.
  if (pclose(p) != 0)
    throw std::runtime_error("reference script failed: " + args);
  return out;
}

std::string hex_text(const std::string &s) { return hex(s.data(), s.size()); }

// Derives the key a password gives for the file's outer cipher. The round count 1 must match the
// count keys_file_box hands its wallets; with another count the script would decipher the files to
// noise.
crypto::chacha_key password_key(const std::string &pw)
{
  crypto::chacha_key k;
  crypto::generate_chacha_key(pw.data(), pw.size(), k, 1);
  return k;
}

// Derives the second key, the one for the secret keys inside the account record: the 32 key bytes
// followed by the byte 0x6B, 33 bytes in all, are hashed to 32. It is worked out here and not
// asked of the wallet, so the script's view of a file does not depend on the wallet's own
// derivation.
crypto::chacha_key stream_key(const crypto::chacha_key &k)
{
  unsigned char in[33];
  std::memcpy(in, k.data(), 32);
  in[32] = 0x6B;
  crypto::chacha_key out;
  cn_slow_hash(in, 33, reinterpret_cast<char *>(out.data()), 0, 0, 0);
  return out;
}

struct keys_file_box
{
  // A testnet wallet with one key derivation round, which keeps the many stores and loads quick,
  // and with a fake HTTP factory in place of a real one.
  explicit keys_file_box(bool unattended = false)
      : wallet(cryptonote::TESTNET, 1, unattended, std::make_unique<wallet_test::fake_factory>(clients))
  {
  }
  // Declared before wallet because members are built in this order and destroyed in reverse: the
  // vector exists when the factory receives it and outlives the wallet that owns the factory.
  std::vector<wallet_test::fake_http_client *> clients;
  tools::wallet2 wallet;
};

// A wallet with a fresh account, its files named in dir and its keys set
// up for the password as an opened wallet has them.
struct open_wallet : keys_file_box
{
  // The order matters: the account must exist before its clear keys are copied, and the copy must
  // come before setup_keys, after which the account holds its spend key enciphered under the
  // password.
  open_wallet(const scratch_dir &dir, const std::string &name = "w", bool unattended = false)
      : keys_file_box(unattended)
  {
    keys_file_access::account(wallet).generate();
    clear = keys_file_access::account(wallet).get_keys();
    wallet.prepare_file_names(dir / name);
    wallet.setup_keys("pw");
  }
  // The account's keys as generated, before any enciphering. The tests compare what the script or
  // a second wallet recovers against these.
  cryptonote::account_keys clear;
};

// Tells whether the script's output names a member. The names are the comma-separated part before
// the first ';', and both list and name are wrapped in commas so that only whole names match: in
// "key_data,multisig_threshold;..." the name "multisig" is not found, since ",multisig," does not
// occur. Without a ';' the whole text is taken as the list.
bool has(const std::string &list, const std::string &name)
{
  return ("," + list.substr(0, list.find(';')) + ",").find("," + name + ",") != std::string::npos;
}

// Stores a plain, a watch-only, a multisig, an original-keys, a custom-background-key and a
// background file, and has the script decipher each one. The wallet's reader takes no part, so an
// error made alike in writer and reader would still show.
TEST(WalletKeysFile, SixKindsReadFromOutside)
{
  scratch_dir dir;
  const std::string pw_key = hex(password_key("pw"));
  const std::string pw_stream = hex(stream_key(password_key("pw")));
  // A file without a spend key holds 32 zero bytes in its place, which the script prints as 64
  // zero digits.
  const std::string zero_spend = "spend=" + std::string(64, '0');

  {
    open_wallet w(dir, "plain");
    ASSERT_TRUE(w.wallet.store_keys(w.wallet.get_keys_file(), "pw"));
    const std::string out = run("inspect " + w.wallet.get_keys_file() + " " + pw_key + " " + pw_stream);
    EXPECT_FALSE(has(out, "seed_language"));
    EXPECT_FALSE(has(out, "multisig_signers"));
    // The threshold is written for an ordinary wallet too, while the signers appear only for a
    // multisig one. The reader in turn asks for a threshold only if the multisig flag is set.
    EXPECT_TRUE(has(out, "multisig_threshold"));
    EXPECT_FALSE(has(out, "custom_background_key"));
    EXPECT_NE(out.find("spend=" + hex(w.clear.m_spend_secret_key)), std::string::npos) << out;
  }
  {
    open_wallet w(dir, "watch");
    // The third argument asks for a watch-only file. It changes what goes to disk, not the wallet
    // that writes it, which the block checks afterwards.
    ASSERT_TRUE(w.wallet.store_keys(w.wallet.get_keys_file(), "pw", true));
    const std::string out = run("inspect " + w.wallet.get_keys_file() + " " + pw_key + " " + pw_stream);
    EXPECT_NE(out.find(zero_spend), std::string::npos) << out;
    // The open wallet keeps its spend key.
    crypto::chacha_key k = password_key("pw");
    // A copy is deciphered, so the wallet's own account stays enciphered. A watch-only store that
    // blanked the live account instead of a copy would show up here as a wrong spend key.
    cryptonote::account_keys now = keys_file_access::account(w.wallet).get_keys();
    now.decrypt(k);
    now.decrypt_viewkey(k);
    EXPECT_EQ(hex(now.m_spend_secret_key), hex(w.clear.m_spend_secret_key));
  }
  {
    scratch_dir d2;
    open_wallet w(d2, "multisig");
    keys_file_access::multisig(w.wallet) = true;
    keys_file_access::threshold(w.wallet) = 2;
    // The account's own two public keys serve as signers; only the presence of the members is
    // checked, so any two valid keys would do.
    keys_file_access::signers(w.wallet) = {w.clear.m_account_address.m_spend_public_key,
                                 w.clear.m_account_address.m_view_public_key};
    ASSERT_TRUE(w.wallet.store_keys(w.wallet.get_keys_file(), "pw"));
    const std::string out = run("inspect " + w.wallet.get_keys_file() + " " + pw_key + " " + pw_stream);
    EXPECT_TRUE(has(out, "multisig_signers"));
    EXPECT_TRUE(has(out, "multisig_derivations"));
    EXPECT_TRUE(has(out, "multisig_rounds_passed"));
  }
  {
    open_wallet w(dir, "original");
    w.wallet.set_seed_language("English");
    keys_file_access::original_keys(w.wallet) = true;
    keys_file_access::original_address(w.wallet) = w.clear.m_account_address;
    keys_file_access::original_view(w.wallet) = w.clear.m_view_secret_key;
    ASSERT_TRUE(w.wallet.store_keys(w.wallet.get_keys_file(), "pw"));
    const std::string out = run("inspect " + w.wallet.get_keys_file() + " " + pw_key + " " + pw_stream);
    // Pins the order of the leading members, not just their presence. The 32 characters are
    // "key_data," (9), "seed_language," (14) and the first 9 of the next name, so the comparison
    // ends inside key_on_device.
    EXPECT_EQ(out.substr(0, 32), "key_data,seed_language,key_on_de");
    EXPECT_TRUE(has(out, "original_address"));
    EXPECT_TRUE(has(out, "original_view_secret_key"));
  }
  crypto::chacha_key custom;
  tools::get_custom_background_key("bg", custom, 1);
  {
    open_wallet w(dir, "custom");
    // Both the sync type and the key are set, because the reader demands the key for this type and
    // complains of it for another.
    keys_file_access::sync_type(w.wallet) = tools::wallet2::BackgroundSyncCustomPassword;
    keys_file_access::custom_key(w.wallet) = custom;
    ASSERT_TRUE(w.wallet.store_keys(w.wallet.get_keys_file(), "pw"));
    const std::string out = run("inspect " + w.wallet.get_keys_file() + " " + pw_key + " " + pw_stream);
    EXPECT_TRUE(has(out, "custom_background_key")) << out;

    const std::string bg = tools::wallet2::make_background_keys_file_name(w.wallet.get_wallet_file());
    // The background file is enciphered with the custom key itself, not the password's, so the
    // script gets custom and its stream key. The file carries neither the spend key nor the custom
    // key: whoever opens it must already have the latter.
    ASSERT_TRUE(w.wallet.store_keys(bg, custom, false, true));
    const std::string bout = run("inspect " + bg + " " + hex(custom) + " " + hex(stream_key(custom)));
    EXPECT_FALSE(has(bout, "custom_background_key")) << bout;
    EXPECT_NE(bout.find(zero_spend), std::string::npos) << bout;
    EXPECT_NE(bout.find("multisig=0"), std::string::npos);
  }
}

// Sets values picked to expose a wrong width, sign or default, stores them, and loads the file
// into a second wallet that shares nothing with the first but the file and the process-wide
// decimal point.
TEST(WalletKeysFile, WrittenFileReadsBackWithItsSettings)
{
  scratch_dir dir;
  const unsigned decimal_before = cryptonote::get_default_decimal_point();
  open_wallet w(dir);
  w.wallet.set_seed_language("English");
  // 0x80000000 is 2147483648, one more than a signed 32-bit integer can hold, so it comes back
  // intact only if the value is written and read as unsigned.
  keys_file_access::inactivity(w.wallet) = 0x80000000u;
  keys_file_access::default_mixin(w.wallet) = 15;
  keys_file_access::always_confirm(w.wallet) = false;
  keys_file_access::above(w.wallet) = 5000000000ull;
  keys_file_access::above_explicit(w.wallet) = true;
  // This and the segregation height keep only their low 32 bits on the way through the file:
  // 4294967296 + 7 comes back as 7, and 4294967296 + 9 as 9. The checks below pin that result.
  keys_file_access::lookahead_major(w.wallet) = 4294967296ull + 7;
  keys_file_access::segregation_height(w.wallet) = 4294967296ull + 9;
  keys_file_access::auto_mine(w.wallet) = 1.5f;
  keys_file_access::device_path(w.wallet) = "m/44'";
  ASSERT_TRUE(w.wallet.store_keys(w.wallet.get_keys_file(), "pw"));
  const std::string first = read_file(w.wallet.get_keys_file());
  ASSERT_TRUE(w.wallet.store_keys(w.wallet.get_keys_file(), "pw"));
  // Equal content under an equal password must still give different bytes. The file is made with a
  // stream cipher, and a repeated IV under one key would repeat the key stream.
  EXPECT_NE(read_file(w.wallet.get_keys_file()), first);
  // The new content is first written beside the file under the ".new" name and then renamed over
  // it, so nothing may be left at that name after a good store.
  EXPECT_FALSE(boost::filesystem::exists(w.wallet.get_keys_file() + ".new"));

  keys_file_box back;
  back.wallet.prepare_file_names(dir / "w");
  ASSERT_TRUE(back.wallet.load_keys(back.wallet.get_keys_file(), "pw"));
  EXPECT_EQ(keys_file_access::inactivity(back.wallet), 0x80000000u);
  EXPECT_EQ(keys_file_access::default_mixin(back.wallet), 15u);
  EXPECT_FALSE(keys_file_access::always_confirm(back.wallet));
  EXPECT_EQ(keys_file_access::above(back.wallet), 5000000000ull);
  EXPECT_TRUE(keys_file_access::above_explicit(back.wallet));
  EXPECT_EQ(keys_file_access::lookahead_major(back.wallet), 7u);
  EXPECT_EQ(keys_file_access::segregation_height(back.wallet), 9u);
  EXPECT_EQ(keys_file_access::auto_mine(back.wallet), 1.5f);
  EXPECT_EQ(keys_file_access::seed_language(back.wallet), "English");
  EXPECT_EQ(keys_file_access::device_path(back.wallet), "m/44'");
  // An empty name that was written stays empty. It differs from a file with no such member, for
  // which the reader gives "default".
  EXPECT_EQ(back.wallet.device_name(), "");
  EXPECT_EQ(cryptonote::get_default_decimal_point(), decimal_before);

  crypto::chacha_key k = password_key("pw");
  cryptonote::account_keys got = keys_file_access::account(back.wallet).get_keys();
  got.decrypt(k);
  got.decrypt_viewkey(k);
  EXPECT_EQ(hex(got.m_spend_secret_key), hex(w.clear.m_spend_secret_key));
  EXPECT_EQ(hex(got.m_view_secret_key), hex(w.clear.m_view_secret_key));
  EXPECT_NO_THROW(back.wallet.verify_password_with_cached_key("pw"));

  // An ASCII-armoured file reads back through the file layer.
  w.wallet.set_export_format(1);
  ASSERT_TRUE(w.wallet.store_keys(w.wallet.get_keys_file(), "pw"));
  // rfind with start 0 can match only at the beginning, so 0 means the file starts with the armour
  // header. The format is itself a stored setting, which is why the second wallet reports 1 after
  // the load.
  EXPECT_EQ(read_file(w.wallet.get_keys_file()).rfind("-----BEGIN", 0), 0u);
  keys_file_box armoured;
  armoured.wallet.prepare_file_names(dir / "w");
  EXPECT_TRUE(armoured.wallet.load_keys(armoured.wallet.get_keys_file(), "pw"));
  EXPECT_EQ(armoured.wallet.export_format(), 1u);
}

// Bodies made outside: the account record of a written file with the
// members each case gives, enciphered by the reference script.
struct outside_files
{
  // Stores the source wallet once and takes the account record out of its file. EXPECT is used
  // because the fatal ASSERT macros return from the function and cannot be used in a constructor.
  outside_files() : w(dir, "src")
  {
    EXPECT_TRUE(w.wallet.store_keys(w.wallet.get_keys_file(), "pw"));
    key_data = run("key-data " + w.wallet.get_keys_file() + " " + hex(password_key("pw")));
  }
  // Builds a JSON body from the account record plus the given members and enciphers it into a keys
  // file, whose path it returns. The members are raw JSON text starting with a comma, or empty,
  // and must hold no single quote since they are shell-quoted with those. Calls that keep the
  // default name overwrite the same file, so each file must be loaded before the next is made.
  std::string make(const std::string &members, const std::string &name = "case",
                   const std::string &key_hex = "", const std::string &cipher = "20")
  {
    const std::string body = run("json-body " + key_data + " '" + members + "'");
    return make_raw(body, name, key_hex, cipher);
  }
  // Enciphers any bytes, given as hex, so a test can also make bodies that are not JSON or lack
  // the record. An empty key means the key of "pw"; cipher is the round count passed to the
  // script, "20" or "8".
  std::string make_raw(const std::string &body_hex, const std::string &name, const std::string &key_hex = "",
                       const std::string &cipher = "20")
  {
    const std::string path = dir / (name + ".keys");
    run("make " + (key_hex.empty() ? hex(password_key("pw")) : key_hex) + " " + cipher + " " + body_hex + " " +
        path);
    return path;
  }
  // Declared first because w places its files in it; key_data comes last and is filled from w's
  // file in the constructor.
  scratch_dir dir;
  open_wallet w;
  // The account record as hex, just as it stood in the written file, so its secret keys are still
  // enciphered. A body that uses it must say so with encrypted_secret_keys set to 1.
  std::string key_data;
};

// Feeds the reader bodies the present writer would not produce: absent members, older names, odd
// values and wrong types. Each case gets a fresh wallet, so no setting carries over from the one
// before.
TEST(WalletKeysFile, ReaderTakesOutsideBodies)
{
  outside_files files;
  // Appended to nearly every case so that the account's keys check out and the outcome depends on
  // the member under test alone.
  const std::string esk = ",\"encrypted_secret_keys\":1";
  const unsigned decimal_before = cryptonote::get_default_decimal_point();
  {
    keys_file_box b;
    // With only the record and the flag present, these are the values the reader settles on for
    // absent members. A file in the older bare-record form gets different ones, for example
    // always_confirm false instead of true.
    ASSERT_TRUE(b.wallet.load_keys(files.make(esk), "pw"));
    EXPECT_TRUE(keys_file_access::always_confirm(b.wallet));
    EXPECT_TRUE(keys_file_access::print_ring_members(b.wallet));
    EXPECT_EQ(b.wallet.ask_password(), 2u);
    EXPECT_EQ(keys_file_access::max_reorg(b.wallet), 100u);
    EXPECT_EQ(keys_file_access::inactivity(b.wallet), 90u);
    EXPECT_EQ(keys_file_access::lookahead_major(b.wallet), 50u);
    EXPECT_EQ(keys_file_access::auto_mine(b.wallet), FLT_MAX);
    EXPECT_EQ(b.wallet.device_name(), "default");
    EXPECT_EQ(keys_file_access::above(b.wallet), UINT64_MAX);
  }
  struct flag_case
  {
    std::string members;
    bool store_tx_info;
  };
  // The newer name wins when both are present: store_tx_info 0 beats store_tx_keys 1. The older
  // name counts when it stands alone, and with neither the setting is on.
  for (const flag_case &c : std::vector<flag_case>{{",\"store_tx_info\":0,\"store_tx_keys\":1", false},
                                                   {",\"store_tx_keys\":0", false},
                                                   {"", true}})
  {
    keys_file_box b;
    // Starts from the opposite of the expected value, so the case passes only if the load really
    // sets the flag.
    keys_file_access::store_tx_info(b.wallet) = !c.store_tx_info;
    ASSERT_TRUE(b.wallet.load_keys(files.make(c.members + esk), "pw")) << c.members;
    EXPECT_EQ(keys_file_access::store_tx_info(b.wallet), c.store_tx_info) << c.members;
  }
  {
    keys_file_box b;
    // The member's older name is still taken: a default_fee_multiplier of 3 becomes the default
    // priority 3.
    ASSERT_TRUE(b.wallet.load_keys(files.make(",\"default_fee_multiplier\":3" + esk), "pw"));
    EXPECT_EQ(keys_file_access::default_priority(b.wallet), 3u);
  }
  struct limit_case
  {
    std::string members;
    std::uint64_t above;
    bool is_explicit;
  };
  // Without the explicit flag, the first three values are read as no limit at all and become
  // UINT64_MAX, while 5000000000 is kept and marked explicit. With the flag set, 10000000000000000
  // is kept as it stands, so the flag is what tells a chosen limit from an old default.
  for (const limit_case &c : std::vector<limit_case>{
           {",\"ignore_outputs_above\":10000000000000000", UINT64_MAX, false},
           {",\"ignore_outputs_above\":100000000000000000", UINT64_MAX, false},
           {",\"ignore_outputs_above\":18446744073709551615", UINT64_MAX, false},
           {",\"ignore_outputs_above\":5000000000", 5000000000ull, true},
           {",\"ignore_outputs_above\":10000000000000000,\"ignore_outputs_above_explicit\":1",
            10000000000000000ull, true}})
  {
    keys_file_box b;
    ASSERT_TRUE(b.wallet.load_keys(files.make(c.members + esk), "pw")) << c.members;
    EXPECT_EQ(keys_file_access::above(b.wallet), c.above) << c.members;
    EXPECT_EQ(keys_file_access::above_explicit(b.wallet), c.is_explicit) << c.members;
  }
  {
    test::log_capture capture("*:DEBUG");
    // One capture serves both rounds. The message contains the value, so each round still finds
    // exactly one record of its own.
    for (const char *v : {"7", "-1"})
    {
      keys_file_box b;
      ASSERT_TRUE(b.wallet.load_keys(files.make(std::string(",\"refresh_type\":") + v + esk), "pw"));
      EXPECT_EQ(keys_file_access::refresh_type(b.wallet), tools::wallet2::RefreshOptimizeCoinbase);
      EXPECT_EQ(capture.count(el::Level::Warning, "wallet.wallet2",
                              std::string("Unknown refresh-type value (") + v + "), using default"),
                1u);
    }
  }
  {
    test::log_capture capture("*:DEBUG");
    keys_file_box b;
    // The decimal point is process-wide, so the steps here build on each other: 12 is changed to 8
    // with a warning, 5 is taken as it is, and 3 throws and leaves the 5 of the step before.
    ASSERT_TRUE(b.wallet.load_keys(files.make(",\"default_decimal_point\":12" + esk), "pw"));
    EXPECT_EQ(cryptonote::get_default_decimal_point(), 8u);
    EXPECT_EQ(capture.count(el::Level::Warning, "wallet.wallet2",
                            "Migrating legacy TWEM wallet display precision from 12 to 8 decimal places"),
              1u);
    keys_file_box c;
    ASSERT_TRUE(c.wallet.load_keys(files.make(",\"default_decimal_point\":5" + esk), "pw"));
    EXPECT_EQ(cryptonote::get_default_decimal_point(), 5u);
    keys_file_box d;
    EXPECT_THROW(d.wallet.load_keys(files.make(",\"default_decimal_point\":3" + esk), "pw"), std::exception);
    EXPECT_EQ(cryptonote::get_default_decimal_point(), 5u);
    // A read that fails later leaves the process-wide value alone.
    keys_file_box e;
    // The boolean track_uses makes the load fail although the decimal point came earlier in the
    // body. The value 2 must not have been applied by then.
    EXPECT_FALSE(e.wallet.load_keys(files.make(",\"default_decimal_point\":2,\"track_uses\":true" + esk), "pw"));
    EXPECT_EQ(cryptonote::get_default_decimal_point(), 5u);
    // Puts back the value found at the start, since later tests in the same process read it as
    // well.
    cryptonote::set_default_decimal_point(decimal_before);
  }
  {
    keys_file_box b;
    // The network type is cut to its low byte: 257 is 256 + 1, which leaves 1, the testnet, and
    // the load succeeds. The values 2 and 0 name other networks and are refused by an exception,
    // not by a false return.
    EXPECT_TRUE(b.wallet.load_keys(files.make(",\"nettype\":257" + esk), "pw"));
    keys_file_box c;
    EXPECT_EQ(thrown_text([&] { c.wallet.load_keys(files.make(",\"nettype\":2" + esk), "pw"); }),
              "Stagenet wallet cannot be opened as testnet wallet");
    keys_file_box d(false);
    EXPECT_EQ(thrown_text([&] { d.wallet.load_keys(files.make(",\"nettype\":0" + esk), "pw"); }),
              "Mainnet wallet cannot be opened as testnet wallet");
  }
  struct refusal
  {
    std::string members;
    std::string record;
  };
  // Each of these makes the load return false with one error record, not throw. Types are strict:
  // true is no integer, 1.0 is no Uint64 and 5 is no Double. The short custom key has 31
  // characters, one fewer than the 32 a key needs, and some members are demanded only because
  // another one switches them on.
  for (const refusal &c : std::vector<refusal>{
           {",\"watch_only\":true", "Field watch_only found in JSON, but not Int"},
           {",\"default_mixin\":-1", "Field default_mixin found in JSON, but not Uint"},
           {",\"refresh_height\":1.0", "Field refresh_height found in JSON, but not Uint64"},
           {",\"auto_mine_for_rpc_payment\":5", "Field auto_mine_for_rpc_payment found in JSON, but not Double"},
           {",\"seed_language\":5", "Field seed_language found in JSON, but not String"},
           {",\"multisig\":1", "Field multisig_threshold not found in JSON"},
           {",\"multisig\":1,\"multisig_threshold\":2,\"multisig_signers\":\"\\u0000x\"",
            "Field multisig_signers found in JSON, but failed to parse"},
           {",\"background_sync_type\":2,\"custom_background_key\":\"0123456789012345678901234567890\"",
            "Field custom_background_key found in JSON, but not correct length"},
           {",\"background_sync_type\":2", "Field custom_background_key not found in JSON"},
           {",\"original_keys_available\":1,\"original_address\":\"nope\",\"original_view_secret_key\":\"00\"",
            "Failed to parse original_address from JSON"}})
  {
    test::log_capture capture("*:DEBUG");
    keys_file_box b;
    EXPECT_FALSE(b.wallet.load_keys(files.make(c.members + esk), "pw")) << c.members;
    EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2", c.record), 1u) << c.members;
  }
  {
    test::log_capture capture("*:DEBUG");
    keys_file_box b;
    // The counterpart of the refusals above: 5.0 is a Double and is accepted. A custom key beside
    // sync type 1 is recorded as an error, yet the load goes on and succeeds.
    EXPECT_TRUE(b.wallet.load_keys(files.make(",\"auto_mine_for_rpc_payment\":5.0,\"background_sync_type\":1,"
                                              "\"custom_background_key\":\"x\"" +
                                              esk),
                                   "pw"));
    EXPECT_EQ(keys_file_access::auto_mine(b.wallet), 5.0f);
    EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2", "Unexpected field custom_background_key found in JSON"),
              1u);
  }
  {
    test::log_capture capture("*:DEBUG");
    keys_file_box b;
    // The body deciphers to a proper JSON object, so the password was right; the missing record is
    // a fault of the file and gives false, not invalid_password.
    EXPECT_FALSE(b.wallet.load_keys(files.make_raw(hex_text("{\"seed_language\":\"English\"}"), "nokd"), "pw"));
    EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2", "Field key_data not found in JSON"), 1u);
  }
  {
    // Clear keys read as enciphered fail the key check.
    keys_file_box b;
    b.wallet.prepare_file_names(files.dir / "w");
    // The flag says the keys are in the clear while the record holds them enciphered. The secret
    // keys then do not match the public address, and the load throws instead of opening a wallet
    // that cannot spend.
    const std::string path = files.make(",\"encrypted_secret_keys\":0");
    EXPECT_THROW(b.wallet.load_keys(path, "pw"), tools::error::wallet_files_doesnt_correspond);
  }
}

// Separates the ways an open can fail, since callers act on them differently: a wrong password, a
// file that cannot be taken apart and a file that cannot be read each have their own error.
TEST(WalletKeysFile, WrongPasswordClasses)
{
  outside_files files;
  keys_file_box b;
  EXPECT_THROW(b.wallet.load_keys(files.w.wallet.get_keys_file(), "wrong"), tools::error::invalid_password);
  crypto::chacha_key custom;
  // The reader also tries the background key derived from the password it was given. Enciphering
  // "[1]" under that key gives it valid JSON that is not an object, which must still count as a
  // wrong password.
  tools::get_custom_background_key("pw", custom, 1);
  keys_file_box c;
  EXPECT_EQ(thrown_text([&] { c.wallet.load_keys(files.make_raw(hex_text("[1]"), "arr", hex(custom)), "pw"); }),
            "invalid password");
  keys_file_box d;
  EXPECT_THROW(d.wallet.load_keys(files.make_raw("00", "short"), "pw"), tools::error::invalid_password);
  keys_file_box e;
  // Seven bytes fail while the file's outer form is being taken apart, before any key matters, so
  // this is an internal error and not a password error.
  EXPECT_EQ(thrown_text([&] { e.wallet.load_keys_buf("1234567", "pw"); }),
            "internal error: failed to deserialize keys buffer");
  keys_file_box f;
  EXPECT_THROW(f.wallet.load_keys(files.dir / "missing.keys", "pw"), tools::error::file_read_error);
}

// The background file is written with a derived key but opened with the plain text "bg": the
// reader derives the key from that text itself, and from this it knows that it has a background
// wallet.
TEST(WalletKeysFile, BackgroundFileOpensWithItsOwnPassword)
{
  scratch_dir dir;
  open_wallet w(dir);
  crypto::chacha_key custom;
  tools::get_custom_background_key("bg", custom, 1);
  keys_file_access::sync_type(w.wallet) = tools::wallet2::BackgroundSyncCustomPassword;
  const std::string bg = tools::wallet2::make_background_keys_file_name(w.wallet.get_wallet_file());
  ASSERT_TRUE(w.wallet.store_keys(bg, custom, false, true));
  keys_file_box b;
  ASSERT_TRUE(b.wallet.load_keys(bg, "bg"));
  EXPECT_TRUE(keys_file_access::background_wallet(b.wallet));
  EXPECT_TRUE(b.wallet.is_background_syncing());
  // The file does not contain this key, so the wallet can have it only from the password given to
  // load_keys.
  ASSERT_TRUE(keys_file_access::custom_key(b.wallet));
  EXPECT_EQ(hex(*keys_file_access::custom_key(b.wallet)), hex(custom));
}

TEST(WalletKeysFile, LegacyChaCha8RecordOpensAndIsRewrittenOnce)
{
  // Checks the script's ChaCha8 on its own first, so that a failure further down points to the
  // wallet and not to the tool that made the file.
  EXPECT_EQ(run("chacha8-zero"), "3e00ef2f895f40d6");
  outside_files files;
  // The record with its keys in the clear: the stream XOR undone outside.
  const crypto::chacha_key k = password_key("pw");
  cryptonote::account_keys enc = files.w.clear;
  std::string record = files.key_data;
  {
    // Find the stored (enciphered) keys in the record and put the clear ones in.
    const std::vector<std::uint8_t> raw = testref::unhex(record);
    std::string bytes(raw.begin(), raw.end());
    const std::string spend_clear(files.w.clear.m_spend_secret_key.data, 32);
    const std::string view_clear(files.w.clear.m_view_secret_key.data, 32);
    const std::size_t sp = bytes.find("m_spend_secret_key");
    const std::size_t vp = bytes.find("m_view_secret_key");
    ASSERT_NE(sp, std::string::npos);
    ASSERT_NE(vp, std::string::npos);
    // name, type byte, length varint (one byte), then the 32 bytes.
    bytes.replace(sp + 18 + 2, 32, spend_clear);
    // The view key's offset was found before the spend key was replaced. It still holds because 32
    // bytes were exchanged for 32 and nothing moved.
    bytes.replace(vp + 17 + 2, 32, view_clear);
    record = hex_text(bytes);
  }
  // The body is the bare account record with no JSON around it, enciphered with 8 rounds under the
  // key of "pw". The reader must recognise both differences from the present form.
  const std::string path = files.make_raw(record, "legacy", "", "8");
  keys_file_box b;
  b.wallet.prepare_file_names(files.dir / "legacy");
  ASSERT_TRUE(b.wallet.load_keys(path, "pw"));
  EXPECT_TRUE(keys_file_access::old_format(b.wallet));
  // A bare record carries no settings, and the values for it are not those of a JSON body with
  // absent members, where these two are true and FLT_MAX.
  EXPECT_FALSE(keys_file_access::always_confirm(b.wallet));
  EXPECT_EQ(keys_file_access::auto_mine(b.wallet), -1.0f);
  // Rewritten once, now as JSON with enciphered keys.
  const std::string out = run("inspect " + path + " " + hex(k) + " " + hex(stream_key(k)));
  EXPECT_NE(out.find("spend=" + hex(files.w.clear.m_spend_secret_key)), std::string::npos) << out;
  const std::string once = read_file(path);
  keys_file_box c;
  c.wallet.prepare_file_names(files.dir / "legacy");
  ASSERT_TRUE(c.wallet.load_keys(path, "pw"));
  // Two stores of the same wallet give different bytes, so identical bytes prove that the second
  // load did not write the file again.
  EXPECT_EQ(read_file(path), once);
  EXPECT_FALSE(keys_file_access::old_format(c.wallet));
}

// Makes the store fail at successive stages: opening the temporary file, renaming it, and checking
// the password. After each one the old file must be there byte for byte, as it may be the only
// copy of the keys.
TEST(WalletKeysFile, FailedWritesLeaveTheOldFile)
{
  scratch_dir dir;
  open_wallet w(dir);
  ASSERT_TRUE(w.wallet.store_keys(w.wallet.get_keys_file(), "pw"));
  const std::string before = read_file(w.wallet.get_keys_file());
  {
    test::log_capture capture("*:DEBUG");
    // A directory under the temporary name makes opening that file for writing fail, even for a
    // privileged user whom file permissions would not stop.
    boost::filesystem::create_directory(w.wallet.get_keys_file() + ".new");
    EXPECT_FALSE(w.wallet.store_keys(w.wallet.get_keys_file(), "pw"));
    EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2",
                            "failed to generate wallet keys file " + w.wallet.get_keys_file() + ".new"),
              1u);
    boost::filesystem::remove(w.wallet.get_keys_file() + ".new");
    EXPECT_EQ(read_file(w.wallet.get_keys_file()), before);
  }
  {
    test::log_capture capture("*:DEBUG");
    // Lets the temporary file be written and fails only the replacement. The store must then also
    // remove the temporary file, which holds key material.
    replace_seam::fail_next(1);
    EXPECT_FALSE(w.wallet.store_keys(w.wallet.get_keys_file(), "pw"));
    EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2",
                            "failed to update wallet keys file " + w.wallet.get_keys_file()),
              1u);
    EXPECT_FALSE(boost::filesystem::exists(w.wallet.get_keys_file() + ".new"));
    EXPECT_EQ(read_file(w.wallet.get_keys_file()), before);
  }
  // The password is checked before anything is written; otherwise the file would end up under a
  // password the wallet's keys are not enciphered with.
  EXPECT_THROW(w.wallet.store_keys(w.wallet.get_keys_file(), "wrong"), tools::error::invalid_password);
  EXPECT_EQ(read_file(w.wallet.get_keys_file()), before);
}

TEST(WalletKeysFile, CreateWritesKeysAndAddress)
{
  scratch_dir dir;
  open_wallet w(dir);
  w.wallet.create_keys_file(w.wallet.get_wallet_file(), false, "pw", true);
  EXPECT_TRUE(boost::filesystem::exists(w.wallet.get_keys_file()));
  // Compares the whole file, so the address must stand there alone, without even a newline after
  // it.
  EXPECT_EQ(read_file(w.wallet.get_wallet_file() + ".address.txt"),
            keys_file_access::account(w.wallet).get_public_address_str(cryptonote::TESTNET));
  EXPECT_THROW(w.wallet.create_keys_file(w.wallet.get_wallet_file(), false, "wrong", false),
               tools::error::invalid_password);
  open_wallet m(dir, "mem");
  // An empty name means a wallet without files. Nothing is written, so the wrong password, which
  // throws for the named wallet above, goes unnoticed.
  EXPECT_NO_THROW(m.wallet.create_keys_file("", false, "wrong", true));
}

// A store replaces the file by a rename, and a lock belongs to the opened file, not to its name.
// The writer therefore has to hold the lock on the new file before it takes over the name; an
// outside program tries to catch a moment when it does not.
TEST(WalletKeysFile, LockHeldAcrossRewrites)
{
  scratch_dir dir;
  open_wallet w(dir, "w", true);
  keys_file_access::initialized(w.wallet) = true;
  ASSERT_TRUE(w.wallet.store_keys(w.wallet.get_keys_file(), "pw"));
  ASSERT_TRUE(w.wallet.lock_keys_file());
  // Another process tries for the lock: 1 means it was refused, 0, as after deinit below, that it
  // got it.
  EXPECT_EQ(flock_exit(w.wallet.get_keys_file()), 1);
  ASSERT_TRUE(w.wallet.store_keys(w.wallet.get_keys_file(), "pw"));
  EXPECT_TRUE(w.wallet.is_keys_file_locked());
  EXPECT_EQ(flock_exit(w.wallet.get_keys_file()), 1);

  open_wallet other(dir, "w");
  // True does not mean that the lock was obtained. The first wallet still holds it, so only
  // is_keys_file_locked tells which wallet has it.
  EXPECT_TRUE(other.wallet.lock_keys_file());
  EXPECT_FALSE(other.wallet.is_keys_file_locked());

  const std::string got = dir / "got";
  const std::string stop = dir / "stop";
  const std::string tries = dir / "tries";
  // As another wallet program would: a lock counts only when the name still
  // leads to the locked file (the writer renames a locked copy over it). Each
  // try adds a byte to `tries`.
  const std::string f = w.wallet.get_keys_file();
  // Each round opens the file by name on descriptor 9 and tries the lock without waiting. A
  // success counts only if the inode behind the name is still the one behind the descriptor;
  // otherwise the lock is on a file already replaced. Closing the descriptor gives up the lock,
  // and the final echo adds the one byte that tried() counts.
  const std::string loop = "while [ ! -e '" + stop + "' ]; do exec 9<'" + f + "' && if flock -n 9 && [ \"$(stat -c %i '" +
                           f + "')\" = \"$(stat -L -c %i /dev/fd/9)\" ]; then echo got >> '" + got +
                           "'; fi; exec 9<&-; echo >> '" + tries + "'; done";
  // The size of the file is the number of rounds, one newline each. Before the first round the
  // file does not exist; the error code then yields 0 instead of an exception.
  const auto tried = [&] {
    boost::system::error_code ec;
    const auto n = boost::filesystem::file_size(tries, ec);
    return ec ? 0u : static_cast<std::size_t>(n);
  };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
  {
    execl("/bin/sh", "sh", "-c", loop.c_str(), static_cast<char *>(nullptr));
    // Reached only if the shell could not be started. _exit ends the child at once, without
    // running the test program's exit handlers or flushing its buffers a second time.
    _exit(127);
  }
  {
    // The loop ends on every way out of this block, failures included.
    struct stopper
    {
      std::string stop;
      pid_t child;
      // The stop file has to exist before the wait, as the loop ends only when it sees that file
      // and waitpid would otherwise block for good. Waiting also ensures that the child is done
      // before its results are examined.
      ~stopper()
      {
        std::ofstream(stop).put('x');
        int status = 0;
        waitpid(child, &status, 0);
      }
    } stop_loop{stop, child};
    const crypto::chacha_key k = password_key("pw");
    // Most rewrites go through the file writer with the data made once: the
    // lock's hand-over is the writer's, and deriving the key for each one
    // would only slow the rewrites down. Every fiftieth is a whole store.
    const std::optional<tools::wallet2::keys_file_data> data = w.wallet.get_keys_file_data(k, false, false);
    ASSERT_TRUE(data);
    crypto::secret_key spend;
    // At least 200 rewrites, and on until the outside program has tried as
    // often, however slowly a busy machine runs it.
    for (int i = 0; i < 200 || tried() < 200; ++i)
    {
      // Rounds 0, 50, 100 and so on derive the key and store in full, then check the password,
      // because reading the file back must not drop the lock either.
      if (i % 50 == 0)
      {
        EXPECT_TRUE(w.wallet.store_keys(w.wallet.get_keys_file(), k));
        EXPECT_TRUE(w.wallet.verify_password("pw", spend));
      }
      else
      {
        EXPECT_TRUE(w.wallet.store_keys_file_data(w.wallet.get_keys_file(), *data));
      }
      // Round 100 is also a full store, so the file was good a moment ago. Truncating in place
      // keeps the same inode and thus the lock, and round 101 replaces the damaged file with a
      // good one.
      if (i == 100)
      {
        // A damaged file written in place makes the check throw; the lock
        // must stay through it.
        std::ofstream(w.wallet.get_keys_file(), std::ios::trunc) << "1234567";
        EXPECT_THROW(w.wallet.verify_password("pw", spend), tools::error::wallet_internal_error);
      }
    }
    EXPECT_TRUE(w.wallet.is_keys_file_locked());
  }
  // Examined only after the block has ended the loop, so no round is still running. If the file
  // exists, the outside program held a valid lock at least once.
  EXPECT_FALSE(boost::filesystem::exists(got));

  // Deinit gives up the lock, and the flag set at the top marks the wallet as initialized for it.
  // The outside attempt that follows must succeed.
  EXPECT_TRUE(w.wallet.deinit());
  EXPECT_EQ(flock_exit(w.wallet.get_keys_file()), 0);
}

// A wrong password whose key happens to decipher the account data into a
// JSON value that is no object ("5" before a zero byte) is still a wrong
// password, not an internal error: callers tell the two apart.
TEST(WalletKeysFile, AWrongPasswordThatDeciphersToAJsonValueIsAWrongPassword)
{
  scratch_dir dir;
  {
    open_wallet w(dir);
    w.wallet.store();
    std::optional<tools::wallet2::keys_file_data> forged = w.wallet.get_keys_file_data(password_key("pw"), false, false);
    ASSERT_TRUE(forged);
    // The last key a load tries on a body that is neither JSON nor the old
    // form is the background key of the password given.
    crypto::chacha_key background;
    tools::get_custom_background_key("not the password", background, 1);
    // The same length as the real account data, because the cipher text is written over that
    // buffer; the bytes after the '5' remain zero.
    std::string plain(forged->account_data.size(), '\0');
    plain[0] = '5';
    // Enciphers under the background key of the wrong password with the file's own IV. A load with
    // that password thus deciphers exactly this text, without a search for a password that does so
    // by chance.
    crypto::chacha20(plain.data(), plain.size(), background, forged->iv, forged->account_data.data());
    ASSERT_TRUE(w.wallet.store_keys_file_data(w.wallet.get_keys_file(), *forged));
    EXPECT_TRUE(w.wallet.deinit());
  }
  keys_file_box opened;
  EXPECT_THROW(opened.wallet.load(dir / "w", "not the password"), tools::error::invalid_password);
}

TEST(WalletKeysFile, PasswordCheckAndDeviceQuery)
{
  scratch_dir dir;
  open_wallet w(dir);
  ASSERT_TRUE(w.wallet.store_keys(w.wallet.get_keys_file(), "pw"));
  crypto::secret_key spend;
  ASSERT_TRUE(w.wallet.verify_password("pw", spend));
  EXPECT_EQ(hex(spend), hex(w.clear.m_spend_secret_key));
  // A wrong password also wipes the output, so the spend key found by the call before cannot be
  // taken for the result of this one.
  EXPECT_FALSE(w.wallet.verify_password("wrong", spend));
  EXPECT_EQ(hex(spend), std::string(64, '0'));

  const std::string watch = dir / "watch.keys";
  ASSERT_TRUE(w.wallet.store_keys(watch, "pw", true));
  hw::device &dev = hw::get_device("default");
  // The third argument says that the caller accepts a file without a spend key. Without it, the
  // zero key fails against the public key and the check returns false, although the password is
  // right.
  EXPECT_FALSE(tools::wallet2::verify_password(watch, "pw", false, dev, 1, spend));
  EXPECT_TRUE(tools::wallet2::verify_password(watch, "pw", true, dev, 1, spend));
  EXPECT_EQ(hex(spend), std::string(64, '0'));

  crypto::chacha_key custom;
  tools::get_custom_background_key("bg", custom, 1);
  const std::string bg = dir / "bg.keys";
  ASSERT_TRUE(w.wallet.store_keys(bg, custom, false, true));
  // A background file passes even without that allowance, since its missing spend key is expected;
  // the caller sees the difference only in the zero key it gets back.
  EXPECT_TRUE(tools::wallet2::verify_password(bg, "bg", false, dev, 1, spend));
  EXPECT_EQ(hex(spend), std::string(64, '0'));
  // query_device does not try the background key, so the password that verify_password has just
  // accepted for this file is refused here.
  hw::device::device_type bg_type = hw::device::TYPE_LEDGER;
  EXPECT_FALSE(tools::wallet2::query_device(bg_type, bg, "bg"));

  // Starts at a type the file does not have, so TYPE_SOFTWARE below can only have come from the
  // call.
  hw::device::device_type type = hw::device::TYPE_LEDGER;
  EXPECT_TRUE(tools::wallet2::query_device(type, w.wallet.get_keys_file(), "pw"));
  EXPECT_EQ(type, hw::device::TYPE_SOFTWARE);
  EXPECT_FALSE(tools::wallet2::query_device(type, w.wallet.get_keys_file(), "wrong"));
  EXPECT_EQ(thrown_text([&] { tools::wallet2::query_device(type, dir / "missing.keys", "pw"); }),
            "failed to read file \"" + (dir / "missing.keys") + "\"");
  std::ofstream(dir / "short.keys") << "1234567";
  EXPECT_EQ(thrown_text([&] { tools::wallet2::query_device(type, dir / "short.keys", "pw"); }),
            "internal error: failed to deserialize \"" + (dir / "short.keys") + "\"");

  outside_files files;
  {
    test::log_capture capture("*:DEBUG");
    EXPECT_FALSE(tools::wallet2::query_device(type, files.make(",\"key_on_device\":true"), "pw"));
    EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2", "Field key_on_device found in JSON, but not Int"), 1u);
    EXPECT_TRUE(tools::wallet2::query_device(type, files.make(",\"key_on_device\":1", "dev"), "pw"));
    EXPECT_EQ(type, hw::device::TYPE_LEDGER);
  }
  {
    test::log_capture capture("*:DEBUG");
    // Puts a known key into spend first, so that the next call can be seen not to touch it. A
    // wrong password zeroes the output; a malformed member returns before that.
    ASSERT_TRUE(w.wallet.verify_password("pw", spend));
    EXPECT_FALSE(tools::wallet2::verify_password(files.make(",\"encrypted_secret_keys\":-1", "esk"), "pw", false,
                                                 dev, 1, spend));
    // The key found before is left as it was.
    EXPECT_EQ(hex(spend), hex(w.clear.m_spend_secret_key));
    EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2", "Field encrypted_secret_keys found in JSON, but not Uint"),
              1u);
  }
}

// A keys file bound to a device: the reader brings the device up and
// compares its address before any key is used.
TEST(WalletKeysFile, ReaderBindsTheDevice)
{
  // Registered once per process: the static initializer runs a single time, so running the test
  // again does not collide with the name already taken. The device is not freed here, as the
  // registry goes on handing it out.
  static hwtest::test_device *dev = [] {
    auto *d = new hwtest::test_device();
    if (!hw::register_device("keysfiletest", d))
      throw std::runtime_error("test device name taken");
    return d;
  }();
  scratch_dir dir;
  open_wallet w(dir);
  w.wallet.device_name("keysfiletest");
  // Marks the keys as held on a device, which makes the reader look up the stored name and bring
  // that device up.
  keys_file_access::device_type(w.wallet) = hw::device::TYPE_LEDGER;
  ASSERT_TRUE(w.wallet.store_keys(w.wallet.get_keys_file(), "pw"));
  struct row
  {
    const char *operation;
    std::string text;
  };
  const std::vector<row> rows = {
      {"init", "Could not initialize the device keysfiletest"},
      {"connect", "Could not connect to the device keysfiletest"},
      {"get_public_address", "Cannot get a device address"},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.operation);
    // Clears the script of the row before, so that only this row's operation is refused and its
    // message is the one that appears.
    dev->clear_scripts();
    dev->script(r.operation, hwtest::test_device::action::refuse, 0, 1);
    keys_file_box b;
    EXPECT_EQ(thrown_text([&] { b.wallet.load_keys(w.wallet.get_keys_file(), "pw"); }), r.text);
  }
  dev->clear_scripts();

  // A value the reader does not support. The writer stores it unchecked, so the refusal has to
  // come from the load.
  keys_file_access::device_type(w.wallet) = static_cast<hw::device::device_type>(3);
  ASSERT_TRUE(w.wallet.store_keys(w.wallet.get_keys_file(), "pw"));
  keys_file_box other;
  EXPECT_EQ(thrown_text([&] { other.wallet.load_keys(w.wallet.get_keys_file(), "pw"); }),
            "hardware device not supported");
}

// A wallet whose keys file holds every secret it can: the original view key
// and a custom background key beside the account.
struct wallet_with_secrets : open_wallet
{
  explicit wallet_with_secrets(const scratch_dir &dir) : open_wallet(dir, "secrets")
  {
    keys_file_access::original_keys(wallet) = true;
    keys_file_access::original_address(wallet) = clear.m_account_address;
    // A fresh random key, not the account's own view key, so that a copy found in memory can only
    // be this secret and not the account's.
    crypto::random32_unbiased(reinterpret_cast<unsigned char *>(original_view.data));
    keys_file_access::original_view(wallet) = original_view;
    tools::get_custom_background_key("bg", custom, 1);
    keys_file_access::sync_type(wallet) = tools::wallet2::BackgroundSyncCustomPassword;
    keys_file_access::custom_key(wallet) = custom;
  }
  crypto::secret_key original_view;
  crypto::chacha_key custom;
};
} // namespace

// Reading a keys file leaves none of its secrets in freed memory: not the
// account record, not the hex of the original view key, not the custom
// background key, whichever reader takes the file.
TEST(WalletKeysFile, ReadersLeaveNoSecretInFreedMemory)
{
  // The seam inspects blocks as they are freed, which it cannot do if a sanitizer supplies the
  // allocator. The test is skipped then, as a count of zero would prove nothing.
  if (!free_seam::available())
    GTEST_SKIP() << "the allocator belongs to a sanitizer";
  scratch_dir dir;
  wallet_with_secrets w(dir);
  const crypto::secret_key &original_view = w.original_view;
  const crypto::chacha_key &custom = w.custom;
  const std::string file = w.wallet.get_keys_file();
  ASSERT_TRUE(w.wallet.store_keys(file, "pw"));

  const std::vector<std::uint8_t> record = testref::unhex(run("key-data " + file + " " + hex(password_key("pw"))));
  // Each secret is given in the form the reader handles: the record and the custom key as raw
  // bytes, the original view key as the hex text that stands in the JSON.
  const std::vector<std::string> needles = {std::string(record.begin(), record.end()), hex(original_view),
                                            std::string(custom.data(), custom.data() + custom.size())};
  const std::vector<std::size_t> none(needles.size(), 0);
  const char *names[] = {"key_data", "original_view_secret_key", "custom_background_key"};

  keys_file_box b;
  free_seam::watch(needles);
  // The result is kept in a variable and asserted after stop(), so that only the load's own frees
  // are inspected and not those of the test framework.
  const bool loaded = b.wallet.load_keys(file, "pw");
  std::vector<std::size_t> found = free_seam::stop();
  ASSERT_TRUE(loaded);
  for (std::size_t i = 0; i < needles.size(); ++i)
    EXPECT_EQ(found[i], 0u) << "load_keys: " << names[i];
  // Shows that the secrets were really read. A load that skipped them would leave nothing behind
  // and pass the counts above for the wrong reason.
  EXPECT_EQ(hex(keys_file_access::original_view(b.wallet)), hex(original_view));
  ASSERT_TRUE(keys_file_access::custom_key(b.wallet));
  EXPECT_EQ(hex(*keys_file_access::custom_key(b.wallet)), hex(custom));

  crypto::secret_key spend;
  hw::device &dev = hw::get_device("default");
  free_seam::watch(needles);
  const bool verified = tools::wallet2::verify_password(file, "pw", false, dev, 1, spend);
  hw::device::device_type type = hw::device::TYPE_LEDGER;
  const bool queried = tools::wallet2::query_device(type, file, "pw");
  found = free_seam::stop();
  EXPECT_TRUE(verified);
  EXPECT_TRUE(queried);
  EXPECT_EQ(found, none) << "password check and device query";
}

// Writing a keys file leaves no secret in freed memory either: wherever the
// growing text outgrows a block (a device name of many lengths moves the
// original view key across them), no block is freed with the key in it.
TEST(WalletKeysFile, WriterLeavesNoSecretInFreedMemory)
{
  if (!free_seam::available())
    GTEST_SKIP() << "the allocator belongs to a sanitizer";
  scratch_dir dir;
  wallet_with_secrets w(dir);
  const std::string file = w.wallet.get_keys_file();
  const std::vector<std::string> needles = {hex(w.original_view),
                                            std::string(w.custom.data(), w.custom.data() + w.custom.size())};

  // Tries 41 lengths from 0 to 1600. The key's hex text is 64 characters and each step moves it by
  // 40, so successive positions overlap, and a block edge within the range it travels falls inside
  // the key at least once.
  for (std::size_t padding = 0; padding <= 1600; padding += 40)
  {
    keys_file_access::device_name(w.wallet) = std::string(padding, 'd');
    free_seam::watch(needles);
    // As in the reader test, the store's result is asserted only after the watch has ended.
    const bool stored = w.wallet.store_keys(file, "pw");
    const std::vector<std::size_t> found = free_seam::stop();
    ASSERT_TRUE(stored);
    EXPECT_EQ(found, std::vector<std::size_t>(needles.size(), 0))
        << "original_view_secret_key, custom_background_key; device name of " << padding;
  }
}
