// The known block-hash chain: the hashes from `offset` upwards, with the hash
// of block 0 kept apart once the front of the chain has been trimmed away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "crypto/hash.h"

namespace tools
{
class hashchain
{
public:
  hashchain() : m_genesis(crypto::null_hash), m_offset(0) {}

  std::size_t size() const { return m_blockchain.size() + m_offset; }
  std::size_t offset() const { return m_offset; }
  const crypto::hash &genesis() const { return m_genesis; }
  bool empty() const { return m_blockchain.empty() && m_offset == 0; }
  bool is_in_bounds(std::size_t idx) const { return idx >= m_offset && idx < size(); }

  // Heights below offset() are not held; callers check is_in_bounds first.
  const crypto::hash &operator[](std::size_t idx) const { return m_blockchain[idx - m_offset]; }
  crypto::hash &operator[](std::size_t idx) { return m_blockchain[idx - m_offset]; }

  void push_back(const crypto::hash &hash)
  {
    if (m_offset == 0 && m_blockchain.empty())
      m_genesis = hash;
    m_blockchain.push_back(hash);
  }

  // Drops hashes below the given height, always keeping the newest one.
  void trim(std::size_t height)
  {
    while (height > m_offset && m_blockchain.size() > 1)
    {
      m_blockchain.pop_front();
      ++m_offset;
    }
    try
    {
      m_blockchain.shrink_to_fit();
    }
    catch (...)
    {
      // Keeping the spare storage is harmless.
    }
  }

  // Re-creates the stored hash of the top block of a chain that holds none.
  void restore_last(const crypto::hash &hash)
  {
    m_blockchain.push_back(hash);
    --m_offset;
  }

  // Removes the hashes from the given height upwards; never below the offset.
  void cut_at(std::size_t height)
  {
    if (height < m_offset)
      height = m_offset;
    m_blockchain.resize(height - m_offset);
  }

  // The genesis hash stays until the next first push_back replaces it.
  void clear()
  {
    m_offset = 0;
    m_blockchain.clear();
  }

  template <class Archive> bool do_serialize_object(Archive &ar);

  // For readers of stored forms that carry the three members as they are.
  void assign(std::uint64_t offset, const crypto::hash &genesis, std::deque<crypto::hash> hashes)
  {
    m_offset = offset;
    m_genesis = genesis;
    m_blockchain = std::move(hashes);
  }

private:
  crypto::hash m_genesis;
  std::uint64_t m_offset;
  std::deque<crypto::hash> m_blockchain;
};
} // namespace tools
