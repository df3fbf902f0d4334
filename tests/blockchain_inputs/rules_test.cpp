// The ring-size, version and key-image rules of each fork version, over one
// small chain object per version: they refuse before any ring member is read.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "blockchain/chain_env.h"
#include "common/log_capture.h"
#include "crypto/pyref.h"
#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/format_text.h"
#include "cryptonote_core/staking/twem_native_chain_writer.h"

namespace
{
using namespace cryptonote;

constexpr std::uint8_t first_version = 7;
constexpr std::uint8_t last_version = 17;
// An amount no output of these chains has: its inputs are unmixable.
constexpr std::uint64_t unmixable_amount = 123456789;

const char *const captured = "*:WARNING,verify:DEBUG,blockchain:DEBUG";

// Chains whose top block has the version, each under its own schedule.
class per_version : public ::testing::Test
{
protected:
  struct version_node
  {
    std::pair<std::uint8_t, std::uint64_t> schedule[4];
    test_options opts;
    chaintest::temp_dir dir;
    std::unique_ptr<chaintest::node> node;
  };

  static void SetUpTestSuite()
  {
    for (std::uint8_t v = first_version; v <= last_version; ++v)
    {
      auto n = std::make_unique<version_node>();
      // Version 17 blocks go through the native writer, which wants the
      // clock of 60 blocks before them.
      const bool native = v > 16;
      const std::uint64_t at = native ? 61 : 1;
      std::vector<std::pair<std::uint8_t, std::uint64_t>> forks{{1, 0}};
      if (native)
        forks.push_back({16, 1});
      forks.push_back({v, at});
      for (std::size_t i = 0; i < forks.size(); ++i)
        n->schedule[i] = forks[i];
      n->schedule[forks.size()] = {0, 0};
      n->opts.hard_forks = n->schedule;
      testnode::chain_builder builder(FAKECHAIN);
      builder.set_fork_table(forks);
      builder.add_blocks(at, testnode::throwaway_address());
      {
        const auto store = chaintest::open_store(n->dir.path());
        const std::uint64_t plain = native ? at : at + 1;
        chaintest::write_blocks(*store, builder, 0, plain, chaintest::unit_difficulties(at + 1));
        if (native)
        {
          const testnode::chain_block &b = builder.block_at(at);
          twem_staking::native_chain_writer::store(*store, FAKECHAIN, b.blk, {}, b.weight, b.weight, b.weight,
                                                   at + 1);
        }
        store->close();
      }
      n->node = std::make_unique<chaintest::node>(n->dir.path());
      ASSERT_TRUE(n->node->start(FAKECHAIN, &n->opts));
      ASSERT_EQ(v, n->node->chain.get_hard_fork()->get_current_version());
      nodes()[v] = std::move(n);
    }
  }
  static void TearDownTestSuite() { nodes().clear(); }

