// A pool over a copy of a testnet chain in which one account mined the first
// blocks, with transfers spending those blocks' outputs: each has a key image
// of its own, none is in the chain, and all can be admitted.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "blockchain/chain_env.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/tx_pool/tx_pool_records.h"

namespace querytest
{
// The methods in the order of the environment's transfers.
inline const std::vector<cryptonote::relay_method> &methods()
{
  using cryptonote::relay_method;
  static const std::vector<relay_method> all{relay_method::none,     relay_method::local,
                                             relay_method::forward,  relay_method::embargo,
                                             relay_method::broadcast, relay_method::block};
  return all;
}

inline bool is_public(cryptonote::relay_method method)
{
  return cryptonote::matches_category(method, cryptonote::relay_category::broadcasted);
}

class queries_env
{
public:
  static const queries_env &get();

  std::uint64_t next_time = 1600000000;
  testnode::chain_builder builder{cryptonote::TESTNET, [this] { return next_time += 120; }};
  cryptonote::account_base alice;
  std::vector<cryptonote::transaction> txs;
  std::vector<crypto::hash> ids;
  std::vector<cryptonote::blobdata> blobs;
  chaintest::temp_dir dir;

  void copy_to(const std::string &to) const;

private:
  queries_env();
};

inline crypto::hash id_of(unsigned char fill)
{
  crypto::hash h;
  std::memset(&h, fill, sizeof(h));
  return h;
}

class pool_queries : public ::testing::Test
{
protected:
  void SetUp() override
  {
    queries_env::get().copy_to(dir.path());
    node = std::make_unique<chaintest::node>(dir.path());
    ASSERT_TRUE(node->start(cryptonote::TESTNET));
  }
  void TearDown() override { chaintest::test_now = 0; }
  // An empty pool over a fresh copy of the chain.
  void fresh_pool()
  {
    node.reset();
    fresh_dir = std::make_unique<chaintest::temp_dir>();
    queries_env::get().copy_to(fresh_dir->path());
    node = std::make_unique<chaintest::node>(fresh_dir->path());
    ASSERT_TRUE(node->start(cryptonote::TESTNET));
  }

  cryptonote::Blockchain &chain() { return node->chain; }
  cryptonote::tx_memory_pool &pool() { return node->pool; }

  void put_row(const crypto::hash &id, const cryptonote::blobdata &blob, const cryptonote::txpool_tx_meta_t &meta)
  {
    cryptonote::LockedTXN txn(chain().get_db());
    chain().add_txpool_tx(id, blob, meta);
    ASSERT_TRUE(txn.commit());
  }

  // Transfer i of the environment stored with the given method, weight
  // 1000 + i, receive time 1000 + i and last relay time 2000 + i.
  cryptonote::txpool_tx_meta_t meta_for(std::size_t i, cryptonote::relay_method method) const
  {
    cryptonote::txpool_tx_meta_t meta{};
    meta.weight = 1000 + i;
    meta.fee = 50000 + i;
    meta.received_time = 1000 + i;
    meta.relay_time = 2000 + i;
    meta.set_relay_method(method);
    return meta;
  }
  void put_transfer(std::size_t i, cryptonote::relay_method method)
  {
    const queries_env &env = queries_env::get();
    put_row(env.ids.at(i), env.blobs.at(i), meta_for(i, method));
  }
  // One transfer per method, indexed by the pool.
  void fill_all_methods()
  {
    for (std::size_t i = 0; i < methods().size(); ++i)
      put_transfer(i, methods()[i]);
    ASSERT_TRUE(pool().init(0, false));
  }
  // The transfer index of a pool id, -1 for none.
  static int index_of(const crypto::hash &id)
  {
    const std::vector<crypto::hash> &ids = queries_env::get().ids;
    for (std::size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == id)
        return static_cast<int>(i);
    return -1;
  }

  chaintest::temp_dir dir;
  std::unique_ptr<chaintest::temp_dir> fresh_dir;
  std::unique_ptr<chaintest::node> node;
};
} // namespace querytest
