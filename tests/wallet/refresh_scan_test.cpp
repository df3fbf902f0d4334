// What transactions of a built chain mean to a wallet: which outputs it owns
// (decided again by an outside model from the view key and subaddress keys),
// its records, stake positions, spends, outgoing records and payments.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_set>

#include <boost/filesystem.hpp>

#include "common/notify.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/tx_extra.h"
#include "pyref.h"
#include "refresh_access.h"
#include "ringct/rctOps.h"
#include "support/chain_builder.h"
#include "test_device.h"
#include "wallet/wallet2_internal.h"
#include "wallet/wallet_errors.h"

namespace
{
using namespace refresh_test;
using namespace testnode;
using cryptonote::tx_destination_entry;
using tools::wallet2;

const crypto::hash8 short_id{{1, 2, 3, 4, 5, 6, 7, 8}};

crypto::hash long_id()
{
  crypto::hash h{};
  for (std::size_t i = 0; i < sizeof(h.data); ++i)
    h.data[i] = static_cast<char>(0xa0 + i);
  return h;
}

tx_destination_entry to(const cryptonote::account_public_address &addr, std::uint64_t amount, bool sub = false)
{
  tx_destination_entry d;
  d.addr = addr;
  d.amount = amount;
  d.is_subaddress = sub;
  return d;
}

std::string hex_of(const void *p, std::size_t n) { return testref::hex(p, n); }
template <class T> std::string hex_of(const T &v) { return testref::hex(&v, sizeof(v)); }

// Alice mines, pays Bob in every way the builder knows, stakes, claims her
// stake back and pays herself.
struct scan_chain
{
  cryptonote::account_base alice, bob;
  chain_builder chain{cryptonote::MAINNET};
  cryptonote::subaddress_index bob_lone{0, 1}, bob_other{1, 2};
  cryptonote::account_public_address bob_lone_addr, bob_other_addr;
  enum
  {
    tagged,
    untagged,
    lone_sub,
    sub_and_main,
    short_pid,
    long_pid,
    deposit,
    count
  };
  std::vector<built_transfer> built;
  std::uint64_t kinds_height = 0;
  std::uint64_t principal = 0;
  built_transfer claim, self_pay;
  std::uint64_t claim_height = 0;

  scan_chain()
  {
    alice.generate();
    bob.generate();
    hw::device &dev = bob.get_keys().get_device();
    bob_lone_addr = dev.get_subaddress(bob.get_keys(), bob_lone);
    bob_other_addr = dev.get_subaddress(bob.get_keys(), bob_other);

    chain.add_blocks(9, alice.get_keys().m_account_address);
    chain.add_blocks(20, throwaway_address());
    const cryptonote::account_keys &a = alice.get_keys();
    const auto &alice_addr = a.m_account_address;
    const auto &bob_addr = bob.get_keys().m_account_address;
    const auto mined = [&](std::uint64_t h) { return chain.block_at(h).blk.miner_tx.vout[0].amount; };
    const auto plain = [&](std::uint64_t h, std::vector<tx_destination_entry> dests,
                           const std::vector<std::uint8_t> &extra, bool tags) {
      std::uint64_t paid = 0;
      for (const auto &d : dests)
        paid += d.amount;
      dests.push_back(to(alice_addr, mined(h) - paid - mined(h) / 100));
      return chain.transfer(a, h, 0, dests, alice_addr, extra, tags);
    };
    const std::uint64_t part = mined(1) / 4;
    built.push_back(plain(1, {to(bob_addr, part)}, {}, true));
    built.push_back(plain(2, {to(bob_addr, part + 1)}, {}, false));
    built.push_back(plain(3, {to(bob_lone_addr, part + 2, true)}, {}, true));
    built.push_back(plain(4, {to(bob_other_addr, part + 3, true), to(bob_addr, part + 4)}, {}, true));
    built.push_back(plain(5, {to(bob_addr, part + 5)}, extra_with_payment_id(short_id), true));
    built.push_back(plain(6, {to(bob_addr, part + 6)}, extra_with_payment_id(long_id()), true));
    principal = mined(7) / 2;
    built.push_back(chain.stake(a, output_ref{7, 0, 0}, principal, 30, mined(7) / 100));
    std::vector<cryptonote::transaction> txs;
    for (const built_transfer &t : built)
      txs.push_back(t.tx);
    kinds_height = chain.height();
    chain.add_block(throwaway_address(), std::move(txs));

    claim = chain.withdraw(a, stake_ref(), principal / 100, 1000);
    self_pay = plain(8, {to(alice_addr, part)}, {}, true);
    claim_height = chain.height();
    chain.add_block(throwaway_address(), {claim.tx, self_pay.tx});
  }