  static std::map<std::uint8_t, std::unique_ptr<version_node>> &nodes()
  {
    static std::map<std::uint8_t, std::unique_ptr<version_node>> all;
    return all;
  }
  static Blockchain &chain(std::uint8_t v) { return nodes().at(v)->node->chain; }
};

crypto::key_image image(unsigned char first_byte)
{
  crypto::key_image k;
  std::memset(&k, 0x55, sizeof(k));
  reinterpret_cast<unsigned char *>(&k)[0] = first_byte;
  return k;
}

txin_to_key ring_input(std::uint64_t amount, std::size_t size, unsigned char image_byte)
{
  txin_to_key in;
  in.amount = amount;
  in.key_offsets.assign(size, 1);
  in.key_offsets[0] = 0;
  in.k_image = image(image_byte);
  return in;
}

// A transaction of the given inputs and outputs.
transaction with_inputs(std::vector<txin_to_key> ins, std::size_t version = 2, std::size_t outputs = 2)
{
  transaction tx;
  tx.version = version;
  for (txin_to_key &in : ins)
    tx.vin.emplace_back(std::move(in));
  for (std::size_t i = 0; i < outputs; ++i)
  {
    tx_out out;
    txout_to_key key;
    std::memset(&key.key, static_cast<int>(i + 1), sizeof(key.key));
    out.target = key;
    tx.vout.push_back(out);
  }
  // No signatures to speak of, but the transaction must serialise for its
  // hash: an empty RingCT part, or empty ring signatures of the right sizes.
  tx.rct_signatures.type = rct::type_none;
  if (version == 1)
    for (const txin_v &in : tx.vin)
      tx.signatures.emplace_back(std::get<txin_to_key>(in).key_offsets.size());
  return tx;
}

bool has_text(const test::log_capture &log, const std::string &text)
{
  for (const test::log_record &r : log.records())
    if (r.text.find(text) != std::string::npos)
      return true;
  return false;
}

std::string flags_of(const tx_verification_context &tvc)
{
  std::string out;
  if (tvc.m_low_mixin)
    out += "low_mixin ";
  if (tvc.m_verification_failed)
    out += "verification_failed ";
  if (tvc.m_double_spend)
    out += "double_spend ";
  if (tvc.m_invalid_input)
    out += "invalid_input ";
  if (tvc.m_too_few_outputs)
    out += "too_few_outputs ";
  return out;
}

// Sizes 10 to 17 at versions 7 to 17, for RingCT, mixed and version-1
// transactions, against the Python model of the rule table.
TEST_F(per_version, ring_table_matches_the_reference)
{
  const std::vector<std::string> lines = testref::run_script(VORN_INPUTS_REF_SCRIPT, "ring_table");
  ASSERT_EQ(4u * 11u * 8u, lines.size());
  for (const std::string &line : lines)
  {
    SCOPED_TRACE(line);
    std::istringstream fields(line.substr(0, line.find('|')));
    std::string kind, flag;
    unsigned version = 0;
    std::size_t size = 0;
    fields >> kind >> version >> size >> flag;
    const std::string text = line.substr(line.find('|') + 1);

    std::vector<txin_to_key> ins;
    if (kind == "mixed" || kind == "mixed2")
      ins.push_back(ring_input(unmixable_amount, size, 0x10));
    ins.push_back(ring_input(0, size, 0x20));
    if (kind != "mixed")
      ins.push_back(ring_input(0, size, 0x30));
    transaction tx = with_inputs(ins, kind == "v1" ? 1 : 2);

    tx_verification_context tvc{};
    test::log_capture log(captured);
    EXPECT_FALSE(chain(static_cast<std::uint8_t>(version)).check_tx_inputs(tx, tvc));
    EXPECT_EQ(flag + " ", flags_of(tvc));
    EXPECT_TRUE(has_text(log, text));
    if (flag == "low_mixin")
    {
      EXPECT_TRUE(has_text(log, "Tx " + key_text(get_transaction_hash(tx)) + " " + text));
    }
  }
}

// Rings of 11 and 16 together: refused as varying from version 12, before
// any other ring rule; earlier the smallest ring decides.
TEST_F(per_version, varying_ring_sizes_from_version_12)
{
  for (std::uint8_t v = first_version; v <= last_version; ++v)
  {
    SCOPED_TRACE(static_cast<unsigned>(v));
    transaction tx = with_inputs({ring_input(0, 11, 0x20), ring_input(0, 16, 0x10)});
    tx_verification_context tvc{};
    test::log_capture log(captured);
    EXPECT_FALSE(chain(v).check_tx_inputs(tx, tvc));
    const bool varying = has_text(log, "has varying ring size (11-16), it should be constant");
    EXPECT_EQ(v >= 12, varying);
    EXPECT_EQ(v >= 12, tvc.m_low_mixin);
    EXPECT_EQ(v < 12, has_text(log, "Output does not exist! amount = 0"));
  }
  // No key input at all: the empty minimum and maximum differ.
  transaction none = with_inputs({});
  none.vin.emplace_back(txin_gen{3});
  tx_verification_context tvc{};
  test::log_capture log(captured);
  EXPECT_FALSE(chain(12).check_tx_inputs(none, tvc));
  EXPECT_TRUE(tvc.m_low_mixin);
  EXPECT_TRUE(has_text(log, "has varying ring size (0-1), it should be constant"));
}

TEST_F(per_version, two_outputs_from_version_12)
{
  for (std::uint8_t v : {std::uint8_t(11), std::uint8_t(12), std::uint8_t(17)})
  {
    SCOPED_TRACE(static_cast<unsigned>(v));
    transaction tx = with_inputs({ring_input(0, 11, 0x20)}, 2, 1);
    tx_verification_context tvc{};
    test::log_capture log(captured);
    EXPECT_FALSE(chain(v).check_tx_inputs(tx, tvc));
    EXPECT_EQ(v >= 12, tvc.m_too_few_outputs);
    EXPECT_EQ(v >= 12, has_text(log, "Tx " + key_text(get_transaction_hash(tx)) + " has fewer than two outputs"));
  }
}

// Key images must fall strictly as raw bytes: the first byte decides here,
// and 0x80 sorts above 0x7f (no signed compare).
TEST_F(per_version, key_images_strictly_descending)
{
  struct order_case
  {
    unsigned char first, second;
    bool sorted;
  };
  const order_case cases[] = {{0x30, 0x20, true}, {0x20, 0x30, false}, {0x20, 0x20, false},
                              {0x80, 0x7f, true}, {0x7f, 0x80, false}};
  for (const order_case &c : cases)
  {
    SCOPED_TRACE(static_cast<unsigned>(c.first) * 256 + c.second);
    transaction tx = with_inputs({ring_input(0, 16, c.first), ring_input(0, 16, c.second)});
    tx_verification_context tvc{};
    test::log_capture log(captured);
    EXPECT_FALSE(chain(17).check_tx_inputs(tx, tvc));
    EXPECT_EQ(!c.sorted, tvc.m_verification_failed);
    EXPECT_EQ(!c.sorted, has_text(log, "transaction has unsorted inputs"));
    // A sorted pair goes on to its ring members, which this chain lacks or
    // has locked.
    EXPECT_EQ(c.sorted, has_text(log, "Failed to get output keys for tx with amount = "));
  }
}

// Staking transactions never reach the ring rules: the rule engine marks
// them invalid without a word, the pool form refuses them off version 17.
TEST_F(per_version, staking_transactions_are_not_ring_spends)
{
  transaction claim = with_inputs({ring_input(0, 16, 0x20)}, 3);
  tx_verification_context tvc{};
  test::log_capture log("*:DEBUG");
  EXPECT_FALSE(chain(16).check_tx_inputs(claim, tvc));
  EXPECT_EQ("invalid_input ", flags_of(tvc));
  EXPECT_TRUE(log.records().empty());

  for (std::uint8_t v : {std::uint8_t(16), std::uint8_t(17)})
  {
    tx_verification_context pool_tvc{};
    std::uint64_t height = 7;
    crypto::hash id{};
    EXPECT_FALSE(chain(v).check_tx_inputs(claim, height, id, pool_tvc));
    EXPECT_EQ("", flags_of(pool_tvc));
  }
}

// With staking on at version 17 the pool form hands staking transactions to
// the staking rules over a view of the store; a refusal there is a plain
// false, with no flag and no exception.
TEST(staking_inputs, refused_by_the_staking_rules)
{
  const std::pair<std::uint8_t, std::uint64_t> schedule[] = {{1, 0}, {16, 1}, {17, 61}, {0, 0}};
  testnode::chain_builder builder(FAKECHAIN);
  builder.set_fork_table({{1, 0}, {16, 1}, {17, 61}});
  account_base alice;
  alice.generate();
  builder.add_blocks(2, alice.get_keys().m_account_address);
  builder.add_blocks(59, testnode::throwaway_address());
  chaintest::temp_dir dir;
  {
    const auto store = chaintest::open_store(dir.path());
    chaintest::write_blocks(*store, builder, 0, 61, chaintest::unit_difficulties(62));
    const testnode::chain_block &b = builder.block_at(61);
    twem_staking::native_chain_writer::store(*store, FAKECHAIN, b.blk, {}, b.weight, b.weight, b.weight, 62);
    store->close();
  }
  chaintest::node node(dir.path());
  test_options opts;
  opts.hard_forks = schedule;
  opts.twem_test_mode = 3;
  ASSERT_TRUE(node.start(FAKECHAIN, &opts));
  ASSERT_EQ(17, node.chain.get_hard_fork()->get_current_version());
  ASSERT_TRUE(node.chain.allows_twem_staking_pool(17));

  // A deposit whose rings take outputs that are still locked, the same in
  // pruned form, and a claim of nothing.
  transaction deposit = builder.stake(alice.get_keys(), {1, 0, 0}, 1000000000, 30, 1000000).tx;
  transaction pruned = deposit;
  pruned.pruned = true;
  transaction claim = with_inputs({ring_input(0, 16, 0x20)}, 3);
  for (transaction *tx : {&deposit, &pruned, &claim})
  {
    tx_verification_context tvc{};
    std::uint64_t height = 7;
    crypto::hash id{};
    EXPECT_FALSE(node.chain.check_tx_inputs(*tx, height, id, tvc));
    EXPECT_EQ("", flags_of(tvc));
    // The rule engine itself never takes them.
    EXPECT_FALSE(node.chain.check_tx_inputs(*tx, tvc));
    EXPECT_EQ("invalid_input ", flags_of(tvc));
  }
}

TEST(transaction_version, leading_varint_of_the_blob)
{
  struct version_case
  {
    std::string blob;
    bool throws;
    std::uint64_t version;
  };
  const version_case cases[] = {
      {"", true, 0},
      {std::string("\x80\x00", 2), true, 0},
      {"\x80", false, 0},
      {"\x02", false, 2},
      {"\x02\xff", false, 2},
      {"\x81\x01", false, 129},
      {std::string("\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 10), false, ~std::uint64_t(0)},
      {std::string("\xff\xff\xff\xff\xff\xff\xff\xff\xff\x02", 10), true, 0},
  };
  for (const version_case &c : cases)
  {
    SCOPED_TRACE(testref::hex(c.blob.data(), c.blob.size()));
    if (c.throws)
    {
      try
      {
        Blockchain::get_transaction_version(c.blob);
        ADD_FAILURE() << "no exception";
      }
      catch (const std::runtime_error &e)
      {
        EXPECT_STREQ("Internal error getting transaction version", e.what());
      }
    }
    else
      EXPECT_EQ(c.version, Blockchain::get_transaction_version(c.blob));
  }
}
} // namespace
