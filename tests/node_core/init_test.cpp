// Start-up: the chain store's sync option (its numbers read as libc's
// strtoull reads them), the data folder and whose chain it holds, and the
// notification commands.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "common/log_capture.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/network_identity.h"
#include "cryptonote_core/node/cryptonote_core_init.h"
#include "hoxa/hex.h"
#include "node_core/node_env.h"

namespace
{
using cryptonote::db_sync_settings;
using cryptonote::parse_db_sync_mode;

// The word less a final "blocks" or "bytes", read by libc's own
// strtoull(text, &end, 0): the value and what it left unread.
std::vector<std::pair<unsigned long long, std::string>> libc_strtoull(const std::vector<std::string> &words)
{
  std::string script = "import ctypes\n"
                       "libc = ctypes.CDLL(None)\n"
                       "libc.strtoull.restype = ctypes.c_ulonglong\n"
                       "libc.strtoull.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_char_p), ctypes.c_int]\n"
                       "for w in [";
  for (const std::string &w : words)
    script += "'" + w + "',";
  script += "]:\n"
            "    for s in ('blocks', 'bytes'):\n"
            "        if w.endswith(s):\n"
            "            w = w[:-len(s)]\n"
            "            break\n"
            "    b = ctypes.create_string_buffer(w.encode())\n"
            "    end = ctypes.c_char_p()\n"
            "    v = libc.strtoull(b, ctypes.byref(end), 0)\n"
            "    print(v, '[' + end.value.decode() + ']')\n";
  const auto out = nodetest::python(script);
  std::vector<std::pair<unsigned long long, std::string>> res;
  if (!out)
    return res;
  std::istringstream lines(*out);
  unsigned long long v;
  std::string rest;
  while (lines >> v >> rest)
    res.emplace_back(v, rest.substr(1, rest.size() - 2));
  return res;
}

TEST(db_sync_mode, first_and_second_words)
{
  struct row
  {
    const char *text;
    bool given;
    int flags;
    cryptonote::blockchain_db_sync_mode mode;
    bool blocks;
    std::uint64_t threshold;
  };
  using namespace cryptonote;
  const row rows[] = {
      {"fast:async:250000000bytes", false, db_open_fast, db_defaultsync, false, 250000000},
      {"fast", true, db_open_fast, db_async, true, 1},
      {"fastest", true, db_open_fastest, db_async, true, 1000},
      {"safe:async:5", true, db_open_safe, db_nosync, true, 1},
      {"safe", false, db_open_safe, db_defaultsync, true, 1},
      {"fast:sync:100", true, db_open_fast, db_sync, true, 100},
      {"fast:async:0x10bytes", true, db_open_fast, db_async, false, 16},
      {"other:sync", true, db_open_fast, db_sync, true, 1},
      {"other", true, db_open_fast, db_defaultsync, true, 1},
      {"fastest:whatever", true, db_open_fastest, db_async, true, 1000},
      {"  fast async 7blocks  ", true, db_open_fast, db_async, true, 7},
      {"fast::", true, db_open_fast, db_async, true, 0},
      {"fastest:sync:010:extra", true, db_open_fastest, db_sync, true, 8},
      {"fast:sync:100", false, db_open_fast, db_defaultsync, true, 100},
  };
  for (const row &r : rows)
  {
    db_sync_settings s;
    std::string bad;
    ASSERT_TRUE(parse_db_sync_mode(r.text, r.given, s, bad)) << r.text;
    EXPECT_EQ(r.flags, s.db_flags) << r.text;
    EXPECT_EQ(r.mode, s.sync_mode) << r.text;
    EXPECT_EQ(r.blocks, s.sync_on_blocks) << r.text;
    EXPECT_EQ(r.threshold, s.sync_threshold) << r.text;
  }
}

TEST(db_sync_mode, third_word_read_as_libc_strtoull)
{
  const std::vector<std::string> words = {"0x10bytes", "010", "100kb", "100", "100blocks", "0x", "09",
                                          "18446744073709551615bytes", "18446744073709551616", "-1",
                                          "blocks", "bytes", "0X1fBLOCKS", "077bytes", "0x1bblocks", "0xbytes",
                                          "7bytesblocks"};
  const auto ref = libc_strtoull(words);
  ASSERT_EQ(words.size(), ref.size()) << "python3 with ctypes is needed";
  for (std::size_t i = 0; i < words.size(); ++i)
  {
    db_sync_settings s;
    std::string bad;
    const bool ok = parse_db_sync_mode("fast:async:" + words[i], true, s, bad);
    const std::string &rest = ref[i].second;
    const bool expect_ok = rest.empty();
    EXPECT_EQ(expect_ok, ok) << words[i];
    if (expect_ok)
    {
      EXPECT_EQ(ref[i].first, s.sync_threshold) << words[i];
      const bool bytes = words[i].size() >= 5 && words[i].compare(words[i].size() - 5, 5, "bytes") == 0;
      EXPECT_EQ(!bytes, s.sync_on_blocks) << words[i];
    }
    else
    {
      EXPECT_EQ(words[i], bad);
    }
  }
  // The three named cases.
  EXPECT_EQ(16u, ref[0].first);
  EXPECT_EQ(8u, ref[1].first);
  EXPECT_EQ("kb", ref[2].second);
  // Read whole, the first would be 0x10b and "ytes".
  const auto whole = libc_strtoull({"0x10b"});
  ASSERT_EQ(1u, whole.size());
  EXPECT_EQ(0x10bu, whole[0].first);
}

TEST(db_sync_mode, bad_threshold_fails_init)
{
  test::log_capture log("cn:ERROR");
  nodetest::node n;
  n.copy_chain();
  EXPECT_FALSE(n.start({"--testnet", "--db-sync-mode", "fast:async:100kb", "--check-updates", "disabled"}));
  EXPECT_EQ(1u, log.count(el::Level::Error, "cn", "Invalid db sync mode: 100kb"));
}

std::unique_ptr<cryptonote::BlockchainDB> empty_store(const std::string &dir)
{
  std::filesystem::create_directories(dir);
  auto store = std::make_unique<cryptonote::BlockchainLMDB>();
  store->open(dir, cryptonote::db_open_fast);
  return store;
}

TEST(data_folder, new_folder_gets_the_genesis)
{
  nodetest::node n;
  ASSERT_TRUE(n.start({"--testnet", "--check-updates", "disabled"}));
  EXPECT_EQ(1u, n.core->get_current_blockchain_height());
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(n.store_dir("testnet")) / "data.mdb"));
}

