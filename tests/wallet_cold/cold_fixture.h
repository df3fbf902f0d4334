// Alice's outputs on a chain the test node serves, seen by three wallets: a
// watch-only one that follows the chain, a hot full one that follows it too,
// and a cold full one that never talks to the node. The chain is a testnet
// node core's, but for the tests that need fork heights the core never had.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "crypto/chacha.h"
#include "crypto/pow/chacha_key.h"
#include "ringct/rctOps.h"
#include "crypto/pyref.h"
#include "hoxa/hex.h"
#include "net/http.h"
#include "support/built_store.h"
#include "support/chain_builder.h"
#include "support/core_chain.h"
#include "support/test_node.h"
#include "wallet/wallet2.h"
#include "wallet/cold/wallet2_tx_sets.h"
#include "wallet/wallet_errors.h"

namespace tools
{
struct wallet2_test_access
{
  static cryptonote::account_base &account(wallet2 &w) { return w.m_account; }
  static std::size_t &lookahead_major(wallet2 &w) { return w.m_subaddress_lookahead_major; }
  static std::size_t &lookahead_minor(wallet2 &w) { return w.m_subaddress_lookahead_minor; }
  static bool &watch_only(wallet2 &w) { return w.m_watch_only; }
  static bool &store_tx_info(wallet2 &w) { return w.m_store_tx_info; }
  static std::uint64_t kdf_rounds(wallet2 &w) { return w.m_kdf_rounds; }
  static std::unique_ptr<ringdb> &ring_db(wallet2 &w) { return w.m_ringdb; }
  static void use_device(wallet2 &w, hw::device &dev) { w.m_account.get_keys_mutable().set_device(dev); }
  static std::string cache_bytes(const wallet2 &w)
  {
    hoxa::wiped_string body;
    if (!store_cache_body(w, body))
      throw std::runtime_error("cache body not written");
    return std::string(body.data(), body.size());
  }
};
} // namespace tools

namespace cold_test
{
using access = tools::wallet2_test_access;
using tools::wallet2;

template <class T> std::string hex_of(const T &v)
{
  return hoxa::to_hex::string(hoxa::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(&v), sizeof(v)));
}
inline std::string hex_str(const std::string &s) { return hoxa::to_hex::string(hoxa::to_byte_span(s)); }

// The what() of the exception f throws, "other: ..." for another class.
template <class E> std::string failure(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const E &e)
  {
    return e.what();
  }
  catch (const std::exception &e)
  {
    return std::string("other: ") + e.what();
  }
  return "no failure";
}

// The what() of whatever f throws.
inline std::string what_of(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const std::exception &e)
  {
    return e.what();
  }
  return "no failure";
}

inline bool has(const std::string &what, const std::string &part) { return what.find(part) != std::string::npos; }

inline cryptonote::account_public_address address_of(const cryptonote::account_base &a,
                                                     const cryptonote::subaddress_index &i)
{
  return a.get_keys().get_device().get_subaddress(a.get_keys(), i);
}

template <class Chain> struct cold_chain_on
{
  cryptonote::account_base alice, carol;
  Chain chain;
  std::uint64_t unit = 0;

  template <class Options> explicit cold_chain_on(const Options &chain_options) : chain(chain_options)
  {
    constexpr bool on_core = std::is_base_of_v<testnode::core_chain, Chain>;
    alice.generate();
    carol.generate();
    const auto &carol_main = carol.get_keys().m_account_address;
    chain.add_blocks(3, carol_main);
    // The core's coinbases wait 60 blocks.
    chain.add_blocks(on_core ? 78 : 20, testnode::throwaway_address());
    unit = chain.block_at(1).blk.miner_tx.vout[0].amount / 40;
    const auto at = [&](std::uint32_t minor, std::uint64_t amount) {
      return testnode::to(address_of(alice, {0, minor}), amount, minor != 0);
    };
    const auto pay = [&](std::uint64_t height, std::vector<cryptonote::tx_destination_entry> d) {
      std::uint64_t sent = 0;
      for (const auto &e : d)
        sent += e.amount;
      const std::uint64_t mined = chain.block_at(height).blk.miner_tx.vout[0].amount;
      d.push_back(testnode::to(carol_main, mined - sent - unit));
      return chain.transfer(carol.get_keys(), height, 0, d, carol_main).tx;
    };
    chain.add_block(testnode::throwaway_address(), {pay(1, {at(0, 12 * unit), at(1, 3 * unit), at(1, 4 * unit)})});
    chain.add_blocks(2, testnode::throwaway_address());
    chain.add_block(testnode::throwaway_address(), {pay(2, {at(0, 8 * unit), at(2, 5 * unit)})});
    chain.add_blocks(15, testnode::throwaway_address());
  }

  // A copy of a built testnet store, with the accounts its builder kept.
  explicit cold_chain_on(const testnode::built_store &built)
      : chain(testnode::copy_of(built))
  {
    testnode::state_reader r(built);
    alice = r.account();
    carol = r.account();
    unit = r.pod<std::uint64_t>();
  }

  // What a copy needs beside the store.
  std::string state() const
  {
    return testnode::state_writer(chain).account(alice).account(carol).pod(unit).str();
  }
};

