// The funded-deposit rule's prime-order checks of ring members: a member with
// a small-order part is refused with its own result, and it still decides
// the result when a later step of the walk would fail too.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "chain_fixture.h"
#include "ringct/rctOps.h"

namespace
{
using namespace chainfix;
using ts::result;

int code(result r) { return static_cast<int>(r); }

// The point (0, -1), of order 2.
rct::key order_two()
{
  rct::key t;
  std::memset(t.bytes, 0xff, 32);
  t.bytes[0] = 0xec;
  t.bytes[31] = 0x7f;
  return t;
}

staked_chain &fixture()
{
  static staked_chain f;
  return f;
}

const cryptonote::transaction &two_inputs()
{
  static const cryptonote::transaction tx = fixture().two_input_deposit();
  return tx;
}

// What the n-th ring read (0: the first member of the first input) answers,
// counted in the walk's order: rings share members, so indices would not do.
struct tainted
{
  std::optional<int> key_at, commitment_at, locked_at, throw_at;
  bool second_image_spent = false;
};

result validate(const tainted &t)
{
  ledger_script script{fixture().chain};
  if (t.second_image_spent)
    script.mark_spent(std::get<cryptonote::txin_to_key>(two_inputs().vin[1]).k_image);
  const ts::funding_ledger inner = script.fn();
  ts::funding_ledger l = inner;
  auto reads = std::make_shared<int>(0);
  l.read_output = [inner, t, reads](std::uint64_t index, ts::funding_output &out) {
    const int n = (*reads)++;
    if (t.throw_at == n)
      throw std::runtime_error("Expired native staking chain view");
    if (!inner.read_output(index, out))
      return false;
    if (t.key_at == n)
      out.key = rct::rct2pk(rct::addKeys(rct::pk2rct(out.key), order_two()));
    if (t.commitment_at == n)
      out.commitment = rct::addKeys(out.commitment, order_two());
    if (t.locked_at == n)
      out.unlocked = false;
    return true;
  };
  std::vector<ts::lock_candidate> out;
  return ts::validate_funded_deposit(two_inputs(), fixture().ctx(), full_reserve, l, out);
}

TEST(FundedDepositPoints, SmallOrderPartsAreRefusedFirstFailureFirst)
{
  struct
  {
    const char *what;
    tainted t;
    result expected;
  } cases[] = {
      {"a key", {3, {}, {}, {}}, result::invalid_owner},
      {"a commitment", {{}, 23, {}, {}}, result::commitment_mismatch},
      {"key and commitment of one member", {5, 5, {}, {}}, result::invalid_owner},
      {"a commitment before a key", {6, 2, {}, {}}, result::commitment_mismatch},
      {"a key, then a failing read", {3, {}, {}, 9}, result::invalid_owner},
      {"a commitment, then a locked member", {{}, 1, 20, {}}, result::commitment_mismatch},
      {"a locked member, then a key", {20, {}, 12, {}}, result::locked_output},
      {"a failing read, then a commitment", {{}, 18, {}, 15}, result::invalid_terms},
      {"a key, then a spent key image", {0, {}, {}, {}, true}, result::invalid_owner},
      {"the last member's commitment", {{}, 31, {}, {}}, result::commitment_mismatch},
      {"nothing", {}, result::ok},
  };
  for (const auto &c : cases)
    EXPECT_EQ(code(c.expected), code(validate(c.t))) << c.what;
}
}  // namespace