TEST(data_folder, existing_store_of_height_zero_passes_on_mainnet)
{
  nodetest::node n;
  empty_store(n.store_dir(""))->close();
  ASSERT_TRUE(n.start({"--check-updates", "disabled"}));
  EXPECT_EQ(cryptonote::MAINNET, n.core->get_nettype());
  const crypto::hash genesis = n.core->get_block_id_by_height(0);
  EXPECT_EQ(std::string(cryptonote::network_identity_of(0).genesis_block_id),
            hoxa::to_hex::string(hoxa::as_byte_span(genesis)));
}

TEST(data_folder, foreign_genesis_refused_on_mainnet_and_regtest)
{
  for (const char *network : {"", "fake"})
  {
    test::log_capture log("cn:ERROR");
    nodetest::node n;
    std::filesystem::create_directories(n.store_dir(network));
    chaintest::chain_env::get().copy_to(n.store_dir(network));
    std::vector<std::string> args = {"--check-updates", "disabled"};
    if (network[0])
      args.push_back("--regtest");
    EXPECT_FALSE(n.start(args)) << network;
    EXPECT_EQ(1u, log.count(el::Level::Error, "cn",
                            "This data directory does not belong to the configured VORN HTP network"))
        << network;
  }
}

TEST(data_folder, old_store_file_stops_init_with_four_warnings)
{
  test::log_capture log("cn:WARNING");
  nodetest::node n;
  std::filesystem::create_directories(std::filesystem::path(n.dir.path()) / "testnet");
  std::ofstream(std::filesystem::path(n.dir.path()) / "testnet" / "blockchain.bin") << "x";
  EXPECT_FALSE(n.start({"--testnet", "--check-updates", "disabled"}));
  std::size_t warnings = 0;
  for (const auto &r : log.records())
    warnings += r.level == el::Level::Warning && r.category == "cn";
  EXPECT_EQ(4u, warnings);
  EXPECT_EQ(1u, log.count(el::Level::Warning, "cn",
                          "convert your existing blockchain.bin to the new format. See README.md for instructions."));
}