using cold_chain = cold_chain_on<testnode::core_chain>;
using synthetic_cold_chain = cold_chain_on<testnode::chain_builder>;

// Built by the first test process, copied by every other.
inline const testnode::built_store &built_cold_store()
{
  static const testnode::built_store b =
      testnode::built_fixture<cold_chain>("cold", testnode::core_chain_options{testnode::core_mode::testnet});
  return b;
}

inline cold_chain &shared_chain()
{
  static cold_chain c(built_cold_store());
  return c;
}

inline synthetic_cold_chain &synthetic_chain()
{
  static synthetic_cold_chain c(cryptonote::TESTNET);
  return c;
}

struct wallet_of
{
  // A wallet of the account; a watch-only one keeps only the view key.
  wallet_of(const cryptonote::account_base &account, bool watch_only)
  {
    if (watch_only)
    {
      cryptonote::account_base view_only;
      view_only.create_from_viewkey(account.get_keys().m_account_address, account.get_keys().m_view_secret_key);
      access::account(wallet) = view_only;
      access::watch_only(wallet) = true;
    }
    else
      access::account(wallet) = account;
    access::account(wallet).set_createtime(0);
    access::lookahead_major(wallet) = 2;
    access::lookahead_minor(wallet) = 5;
    wallet.setup_new_blockchain();
  }
  void connect(std::uint16_t port)
  {
    wallet.set_daemon("127.0.0.1:" + std::to_string(port), std::nullopt, true,
                      hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, "");
  }
  void refresh()
  {
    std::uint64_t fetched = 0;
    bool received = false;
    wallet.refresh(true, 0, fetched, received);
  }
  wallet2 wallet{cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>()};
};

// A scratch directory removed with the fixture.
struct scratch_dir
{
  scratch_dir()
  {
    char templ[] = "/tmp/wallet_cold_XXXXXX";
    path = mkdtemp(templ);
  }
  ~scratch_dir()
  {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string operator/(const std::string &name) const { return path + "/" + name; }
  std::string path;
};

inline std::string read_file(const std::string &path)
{
  std::string s;
  if (!wallet2::load_from_file(path, s))
    throw std::runtime_error("cannot read " + path);
  return s;
}

// The raw bytes of a file, armour and all.
inline std::string raw_file(const std::string &path)
{
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (!f)
    throw std::runtime_error("cannot open " + path);
  std::string s;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
    s.append(buf, n);
  std::fclose(f);
  return s;
}

inline void write_file(const std::string &path, const std::string &bytes)
{
  std::FILE *f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The export key of a wallet's files, from its view secret key.
inline std::string export_key_hex(wallet2 &w)
{
  crypto::chacha_key key;
  const crypto::secret_key &view = w.get_account().get_keys().m_view_secret_key;
  crypto::generate_chacha_key(&view, sizeof(view), key, access::kdf_rounds(w));
  return hoxa::to_hex::string(hoxa::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(&key), 32));
}

inline std::vector<std::string> cold_ref(const std::string &args, const std::string &input = "")
{
  return testref::run_script(COLD_REF_SCRIPT, args, input);
}

// A node serving the chain, a watch-only wallet and a hot full wallet
// refreshed from it, and a cold full wallet that never saw it.
template <class C, C &(*chain_of)()> class on_chain_of : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(node->start());
    watch.connect(node->port());
    watch.refresh();
    hot.connect(node->port());
    hot.refresh();
    cold.wallet.set_offline(true);
    ASSERT_EQ(5u, w().m_transfers.size());
  }
  wallet2 &w() { return watch.wallet; }
  wallet2 &h() { return hot.wallet; }
  wallet2 &f() { return cold.wallet; }

  // Moves every output to the cold wallet.
  void outputs_to_cold() { ASSERT_EQ(w().m_transfers.size(), f().import_outputs_from_str(w().export_outputs_to_str(true))); }

  C &c = chain_of();
  std::unique_ptr<testnode::test_node> node = std::make_unique<testnode::test_node>(c.chain);
  wallet_of watch{c.alice, true};
  wallet_of hot{c.alice, false};
  wallet_of cold{c.alice, false};
  scratch_dir dir;
};

using on_chain = on_chain_of<cold_chain, shared_chain>;
using on_synthetic_chain = on_chain_of<synthetic_cold_chain, synthetic_chain>;
} // namespace cold_test
