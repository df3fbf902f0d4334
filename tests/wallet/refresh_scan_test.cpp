// What transactions of a built chain mean to a wallet: which outputs it owns
// (decided again by an outside model from the view key and subaddress keys),
// its records, stake positions, spends, outgoing records and payments.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <limits>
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

// A 32-byte id with bytes 0xa0 to 0xbf, all different, so a truncated or shifted copy cannot
// compare equal to it.
crypto::hash long_id()
{
  crypto::hash h{};
  for (std::size_t i = 0; i < sizeof(h.data); ++i)
    h.data[i] = static_cast<char>(0xa0 + i);
  return h;
}

// The caller has to pass sub = true for a subaddress, because the two public keys in addr do not
// tell which kind of address they form.
tx_destination_entry to(const cryptonote::account_public_address &addr, std::uint64_t amount, bool sub = false)
{
  tx_destination_entry d;
  d.addr = addr;
  d.amount = amount;
  d.is_subaddress = sub;
  return d;
}

std::string hex_of(const void *p, std::size_t n) { return testref::hex(p, n); }
// Dumps the bytes of the object itself, so it suits only plain fixed-size types such as the
// hashes, public keys and view tags passed here. Secret keys go through the pointer form with
// their data member.
template <class T> std::string hex_of(const T &v) { return testref::hex(&v, sizeof(v)); }

// Alice mines, pays Bob in every way the builder knows, stakes, claims her
// stake back and pays herself.
struct scan_chain
{
  cryptonote::account_base alice, bob;
  chain_builder chain{cryptonote::MAINNET};
  cryptonote::subaddress_index bob_lone{0, 1}, bob_other{1, 2};
  cryptonote::account_public_address bob_lone_addr, bob_other_addr;
  // The values are positions in built, so the constructor has to push the transfers in this order.
  // They also give the place in the block: built[which] is transaction which + 1 there, because
  // entry 0 of output_indices belongs to the miner transaction.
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
  // Height of the one block that holds every transfer in built. The claim and the self-payment are
  // mined in the block right after it, at claim_height.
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
    // Spends the first coinbase output of block h and appends the change to Alice, which is why
    // dests is taken by value. One hundredth of the input is left over as the fee: an input of
    // 1000 with 250 paid out gives a change of 740 and a fee of 10.
    const auto plain = [&](std::uint64_t h, std::vector<tx_destination_entry> dests,
                           const std::vector<std::uint8_t> &extra, bool tags) {
      std::uint64_t paid = 0;
      for (const auto &d : dests)
        paid += d.amount;
      dests.push_back(to(alice_addr, mined(h) - paid - mined(h) / 100));
      return chain.transfer(a, h, 0, dests, alice_addr, extra, tags);
    };
    // The payments differ by one unit each, part up to part + 6, so a record tied to the wrong
    // transaction shows in its amount.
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
    // Read before add_block(), because the current height is the index the next block will get: a
    // chain with blocks 0 to 29 has height 30, and the new block is number 30. claim_height is
    // taken the same way.
    kinds_height = chain.height();
    chain.add_block(throwaway_address(), std::move(txs));

    // The claim refers to the stake output by its place in the chain, so it can be built only
    // after the block with the deposit has been added and kinds_height is set.
    claim = chain.withdraw(a, stake_ref(), principal / 100, 1000);
    self_pay = plain(8, {to(alice_addr, part)}, {}, true);
    claim_height = chain.height();
    chain.add_block(throwaway_address(), {claim.tx, self_pay.tx});
  }

  // Finds the stake output by its type, since its position among the outputs is not fixed here.
  // The transaction index is deposit + 1 = 7, one past its position in built because of the miner
  // transaction. Valid only once built is filled.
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

// Built on the first call and then used by every test in the program that asks for it. The
// reference is mutable, so a test that needs something different has to work on a copy of the
// transaction or of the chain, or later tests will see the change.
scan_chain &shared()
{
  static scan_chain c;
  return c;
}

// Feeds a transaction as mined. The two false flags after miner stand for "from the pool" and
// "double spend seen", the empty braces and nullptr pass no prepared cache data and no output
// tracker, and the last false leaves callbacks on.
void feed_tx(wallet2 &w, const cryptonote::transaction &tx, const std::vector<std::uint64_t> &o_indices,
             std::uint64_t height, std::uint8_t version, bool miner, std::uint64_t timestamp = 1000)
{
  w.process_new_transaction(cryptonote::get_transaction_hash(tx), tx, o_indices, height, version, timestamp, miner,
                            false, false, {}, nullptr, false);
}

// Every block in chain order, as a refresh would hand them over.
void feed_chain(wallet2 &w, const chain_builder &chain, std::uint64_t to_height = UINT64_MAX)
{
  // to_height is exclusive. Within a block the miner transaction goes first, then the others, and
  // the block id is appended last. Nothing is compared with the ids the wallet already holds:
  // feeding from 0 a second time processes each transaction again and makes m_blockchain longer.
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
  // Writes the question as text: one line with the view key, one per subaddress, then for each
  // transaction a line with its keys followed by one line per output. The script's answer has to
  // use the same line format as wallet_owned(), because the two sets are compared as strings.
  std::ostringstream in;
  in << "view " << hex_of(account.get_keys().m_view_secret_key.data, 32) << "\n";
  // The subaddress table comes from the wallet under test, so the model checks the matching of
  // outputs against that table, not whether the table itself was derived correctly.
  for (const auto &sub : w.m_subaddresses)
    in << "sub " << hex_of(sub.first) << " " << sub.second.major << " " << sub.second.minor << "\n";
  for (const cryptonote::transaction &tx : txs)
  {
    in << "tx " << hex_of(cryptonote::get_transaction_hash(tx));
    std::vector<cryptonote::tx_extra_field> fields;
    cryptonote::parse_tx_extra(tx.extra, fields);
    cryptonote::tx_extra_pub_key pk;
    // A transaction can carry several main public keys. They are listed by rising n until none is
    // found, and the bar after them separates them from the additional keys, which belong to
    // outputs by position.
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
      // An output without a view tag keeps the dash, which leaves the model no tag to filter by.
      // Stake outputs have a type of their own, so their tag is read separately.
      std::string tag = "-";
      if (const auto *tagged = std::get_if<cryptonote::txout_to_tagged_key>(&tx.vout[i].target))
        tag = hex_of(tagged->view_tag);
      const auto *stake = std::get_if<cryptonote::txout_to_stake>(&tx.vout[i].target);
      if (stake)
        tag = hex_of(stake->view_tag);
      in << "out " << i << " " << hex_of(key) << " " << tag << " " << (stake ? "stake" : "out") << "\n";
    }
  }
  // A set makes the comparison independent of the order in which the script or the wallet reports
  // outputs.
  std::set<std::string> owned;
  for (const std::string &line : run_refresh_ref("own", in.str()))
    owned.insert(line);
  return owned;
}

