// Admission over a pool and chain object on a copy of the program's testnet
// store (admission_env.h): real transfers of the chain builder go through `add_tx`, and the
// stored rows are read back from the store or by python3-lmdb.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/scratch_dir.h"
#include "dns/log_capture.h"
#include "tx_pool/pool_fixture.h"
#include "tx_pool_admission/admission_env.h"

namespace admittest
{
inline crypto::hash id_of(const cryptonote::transaction &tx)
{
  return cryptonote::get_transaction_hash(tx);
}

struct outcome
{
  bool ok = false;
  cryptonote::tx_verification_context tvc{};
  std::string log;
};

// Runs admission over a copy of a transaction; a weight of none is its own.
inline outcome admit(cryptonote::tx_memory_pool &pool, const cryptonote::transaction &tx,
                     cryptonote::relay_method method, std::uint8_t version, std::uint8_t nic_version = 0,
                     std::optional<std::size_t> weight = std::nullopt, bool relayed = false)
{
  cryptonote::transaction copy = tx;
  copy.invalidate_hashes();
  const crypto::hash id = cryptonote::get_transaction_hash(copy);
  const cryptonote::blobdata blob = cryptonote::tx_to_blob(copy);
  const std::size_t w = weight ? *weight : cryptonote::get_transaction_weight(copy, blob.size());
  outcome o;
  dnstest::log_capture log;
  o.ok = pool.add_tx(copy, id, blob, w, o.tvc, method, relayed, version, nic_version);
  o.log = log.text();
  return o;
}

// The flags of a verification record, in order, as one string of 0 and 1
// after the relay byte.
inline std::string flags_of(const cryptonote::tx_verification_context &tvc)
{
  const bool flags[] = {tvc.m_verification_failed, tvc.m_pool_rule_rejected, tvc.m_verification_impossible,
                        tvc.m_added_to_pool,       tvc.m_low_mixin,          tvc.m_double_spend,
                        tvc.m_invalid_input,       tvc.m_invalid_output,     tvc.m_too_big,
                        tvc.m_overspend,           tvc.m_fee_too_low,        tvc.m_too_few_outputs,
                        tvc.m_tx_extra_too_big,    tvc.m_nonzero_unlock_time};
  std::string s;
  for (const bool f : flags)
    s += f ? '1' : '0';
  return s;
}

// The reader of this program's outside references.
inline std::string run_ref(const std::string &args)
{
  int status = 0;
  std::string out = test::run_command(std::string(VORN_PYTHON) + " " + VORN_ADMIT_REF + " " + args, &status);
  if (status != 0)
    throw std::runtime_error("ref.py " + args + " failed: " + out);
  return out;
}

class admission : public ::testing::Test
{
protected:
  void SetUp() override
  {
    admission_env::get().copy_to(dir.path());
    node = std::make_unique<chaintest::node>(dir.path());
    ASSERT_TRUE(node->start(cryptonote::TESTNET));
    ASSERT_TRUE(pool().init(0, false));
    version = chain().get_hard_fork()->get_current_version();
  }

  outcome add(const cryptonote::transaction &tx, cryptonote::relay_method method, std::uint8_t nic_version = 0,
              std::optional<std::size_t> weight = std::nullopt, bool relayed = false)
  {
    return admit(pool(), tx, method, version, nic_version, weight, relayed);
  }

  cryptonote::txpool_tx_meta_t meta(const cryptonote::transaction &tx)
  {
    cryptonote::txpool_tx_meta_t m{};
    EXPECT_TRUE(chain().get_txpool_tx_meta(id_of(tx), m));
    return m;
  }

  void take_out(const cryptonote::transaction &tx)
  {
    cryptonote::transaction out;
    cryptonote::blobdata blob;
    std::size_t weight = 0;
    std::uint64_t fee = 0;
    bool relayed, do_not_relay, double_spend_seen, pruned;
    ASSERT_TRUE(pool().take_tx(id_of(tx), out, blob, weight, fee, relayed, do_not_relay, double_spend_seen, pruned));
  }

  cryptonote::Blockchain &chain() { return node->chain; }
  cryptonote::tx_memory_pool &pool() { return node->pool; }

  void put_tx(const cryptonote::transaction &tx, const cryptonote::txpool_tx_meta_t &meta)
  {
    cryptonote::LockedTXN txn(chain().get_db());
    chain().add_txpool_tx(id_of(tx), cryptonote::tx_to_blob(tx), meta);
    ASSERT_TRUE(txn.commit());
  }

  chaintest::temp_dir dir;
  std::unique_ptr<chaintest::node> node;
  std::uint8_t version = 0;
};

// A chain object over a copy of the program's store whose batch commits
// can be made to fail, and its pool.
struct failing_node
{
  chaintest::temp_dir dir;
  chaintest::node node{dir.path()};
  pooltest::failing_commit_store *store = nullptr;
  std::uint8_t version = 0;

  failing_node()
  {
    admission_env::get().copy_to(dir.path());
    store = new pooltest::failing_commit_store();
    store->open(dir.path(), cryptonote::db_open_fast);
    if (!node.chain.init(store, cryptonote::TESTNET) || !node.pool.init(0, false))
      throw std::runtime_error("the chain did not start");
    version = node.chain.get_hard_fork()->get_current_version();
  }
};
} // namespace admittest
