/*
 * Checks how transaction ids are computed, cached and refused, and how blobs are parsed back into
 * transactions. Sample transactions are hashed by the library and again by an outside Keccak over
 * the same blob, cut where the prefix and the unprunable part end. Other tests rebuild the hash
 * from its parts, change single fields or prune the transaction. Cached values survive direct
 * edits of a transaction, so a test that changes a field must call invalidate_hashes before
 * hashing again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "cn_test_helpers.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "ringct/rctOps.h"

using namespace cryptonote;
using archive_test::filled;
using archive_test::make_rct_tx;

namespace
{
transaction miner_tx(uint64_t version, uint64_t height)
{
  transaction tx;
  tx.version = version;
  tx.unlock_time = height + 60;
  tx.vin.push_back(txin_gen{height});
  txout_to_tagged_key out;
  out.key = cntest::make_keys(7).pub;
  out.view_tag.data = 0x5c;
  tx.vout.push_back({600000000000, out});
  add_tx_pub_key_to_extra(tx, cntest::make_keys(8).pub);
  return tx;
}

// A version-3 transaction with a stake claim input and a stake deposit output.
transaction staking_tx()
{
  // Starts from a complete transaction with proofs and swaps just the second input and output, so
  // the staking parts sit at index 1 in both vin and vout.
  transaction tx = make_rct_tx(rct::type_bulletproof_plus, 2, 2, 16);
  tx.version = 3;
  tx.staking_fee = 4200;
  txin_from_stake claim;
  claim.transaction_id = filled<crypto::hash>(0x31);
  claim.output_index = 3;
  claim.authorization = filled<crypto::signature>(0x32);
  tx.vin[1] = claim;
  txout_to_stake stake;
  stake.key = cntest::make_keys(9).pub;
  stake.view_tag.data = 0x11;
  stake.principal = 5000000000;
  stake.term_days = 365;
  tx.vout[1] = {5000000000, stake};
  return tx;
}

// The outside Keccak over the blob cut at the recorded sizes.
std::string reference_hash(const transaction &tx)
{
  // The blob is written first and the cut sizes are read afterwards, so that they describe this
  // very blob.
  const blobdata blob = tx_to_blob(tx);
  // Version 1 is hashed as one piece and has no cuts, so zeros are passed for both sizes.
  const bool v1 = tx.version == 1;
  const std::string line = cntest::hex(blob) + " " + std::to_string(v1 ? 0 : tx.prefix_size.load()) + " " +
                           std::to_string(v1 ? 0 : tx.unprunable_size.load()) + " " +
                           std::to_string(tx.rct_signatures.type) + "\n";
  std::string out = archive_test::run_python("txhash", line);
  // The script's trailing newline would otherwise make equal hashes compare as different.
  while (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out;
}

std::string hash_hex(const crypto::hash &h) { return cntest::hex(std::string(h.data, 32)); }
}  // namespace

TEST(tx_hash, matches_outside_keccak_for_every_version)
{
  const transaction cases[] = {miner_tx(1, 10), miner_tx(2, 11), miner_tx(3, 12),
                               make_rct_tx(rct::type_bulletproof_plus, 1, 2, 16),
                               make_rct_tx(rct::type_clsag, 2, 3, 11), staking_tx()};
  for (const transaction &tx : cases)
  {
    crypto::hash h;
    ASSERT_TRUE(get_transaction_hash(tx, h)) << tx.version;
    EXPECT_EQ(reference_hash(tx), hash_hex(h)) << "version " << tx.version << " type "
                                               << int(tx.rct_signatures.type);
  }
}

TEST(tx_hash, miner_v2_has_empty_prunable_hash)
{
  const transaction tx = miner_tx(2, 5);
  const blobdata blob = tx_to_blob(tx);
  crypto::hash parts[3];
  // The id of a version 2 transaction is the hash of three hashes: prefix, RingCT base and
  // prunable part, 96 bytes together. For a miner transaction the base is a single zero byte for
  // the type, and the prunable hash is left as zero bytes.
  parts[0] = get_transaction_prefix_hash(tx);
  const char zero = 0;
  parts[1] = crypto::cn_fast_hash(&zero, 1);
  parts[2] = crypto::hash{};
  EXPECT_EQ(crypto::cn_fast_hash(parts, sizeof(parts)), get_transaction_hash(tx));
  // The prefix hash covers exactly the first prefix_size bytes of the blob.
  EXPECT_EQ(crypto::cn_fast_hash(blob.data(), tx.prefix_size), parts[0]);
}

TEST(tx_hash, staking_fields_change_the_hash)
{
  transaction tx = staking_tx();
  const crypto::hash before = get_transaction_hash(tx);
  // Writing to a field does not clear the cached hash, so the old value still comes back until it
  // is invalidated.
  tx.staking_fee += 1;
  EXPECT_EQ(before, get_transaction_hash(tx)) << "cached until invalidated";
  tx.invalidate_hashes();
  const crypto::hash fee_changed = get_transaction_hash(tx);
  EXPECT_NE(before, fee_changed);
  std::get<txin_from_stake>(tx.vin[1]).authorization.r.data[0] ^= 1;
  tx.invalidate_hashes();
  const crypto::hash auth_changed = get_transaction_hash(tx);
  // Compared with the hash from just before, not with the first one, so the authorization is shown
  // to count by itself.
  EXPECT_NE(fee_changed, auth_changed);
  std::get<txout_to_stake>(tx.vout[1].target).term_days = 366;
  tx.invalidate_hashes();
  EXPECT_NE(auth_changed, get_transaction_hash(tx));
}

TEST(tx_hash, caches_and_counters)
{
  const transaction tx = make_rct_tx(rct::type_bulletproof_plus, 1, 2, 16);
  // Taken before the first hash, as the counters run on across tests; one computation and one
  // cached answer must move them by one each.
  const uint64_t calculated = tx_hashes_calculated_count, cached = tx_hashes_cached_count;
  crypto::hash a, b;
  ASSERT_TRUE(get_transaction_hash(tx, a));
  ASSERT_TRUE(get_transaction_hash(tx, b));
  EXPECT_EQ(a, b);
  EXPECT_EQ(calculated + 1, tx_hashes_calculated_count);
  EXPECT_EQ(cached + 1, tx_hashes_cached_count);

  const transaction v1 = miner_tx(1, 3);
  size_t size = 0;
  crypto::hash h;
  // The calculate form reports the size without storing it in the transaction, while the get form
  // below also records it there.
  ASSERT_TRUE(calculate_transaction_hash(v1, h, &size));
  EXPECT_EQ(tx_to_blob(v1).size(), size);
  EXPECT_FALSE(v1.blob_size_valid);
  ASSERT_TRUE(get_transaction_hash(v1, h, &size));
  EXPECT_TRUE(v1.blob_size_valid);
  EXPECT_EQ(size, v1.blob_size);
}

TEST(tx_hash, pruned_forms)
{
  const transaction full = make_rct_tx(rct::type_bulletproof_plus, 2, 2, 16);
  const crypto::hash prunable = get_transaction_prunable_hash(full);
  transaction copy = full;
  // Clearing the caches ensures that the result is built from the prunable hash passed in.
  copy.invalidate_hashes();
  crypto::hash h;
  ASSERT_TRUE(get_pruned_transaction_hash(copy, prunable, h));
  EXPECT_EQ(get_transaction_hash(full), h);
  EXPECT_TRUE(copy.hash_valid);

  transaction pruned = full;
  pruned.invalidate_hashes();
  // The flag alone is enough for a refusal, although the proofs are still present in this object.
  pruned.pruned = true;
  cntest::log_capture log;
  EXPECT_FALSE(calculate_transaction_hash(pruned, h, nullptr));
  EXPECT_NE(std::string::npos, log.text().find("Cannot calculate the hash of a pruned transaction"));
  // Version 1 has no separate prunable hash, so the form returning a value throws and the one
  // returning bool gives false.
  EXPECT_THROW(get_transaction_prunable_hash(miner_tx(1, 1)), std::runtime_error);
  EXPECT_FALSE(get_pruned_transaction_hash(miner_tx(1, 1), prunable, h));
}

TEST(tx_hash, refusals_are_deterministic)
{
  // No inputs: no RingCT part, no cut point; refused whatever the stale size.
  transaction no_inputs = miner_tx(2, 1);
  no_inputs.vin.clear();
  no_inputs.unprunable_size = 1;
  crypto::hash h;
  EXPECT_FALSE(calculate_transaction_hash(no_inputs, h, nullptr));

  // A prefix the writer refuses has no hash at all.
  transaction bad_version = miner_tx(1, 1);
  bad_version.version = 4;
  EXPECT_FALSE(calculate_transaction_hash(bad_version, h, nullptr));
  // The same refusal shows up as false from functions with an output argument and as an exception
  // from those that return the hash.
  EXPECT_THROW(get_transaction_prefix_hash(bad_version), std::runtime_error);
  EXPECT_THROW(get_transaction_hash(bad_version), std::runtime_error);
}

TEST(tx_hash, is_v1_tx_table)
{
  // The leading version varint decides. The byte 81 announces another byte that is absent and
  // still reads as 1, while 80 00, a padded zero, and an empty blob throw. The explicit length 2
  // keeps the zero byte in the string.
  const struct
  {
    std::string blob;
    int expect; // 1 true, 0 false, -1 throws
  } cases[] = {{"\x01", 1}, {"\x02", 0}, {"\x03", 0}, {"\x81", 1}, {std::string("\x80\x00", 2), -1}, {"", -1}};
  for (const auto &c : cases)
  {
    if (c.expect < 0)
      EXPECT_THROW(is_v1_tx(c.blob), std::runtime_error) << cntest::hex(c.blob);
    else
      EXPECT_EQ(c.expect == 1, is_v1_tx(c.blob)) << cntest::hex(c.blob);
  }
}

TEST(tx_parse, full_prefix_and_base_forms)
{
  const transaction tx = staking_tx();
  const blobdata blob = tx_to_blob(tx);
  transaction parsed;
  crypto::hash h, prefix_hash;
  ASSERT_TRUE(parse_and_validate_tx_from_blob(blob, parsed, h, prefix_hash));
  EXPECT_EQ(get_transaction_hash(tx), h);
  EXPECT_EQ(get_transaction_prefix_hash(tx), prefix_hash);
  EXPECT_EQ(blob.size(), parsed.blob_size);
  EXPECT_EQ(4200u, parsed.staking_fee);
  // The stake output's key went into the commitments' destination keys.
  EXPECT_EQ(0, std::memcmp(parsed.rct_signatures.outPk[1].dest.bytes,
                           &std::get<txout_to_stake>(tx.vout[1].target).key, 32));
  // One entry per output, rebuilt from the output commitments during parsing.
  EXPECT_EQ(2u, parsed.rct_signatures.p.bulletproofs_plus[0].V.size());

  // One surplus byte separates the forms: the full parse must use up the whole blob, while the
  // prefix and base parses stop earlier and accept it.
  const blobdata longer = blob + '\0';
  cntest::log_capture log;
  EXPECT_FALSE(parse_and_validate_tx_from_blob(longer, parsed));
  EXPECT_NE(std::string::npos, log.text().find("Failed to parse transaction from blob"));
  transaction_prefix prefix;
  EXPECT_TRUE(parse_and_validate_tx_prefix_from_blob(longer, prefix));
  transaction base;
  ASSERT_TRUE(parse_and_validate_tx_base_from_blob(longer, base));
  EXPECT_TRUE(base.pruned);
  crypto::hash pruned_hash;
  // A base parse has no proofs to hash, so the prunable hash comes from the full transaction;
  // together they give the same id.
  ASSERT_TRUE(get_pruned_transaction_hash(base, get_transaction_prunable_hash(tx), pruned_hash));
  EXPECT_EQ(get_transaction_hash(tx), pruned_hash);

  transaction v1base;
  ASSERT_TRUE(parse_and_validate_tx_base_from_blob(tx_to_blob(miner_tx(1, 4)), v1base));
  EXPECT_TRUE(v1base.pruned);
}

TEST(tx_parse, expansion_checks_proofs_and_outputs)
{
  transaction three_outputs = make_rct_tx(rct::type_clsag, 1, 3, 11);
  for (size_t i = 0; i < 3; ++i)
  {
    // Masks must be real curve points here, because the expansion does point arithmetic on them to
    // obtain V.
    const crypto::public_key p = cntest::make_keys(20 + static_cast<unsigned>(i)).pub;
    std::memcpy(three_outputs.rct_signatures.outPk[i].mask.bytes, &p, 32);
  }
  rct::Bulletproof &bp = three_outputs.rct_signatures.p.bulletproofs[0];
  // A proof with n entries in L covers 2^(n - 6) amounts of 64 bits: 7 entries cover 2, too few
  // for three outputs, and 8 cover 4.
  bp.L.resize(7);
  bp.R.resize(7);
  {
    // The archive refuses to write such a proof, so the line naming the
    // transaction cannot get its hash: the exception leaves the expansion.
    transaction t = three_outputs;
    EXPECT_THROW(expand_transaction_1(t, false), std::runtime_error);
  }
  bp.L.resize(8);
  bp.R.resize(8);
  transaction parsed;
  ASSERT_TRUE(parse_and_validate_tx_from_blob(tx_to_blob(three_outputs), parsed));
  const rct::keyV &V = parsed.rct_signatures.p.bulletproofs[0].V;
  // Three entries, one per output, although the proof has room for four.
  ASSERT_EQ(3u, V.size());
  // 8 * V = the commitment.
  EXPECT_EQ(three_outputs.rct_signatures.outPk[2].mask, rct::scalarmultKey(V[2], rct::EIGHT));

  transaction script_out = make_rct_tx(rct::type_clsag, 1, 2, 11);
  // A script target can be written to a blob but has no public key to copy into the commitments,
  // so parsing fails during expansion and names output 1.
  script_out.vout[1].target = txout_to_script{};
  cntest::log_capture log;
  EXPECT_FALSE(parse_and_validate_tx_from_blob(tx_to_blob(script_out), parsed));
  EXPECT_NE(std::string::npos, log.text().find("Failed to get output public key for output 1 in tx <"));
}