TEST(data_folder, update_level_words)
{
  {
    nodetest::node n;
    EXPECT_TRUE(n.start({"--testnet", "--check-updates", "sometimes"}, false));
  }
  {
    test::log_capture log("cn:ERROR");
    nodetest::node n;
    EXPECT_FALSE(n.start({"--testnet", "--check-updates", "sometimes"}, true));
    EXPECT_EQ(1u, log.count(el::Level::Error, "cn", "Invalid argument to --check-updates: sometimes"));
  }
  {
    test::log_capture log("cn:ERROR");
    nodetest::node n;
    EXPECT_TRUE(n.start({"--testnet", "--check-updates", "disabled", "--block-sync-size", "4096"}));
    EXPECT_EQ(1u, log.count(el::Level::Error, "cn", "Error --block-sync-size cannot be greater than 2048"));
  }
}

// The whole lines of a file the notify commands are still writing: a last
// line without its newline may be only the start of one.
std::vector<std::string> read_lines(const std::string &path)
{
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line) && !in.eof();)
    lines.push_back(line);
  return lines;
}

TEST(notify, block_notify_script_gets_each_block_id)
{
  nodetest::node n;
  const std::string out = n.dir.file("ids.txt");
  const std::string script = n.dir.file("record.sh");
  std::ofstream(script) << "#!/bin/sh\necho \"$1\" >> " << out << "\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  ASSERT_TRUE(n.start({"--testnet", "--fixed-difficulty", "1", "--check-updates", "disabled", "--block-notify",
                       script + " %s"}));

  const auto &builder = chaintest::chain_env::get().builder;
  // The genesis block the new store got at start-up is a new block too.
  std::vector<std::string> expected = {hoxa::to_hex::string(hoxa::as_byte_span(n.core->get_block_id_by_height(0)))};
  for (std::uint64_t h = 1; h <= 4; ++h)
  {
    cryptonote::block_verification_context bvc{};
    cryptonote::pool_supplement none;
    ASSERT_TRUE(n.core->handle_single_incoming_block(builder.block_at(h).blob, nullptr, bvc, none));
    ASSERT_TRUE(bvc.m_added_to_main_chain) << h;
    expected.push_back(hoxa::to_hex::string(hoxa::as_byte_span(builder.block_at(h).id)));
  }
  // The commands run without being waited for.
  for (int i = 0; i < 200 && read_lines(out).size() < expected.size(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  std::vector<std::string> lines = read_lines(out);
  std::sort(lines.begin(), lines.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, lines);
}

TEST(notify, refused_specs_are_skipped)
{
  test::log_capture log("cn:ERROR");
  nodetest::node n;
  ASSERT_TRUE(n.start({"--testnet", "--check-updates", "disabled", "--block-notify", "", "--reorg-notify",
                       "/nonexistent/reorg %s", "--block-rate-notify", "/nonexistent/rate"}));
  EXPECT_EQ(1u, log.count(el::Level::Error, "cn", "Failed to parse block notify spec: File not found: "));
  EXPECT_EQ(1u, log.count(el::Level::Error, "cn", "Failed to parse reorg notify spec: File not found: /nonexistent/reorg"));
  EXPECT_EQ(1u,
            log.count(el::Level::Error, "cn", "Failed to parse block rate notify spec: File not found: /nonexistent/rate"));
}
} // namespace
