/*
 * Checks how the wallet lists the stakes it tracks, which node answers about a stake it accepts,
 * and how a fee is rounded from a weight. The ordering test writes positions straight into a bare
 * wallet's map, while the fixture tests use stakes that a refresh found on the chain. For the
 * refusals, a hook on the test node alters an otherwise honest answer and the wallet's error text
 * is compared. A hook stays in place until it is replaced, so it has to be cleared before a check
 * that does not want it.
 */
#include <cctype>
#include <cstring>

#include "staking_fixture.h"

namespace
{
using namespace stakingtest;

const std::string inconsistent = "The node returned inconsistent deposit details.";
const std::string tips = "The node and wallet have different tips. Refresh and try again.";
const std::string unverified = "Could not verify this deposit with the node.";

// The first byte sets the order between ids. It is passed unsigned so that values above 0x7f can
// be written plainly.
wallet2::twem_stake_position position(std::uint8_t first_byte, std::uint64_t index, std::uint64_t height)
{
  wallet2::twem_stake_position p;
  p.deposit_txid.data[0] = static_cast<char>(first_byte);
  p.deposit_txid.data[31] = 7;
  p.output_index = index;
  p.height = height;
  return p;
}

TEST(twem_owned_stakes, newest_first_then_txid_then_index)
{
  wallet2 w(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
  EXPECT_TRUE(w.twem_owned_stakes().empty());
  auto &map = access::positions(w);
  // Heights order these as 9, then the three at 5, then 2, so 0xff comes last despite having the
  // largest id. Within height 5, 0x90 precedes 0x10, which holds only if bytes compare as
  // unsigned, and index 3 precedes index 1.
  const wallet2::twem_stake_position in[] = {position(0x10, 0, 5), position(0x90, 1, 5), position(0x90, 3, 5),
                                             position(0x7f, 0, 9), position(0xff, 0, 2)};
  for (const auto &p : in)
    map[wallet2::twem_stake_position::key_of(p.deposit_txid, p.output_index)] = p;
  // A stake with a withdrawal recorded stays in the list and keeps its place.
  map[wallet2::twem_stake_position::key_of(in[4].deposit_txid, 0)].withdrawal_txid.data[0] = 1;
  const auto out = w.twem_owned_stakes();
  ASSERT_EQ(5u, out.size());
  const std::pair<std::uint8_t, std::uint64_t> order[] = {{0x7f, 0}, {0x90, 3}, {0x90, 1}, {0x10, 0}, {0xff, 0}};
  for (std::size_t i = 0; i < 5; ++i)
  {
    EXPECT_EQ(order[i].first, static_cast<std::uint8_t>(out[i].deposit_txid.data[0])) << i;
    EXPECT_EQ(order[i].second, out[i].output_index) << i;
  }
  EXPECT_EQ(1, out[4].withdrawal_txid.data[0]);
}

TEST_F(core_staking_wallet, refresh_finds_the_deposits_of_one_block)
{
  const auto stakes = w().twem_owned_stakes();
  ASSERT_EQ(3u, stakes.size());
  for (std::size_t i = 1; i < stakes.size(); ++i)
  {
    EXPECT_EQ(c.deposit_height, stakes[i].height);
    // The stakes share one height, so the txid alone decides their order, largest first.
    EXPECT_GT(std::memcmp(stakes[i - 1].deposit_txid.data, stakes[i].deposit_txid.data, 32), 0);
  }
}

TEST_F(core_staking_wallet, stake_state_of_a_deposit)
{
  const auto &pos = access::positions(w()).at(wallet2::twem_stake_position::key_of(c.txid_of(c.deposit), c.deposit.out));
  const auto r = w().twem_stake_state(pos);
  EXPECT_TRUE(r.found);
  EXPECT_EQ(std::to_string(c.deposit_principal), r.principal_atomic);
  EXPECT_EQ("1000000", r.agreed_reward_atomic);
  EXPECT_EQ(c.deposit_height, r.opened_height);
  EXPECT_FALSE(r.reward_claimable);
  // The newest request shows that the state was asked of the node, and for this very txid.
  const auto reqs = node.requests();
  EXPECT_EQ("json_rpc:get_twem_stake", reqs.back().route);
  EXPECT_NE(std::string::npos, reqs.back().body.find("\"txid\": \"" + hex_of(pos.deposit_txid) + "\""));
}

TEST_F(core_staking_wallet, stake_state_refusals)
{
  const auto pos = access::positions(w()).at(wallet2::twem_stake_position::key_of(c.txid_of(c.deposit), c.deposit.out));
  using hook = testnode::test_node::stake_hook;
  // Each hook starts from the true answer, so a refusal comes from what the hook changed.
  // Boundaries are tried on both sides: a chain time equal to opened_at passes and one second less
  // does not. Amounts must match as text, so a leading zero is refused though the number is the
  // same.
  const struct
  {
    const char *name;
    hook h;
    std::string expected;
  } cases[] = {
      {"as the chain says", nullptr, "no failure"},
      {"busy", [](auto &r) { r.status = "BUSY"; }, unverified},
      {"node a block ahead", [](auto &r) { ++r.height; }, tips},
      {"height 0", [](auto &r) { r.height = 0; }, tips},
      {"upper-case tip",
       [](auto &r) {
         // toupper is undefined for negative values, hence the cast to unsigned char first.
         for (char &ch : r.tip_hash)
           ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
       },
       tips},
      {"not found", [](auto &r) { r.found = false; }, inconsistent},
      {"other height", [](auto &r) { ++r.opened_height; }, inconsistent},
      {"other term", [](auto &r) { r.term_days = 90; }, inconsistent},
      {"leading zero", [](auto &r) { r.principal_atomic = "0" + r.principal_atomic; }, inconsistent},
      {"other reward", [](auto &r) { r.agreed_reward_atomic = "1000001"; }, inconsistent},
      {"unlock a second late", [](auto &r) { ++r.unlock_at; }, inconsistent},
      {"unlock a second early", [](auto &r) { --r.unlock_at; }, inconsistent},
      {"chain time before opening", [](auto &r) { r.chain_time = r.opened_at - 1; }, inconsistent},
      {"chain time at opening", [](auto &r) { r.chain_time = r.opened_at; }, "no failure"},
      {"claimable before unlock", [](auto &r) { r.reward_claimable = true; }, inconsistent},
      {"claimable when settled",
       [](auto &r) {
         // At unlock_at a claimable reward would be right, so settled is the only thing wrong
         // here.
         r.chain_time = r.unlock_at;
         r.reward_claimable = true;
         r.settled = true;
       },
       inconsistent},
      {"not claimable after unlock", [](auto &r) { r.chain_time = r.unlock_at; }, inconsistent},
      {"claimable after unlock",
       [](auto &r) {
         // The unlock second itself already counts as claimable.
         r.chain_time = r.unlock_at;
         r.reward_claimable = true;
       },
       "no failure"},
      {"settled, not claimable", [](auto &r) { r.settled = true; }, "no failure"},
  };
  // This c hides the fixture's c inside the loop.
  for (const auto &c : cases)
  {
    node.set_stake_hook(c.h);
    EXPECT_EQ(c.expected, failure([&] { w().twem_stake_state(pos); })) << c.name;
  }
  // Cleared so that the offline refusal below cannot come from the last hook.
  node.set_stake_hook(nullptr);
  const std::size_t before = node.requests().size();
  w().set_offline(true);
  EXPECT_EQ(unverified, failure([&] { w().twem_stake_state(pos); }));
  EXPECT_EQ(before, node.requests().size());
}

TEST(twem_weight_fee, rounding_and_refusals)
{
  // 1500 * 20000 is already a multiple of 10000 and stays as it is, while 1501 * 3 = 4503 rounds
  // up to 10000. A mask of 1 leaves 4503 unchanged.
  EXPECT_EQ(30000000u, tools::weight_fee(1500, 20000, 10000));
  EXPECT_EQ(10000u, tools::weight_fee(1501, 3, 10000));
  EXPECT_EQ(0u, tools::weight_fee(0, 3, 10000));
  EXPECT_EQ(4503u, tools::weight_fee(1501, 3, 1));
  const std::uint64_t top = ~std::uint64_t{0};
  const auto refusal = [](std::uint64_t w, std::uint64_t b, std::uint64_t m) {
    return failure([&] { tools::weight_fee(w, b, m); });
  };
  EXPECT_EQ("Invalid staking fee estimate.", refusal(1500, 0, 10000));
  EXPECT_EQ("Invalid staking fee estimate.", refusal(1500, 20000, 0));
  // top / 2 + 1 is 2^63, and doubling it overflows the product itself. That is reported as an
  // invalid estimate, unlike an overflow in the rounding.
  EXPECT_EQ("Invalid staking fee estimate.", refusal(top / 2 + 1, 2, 1));
  EXPECT_EQ("Staking fee overflow.", refusal(top, 1, 2));
  // Rounding up adds 9999 before dividing: top - 9998 then passes 64 bits by one, while top - 9999
  // lands exactly on top.
  EXPECT_EQ("Staking fee overflow.", refusal(top - 9998, 1, 10000));
  // The largest product that still rounds up within 64 bits.
  EXPECT_EQ(top - top % 10000, tools::weight_fee(top - 9999, 1, 10000));
}
} // namespace