// The same from the wallet's records and stake positions.
std::set<std::string> wallet_owned(const wallet2 &w, const std::vector<cryptonote::transaction> &txs)
{
  // Only the given transactions count. The wallet was fed the whole chain and holds other
  // coinbases too, which the model was never asked about.
  std::unordered_set<crypto::hash> ids;
  for (const cryptonote::transaction &tx : txs)
    ids.insert(cryptonote::get_transaction_hash(tx));
  std::set<std::string> owned;
  const auto line = [](const crypto::hash &id, std::uint64_t i, const cryptonote::subaddress_index &s,
                       const char *kind) {
    // The format is the word own, then txid, output index, major, minor and kind. Output 1 paid to
    // subaddress 0/1 ends in " 1 0 1 out", which is what the suffix counts in the test below rely
    // on.
    return "own " + hex_of(id) + " " + std::to_string(i) + " " + std::to_string(s.major) + " " +
           std::to_string(s.minor) + " " + kind;
  };
  for (const auto &td : w.m_transfers)
    if (ids.count(td.m_txid))
      owned.insert(line(td.m_txid, td.m_internal_output_index, td.m_subaddr_index, "out"));
  // Stake outputs are kept as positions and not as transfers, so they have to be collected
  // separately to match the model's stake lines.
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
  // Two coinbases mined by Alice are added, so that miner transactions are put to the model as
  // well as transfers.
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
    // Counts the lines that end in tail. The size check comes first because l.size() - tail.size()
    // would wrap for a shorter line. The leading space in the tails matters: " 0 1 out" does not
    // match a line for major index 10.
    const auto has = [&model](const std::string &tail) {
      return std::count_if(model.begin(), model.end(), [&tail](const std::string &l) {
        return l.size() >= tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0;
      });
    };
    if (account == &c.bob)
    {
      EXPECT_EQ(has(" 0 1 out"), 1);  // the lone subaddress key
      EXPECT_EQ(has(" 1 2 out"), 1);  // an additional key
      // The tagged and untagged payments, the main-address half of sub_and_main and the two
      // payments with a payment id: five outputs to the main address.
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

// The outputs of one transaction a wallet owns, by position.
std::vector<std::size_t> owned_positions(const wallet2 &w, const crypto::hash &txid)
{
  std::vector<std::size_t> out;
  for (const auto &td : w.m_transfers)
    if (td.m_txid == txid)
      out.push_back(td.m_internal_output_index);
  return out;
}

// The pointer goes into m_transfers and is valid only until that vector changes. nullptr means the
// wallet holds no such record.
const wallet2::transfer_details *record_of(const wallet2 &w, const crypto::hash &txid, std::size_t i)
{
  for (const auto &td : w.m_transfers)
    if (td.m_txid == txid && td.m_internal_output_index == i)
      return &td;
  return nullptr;
}

cryptonote::subaddress_map subaddresses_of(const wallet2 &w)
{
  return cryptonote::subaddress_map(w.m_subaddresses.begin(), w.m_subaddresses.end());
}

TEST(RefreshScan, RecordsCarryTheChainsAmountsMasksAndKeys)
{
  scan_chain &c = shared();
  wallet_box box(&c.bob);
  feed_chain(box.wallet, c.chain);
  const cryptonote::subaddress_map subs = subaddresses_of(box.wallet);
  std::ostringstream secrets;
  std::vector<crypto::public_key> keys;
  // Stops before deposit, which pays nothing to Bob. Of the six kinds left, only sub_and_main
  // gives him two outputs.
  for (std::size_t which = 0; which < scan_chain::deposit; ++which)
  {
    const cryptonote::transaction &tx = c.built[which].tx;
    const std::vector<std::size_t> mine = owned_positions(box.wallet, c.txid(which));
    ASSERT_EQ(mine.size(), which == scan_chain::sub_and_main ? 2u : 1u) << which;
    for (const std::size_t i : mine)
    {
      const wallet2::transfer_details &td = *record_of(box.wallet, c.txid(which), i);
      // Opens the same output through the chain builder, which gives the amount and mask to hold
      // the record against. The position is block, transaction with the miner's counted as 0, and
      // output.
      const auto opened = c.chain.open_output(c.bob.get_keys(), {c.kinds_height, which + 1, i}, subs);
      EXPECT_EQ(td.amount(), opened.first);
      EXPECT_EQ(td.m_mask, opened.second);
      // The commitment is rebuilt from the amount and the mask together, so a wrong mask fails
      // here even when the amount is right. A spend of this output could not balance with it.
      EXPECT_EQ(rct::commit(td.amount(), td.m_mask), tx.rct_signatures.outPk[i].mask);
      EXPECT_TRUE(td.m_rct);
      EXPECT_TRUE(td.m_key_image_known);
      EXPECT_FALSE(td.m_spent);
      EXPECT_EQ(td.m_block_height, c.kinds_height);
      EXPECT_EQ(td.m_global_output_index, c.chain.block_at(c.kinds_height).output_indices[which + 1][i]);
      // The address of the record minus the start of the vector is its index, and the key image
      // table has to lead back to exactly that index.
      EXPECT_EQ(box.wallet.m_key_images.at(td.m_key_image), std::size_t(&td - box.wallet.m_transfers.data()));

      // The one-time secret key opens the output key.
      std::vector<crypto::key_derivation> additional;
      hw::device &dev = c.bob.get_keys().get_device();
      crypto::key_derivation d;
      ASSERT_TRUE(dev.generate_key_derivation(cryptonote::get_tx_pub_key_from_extra(tx),
                                              c.bob.get_keys().m_view_secret_key, d));
      // One derivation per additional key, in the order of the keys, because output i is looked up
      // with entry i.
      for (const crypto::public_key &k : cryptonote::get_additional_tx_pub_keys_from_extra(tx.extra))
      {
        additional.emplace_back();
        ASSERT_TRUE(dev.generate_key_derivation(k, c.bob.get_keys().m_view_secret_key, additional.back()));
      }
      wallet2::tx_scan_info_t info;
      // Repeats the two steps of a scan by hand to get at the one-time secret key. The first call
      // decides ownership and leaves the derivation and subaddress in info; the second needs them
      // to work out the key, key image and amount, so the order cannot change.
      box.wallet.check_acc_out_precomp(tx.vout[i], d, additional, i, info);
      ASSERT_TRUE(info.received);
      int received = 0;
      std::unordered_map<cryptonote::subaddress_index, std::uint64_t> got;
      std::vector<std::size_t> outs;
      box.wallet.scan_output(tx, false, i, info, received, got, outs, false);
      EXPECT_EQ(info.ki, td.m_key_image);
      EXPECT_EQ(info.amount, td.amount());
      secrets << hex_of(info.in_ephemeral.sec.data, 32) << "\n";
      keys.push_back(td.get_public_key());
    }
  }
  // The script turns each secret into its public key, one line per input line in the same order.
  // The sizes are asserted first, as the loop indexes both lists.
  const std::vector<std::string> pubs = run_refresh_ref("pub", secrets.str());
  ASSERT_EQ(pubs.size(), keys.size());
  for (std::size_t n = 0; n < keys.size(); ++n)
    EXPECT_EQ(pubs[n], hex_of(keys[n]));
}

TEST(RefreshScan, ViewTagMismatchCostsNoDerivationAndTamperedAmountIsSkipped)
{
  scan_chain &c = shared();
  wallet_box box(&c.bob);
  hwtest::test_device dev;
  // The counting device replaces the one in the wallet's account. It is declared after the box and
  // so destroyed before it, which is why the default device is put back further down.
  access::account(box.wallet).get_keys_mutable().set_device(dev);
  const cryptonote::transaction &tx = c.built[scan_chain::tagged].tx;
  crypto::key_derivation d;
  ASSERT_TRUE(dev.generate_key_derivation(cryptonote::get_tx_pub_key_from_extra(tx),
                                          c.bob.get_keys().m_view_secret_key, d));
  // Starts at the number of outputs, which is no valid index, so the assertion after the loop
  // fails if no output was recognised.
  std::size_t mine = tx.vout.size();
  for (std::size_t i = 0; i < tx.vout.size(); ++i)
  {
    wallet2::tx_scan_info_t info;
    box.wallet.check_acc_out_precomp(tx.vout[i], d, {}, i, info);
    if (info.received)
      mine = i;
  }
  ASSERT_LT(mine, tx.vout.size());

  cryptonote::tx_out flipped = tx.vout[mine];
  // Changing one bit guarantees a tag that differs from the right one, while key and amount stay
  // valid. Only the tag comparison can then turn the output away.
  std::get<cryptonote::txout_to_tagged_key>(flipped.target).view_tag.data ^= 1;
  // The search loop above made derivations of its own, so the counter is cleared before the part
  // that is measured.
  dev.reset_counts();
  wallet2::tx_scan_info_t info;
  box.wallet.check_acc_out_precomp(flipped, d, {}, mine, info);
  EXPECT_FALSE(info.received);
  // A tag that does not match is an ordinary "not mine" and must not be reported as a failure.
  EXPECT_FALSE(info.error);
  EXPECT_EQ(dev.calls("derive_subaddress_public_key"), 0u);
  box.wallet.check_acc_out_precomp(tx.vout[mine], d, {}, mine, info);
  EXPECT_TRUE(info.received);
  // The counter was not cleared in between, so this 1 comes entirely from the genuine output: the
  // subaddress key is derived only after the tag has matched.
  EXPECT_EQ(dev.calls("derive_subaddress_public_key"), 1u);
  access::account(box.wallet).get_keys_mutable().set_device(hw::get_device("default"));

  cryptonote::transaction tampered = tx;
  // One changed bit in the encrypted amount makes it decode to a value that no longer fits the
  // output's commitment. The output still belongs to Bob by its key, but neither a record nor a
  // payment may come of it.
  tampered.rct_signatures.ecdhInfo[mine].amount.bytes[0] ^= 1;
  feed_tx(box.wallet, tampered, c.chain.block_at(c.kinds_height).output_indices[1], c.kinds_height, 16, false);
  EXPECT_TRUE(box.wallet.m_transfers.empty());
  EXPECT_TRUE(box.wallet.m_payments.empty());
}

TEST(RefreshScan, AdditionalDerivationListTooShortIsNoMatch)
{
  scan_chain &c = shared();
  wallet_box box(&c.bob);
  const cryptonote::transaction &tx = c.built[scan_chain::sub_and_main].tx;
  crypto::key_derivation d, found;
  hw::device &dev = c.bob.get_keys().get_device();
  ASSERT_TRUE(dev.generate_key_derivation(cryptonote::get_tx_pub_key_from_extra(tx), c.bob.get_keys().m_view_secret_key,
                                          d));
  // Output 1 onwards: a one-entry list ends the search instead of reading past it.
  const std::vector<crypto::key_derivation> one{d};
  // Output i is paired with entry i of the additional list, so output 1 already needs two entries.
  // The main derivation passed is all zeros, which leaves the additional list as the only possible
  // source of a match.
  for (std::size_t i = 1; i < tx.vout.size(); ++i)
  {
    crypto::public_key key;
    cryptonote::get_output_public_key(tx.vout[i], key);
    EXPECT_FALSE(box.wallet.is_out_to_acc(c.bob_other_addr, key, crypto::key_derivation{}, one, i,
                                          cryptonote::get_output_view_tag(tx.vout[i]), found));
  }
}

// Two outputs with one one-time key: the copy states a clear amount instead.
cryptonote::transaction with_clear_amount(const cryptonote::transaction &tx, std::size_t i, std::uint64_t amount)
{
  // Keys and extra stay as they are, so every copy pays the same one-time key whatever its amount.
  // Only the output at i states an amount; the others are set to 0.
  cryptonote::transaction copy = tx;
  for (cryptonote::tx_out &o : copy.vout)
    o.amount = 0;
  copy.vout[i].amount = amount;
  // Without RingCT data there is no encrypted amount to decode, and the wallet reads the clear
  // one.
  copy.rct_signatures = rct::rctSig{};
  // The copy may carry the cached hash of the original. Dropping it makes each copy hash to an id
  // of its own, which the test needs to tell the two transactions apart.
  copy.invalidate_hashes();
  return copy;
}

TEST(RefreshScan, RepeatedOneTimeKeys)
{
  scan_chain &c = shared();
  const cryptonote::transaction &tx = c.built[scan_chain::tagged].tx;
  const std::vector<std::uint64_t> &o_indices = c.chain.block_at(c.kinds_height).output_indices[1];
  struct row
  {
    bool pool, spent;
    // Amount stated by the second transaction; the first always states 100.
    std::uint64_t second;
    std::uint64_t record_amount;  // afterwards
    bool second_is_record;
    std::uint64_t pool_payment;   // 0: none
  };
  // A mined second output replaces an unspent record only when it is larger: 200 takes the place
  // of 100, while 50 changes nothing. A spent record stays. From the pool the record also stays at
  // 100, and an unspent one with 200 against it gives a pool payment for the difference, 200 - 100
  // = 100.
  const std::vector<row> rows = {
      {false, false, 200, 200, true, 0},  {false, false, 50, 100, false, 0}, {false, true, 200, 100, false, 0},
      {true, false, 200, 100, false, 100}, {true, false, 50, 100, false, 0}, {true, true, 200, 100, false, 0},
  };
  for (const row &r : rows)
  {
    wallet_box box(&c.bob);
    std::size_t mine = tx.vout.size();
    {
      // A throwaway wallet finds the position of Bob's output, so the wallet under test starts
      // without having seen the key.
      wallet_box probe(&c.bob);
      feed_tx(probe.wallet, tx, o_indices, 5, 16, false);
      ASSERT_EQ(probe.wallet.m_transfers.size(), 1u);
      mine = probe.wallet.m_transfers[0].m_internal_output_index;
    }
    const cryptonote::transaction first = with_clear_amount(tx, mine, 100);
    const cryptonote::transaction second = with_clear_amount(tx, mine, r.second);
    feed_tx(box.wallet, first, o_indices, 5, 16, false);
    ASSERT_EQ(box.wallet.m_transfers.size(), 1u);
    EXPECT_FALSE(box.wallet.m_transfers[0].m_rct);  // a clear amount in a version-2 transaction
    // Record 0 is marked spent at height 6, between the first transaction at height 5 and the
    // second one at 7.
    if (r.spent)
      box.wallet.set_spent(0, 6);
    // A pool transaction has no global output indices and no height yet, hence the empty list and
    // the 0.
    box.wallet.process_new_transaction(cryptonote::get_transaction_hash(second), second,
                                       r.pool ? std::vector<std::uint64_t>{} : o_indices, r.pool ? 0 : 7, 16, 1000,
                                       false, r.pool, false, {}, nullptr, false);
    const std::string name = std::string(r.pool ? "pool " : "block ") + (r.spent ? "spent " : "unspent ") +
                             std::to_string(r.second);
    ASSERT_EQ(box.wallet.m_transfers.size(), 1u) << name;
    const wallet2::transfer_details &td = box.wallet.m_transfers[0];
    EXPECT_EQ(td.amount(), r.record_amount) << name;
    EXPECT_EQ(td.m_txid, cryptonote::get_transaction_hash(r.second_is_record ? second : first)) << name;
    EXPECT_EQ(td.m_block_height, r.second_is_record ? 7u : 5u) << name;
    EXPECT_EQ(td.m_spent, r.spent) << name;
    EXPECT_EQ(box.wallet.m_pub_keys.size(), 1u) << name;
    std::uint64_t pool_amount = 0;
    // Summed over all entries, so an unwanted extra payment would show as well; with no entry the
    // sum stays 0.
    for (const auto &p : box.wallet.m_unconfirmed_payments)
      pool_amount += p.second.m_pd.m_amount;
    EXPECT_EQ(pool_amount, r.pool_payment) << name;
  }
}

TEST(RefreshScan, WatchOnlyKeyImagesComeFromTheColdTable)
{
  scan_chain &c = shared();
  cryptonote::account_base watch = c.bob;
  // Without the spend secret the wallet can still recognise outputs by the view key but cannot
  // compute their key images. The copy of the account leaves Bob's own keys in the shared chain as
  // they are.
  watch.get_keys_mutable().m_spend_secret_key = crypto::null_skey;
  wallet_box box(&watch);
  access::watch_only(box.wallet) = true;
  const cryptonote::transaction &tx = c.built[scan_chain::sub_and_main].tx;
  wallet_box full(&c.bob);
  feed_chain(full.wallet, c.chain);
  const wallet2::transfer_details *cold = nullptr;
  // sub_and_main pays Bob twice and the loop keeps the later record. The pointer stays valid
  // because the full wallet is not fed again.
  for (const auto &td : full.wallet.m_transfers)
    if (td.m_txid == cryptonote::get_transaction_hash(tx))
      cold = &td;
  ASSERT_TRUE(cold);
  // The table is filled before feeding, as a key image is looked up when the output is recorded.
  // With one entry for several outputs, both outcomes appear in the same run.
  box.wallet.m_cold_key_images[cold->get_public_key()] = cold->m_key_image;

  feed_chain(box.wallet, c.chain);
  ASSERT_EQ(box.wallet.m_transfers.size(), full.wallet.m_transfers.size());
  for (const auto &td : box.wallet.m_transfers)
  {
    const bool in_table = td.get_public_key() == cold->get_public_key();
    EXPECT_EQ(td.m_key_image_known, in_table);
    // The request flag is set even where the table supplied a key image, so it does not tell
    // whether one is known.
    EXPECT_TRUE(td.m_key_image_request);
    if (in_table)
    {
      EXPECT_EQ(td.m_key_image, cold->m_key_image);
      EXPECT_EQ(box.wallet.m_key_images.count(td.m_key_image), 1u);
    }
  }
  // An unknown key image is not entered in the table. Otherwise all such records would compete for
  // one key.
  EXPECT_EQ(box.wallet.m_key_images.size(), 1u);
}

TEST(RefreshScan, MultisigAndBackgroundWalletsGetZeroKeyImages)
{
  scan_chain &c = shared();
  // One flag per pass: the conditional picks which of the two settings is switched on, and the
  // other keeps its default.
  for (const bool multisig : {true, false})
  {
    wallet_box box(&c.bob);
    (multisig ? access::multisig(box.wallet) : access::background_syncing(box.wallet)) = true;
    feed_chain(box.wallet, c.chain);
    ASSERT_FALSE(box.wallet.m_transfers.empty());
    for (const auto &td : box.wallet.m_transfers)
    {
      EXPECT_FALSE(td.m_key_image_known);
      // The zero value is a placeholder that many records share, so code has to ask
      // m_key_image_known before using it. Only the multisig wallet marks it as partial.
      EXPECT_EQ(td.m_key_image, crypto::key_image{});
      EXPECT_EQ(td.m_key_image_partial, multisig);
    }
    // A background wallet keeps every transaction that paid it for the replay.
    EXPECT_EQ(box.wallet.m_background_sync_data.synced_txs.empty(), multisig);
  }
}

TEST(RefreshScan, RefreshTypesAndCoinbaseVersions)
{
  scan_chain &c = shared();
  const chain_block &b = c.chain.block_at(1);
  struct row
  {
    wallet2::RefreshType type;
    std::size_t version;
    std::size_t records;
    bool rct;
  };
  // Full and optimised refresh both record the coinbase, and no-coinbase drops it for the versions
  // tried. A version 1 coinbase is not marked as RingCT; from version 2 on it is, though its
  // amount is clear in each case.
  const std::vector<row> rows = {
      {wallet2::RefreshFull, 1, 1, false},          {wallet2::RefreshOptimizeCoinbase, 1, 1, false},
      {wallet2::RefreshNoCoinbase, 1, 0, false},    {wallet2::RefreshFull, 2, 1, true},
      {wallet2::RefreshOptimizeCoinbase, 2, 1, true}, {wallet2::RefreshNoCoinbase, 2, 0, false},
      {wallet2::RefreshFull, 3, 1, true},
  };
  for (const row &r : rows)
  {
    wallet_box box(&c.alice);
    access::refresh_type(box.wallet) = r.type;
    // A copy, since the version is changed. The cached hash has to go with it, because the version
    // is part of what is hashed.
    cryptonote::transaction miner = b.blk.miner_tx;
    miner.version = r.version;
    miner.invalidate_hashes();
    wallet2::tx_cache_data cache;
    box.wallet.cache_tx_data(miner, cryptonote::get_transaction_hash(miner), cache);
    EXPECT_EQ(cache.primary.empty(), r.type == wallet2::RefreshNoCoinbase);
    if (!cache.primary.empty())
    {
      // The shortcut for coinbases applies below version 2 only: the cache then holds a result for
      // the first output alone. With version 2 the optimised type caches one result per output,
      // like a full refresh.
      EXPECT_EQ(cache.primary[0].received.size(),
                r.type == wallet2::RefreshOptimizeCoinbase && r.version < 2 ? 1u : miner.vout.size());
    }
    feed_tx(box.wallet, miner, b.output_indices[0], 1, b.blk.major_version, true);
    ASSERT_EQ(box.wallet.m_transfers.size(), r.records) << r.type << " v" << r.version;
    if (r.records)
    {
      EXPECT_EQ(box.wallet.m_transfers[0].m_rct, r.rct) << r.type << " v" << r.version;
      // A clear amount is committed to with the mask 1, so the record can later be spent like any
      // RingCT output.
      EXPECT_EQ(box.wallet.m_transfers[0].m_mask, rct::identity());
      EXPECT_EQ(box.wallet.m_transfers[0].amount(), miner.vout[0].amount);
      ASSERT_EQ(box.wallet.m_payments.size(), 1u);
      EXPECT_TRUE(box.wallet.m_payments.begin()->second.m_coinbase);
    }
  }
}

TEST(RefreshScan, StakeDepositReDepositAndWithdrawal)
{
  scan_chain &c = shared();
  wallet_box box(&c.alice);
  // The bound is exclusive, so this feeds the deposit's block and stops before the one with the
  // claim.
  feed_chain(box.wallet, c.chain, c.kinds_height + 1);
  const output_ref ref = c.stake_ref();
  const std::string key = wallet2::twem_stake_position::key_of(c.txid(scan_chain::deposit), ref.out);
  ASSERT_EQ(box.wallet.m_stake_positions.size(), 1u);
  // The reference is read again after further feeding, so it relies on later processing updating
  // the entry in place and not removing it.
  const wallet2::twem_stake_position &p = box.wallet.m_stake_positions.at(key);
  EXPECT_EQ(p.deposit_txid, c.txid(scan_chain::deposit));
  EXPECT_EQ(p.height, c.kinds_height);
  EXPECT_EQ(p.principal, c.principal);
  EXPECT_EQ(p.term_days, 30u);
  // A zero withdrawal id marks a stake that is still open.
  EXPECT_EQ(p.withdrawal_txid, crypto::hash{});
  EXPECT_EQ(record_of(box.wallet, c.txid(scan_chain::deposit), ref.out), nullptr);  // never a transfer

  feed_chain(box.wallet, c.chain);  // again from 0: the claim comes last
  const crypto::hash claim_id = cryptonote::get_transaction_hash(c.claim.tx);
  EXPECT_EQ(p.withdrawal_txid, claim_id);
  EXPECT_EQ(p.withdrawal_height, c.claim_height);
  const std::vector<std::size_t> claimed = owned_positions(box.wallet, claim_id);
  ASSERT_EQ(claimed.size(), 1u);
  EXPECT_TRUE(record_of(box.wallet, claim_id, claimed[0])->m_rct);  // version 3: clear amounts count as RingCT

  // Processed again at another height: the deposit fields change, the withdrawal stays.
  const cryptonote::transaction &deposit = c.built[scan_chain::deposit].tx;
  feed_tx(box.wallet, deposit, c.chain.block_at(c.kinds_height).output_indices[scan_chain::deposit + 1], 77, 16,
          false);
  EXPECT_EQ(p.height, 77u);
  EXPECT_EQ(p.withdrawal_txid, claim_id);

  // A claim of a stake the wallet does not hold changes nothing.
  wallet_box bob(&c.bob);
  feed_chain(bob.wallet, c.chain);
  EXPECT_TRUE(bob.wallet.m_stake_positions.empty());
}

TEST(RefreshScan, PaymentIdsByBlockVersionAndPool)
{
  scan_chain &c = shared();
  crypto::hash short_full{};
  // A short id fills the first 8 bytes of the 32-byte value and leaves the rest zero, the form in
  // which the wallet files such payments.
  std::memcpy(&short_full, &short_id, sizeof(short_id));
  struct row
  {
    std::size_t which;
    std::uint8_t version;
    bool pool;
    crypto::hash expected;
  };
  // The long id is still honoured in a block of version 11 and ignored in one of version 12. In
  // the pool, where version 0 is passed, it is shown again. The short id counts in both places,
  // and a payment without an id is filed under the null hash.
  const std::vector<row> rows = {
      {scan_chain::long_pid, 11, false, long_id()}, {scan_chain::long_pid, 12, false, crypto::null_hash},
      {scan_chain::long_pid, 0, true, long_id()},   {scan_chain::short_pid, 16, false, short_full},
      {scan_chain::short_pid, 0, true, short_full}, {scan_chain::tagged, 16, false, crypto::null_hash},
  };
  for (const row &r : rows)
  {
    wallet_box box(&c.bob);
    const cryptonote::transaction &tx = c.built[r.which].tx;
    box.wallet.process_new_transaction(c.txid(r.which), tx,
                                       r.pool ? std::vector<std::uint64_t>{}
                                              : c.chain.block_at(c.kinds_height).output_indices[r.which + 1],
                                       r.pool ? 0 : c.kinds_height, r.version, 1000, false, r.pool, false, {},
                                       nullptr, false);
    const auto &payments = r.pool ? box.wallet.m_unconfirmed_payments.size() : box.wallet.m_payments.size();
    ASSERT_EQ(payments, 1u) << r.which << " v" << int(r.version);
    // The payment id is the key of both containers. Taking the first entry is sound because the
    // size was asserted to be 1.
    const crypto::hash got = r.pool ? box.wallet.m_unconfirmed_payments.begin()->first
                                    : box.wallet.m_payments.begin()->first;
    EXPECT_EQ(got, r.expected) << r.which << " v" << int(r.version);
    EXPECT_EQ(box.wallet.m_transfers.size(), r.pool ? 0u : 1u);
  }
}

// Counts calls and ignores their arguments. The override keywords matter: if a signature in the
// base changed, the build would stop instead of a counter silently staying at 0.
struct counting_callback : tools::i_wallet2_callback
{
  int received = 0, spent = 0, unconfirmed = 0, skipped = 0;
  void on_money_received(std::uint64_t, const crypto::hash &, const cryptonote::transaction &, std::uint64_t,
                         std::uint64_t, const cryptonote::subaddress_index &, bool, std::uint64_t) override
  {
    ++received;
  }
  void on_unconfirmed_money_received(std::uint64_t, const crypto::hash &, const cryptonote::transaction &,
                                     std::uint64_t, const cryptonote::subaddress_index &) override
  {
    ++unconfirmed;
  }
  void on_money_spent(std::uint64_t, const crypto::hash &, const cryptonote::transaction &, std::uint64_t,
                      const cryptonote::transaction &, const cryptonote::subaddress_index &) override
  {
    ++spent;
  }
  void on_skip_transaction(std::uint64_t, const crypto::hash &, const cryptonote::transaction &) override
  {
    ++skipped;
  }
};

TEST(RefreshScan, OwnSendsBecomeOutgoingRecords)
{
  scan_chain &c = shared();
  wallet_box box(&c.alice);
  counting_callback cb;
  box.wallet.callback(&cb);
  feed_chain(box.wallet, c.chain);
  EXPECT_GT(cb.spent, 0);

  const auto mined = [&](std::uint64_t h) { return c.chain.block_at(h).blk.miner_tx.vout[0].amount; };
  const wallet2::confirmed_transfer_details &sent = box.wallet.m_confirmed_txs.at(c.txid(scan_chain::tagged));
  EXPECT_EQ(sent.m_amount_in, mined(1));
  // The amount out includes the change to Alice herself, so it falls short of the amount in by the
  // fee alone.
  EXPECT_EQ(sent.m_amount_out, mined(1) - c.built[scan_chain::tagged].tx.rct_signatures.txnFee);
  EXPECT_EQ(sent.m_block_height, c.kinds_height);
  EXPECT_EQ(sent.m_subaddr_account, 0u);
  EXPECT_EQ(sent.m_rings.size(), 1u);
  EXPECT_EQ(sent.m_payment_id, crypto::null_hash);
  EXPECT_EQ(box.wallet.m_confirmed_txs.at(c.txid(scan_chain::long_pid)).m_payment_id, long_id());

  // Paying only itself: everything that came back is change, and no payment.
  const crypto::hash self_id = cryptonote::get_transaction_hash(c.self_pay.tx);
  const wallet2::confirmed_transfer_details &self = box.wallet.m_confirmed_txs.at(self_id);
  // The payment to herself and the change are added together: the whole coinbase of block 8 less
  // the fee.
  EXPECT_EQ(self.m_change, mined(8) - c.self_pay.tx.rct_signatures.txnFee);
  for (const auto &p : box.wallet.m_payments)
    EXPECT_NE(p.second.m_tx_hash, self_id);

  // Every spent output is marked at its spending block.
  std::size_t spent = 0;
  for (const auto &td : box.wallet.m_transfers)
    if (td.m_spent)
    {
      ++spent;
      // The coinbases of blocks 1 to 7 are spent at kinds_height and that of block 8 one block
      // later, so no spend can lie lower.
      EXPECT_GE(td.m_spent_height, c.kinds_height);
    }
  EXPECT_EQ(spent, 8u);  // the coinbases of blocks 1 to 8; the stake is claimed, not spent
}

TEST(RefreshScan, PoolSpendAndPoolPayment)
{
  scan_chain &c = shared();
  const cryptonote::transaction &tx = c.built[scan_chain::tagged].tx;
  const crypto::hash txid = c.txid(scan_chain::tagged);

  wallet_box alice(&c.alice);
  counting_callback acb;
  // Stops just before the block that mines the transaction, so that Alice meets it in the pool
  // first. Her callback is attached afterwards and counts nothing from the feed.
  feed_chain(alice.wallet, c.chain, c.kinds_height);
  alice.wallet.callback(&acb);
  alice.wallet.process_new_transaction(txid, tx, {}, 0, 0, 1000, false, true, false, {}, nullptr, false);
  // The output is already marked as spent, but the callback is held back while the transaction is
  // only in the pool.
  EXPECT_EQ(acb.spent, 0);
  std::size_t spent = 0;
  for (const auto &td : alice.wallet.m_transfers)
    if (td.m_spent)
    {
      ++spent;
      // Height 0 stands for a spend that no block contains yet.
      EXPECT_EQ(td.m_spent_height, 0u);
    }
  EXPECT_EQ(spent, 1u);
  const wallet2::unconfirmed_transfer_details &utd = alice.wallet.m_unconfirmed_txs.at(txid);
  // The wallet did not create this transaction itself but learned of it from the pool, so it has
  // no destinations to record.
  EXPECT_TRUE(utd.m_dests.empty());
  EXPECT_EQ(utd.m_amount_out, utd.m_amount_in - tx.rct_signatures.txnFee);
  EXPECT_TRUE(alice.wallet.m_confirmed_txs.count(txid) == 0);

  wallet_box bob(&c.bob);
  counting_callback bcb;
  bob.wallet.callback(&bcb);
  // The flags are, in order, not a miner transaction, from the pool and double spend seen; the
  // last argument suppresses callbacks.
  bob.wallet.process_new_transaction(txid, tx, {}, 0, 0, 1000, false, true, true, {}, nullptr, true);
  // A pool payment leaves no record and no output key. If the key were noted now, the mined
  // transaction would later look like a repeat.
  EXPECT_TRUE(bob.wallet.m_transfers.empty());
  EXPECT_TRUE(bob.wallet.m_pub_keys.empty());
  ASSERT_EQ(bob.wallet.m_unconfirmed_payments.size(), 1u);
  EXPECT_TRUE(bob.wallet.m_unconfirmed_payments.begin()->second.m_double_spend_seen);
  EXPECT_EQ(bcb.unconfirmed, 1);  // not subject to suppression
  EXPECT_EQ(bcb.received, 0);
}

TEST(RefreshScan, MissingPublicKeySkipsOnce)
{
  scan_chain &c = shared();
  wallet_box box(&c.bob);
  counting_callback cb;
  box.wallet.callback(&cb);
  cryptonote::transaction tx = c.built[scan_chain::tagged].tx;
  // Without extra there is no transaction public key, so nothing can be derived for any output.
  // The skip is reported once for the transaction, not once for each output.
  tx.extra.clear();
  tx.invalidate_hashes();
  feed_tx(box.wallet, tx, c.chain.block_at(c.kinds_height).output_indices[1], c.kinds_height, 16, false);
  EXPECT_EQ(cb.skipped, 1);
  EXPECT_TRUE(box.wallet.m_transfers.empty());
}

TEST(RefreshScan, NotifyCommandRunsOncePerNewPayment)
{
  scan_chain &c = shared();
  // A random directory name keeps parallel runs of the test from writing to the same log.
  const boost::filesystem::path dir =
      boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("refresh-notify-%%%%-%%%%");
  boost::filesystem::create_directories(dir);
  const std::string script = (dir / "notify.sh").string(), log = (dir / "log").string();
  {
    std::ofstream out(script);
    out << "#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$2\" >> " << log << "\n";
  }
  // The inner block has closed the file by now. A script still open for writing may fail to
  // execute.
  boost::filesystem::permissions(script, boost::filesystem::owner_all);

  wallet_box box(&c.bob);
  // The wallet puts the transaction id in place of %s. The second argument contains a semicolon,
  // which a shell would take as the end of a command.
  box.wallet.set_tx_notify(std::make_shared<tools::Notify>((script + " %s tail;rm").c_str()));
  const cryptonote::transaction &tx = c.built[scan_chain::tagged].tx;
  const crypto::hash txid = c.txid(scan_chain::tagged);
  // The same pool payment twice counts as new once. Being mined afterwards makes it new again, so
  // two lines are expected from three calls.
  for (int n = 0; n < 2; ++n)
    box.wallet.process_new_transaction(txid, tx, {}, 0, 0, 1000, false, true, false, {}, nullptr, false);
  feed_tx(box.wallet, tx, c.chain.block_at(c.kinds_height).output_indices[1], c.kinds_height, 16, false);

  std::vector<std::string> lines;
  // The command runs as a process of its own and may finish later than the call. The log is read
  // again from the start every 50 ms, for 5 seconds at most, until two lines are there.
  for (int wait = 0; wait < 100 && lines.size() < 2; ++wait)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    lines.clear();
    std::ifstream in(log);
    // Whole lines only: a command may still be writing its own.
    for (std::string line; std::getline(in, line) && !in.eof();)
      lines.push_back(line);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // The id as one argument, the rest passed verbatim: no shell in between.
  const std::string expected = hex_of(txid) + "|tail;rm";
  EXPECT_EQ(lines, (std::vector<std::string>{expected, expected}));
  boost::system::error_code ec;
  boost::filesystem::remove_all(dir, ec);
}

// ---------------------------------------------------------------- reorganisation

// Feeds the blocks from `from` up, as a refresh after a split would.
void feed_from(wallet2 &w, const chain_builder &chain, std::uint64_t from)
{
  // The wallet has to hold exactly from ids beforehand. They are appended without a check, and any
  // other length would put each id at the wrong height.
  for (std::uint64_t h = from; h < chain.height(); ++h)
  {
    const chain_block &b = chain.block_at(h);
    feed_tx(w, b.blk.miner_tx, b.output_indices.at(0), h, b.blk.major_version, true, b.blk.timestamp);
    for (std::size_t k = 0; k < b.txs.size(); ++k)
      feed_tx(w, b.txs[k], b.output_indices.at(k + 1), h, b.blk.major_version, false, b.blk.timestamp);
    w.m_blockchain.push_back(b.id);
  }
}

// The chain-derived state, in a form two wallets can be compared by.
std::string chain_state(const wallet2 &w)
{
  // Transfers are written in their own order, because other tables refer to them by index. Only
  // what is printed is compared: masks and timestamps, for example, are left out.
  std::ostringstream out;
  out << "chain " << w.m_blockchain.size() << "\n";
  for (const auto &td : w.m_transfers)
    out << "transfer " << hex_of(td.m_txid) << " " << td.m_internal_output_index << " " << td.amount() << " "
        << td.m_spent << " " << td.m_spent_height << " " << td.m_frozen << " " << hex_of(td.m_key_image) << " "
        << td.m_uses.size() << "\n";
  // The order of entries in a hash table can depend on its history, so these lines are sorted
  // through a set. Equal lines merge into one, and a payment stored twice would not show. The
  // index after each key image and output key reveals references to the wrong record.
  std::set<std::string> lines;
  for (const auto &ki : w.m_key_images)
    lines.insert("ki " + hex_of(ki.first) + " " + std::to_string(ki.second));
  for (const auto &pk : w.m_pub_keys)
    lines.insert("pk " + hex_of(pk.first) + " " + std::to_string(pk.second));
  for (const auto &p : w.m_payments)
    lines.insert("payment " + hex_of(p.first) + " " + hex_of(p.second.m_tx_hash) + " " +
                 std::to_string(p.second.m_amount) + " " + std::to_string(p.second.m_block_height));
  for (const auto &c : w.m_confirmed_txs)
    lines.insert("sent " + hex_of(c.first) + " " + std::to_string(c.second.m_block_height) + " " +
                 std::to_string(c.second.m_amount_in) + " " + std::to_string(c.second.m_change) + " " +
                 std::to_string(c.second.m_dests.size()));
  for (const auto &sp : w.m_stake_positions)
    lines.insert("stake " + sp.first + " " + std::to_string(sp.second.height) + " " +
                 hex_of(sp.second.withdrawal_txid) + " " + std::to_string(sp.second.withdrawal_height));
  for (const std::string &l : lines)
    out << l << "\n";
  return out.str();
}

struct reorg_callback : tools::i_wallet2_callback
{
  // One entry per call: split height, number of blocks, number of transactions.
  std::vector<std::array<std::uint64_t, 3>> reorgs;
  void on_reorg(std::uint64_t height, std::uint64_t blocks, std::uint64_t txs) override
  {
    reorgs.push_back({height, blocks, txs});
  }
};

TEST(RefreshReorg, DetachedWalletEqualsOneThatNeverSawTheBlocks)
{
  scan_chain &c = shared();
  // The splits take off the claim alone, then the block with all the transfers too, then part of
  // the stretch of foreign blocks, and finally everything but the genesis block.
  for (const cryptonote::account_base *account : {&c.alice, &c.bob})
    for (const std::uint64_t split : {c.claim_height, c.kinds_height, c.kinds_height - 10, std::uint64_t(1)})
    {
      wallet_box box(account);
      // Set before feeding, since uses are gathered while transactions are processed.
      // chain_state() prints their number, so both wallets need the same setting.
      access::track_uses(box.wallet) = true;
      feed_chain(box.wallet, c.chain);
      const std::string full = chain_state(box.wallet);
      reorg_callback cb;
      box.wallet.callback(&cb);
      box.wallet.handle_reorg(split, nullptr);

      wallet_box fresh(account);
      access::track_uses(fresh.wallet) = true;
      // The split height itself belongs to the detached part, which matches the exclusive bound
      // here.
      feed_chain(fresh.wallet, c.chain, split);
      EXPECT_EQ(chain_state(box.wallet), chain_state(fresh.wallet)) << split;
      ASSERT_EQ(cb.reorgs.size(), 1u);
      EXPECT_EQ(cb.reorgs[0][0], split);
      // A split at kinds_height detaches two blocks, that one and the block with the claim.
      EXPECT_EQ(cb.reorgs[0][1], c.chain.height() - split);

      // The same blocks again bring back everything.
      feed_from(box.wallet, c.chain, split);
      EXPECT_EQ(chain_state(box.wallet), full) << split;
    }
}

TEST(RefreshReorg, OwnSendMinedAgainKeepsItsDestinations)
{
  scan_chain &c = shared();
  wallet_box box(&c.alice);
  feed_chain(box.wallet, c.chain);
  const crypto::hash sent = c.txid(scan_chain::tagged);
  // A wallet that learns of its send from the chain alone has no destinations. One is planted
  // here, with the recognisable amount 5, as if the wallet had made the transfer itself.
  box.wallet.m_confirmed_txs.at(sent).m_dests = {to(c.bob.get_keys().m_account_address, 5)};
  // The tracker refers to records by index, and detaching removes records. Leaving the entry in
  // place could lead to a wrong or missing record, so the whole cache has to be emptied.
  wallet2::output_tracker_cache_t cache{{{0, 1}, 2}};
  box.wallet.handle_reorg(c.kinds_height, &cache);
  EXPECT_TRUE(cache.empty());
  EXPECT_EQ(box.wallet.m_confirmed_txs.count(sent), 0u);
  feed_from(box.wallet, c.chain, c.kinds_height);
  // The destination cannot come from the chain, so the wallet must have kept it while the send was
  // unmined.
  ASSERT_EQ(box.wallet.m_confirmed_txs.at(sent).m_dests.size(), 1u);
  EXPECT_EQ(box.wallet.m_confirmed_txs.at(sent).m_dests[0].amount, 5u);
}

TEST(RefreshReorg, StakeAtTheSplitAndWithdrawalAtTheSplit)
{
  scan_chain &c = shared();
  wallet_box box(&c.alice);
  feed_chain(box.wallet, c.chain);
  ASSERT_EQ(box.wallet.m_stake_positions.size(), 1u);
  // A split at the claim's own height undoes the claim and leaves the stake open again. The second
  // split, at the deposit's height, removes the position altogether.
  box.wallet.detach_blockchain(c.claim_height, nullptr);
  ASSERT_EQ(box.wallet.m_stake_positions.size(), 1u);
  EXPECT_EQ(box.wallet.m_stake_positions.begin()->second.withdrawal_txid, crypto::hash{});
  EXPECT_EQ(box.wallet.m_stake_positions.begin()->second.withdrawal_height, 0u);
  box.wallet.detach_blockchain(c.kinds_height, nullptr);
  EXPECT_TRUE(box.wallet.m_stake_positions.empty());
}

TEST(RefreshReorg, SplitBelowTheCheckpointedPart)
{
  scan_chain &c = shared();
  wallet_box box(&c.bob);
  feed_chain(box.wallet, c.chain);
  // Drops the ids below kinds_height while the chain's length stays. The wallet can no longer go
  // back to a height below that point.
  box.wallet.m_blockchain.trim(c.kinds_height);
  // Taken after trimming, so the comparison below shows that the refused reorganisation itself
  // touched nothing; the check has to come before the first record is removed.
  const std::string before = chain_state(box.wallet);
  try
  {
    box.wallet.handle_reorg(c.kinds_height - 1, nullptr);
    FAIL();
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    EXPECT_STREQ(e.what(), "Daemon claims reorg below last checkpoint");
  }
  EXPECT_EQ(chain_state(box.wallet), before);

  // A chain holding no id past its offset: the records go, no hash does.
  wallet_box trimmed(&c.bob);
  feed_chain(trimmed.wallet, c.chain);
  const tools::hashchain &chain = trimmed.wallet.m_blockchain;
  // Makes a chain with its full length as offset and no stored ids behind it. There is nothing to
  // cut off, so the size stays, while records from the split upwards still have to go.
  trimmed.wallet.m_blockchain.assign(chain.size(), chain.genesis(), {});
  const std::uint64_t size = chain.size();
  trimmed.wallet.handle_reorg(c.kinds_height, nullptr);
  EXPECT_EQ(chain.size(), size);
  for (const auto &td : trimmed.wallet.m_transfers)
    EXPECT_LT(td.m_block_height, c.kinds_height);
}

TEST(RefreshReorg, ReattachRestoresTheIdsOrRefuses)
{
  scan_chain &c = shared();
  wallet_box box(&c.bob);
  feed_chain(box.wallet, c.chain);
  const std::uint64_t size = box.wallet.m_blockchain.size();
  // What was detached is returned as data: the old length, the ids as a small chain whose genesis
  // is the first detached block, and the ids of the affected transactions.
  wallet2::detached_blockchain_data dbd = box.wallet.detach_blockchain(c.kinds_height, nullptr);
  EXPECT_EQ(dbd.original_chain_size, size);
  EXPECT_EQ(dbd.detached_chain.size(), size - c.kinds_height);
  EXPECT_EQ(dbd.detached_chain.genesis(), c.chain.block_at(c.kinds_height).id);
  EXPECT_EQ(dbd.detached_txids.count(c.txid(scan_chain::sub_and_main)), 1u);
  tools::reattach_blockchain(box.wallet.m_blockchain, dbd);
  EXPECT_EQ(box.wallet.m_blockchain.size(), size);
  EXPECT_EQ(box.wallet.m_blockchain[size - 1], c.chain.block_at(size - 1).id);

  // A split at the current size detaches nothing but remembers that size. The id pushed next makes
  // the chain one longer than remembered, which attaching again has to notice.
  wallet2::detached_blockchain_data none = box.wallet.detach_blockchain(size, nullptr);
  EXPECT_TRUE(none.detached_chain.empty());
  box.wallet.m_blockchain.push_back(crypto::hash{});
  try
  {
    tools::reattach_blockchain(box.wallet.m_blockchain, none);
    FAIL();
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    EXPECT_STREQ(e.what(), "Unexpected blockchain size after re-attaching");
  }
}

TEST(RefreshReorg, BackgroundSyncStartFollowsTheSplit)
{
  scan_chain &c = shared();
  wallet_box box(&c.bob);
  access::background_syncing(box.wallet) = true;
  feed_chain(box.wallet, c.chain);
  ASSERT_FALSE(box.wallet.m_background_sync_data.synced_txs.empty());
  // Starts above the split. After the split the sync has to begin no later than the first replaced
  // block, so the height is lowered to it, and transactions kept from there upwards are dropped.
  box.wallet.m_background_sync_data.sync_start_height = c.claim_height;
  box.wallet.handle_reorg(c.kinds_height, nullptr);
  EXPECT_EQ(box.wallet.m_background_sync_data.sync_start_height, c.kinds_height);
  for (const auto &synced : box.wallet.m_background_sync_data.synced_txs)
    EXPECT_LT(synced.second.height, c.kinds_height);
}

// ---------------------------------------------------------------- block batches

struct batch
{
  // Two views of the same blocks, raw and parsed, matched by index. Both need the same length, or
  // process_parsed_blocks() refuses the batch.
  std::vector<cryptonote::block_complete_entry> blocks;
  std::vector<wallet2::parsed_block> parsed;
};

batch batch_of(const chain_builder &chain, std::uint64_t from, std::uint64_t to)
{
  batch b;
  // Covers from up to but not including to, cut off at the chain's end, so a start at or beyond
  // the end gives an empty batch.
  for (std::uint64_t h = from; h < std::min(to, chain.height()); ++h)
  {
    const chain_block &cb = chain.block_at(h);
    cryptonote::block_complete_entry e;
    e.block = cb.blob;
    for (const std::string &blob : cb.tx_blobs)
      e.txs.push_back({blob, crypto::hash{}});
    b.blocks.push_back(std::move(e));
    wallet2::parsed_block pb;
    pb.hash = cb.id;
    pb.block = cb.blk;
    pb.txes = cb.txs;
    // One entry per transaction with the miner's first, so it has one more entry than txes.
    for (const auto &indices : cb.output_indices)
      pb.o_indices.indices.push_back({indices});
    b.parsed.push_back(std::move(pb));
  }
  return b;
}

// Batches of `step` blocks, each starting at the wallet's top known block.
std::uint64_t refresh_by_batches(wallet2 &w, const chain_builder &chain, std::uint64_t step)
{
  std::uint64_t added_total = 0;
  while (w.m_blockchain.size() < chain.height())
  {
    // The wallet needs at least the genesis id, as size() - 1 would wrap on an empty chain. The
    // first block of a batch is already known and adds nothing, so step has to be 2 or more or the
    // loop never ends. With size 1 and step 7 the batch holds blocks 0 to 6 and adds six.
    const std::uint64_t start = w.m_blockchain.size() - 1;
    const batch b = batch_of(chain, start, start + step);
    std::uint64_t added = 0;
    w.process_parsed_blocks(start, b.blocks, b.parsed, added);
    added_total += added;
  }
  return added_total;
}

TEST(RefreshBatches, BatchesGiveWhatChainOrderFeedingGives)
{
  scan_chain &c = shared();
  for (const cryptonote::account_base *account : {&c.alice, &c.bob})
  {
    wallet_box box(account);
    // Unlike direct feeding, this path may skip blocks older than the account. Creation time 0
    // rules that out, so that both wallets see the same transactions.
    access::account(box.wallet).set_createtime(0);
    box.wallet.m_blockchain.push_back(c.chain.block_at(0).id);
    EXPECT_EQ(refresh_by_batches(box.wallet, c.chain, 7), c.chain.height() - 1);

    wallet_box fed(account);
    feed_chain(fed.wallet, c.chain);
    EXPECT_EQ(chain_state(box.wallet), chain_state(fed.wallet));
    EXPECT_EQ(box.wallet.m_last_block_reward,
              cryptonote::get_outs_money_amount(c.chain.block_at(c.chain.height() - 1).blk.miner_tx));

    // Known blocks again: nothing changes.
    const batch again = batch_of(c.chain, 3, 9);
    // Starts at 7 to show that the call sets the counter and does not merely add to it.
    std::uint64_t added = 7;
    box.wallet.process_parsed_blocks(3, again.blocks, again.parsed, added);
    EXPECT_EQ(added, 0u);
    EXPECT_EQ(chain_state(box.wallet), chain_state(fed.wallet));
  }
}

TEST(RefreshBatches, BoundsSizesAndTheFirstBlockSplit)
{
  scan_chain &c = shared();
  wallet_box box(&c.bob);
  access::account(box.wallet).set_createtime(0);
  box.wallet.m_blockchain.push_back(c.chain.block_at(0).id);
  std::uint64_t added = 0;
  const batch empty;
  box.wallet.process_parsed_blocks(0, empty.blocks, empty.parsed, added);
  EXPECT_EQ(added, 0u);
  // With one known id only start 0 is in range. Start 1 equals the size and is refused even though
  // the batch is empty.
  EXPECT_THROW(box.wallet.process_parsed_blocks(1, empty.blocks, empty.parsed, added),
               tools::error::out_of_hashchain_bounds_error);

  batch b = batch_of(c.chain, 0, 3);
  // Leaves two raw blocks against three parsed ones.
  b.blocks.pop_back();
  try
  {
    box.wallet.process_parsed_blocks(0, b.blocks, b.parsed, added);
    FAIL();
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    EXPECT_STREQ(e.what(), "size mismatch");
  }

  // Blocks 1 and 2 are presented as starting at height 0. The first block of a reply has to be one
  // the wallet already knows at that height, since without a common block there is no place to
  // split from.
  const batch other = batch_of(c.chain, 1, 3);
  try
  {
    box.wallet.process_parsed_blocks(0, other.blocks, other.parsed, added);
    FAIL();
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    EXPECT_EQ(std::string(e.what()), "wrong daemon response: split starts from the first block in response " +
                                         hex_of(c.chain.block_at(1).id) +
                                         " (height 0), local block id at this height: " +
                                         hex_of(c.chain.block_at(0).id));
  }
  // None of the refused batches left an id behind.
  EXPECT_EQ(box.wallet.m_blockchain.size(), 1u);
}

TEST(RefreshBatches, SplitInsideTheBatchAndTheDepthLimit)
{
  scan_chain &c = shared();
  // A copy, so that cutting it back leaves the shared chain whole.
  chain_builder branch = c.chain;
  const std::uint64_t split = c.kinds_height + 1;
  branch.pop_to(split);
  branch.add_blocks(3, c.bob.get_keys().m_account_address);
  // Two blocks follow from kinds_height on and the split spares the first, so the depth is 1. The
  // limits tried are 1, which just allows the reorganisation, and 0, which forbids it.
  const std::uint64_t depth = c.chain.height() - split;

  for (const std::uint64_t max_depth : {depth, depth - 1})
  {
    wallet_box box(&c.bob);
    access::account(box.wallet).set_createtime(0);
    access::max_reorg_depth(box.wallet) = max_depth;
    box.wallet.m_blockchain.push_back(c.chain.block_at(0).id);
    refresh_by_batches(box.wallet, c.chain, 50);
    const std::string before = chain_state(box.wallet);
    // Starts with the last block both chains share, so the split lies inside the batch and not at
    // its first block.
    const batch b = batch_of(branch, c.kinds_height, branch.height());
    std::uint64_t added = 0;
    if (max_depth < depth)
    {
      try
      {
        box.wallet.process_parsed_blocks(c.kinds_height, b.blocks, b.parsed, added);
        FAIL();
      }
      catch (const tools::error::reorg_depth_error &e)
      {
        EXPECT_EQ(std::string(e.what()),
                  "reorg exceeds maximum allowed depth, use 'set max-reorg-depth N' to allow it, reorg depth: " +
                      std::to_string(depth));
      }
      // The depth is checked before anything is detached, so a refused reorganisation leaves the
      // wallet as it was.
      EXPECT_EQ(chain_state(box.wallet), before);
      continue;
    }
    box.wallet.process_parsed_blocks(c.kinds_height, b.blocks, b.parsed, added);
    // The branch has three blocks from the split on, which gives 3 - 1 = 2.
    EXPECT_EQ(added, branch.height() - split - 1);  // the block at the split does not count
    wallet_box fresh(&c.bob);
    feed_chain(fresh.wallet, branch);
    EXPECT_EQ(chain_state(box.wallet), chain_state(fresh.wallet));
  }
}

TEST(RefreshBatches, SkipRules)
{
  scan_chain &c = shared();
  const cryptonote::block &b = c.chain.block_at(c.kinds_height).blk;
  struct row
  {
    cryptonote::network_type net;
    std::uint64_t createtime, refresh_from, height;
    bool skipped;
  };
  // A block is skipped when its timestamp plus one day, 86400 seconds, is not later than the
  // creation time, or when its height is below the refresh start. The second row misses the first
  // limit by one second; in the fourth the height equals the start and is processed.
  const std::vector<row> rows = {
      {cryptonote::TESTNET, b.timestamp + 86400, 0, 5, true},
      {cryptonote::TESTNET, b.timestamp + 86399, 0, 5, false},
      {cryptonote::TESTNET, 0, 6, 5, true},
      {cryptonote::TESTNET, 0, 5, 5, false},
      {cryptonote::TESTNET, b.timestamp + 86400, 0, 0, true},
  };
  for (const row &r : rows)
  {
    wallet_box box(&c.bob);
    access::account(box.wallet).set_createtime(r.createtime);
    access::refresh_from(box.wallet) = r.refresh_from;
    EXPECT_EQ(box.wallet.should_skip_block(b, r.height), r.skipped) << r.createtime << " " << r.refresh_from;
  }
  scripted_client *client = nullptr;
  tools::wallet2 mainnet(cryptonote::MAINNET, 1, true, std::make_unique<scripted_factory>(client));
  access::account(mainnet).set_createtime(b.timestamp + 86400);
  // On mainnet the block at height 0 is processed whatever its age, while the last row above shows
  // testnet skipping it. From height 1 the usual rule applies.
  EXPECT_FALSE(mainnet.should_skip_block(b, 0));
  EXPECT_TRUE(mainnet.should_skip_block(b, 1));

  // A timestamp near 2^64 saturates instead of wrapping to a time before the account.
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  // For max - 86400 the sum is exactly max. For max - 86399 it would wrap to 0, which lies before
  // any account, and the block would be skipped wrongly. Saturated at max, it is skipped only for
  // an account created at max itself.
  for (const std::uint64_t timestamp : {max, max - 1, max - 86399, max - 86400})
  {
    cryptonote::block late = b;
    late.timestamp = timestamp;
    wallet_box box(&c.bob);
    access::account(box.wallet).set_createtime(b.timestamp);
    EXPECT_FALSE(box.wallet.should_skip_block(late, 5)) << timestamp;
    access::account(box.wallet).set_createtime(max);
    EXPECT_TRUE(box.wallet.should_skip_block(late, 5)) << timestamp;
  }
}

// ---------------------------------------------------------------- caches and key lookups

TEST(RefreshScan, CacheEntriesPerKey)
{
  scan_chain &c = shared();
  wallet_box box(&c.bob);
  crypto::public_key extra_key;
  crypto::secret_key extra_secret;
  crypto::generate_keys(extra_key, extra_secret);

  cryptonote::transaction two_keys = c.built[scan_chain::sub_and_main].tx;  // one main key, two additional
  two_keys.extra.clear();
  // The foreign key goes in front and the original extra follows unchanged, so the transaction has
  // two main keys and only the second belongs to it.
  cryptonote::add_tx_pub_key_to_extra(two_keys.extra, extra_key);
  for (std::uint8_t b : c.built[scan_chain::sub_and_main].tx.extra)
    two_keys.extra.push_back(b);
  wallet2::tx_cache_data cache;
  box.wallet.cache_tx_data(two_keys, crypto::hash{}, cache);
  ASSERT_EQ(cache.primary.size(), 2u);
  EXPECT_EQ(cache.primary[0].pkey, extra_key);
  EXPECT_EQ(cache.primary[1].received.size(), two_keys.vout.size());
  EXPECT_EQ(cache.additional.size(),
            cryptonote::get_additional_tx_pub_keys_from_extra(c.built[scan_chain::sub_and_main].tx.extra).size());
  for (const auto &a : cache.additional)
    EXPECT_TRUE(a.received.empty());

  cryptonote::transaction no_outputs = two_keys;
  no_outputs.vout.clear();
  wallet2::tx_cache_data none;
  box.wallet.cache_tx_data(no_outputs, crypto::hash{}, none);
  // With no outputs there is nothing to look for, so no derivations are prepared, but the extra
  // fields are still parsed.
  EXPECT_TRUE(none.primary.empty());
  EXPECT_FALSE(none.tx_extra_fields.empty());

  // The record names the key that finds its output: only the second one does here.
  wallet_box fed(&c.bob);
  fed.wallet.process_new_transaction(cryptonote::get_transaction_hash(two_keys), two_keys,
                                     c.chain.block_at(c.kinds_height).output_indices[scan_chain::sub_and_main + 1],
                                     c.kinds_height, 16, 1000, false, false, false, {}, nullptr, false);
  ASSERT_EQ(fed.wallet.m_transfers.size(), 2u);
  for (const auto &td : fed.wallet.m_transfers)
  {
    EXPECT_EQ(fed.wallet.get_tx_pub_key_from_received_outs(td),
              cryptonote::get_tx_pub_key_from_extra(c.built[scan_chain::sub_and_main].tx));
    // Bob's main-address output is found only with the second main key, hence index 1. The
    // subaddress output is found through its additional key, which does not depend on the main
    // key, so it already matches in the first pass with index 0.
    EXPECT_EQ(td.m_pk_index, td.m_subaddr_index.major == 0 ? 1u : 0u);
  }

  // A single key is returned as it stands.
  wallet_box single(&c.bob);
  feed_tx(single.wallet, c.built[scan_chain::tagged].tx,
          c.chain.block_at(c.kinds_height).output_indices[scan_chain::tagged + 1], c.kinds_height, 16, false);
  ASSERT_EQ(single.wallet.m_transfers.size(), 1u);
  EXPECT_EQ(single.wallet.get_tx_pub_key_from_received_outs(single.wallet.m_transfers[0]),
            cryptonote::get_tx_pub_key_from_extra(c.built[scan_chain::tagged].tx));
}

TEST(RefreshScan, UnsupportedRingCtTypesDecodeToZero)
{
  scan_chain &c = shared();
  const cryptonote::transaction &tx = c.built[scan_chain::tagged].tx;
  // Type 0 means no RingCT data and 7 is one the decoder does not handle. Both have to give amount
  // 0; an exception would fail the test.
  for (const std::uint8_t type : {std::uint8_t(0), std::uint8_t(7)})
  {
    rct::rctSig rv = tx.rct_signatures;
    rv.type = type;
    rct::key mask{};
    EXPECT_EQ(tools::decodeRct(rv, crypto::key_derivation{}, 0, mask, hw::get_device("default")), 0u);
  }
}
} // namespace
