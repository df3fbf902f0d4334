// Refresh core: the short chain history sent with block requests.
#include <algorithm>
#include <iterator>

#include "wallet/wallet2_internal.h"
#include "wallet/wallet2.h"

namespace tools
{
void drop_from_short_history(std::list<crypto::hash> &short_chain_history, std::size_t n)
{
  if (short_chain_history.size() <= n)
    return;
  // The last id stays and the n before it go: with n = 3, A B C D E becomes A E. The size check
  // above keeps first inside the list.
  auto last = std::prev(short_chain_history.end());
  auto first = last;
  std::advance(first, -static_cast<std::ptrdiff_t>(n));
  short_chain_history.erase(first, last);
}

void wallet2::get_short_chain_history(std::list<crypto::hash> &ids, std::uint64_t granularity) const
{
  const std::uint64_t offset = m_blockchain.offset();
  const std::uint64_t top = std::max<std::uint64_t>(m_blockchain.size() / granularity * granularity, offset);
  const std::uint64_t n = top - offset;
  const bool stores_ids = m_blockchain.size() > offset;
  if (n == 0)
  {
    if (stores_ids)
      ids.push_back(m_blockchain[offset]);
    ids.push_back(m_blockchain.genesis());
    return;
  }

  // Eleven ids one apart below the top, then gaps doubling each time.
  std::uint64_t back = 1, step = 1, count = 0;
  // With offset 0 and 20 ids at granularity 1, this gives heights 19 down to 9, then 7 and 3. The
  // bound back < n stops short of the offset block, which is added once after the loop.
  while (back < n)
  {
    ids.push_back(m_blockchain[top - back]);
    if (count < 10)
      ++back;
    else
      back += (step *= 2);
    ++count;
  }
  ids.push_back(m_blockchain[offset]);
  if (offset > 0)
    ids.push_back(m_blockchain.genesis());
}
} // namespace tools
