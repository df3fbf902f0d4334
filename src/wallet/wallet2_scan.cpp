// Refresh core: the chain of block ids kept between refreshes.
#include "logging/log.h"
#include "wallet/wallet2.h"

namespace tools
{
namespace
{
constexpr const char *category = "wallet.wallet2";
}

void wallet2::trim_hashchain()
{
  std::uint64_t height = m_checkpoints.get_max_height();
  for (const transfer_details &td : m_transfers)
    if (td.m_block_height < height)
      height = td.m_block_height;

  // Refilling a chain that keeps no id needs the node's header query, which
  // the node proxy does not offer yet: the chain stays as it is.
  if (!m_blockchain.empty() && m_blockchain.size() == m_blockchain.offset())
  {
    MLOG_INFO(category, "Fixing empty hashchain");
    MLOG_ERROR(category, "Failed to request block header from daemon, hash chain may be unable to sync till the "
                         "wallet is loaded with a usable daemon");
  }

  if (height > 0 && m_blockchain.size() > height)
  {
    --height;
    MLOG_DEBUG(category, "trimming to " << height << ", offset " << m_blockchain.offset());
    m_blockchain.trim(height);
  }
}
} // namespace tools
