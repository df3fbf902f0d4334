/*
 * Compares the store's answers with those of a Python program that reads the same database
 * directory by itself. build() fills the store with varied rows, model() runs the program and
 * splits its output into lines of fields, and the test replays those facts one by one against db()
 * and store. Totals gathered on the way are compared at the end, so rows that one side lacks are
 * noticed as well. build() has to come before model(), which sees only what has been written.
 */
#include <map>
#include <sstream>

#include "hoxa/varint.h"
#include "support/reads_store.h"

using namespace readstest;

namespace
{
// A lone "-" is the model's way of writing an empty list, so it gives no parts rather than one
// part holding a dash.
std::vector<std::string> split(const std::string &s, char sep)
{
  std::vector<std::string> out;
  if (s == "-")
    return out;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, sep);)
    out.push_back(part);
  return out;
}

// Turns two digits at a time into a byte, so "0aff" becomes 0x0a and 0xff. Testing i + 1 keeps an
// empty string out of the loop and drops an odd last digit; text that is not hex makes std::stoi
// throw.
std::string hex_bytes(const std::string &hex)
{
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Needs at least 64 hex digits, since 32 bytes are copied without a length check.
crypto::hash hash_of(const std::string &hex)
{
  crypto::hash h;
  std::memcpy(h.data, hex_bytes(hex).data(), 32);
  return h;
}

class ModelReads : public chain_fixture
{
protected:
  // A store with transactions of versions 1, 2 and 3 (these with a stake
  // output each), key images, pool rows of
  // every relay method, plain and payload alternative blocks, and the
  // prunable halves of its first block pruned.
  void build()
  {
    // Block 0 holds two version 1 transactions and the miner's; their prunable rows are the ones
    // deleted at the end of build().
    add_block(2, 1);
    add_block(3, 2);
    add_block(0, 2);
    // Cycles through zero, one and two ordinary transactions while the version alternates, 1 for
    // even i and 2 for odd.
    for (int i = 0; i < 12; ++i)
      add_block(i % 3, i % 2 ? 2 : 1);
    // Two version 3 transactions here and one in the next block make the three that stake_lists
    // and whole_v3 expect.
    add_block(2, 3);
    add_block(1, 3);
    store->write([&] {
      for (int m = 0; m <= 5; ++m)
      {
        txpool_tx_meta_t meta;
        // Fills the record with a different byte for each m, so mixed-up rows differ. The relay
        // method has to be set afterwards or the fill would overwrite it.
        std::memset(&meta, m * 7, sizeof(meta));
        meta.set_relay_method(static_cast<relay_method>(m));
        const crypto::hash h = make_hash(500 + m, static_cast<std::uint8_t>(m * 40));
        store->put(store->m_txpool_meta, bytes_of(h), std::string(reinterpret_cast<char *>(&meta), 192));
        store->put(store->m_txpool_blob, bytes_of(h), "pool blob " + std::to_string(m));
      }
      // Five 64-bit numbers stand in front of the block data in both alternative rows.
      const std::string data = u64(3) + u64(30) + u64(300) + u64(0) + u64(3000);
      store->put(store->m_alt_blocks, bytes_of(make_hash(900)), data + chain[2].blob);
      // The length 9 is needed because the literal starts with a zero byte; built without it, the
      // string would end there and be empty.
      std::string payload = std::string("\0TWEMALT\x01", 9);
      for (const std::string &f : {chain[1].blob, chain[1].txs[1].blob, chain[1].txs[2].blob})
      {
        // A varint length precedes the block blob and its two transactions, so a reader can find
        // where one ends and the next begins.
        hoxa::write_varint(std::back_inserter(payload), f.size());
        payload += f;
      }
      store->put(store->m_alt_blocks, bytes_of(make_hash(901)), data + payload);
      for (const auto &t : chain[0].txs)
        store->del(store->m_txs_prunable, u64(t.id));
    });
  }

  std::vector<std::vector<std::string>> model()
  {
    int status = 0;
    const std::string out = test::run_command(std::string(VORN_PYTHON) + " " + VORN_READS_REF + " model " + dir.path(),
                                              &status);
    // A failure here does not stop the test; it prints the program's output, and the check for
    // empty facts then catches a run that gave nothing.
    EXPECT_EQ(status, 0) << out;
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      lines.push_back(split(line, ' '));
    return lines;
  }
};

TEST_F(ModelReads, AnswersMatchThePythonModel)
{
  build();
  const auto facts = model();
  ASSERT_FALSE(facts.empty());
  std::uint64_t height = 0;
  std::size_t txs = 0, amounts = 0, pools = 0, alts = 0;
  std::vector<std::string> images;
  std::vector<std::uint64_t> all_amounts;
  std::size_t stake_lists = 0, whole_v3 = 0;
  // The first field names the kind of fact and decides what the others mean.
  for (const auto &f : facts)
  {
    if (f[0] == "height")
    {
      // The amount facts use height / 2 as a later start, so this line has to come before them for
      // that check to start above 0.
      height = std::stoull(f[1]);
      EXPECT_EQ(db().height(), height);
    }
    else if (f[0] == "tx")
    {
      ++txs;
      const crypto::hash h = hash_of(f[1]);
      std::uint64_t id = ~0ull;
      EXPECT_TRUE(db().tx_exists(h, id));
      EXPECT_EQ(id, std::stoull(f[2]));
      EXPECT_EQ(db().get_tx_unlock_time(h), std::stoull(f[3]));
      EXPECT_EQ(db().get_tx_block_height(h), std::stoull(f[4]));
      // Where the model has no whole blob, the call must return false and leave this text
      // untouched.
      blobdata blob = "kept";
      EXPECT_EQ(db().get_tx_blob(h, blob), f[5] != "-") << f[1];
      EXPECT_EQ(hex(blob), f[5] == "-" ? hex(std::string("kept")) : f[5]);
      // The version opens the blob: 03 for the stake spends.
      whole_v3 += f[5].rfind("03", 0) == 0;
      // The pruned part has to be readable for transactions whose prunable half is gone, too.
      EXPECT_TRUE(db().get_pruned_tx_blob(h, blob));
      EXPECT_EQ(hex(blob), f[6]);
      crypto::hash ph{};
      EXPECT_EQ(db().get_prunable_tx_hash(h, ph), f[7] != "-");
      if (f[7] != "-")
      {
        EXPECT_EQ(hex(ph), f[7]);
      }
    }
    else if (f[0] == "indices")
    {
      const auto got = db().get_tx_amount_output_indices(std::stoull(f[1]), 1);
      std::vector<std::string> text;
      for (const auto i : got.at(0))
        text.push_back(std::to_string(i));
      EXPECT_EQ(text, split(f[2], ','));
      // Counts the lists containing the largest 64-bit number, which the store must return as an
      // ordinary entry of the list.
      stake_lists += f[2].find("18446744073709551615") != std::string::npos;
    }
    else if (f[0] == "amount")
    {
      ++amounts;
      const std::uint64_t amount = std::stoull(f[1]);
      all_amounts.push_back(amount);
      EXPECT_EQ(db().get_num_outputs(amount), std::stoull(f[2]));
      // Asking for unlocked counts fills the second number of the entry; the first is the total,
      // which must agree with get_num_outputs.
      const auto hist = db().get_output_histogram({amount}, true, 0, 0);
      EXPECT_EQ(std::get<0>(hist.at(amount)), std::stoull(f[2]));
      EXPECT_EQ(std::get<1>(hist.at(amount)), std::stoull(f[3]));
      std::vector<std::uint64_t> dist;
      std::uint64_t base = 0;
      ASSERT_TRUE(db().get_output_distribution(amount, 0, 0, dist, base));
      std::vector<std::string> text;
      for (const auto d : dist)
        text.push_back(std::to_string(d));
      EXPECT_EQ(text, split(f[4], ','));
      // A later start: the same running totals from that height on.
      ASSERT_TRUE(db().get_output_distribution(amount, height / 2, 0, dist, base));
      EXPECT_EQ(std::to_string(dist[0]), split(f[4], ',')[height / 2]);
    }
    else if (f[0] == "keyimage")
    {
      images.push_back(f[1]);
    }
    else if (f[0] == "pool")
    {
      ++pools;
      const crypto::hash h = hash_of(f[1]);
      txpool_tx_meta_t meta;
      ASSERT_TRUE(db().get_txpool_tx_meta(h, meta));
      EXPECT_EQ(std::to_string(static_cast<int>(meta.get_relay_method())), f[2]);
      EXPECT_EQ(hex(db().get_txpool_tx_blob(h, relay_category::all)), f[3]);
    }
    else if (f[0] == "alt")
    {
      ++alts;
      const crypto::hash h = hash_of(f[1]);
      alt_block_data_t data{};
      blobdata blob;
      ASSERT_TRUE(store->get_alt_block(h, &data, &blob));
      EXPECT_EQ(data.height, std::stoull(f[2]));
      EXPECT_EQ(hex(blob), f[3]);
      std::vector<std::string> tx_blobs;
      // A plain row gives false and no transactions, while the row with a payload gives true and
      // its blobs in stored order.
      EXPECT_EQ(store->get_twem_test_alt_transactions(h, tx_blobs), f[4] != "plain");
      std::vector<std::string> text;
      for (const auto &t : tx_blobs)
        text.push_back(hex(t));
      EXPECT_EQ(text, f[4] == "plain" ? std::vector<std::string>{} : split(f[4], ','));
    }
  }
  EXPECT_EQ(db().get_tx_count(), txs);
  EXPECT_EQ(db().get_output_histogram({}, false, 0, 0).size(), amounts);
  EXPECT_EQ(db().get_txpool_tx_count(relay_category::all), pools);
  EXPECT_EQ(store->get_alt_block_count(), alts);
  std::vector<std::string> walked;
  db().for_all_key_images([&](const crypto::key_image &k) {
    walked.push_back(hoxa::to_hex::string(hoxa::as_byte_span(k)));
    return true;
  });
  // Compares the sequences, so the walk must also visit key images in the order the model lists
  // them.
  EXPECT_EQ(walked, images);
  EXPECT_GT(images.size(), 5u);
  EXPECT_EQ(pools, 6u);
  EXPECT_EQ(alts, 2u);
  EXPECT_EQ(stake_lists, 3u);
  EXPECT_EQ(whole_v3, 3u);

  // Absent and boundary keys.
  const crypto::hash absent = make_hash(4040);
  EXPECT_FALSE(db().tx_exists(absent));
  // Ids start at 0, so txs is the first unused one. It yields one empty list, not an error.
  EXPECT_EQ(db().get_tx_amount_output_indices(txs, 1).at(0).size(), 0u);
  for (const auto amount : all_amounts)
  {
    const std::uint64_t n = db().get_num_outputs(amount);
    // The last index must work and the next must not. n - 1 relies on n being above zero, which
    // holds for amounts that have outputs.
    EXPECT_NO_THROW(db().get_output_key(amount, n - 1));
    EXPECT_THROW(db().get_output_key(amount, n), OUTPUT_DNE);
  }
}
}  // namespace
