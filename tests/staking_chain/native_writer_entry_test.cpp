// The main network's road into native storage, with a real hard-fork state:
// from height 10,000 on, and only while both the ideal version at that
// height and the current version are 17.
#include <gtest/gtest.h>

#include <functional>

#include "cryptonote_basic/hardfork.h"
#include "cryptonote_core/twem_native_chain_writer.h"
#include "memory_chain_store.h"

namespace
{
using namespace chainfix;
namespace writer = cryptonote::twem_staking::native_chain_writer;

// A main-network store only as tall as it says, every block at one version.
class tall_store : public memory_chain_store
{
public:
  tall_store(std::uint64_t height, std::uint8_t version) : m_height(height), m_version(version) {}
  std::uint64_t height() const override { return m_height; }
  cryptonote::block get_block_from_height(const std::uint64_t &) const override
  {
    cryptonote::block b;
    b.major_version = b.minor_version = m_version;
    return b;
  }
  std::uint8_t get_hard_fork_version(std::uint64_t) const override { return m_version; }

private:
  std::uint64_t m_height;
  std::uint8_t m_version;
};

std::string failure_of(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const std::exception &e)
  {
    return e.what();
  }
  return "";
}

TEST(NativeWriterEntry, MainNetworkFromTenThousandAtVersionSeventeen)
{
  const std::string outside = "Native storage outside its scheduled network fork";
  // Past the fork rule the next refusal is the missing batch.
  const std::string past = "Native batch storage requires an active caller batch";
  struct
  {
    std::uint64_t height;
    std::uint8_t version;
    bool with_state;
    const std::string &expected;
  } cases[] = {
      {10000, 17, true, past},
      {10001, 17, true, past},
      {9999, 17, true, outside},   // the ideal version there is 16
      {10000, 16, true, outside},  // the current version is 16
      {10000, 17, false, outside},
  };
  for (const auto &c : cases)
  {
    tall_store store(c.height, c.version);
    cryptonote::HardFork state(store, 16, 0, 0, 0, 10, 0);
    ASSERT_TRUE(state.add_fork(16, 0, 0, 0));
    ASSERT_TRUE(state.add_fork(17, 10000, 100, 1));
    state.init();
    ASSERT_EQ(state.get_current_version(), c.version);
    cryptonote::block blk;
    EXPECT_EQ(failure_of([&] {
                writer::store_validated_in_batch(store, cryptonote::MAINNET, blk, {}, 0, 300000, 0, 1,
                                                 c.with_state ? &state : nullptr, 0);
              }),
              c.expected)
        << c.height << " " << int(c.version) << " " << c.with_state;
  }
}
}  // namespace