  output_ref stake_ref() const
  {
    const cryptonote::transaction &tx = built[deposit].tx;
    for (std::size_t i = 0; i < tx.vout.size(); ++i)
      if (std::holds_alternative<cryptonote::txout_to_stake>(tx.vout[i].target))
        return {kinds_height, deposit + 1, i};
    throw std::runtime_error("no stake output");
  }
  crypto::hash txid(std::size_t which) const { return cryptonote::get_transaction_hash(built[which].tx); }
};

scan_chain &shared()
{
  static scan_chain c;
  return c;
}

void feed_tx(wallet2 &w, const cryptonote::transaction &tx, const std::vector<std::uint64_t> &o_indices,
             std::uint64_t height, std::uint8_t version, bool miner, std::uint64_t timestamp = 1000)
{
  w.process_new_transaction(cryptonote::get_transaction_hash(tx), tx, o_indices, height, version, timestamp, miner,
                            false, false, {}, nullptr, false);
}

// Every block in chain order, as a refresh would hand them over.
void feed_chain(wallet2 &w, const chain_builder &chain, std::uint64_t to_height = UINT64_MAX)
{
  for (std::uint64_t h = 0; h < std::min(to_height, chain.height()); ++h)
  {
    const chain_block &b = chain.block_at(h);
    feed_tx(w, b.blk.miner_tx, b.output_indices.at(0), h, b.blk.major_version, true, b.blk.timestamp);
    for (std::size_t k = 0; k < b.txs.size(); ++k)
      feed_tx(w, b.txs[k], b.output_indices.at(k + 1), h, b.blk.major_version, false, b.blk.timestamp);
    w.m_blockchain.push_back(b.id);
  }
}

// What the outside model says the wallet owns in these transactions.
std::set<std::string> model_owned(const wallet2 &w, const cryptonote::account_base &account,
                                  const std::vector<cryptonote::transaction> &txs)
{
  std::ostringstream in;
  in << "view " << hex_of(account.get_keys().m_view_secret_key.data, 32) << "\n";
  for (const auto &sub : w.m_subaddresses)
    in << "sub " << hex_of(sub.first) << " " << sub.second.major << " " << sub.second.minor << "\n";
  for (const cryptonote::transaction &tx : txs)
  {
    in << "tx " << hex_of(cryptonote::get_transaction_hash(tx));
    std::vector<cryptonote::tx_extra_field> fields;
    cryptonote::parse_tx_extra(tx.extra, fields);
    cryptonote::tx_extra_pub_key pk;
    for (std::size_t n = 0; cryptonote::find_tx_extra_field_by_type(fields, pk, n); ++n)
      in << " " << hex_of(pk.pub_key);
    in << " |";
    for (const crypto::public_key &k : cryptonote::get_additional_tx_pub_keys_from_extra(tx.extra))
      in << " " << hex_of(k);
    in << "\n";
    for (std::size_t i = 0; i < tx.vout.size(); ++i)
    {
      crypto::public_key key;
      cryptonote::get_output_public_key(tx.vout[i], key);
      std::string tag = "-";
      if (const auto *tagged = std::get_if<cryptonote::txout_to_tagged_key>(&tx.vout[i].target))
        tag = hex_of(tagged->view_tag);
      const auto *stake = std::get_if<cryptonote::txout_to_stake>(&tx.vout[i].target);
      if (stake)
        tag = hex_of(stake->view_tag);
      in << "out " << i << " " << hex_of(key) << " " << tag << " " << (stake ? "stake" : "out") << "\n";
    }
  }
  std::set<std::string> owned;
  for (const std::string &line : run_refresh_ref("own", in.str()))
    owned.insert(line);
  return owned;
}

// The same from the wallet's records and stake positions.
std::set<std::string> wallet_owned(const wallet2 &w, const std::vector<cryptonote::transaction> &txs)
{
  std::unordered_set<crypto::hash> ids;
  for (const cryptonote::transaction &tx : txs)
    ids.insert(cryptonote::get_transaction_hash(tx));
  std::set<std::string> owned;
  const auto line = [](const crypto::hash &id, std::uint64_t i, const cryptonote::subaddress_index &s,
                       const char *kind) {
    return "own " + hex_of(id) + " " + std::to_string(i) + " " + std::to_string(s.major) + " " +
           std::to_string(s.minor) + " " + kind;
  };
  for (const auto &td : w.m_transfers)
    if (ids.count(td.m_txid))
      owned.insert(line(td.m_txid, td.m_internal_output_index, td.m_subaddr_index, "out"));
  for (const auto &p : w.m_stake_positions)
    if (ids.count(p.second.deposit_txid))
      owned.insert(line(p.second.deposit_txid, p.second.output_index, p.second.subaddr_index, "stake"));
  return owned;
}

std::vector<cryptonote::transaction> all_txs(const scan_chain &c)
{
  std::vector<cryptonote::transaction> txs;
  for (const built_transfer &t : c.built)
    txs.push_back(t.tx);
  txs.push_back(c.claim.tx);
  txs.push_back(c.self_pay.tx);
  for (std::uint64_t h : {std::uint64_t(1), std::uint64_t(8)})
    txs.push_back(c.chain.block_at(h).blk.miner_tx);
  return txs;
}

TEST(RefreshScan, OutsideModelAgreesOnEveryOwnedOutput)
{
  scan_chain &c = shared();
  for (const cryptonote::account_base *account : {&c.bob, &c.alice})
  {
    wallet_box box(account);
    feed_chain(box.wallet, c.chain);
    const std::vector<cryptonote::transaction> txs = all_txs(c);
    const std::set<std::string> model = model_owned(box.wallet, *account, txs);
    EXPECT_EQ(wallet_owned(box.wallet, txs), model);
    const auto has = [&model](const std::string &tail) {
      return std::count_if(model.begin(), model.end(), [&tail](const std::string &l) {
        return l.size() >= tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0;
      });
    };
    if (account == &c.bob)
    {
      EXPECT_EQ(has(" 0 1 out"), 1);  // the lone subaddress key
      EXPECT_EQ(has(" 1 2 out"), 1);  // an additional key
      EXPECT_EQ(has(" 0 0 out"), 5);
      EXPECT_EQ(has("stake"), 0);
    }
    else
    {
      EXPECT_EQ(has("stake"), 1);
      EXPECT_GE(has(" 0 0 out"), 10);  // change, the claim, the self-payment, coinbases
    }
  }
}
} // namespace
