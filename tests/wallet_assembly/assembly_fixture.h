// The assembly tests' fixture: Alice's wallet on the shared chain.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

#include "assembly_chain.h"
#include "hoxa/hex.h"

namespace assembly_test
{
inline std::string hex_of(const void *p, std::size_t n)
{
  return hoxa::to_hex::string(hoxa::span<const std::uint8_t>(static_cast<const std::uint8_t *>(p), n));
}

// The what() of the exception f throws, "other: ..." for another class.
template <class E> std::string failure(const std::function<void()> &f)
{
  try
  {
    f();
  }
  // One handler, so that E may be std::exception itself.
  catch (const std::exception &e)
  {
    if constexpr (std::is_same<E, std::exception>::value)
      return e.what();
    else if (dynamic_cast<const E *>(&e))
      return e.what();
    return std::string("other: ") + e.what();
  }
  return "no failure";
}

// Alice's wallet refreshed from a node serving the shared chain, or a copy
// of it for tests whose sends enter the core's pool.
class wallet_on_chain : public ::testing::Test
{
protected:
  explicit wallet_on_chain(bool own_copy = false)
      : copy(own_copy ? std::make_unique<testnode::core_chain>(testnode::copy_of(c.chain)) : nullptr),
        node(copy ? *copy : c.chain)
  {
  }

  void SetUp() override
  {
    ASSERT_TRUE(node.start());
    a = std::make_unique<node_wallet>(c.alice, node.port());
    a->refresh();
    ASSERT_GE(a->wallet.m_transfers.size(), 6u);
  }

  wallet2 &w() { return a->wallet; }

  std::vector<std::vector<wallet2::ring_member_entry>> rings(const std::vector<std::size_t> &sel,
                                                               std::size_t size = 16) const
  {
    std::vector<std::vector<wallet2::ring_member_entry>> outs;
    for (const std::size_t i : sel)
      outs.push_back(c.ring_for(a->wallet.m_transfers[i].m_global_output_index, size));
    return outs;
  }

  // Builds with given rings of 16.
  void build(const std::vector<cryptonote::tx_destination_entry> &dsts, const std::vector<std::size_t> &sel,
             std::uint64_t fee, cryptonote::transaction &tx, wallet2::pending_tx &ptx)
  {
    auto outs = rings(sel);
    std::unordered_set<crypto::public_key> checked;
    w().transfer_selected_rct(dsts, sel, 15, outs, checked, fee, {}, tx, ptx,
                              {rct::RangeProofType::padded_bulletproof, 4}, true);
  }

  std::uint64_t amount_of(const std::vector<std::size_t> &sel) const
  {
    std::uint64_t s = 0;
    for (const std::size_t i : sel)
      s += a->wallet.m_transfers[i].amount();
    return s;
  }

  funded_chain &c = shared_chain();
  std::unique_ptr<testnode::core_chain> copy;
  testnode::test_node node;
  std::unique_ptr<node_wallet> a;
};
} // namespace assembly_test
