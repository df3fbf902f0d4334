// Refresh core: the chain of block ids kept between refreshes.
#include <optional>
#include <stdexcept>
#include <string>

#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "logging/log.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_log.h"

namespace tools
{
void wallet2::trim_hashchain()
{
  std::uint64_t height = m_checkpoints.get_max_height();
  for (const transfer_details &td : m_transfers)
    if (td.m_block_height < height)
      height = td.m_block_height;

  // A chain that keeps no id cannot say where the next refresh starts: ask
  // the node for the id of its top block.
  if (!m_blockchain.empty() && m_blockchain.size() == m_blockchain.offset())
  {
    MLOG_INFO(category, "Fixing empty hashchain");
    try
    {
      cryptonote::block_header_response header;
      const std::optional<std::string> failure =
          m_node_rpc_proxy.get_block_header_by_height(m_blockchain.size() - 1, header);
      if (failure)
        throw std::runtime_error("Failed to request block header by height");
      crypto::hash id;
      if (!hoxa::from_hex::to_buffer(hoxa::as_mut_byte_span(id), header.hash))
        throw std::runtime_error("Bad block hash from daemon");
      m_blockchain.restore_last(id);
    }
    catch (const std::exception &)
    {
      MLOG_ERROR(category, "Failed to request block header from daemon, hash chain may be unable to sync till the "
                           "wallet is loaded with a usable daemon");
    }
  }

  if (height > 0 && m_blockchain.size() > height)
  {
    --height;
    MLOG_DEBUG(category, "trimming to " << height << ", offset " << m_blockchain.offset());
    m_blockchain.trim(height);
  }
}
} // namespace tools
