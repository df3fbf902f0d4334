// Member records, rounds and the member commitment.
#include "htp_fixture.h"

using namespace htptest;

namespace
{
// Builds the 27 bytes of a record by hand: five of magic and version, one each for mask and
// algorithm, then time (8), nonce (4) and extra nonce (8), low byte first. Nothing is checked, so
// tests can write records that parse_member must refuse.
std::string record(std::uint32_t mask, std::uint32_t algorithm, std::uint64_t time, std::uint32_t nonce,
                   std::uint64_t extra_nonce)
{
  std::string r(witness_magic, 5);
  r.push_back(static_cast<char>(mask));
  r.push_back(static_cast<char>(algorithm));
  put_le(r, time, 8);
  put_le(r, nonce, 4);
  put_le(r, extra_nonce, 8);
  return r;
}

// The record goes in as an extra-nonce field appended to the coinbase extra, which puts it last,
// the place where parse_member looks for it.
block with_record(const std::string &r)
{
  block b = coinbase_block({}, 5, 1000);
  add_extra_nonce_to_tx_extra(b.miner_tx.extra, r);
  return b;
}
}  // namespace

TEST(HtpMember, RecordIsReadFromTheExtrasLastField)
{
  // The bytes within each number differ, so a wrong byte order or a shifted field cannot pass by
  // chance.
  const block b = with_record(record(7, 1, 0x0102030405060708ull, 0xa0b0c0d0u, 0x1122334455667788ull));
  // The field is 29 bytes from the end: the tag 0x02, the length 0x1b, which is 27, and then the
  // record.
  ASSERT_EQ(b.miner_tx.extra[b.miner_tx.extra.size() - 29], 0x02);
  ASSERT_EQ(b.miner_tx.extra[b.miner_tx.extra.size() - 28], 0x1b);
  Member m;
  ASSERT_TRUE(parse_member(b, m));
  EXPECT_EQ(m.mask, 7u);
  EXPECT_EQ(m.algorithm, 1u);
  EXPECT_EQ(m.time, 0x0102030405060708ull);
  EXPECT_EQ(m.nonce, 0xa0b0c0d0u);
  EXPECT_EQ(m.extra_nonce, 0x1122334455667788ull);
  // The offset points at the tag and not at the record's first byte, so cutting the extra there
  // removes the whole field.
  EXPECT_EQ(m.offset, b.miner_tx.extra.size() - 29);
  EXPECT_EQ(block_algorithm(b), "scrypt");
}

TEST(HtpMember, RecordsThatAreNotMembers)
{
  struct row
  {
    const char *what;
    std::string record;
    bool member;
  };
  // A mask needs at least two of the bits 1, 2 and 4 and no others, and the algorithm's own bit
  // must be in it: mask 3 has bits 1 and 2, so algorithm 2, with bit 4, is refused. The rows that
  // pass stand beside near misses, to show that the named field decides.
  const std::vector<row> rows = {
      {"mask 0", record(0, 0, 1, 0, 0), false},
      {"mask 1", record(1, 0, 1, 0, 0), false},
      {"mask 2", record(2, 1, 1, 0, 0), false},
      {"mask 4", record(4, 2, 1, 0, 0), false},
      {"mask 8", record(8, 0, 1, 0, 0), false},
      {"mask 11", record(11, 0, 1, 0, 0), false},
      {"algorithm 3", record(7, 3, 1, 0, 0), false},
      {"algorithm not in mask", record(3, 2, 1, 0, 0), false},
      {"RandomX with extra nonce 5", record(6, 2, 1, 0, 5), false},
      {"RandomX with extra nonce 0", record(6, 2, 1, 0, 0), true},
      {"SHA-256d with extra nonce 5", record(3, 0, 1, 0, 5), true},
      {"scrypt with extra nonce 5", record(3, 1, 1, 0, 5), true},
      {"version 1", std::string("VHTP\x01", 5) + record(7, 0, 1, 0, 0).substr(5), false},
      {"other magic", "VHTQ" + record(7, 0, 1, 0, 0).substr(4), false},
      {"26 bytes", record(7, 0, 1, 0, 0).substr(0, 26), false},
      {"28 bytes", record(7, 0, 1, 0, 0) + "x", false},
  };
  for (const row &r : rows)
  {
    Member m;
    const block b = with_record(r.record);
    EXPECT_EQ(parse_member(b, m), r.member) << r.what;
    // block_algorithm has to agree with parse_member: it gives an empty name exactly where the
    // record is refused.
    EXPECT_EQ(block_algorithm(b).empty(), !r.member) << r.what;
  }
}

TEST(HtpMember, HeaderNonceAndTrailingFieldsUnmakeAMember)
{
  Member m;
  block b = with_record(record(7, 0, 1, 0, 0));
  ASSERT_TRUE(parse_member(b, m));
  // A member's proof nonce is in its record, so the nonce in the block header must stay zero.
  b.nonce = 1;
  EXPECT_FALSE(parse_member(b, m));

  block padded = with_record(record(7, 0, 1, 0, 0));
  padded.miner_tx.extra.push_back(0);  // one byte of padding after the record
  EXPECT_FALSE(parse_member(padded, m));
  // A second extra-nonce field after the record means that the record is no longer the last one,
  // and it stops counting although its bytes are intact.
  block nonce_after = with_record(record(7, 0, 1, 0, 0));
  add_extra_nonce_to_tx_extra(nonce_after.miner_tx.extra, "x");
  EXPECT_FALSE(parse_member(nonce_after, m));

  // A default block has nothing in its extra, so the parser must check the size before it counts
  // back 29 bytes.
  block bare;
  EXPECT_FALSE(parse_member(bare, m));
  EXPECT_EQ(block_algorithm(bare), "");
}

namespace
{
// The blocks begin with the same parent, and attach_mining_proofs links them to each other as it
// writes the records. EXPECT is used here because an ASSERT cannot return from a function that has
// a result.
std::vector<block> round_blocks(std::uint32_t mask, std::uint64_t time = 5000)
{
  std::vector<block> blocks;
  for (unsigned i = 0; i < mask_bits(mask); ++i)
    blocks.push_back(coinbase_block(hash_of("parent"), 10 + i, time));
  EXPECT_TRUE(attach_mining_proofs(blocks, round_at(mask, time)));
  return blocks;
}

// Records written by hand and the blocks chained, to build rounds that
// attach_mining_proofs would never write.
std::vector<block> chain_records(const std::vector<std::string> &records, std::uint64_t time = 5000)
{
  std::vector<block> blocks;
  crypto::hash prev = hash_of("parent");
  for (std::size_t i = 0; i < records.size(); ++i)
  {
    block b = coinbase_block(prev, 10 + i, time);
    // The record must be in place before the block is hashed, because the next block's prev_id
    // covers it. Changing an earlier block afterwards breaks the chain.
    add_extra_nonce_to_tx_extra(b.miner_tx.extra, records[i]);
    prev = get_block_hash(b);
    blocks.push_back(b);
  }
  return blocks;
}
}  // namespace

TEST(HtpRound, WellFormedRoundsDecode)
{
  // These are the four masks with at least two of the three bits set.
  for (std::uint32_t mask : {3u, 5u, 6u, 7u})
  {
    const std::vector<block> blocks = round_blocks(mask);
    Round r;
    std::vector<Member> members;
    ASSERT_TRUE(decode_round(blocks, r, members)) << mask;
    EXPECT_EQ(r.mask, mask);
    ASSERT_EQ(members.size(), mask_bits(mask));
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < members.size(); ++i)
    {
      EXPECT_TRUE(mask & (1u << members[i].algorithm));
      // The first member has nothing before it to compare with. After it the algorithm number must
      // strictly rise, which rules out both repeats and a second order for the same round, and
      // each block must name the hash of the one before.
      if (i)
      {
        EXPECT_GT(members[i].algorithm, previous);
        EXPECT_EQ(blocks[i].prev_id, get_block_hash(blocks[i - 1]));
      }
      previous = members[i].algorithm;
    }
  }
}

TEST(HtpRound, MalformedRoundsDoNotDecode)
{
  struct row
  {
    const char *what;
    std::vector<block> blocks;
  };
  // Each malformed round comes with the name of the rule it breaks, which is printed if the round
  // decodes after all.
  std::vector<row> rows;
  {
    std::vector<block> one = round_blocks(3);
    one.pop_back();
    rows.push_back({"one block", one});
  }
  {
    std::vector<block> four = round_blocks(7);
    four.push_back(coinbase_block(get_block_hash(four.back()), 13, 5000));
    rows.push_back({"four blocks", four});
  }
  // The two records are proper members on their own, but mask 7 has three bits and so calls for
  // three blocks.
  rows.push_back({"mask 7 on two blocks", chain_records({record(7, 0, 5000, 0, 0), record(7, 1, 5000, 0, 0)})});
  rows.push_back({"falling order", chain_records({record(5, 2, 5000, 0, 0), record(5, 0, 5000, 0, 0)})});
  rows.push_back({"repeated algorithm", chain_records({record(3, 0, 5000, 0, 0), record(3, 0, 5000, 0, 0)})});
  // The first record calls for algorithms 0 and 1, the second for all three. The members of a
  // round must state the same mask.
  rows.push_back({"masks differ", chain_records({record(3, 0, 5000, 0, 0), record(7, 1, 5000, 0, 0)})});
  {
    std::vector<block> listing = round_blocks(3);
    listing[0].tx_hashes.push_back(hash_of("tx"));
    // chain again so that only the listing is wrong
    listing[1].prev_id = get_block_hash(listing[0]);
    listing[1].invalidate_hashes();
    rows.push_back({"a non-last member lists a transaction", listing});
  }
  {
    // The time is changed on the last block, whose hash no other block names, so the link between
    // the two stays valid and the timestamp is what differs.
    std::vector<block> two_times = chain_records({record(3, 0, 5000, 0, 0), record(3, 1, 5000, 0, 0)});
    two_times[1].timestamp = 5001;
    rows.push_back({"two timestamps", two_times});
  }
  {
    std::vector<block> unchained = round_blocks(3);
    unchained[1].prev_id = hash_of("elsewhere");
    rows.push_back({"not chained", unchained});
  }
  for (const row &r : rows)
  {
    Round round;
    std::vector<Member> members;
    EXPECT_FALSE(decode_round(r.blocks, round, members)) << r.what;
  }

  // The last member may list transactions.
  std::vector<block> last_lists = chain_records({record(3, 0, 5000, 0, 0)});
  // The second block is built by hand because its transaction has to be listed alongside a record,
  // something chain_records does not offer.
  block second = coinbase_block(get_block_hash(last_lists[0]), 11, 5000);
  second.tx_hashes.push_back(hash_of("tx"));
  add_extra_nonce_to_tx_extra(second.miner_tx.extra, record(3, 1, 5000, 0, 0));
  last_lists.push_back(second);
  Round round;
  std::vector<Member> members;
  EXPECT_TRUE(decode_round(last_lists, round, members));
}

TEST(HtpRound, CommitmentIgnoresParentAndRecord)
{
  block b = coinbase_block(hash_of("one parent"), 10, 5000);
  // This is the size of the extra before a record is added. The commitment covers the extra up to
  // that length, and the same length must be used to get the same value again.
  const std::uint64_t length = b.miner_tx.extra.size();
  const crypto::hash before = block_commitment(b, length);

  block other_parent = b;
  // Members are linked after their proofs are found, which changes prev_id. If the commitment
  // covered the parent, linking would undo the work.
  other_parent.prev_id = hash_of("another parent");
  EXPECT_EQ(block_commitment(other_parent, length), before);

  block recorded = b;
  add_extra_nonce_to_tx_extra(recorded.miner_tx.extra, record(7, 0, 5000, 9, 9));
  Member m;
  ASSERT_TRUE(parse_member(recorded, m));
  // A reader of the finished block knows the old length from the record's offset, and so arrives
  // at the commitment that the proof was made for.
  EXPECT_EQ(m.offset, length);
  EXPECT_EQ(block_commitment(recorded, m.offset), before);

  // Anything else in the block changes it.
  block later = b;
  later.timestamp = 5001;
  EXPECT_NE(block_commitment(later, length), before);

  // The domain text, 26 bytes without a terminator, then the blob.
  block zeroed = b;
  zeroed.prev_id = crypto::hash{};
  zeroed.invalidate_hashes();
  EXPECT_EQ(before, hash_of("VORN HTP mainnet member v1" + block_to_blob(zeroed)));
}

TEST(HtpRound, AttachWritesRecordsAndChains)
{
  std::vector<block> blocks;
  for (unsigned i = 0; i < 2; ++i)
    blocks.push_back(coinbase_block(hash_of("parent"), 10 + i, 5000));
  Round r = round_at(5, 5000);
  // Proofs are indexed by algorithm, not by block. With mask 5 the first block takes proofs[0] and
  // the second takes proofs[2].
  r.proofs[0].nonce = 77;
  r.proofs[0].extra_nonce = 88;
  ASSERT_TRUE(attach_mining_proofs(blocks, r));
  // The first member keeps the parent it came with. The later one is moved onto the hash of the
  // first, taken with the record already in it.
  EXPECT_EQ(blocks[0].prev_id, hash_of("parent"));
  EXPECT_EQ(blocks[1].prev_id, get_block_hash(blocks[0]));
  Member m;
  ASSERT_TRUE(parse_member(blocks[0], m));
  EXPECT_EQ(m.nonce, 77u);
  EXPECT_EQ(m.extra_nonce, 88u);
  EXPECT_EQ(block_algorithm(blocks[1]), "randomx");
}

// A mask whose bits do not match the number of blocks is refused, not read
// past the end of the list.
TEST(HtpRound, AttachRefusesAMaskThatDoesNotFitTheBlocks)
{
  std::vector<block> two;
  for (unsigned i = 0; i < 2; ++i)
    two.push_back(coinbase_block(hash_of("parent"), 10 + i, 5000));
  EXPECT_FALSE(attach_mining_proofs(two, round_at(7, 5000)));
  std::vector<block> three = two;
  three.push_back(coinbase_block(hash_of("parent"), 12, 5000));
  EXPECT_FALSE(attach_mining_proofs(three, round_at(3, 5000)));
  // An empty list has no first block to read, so the count must be checked before any block is
  // touched.
  std::vector<block> none;
  EXPECT_FALSE(attach_mining_proofs(none, round_at(3, 5000)));
}

TEST(HtpRound, SubmittedSolutions)
{
  // Each attempt gets new blocks, so nothing left by a refused attempt can affect the next.
  auto fresh = [](unsigned n) {
    std::vector<block> blocks;
    for (unsigned i = 0; i < n; ++i)
      blocks.push_back(coinbase_block(hash_of("parent"), 10 + i, 5000));
    return blocks;
  };
  std::vector<block> blocks = fresh(3);
  EXPECT_FALSE(attach_submitted_mining_proofs(blocks, 3, {{1, 0}, {2, 0}, {3, 0}}));  // mask 3, three blocks
  blocks = fresh(2);
  // Solutions are a nonce and an extra nonce, given in the order of the mask's bits. Under mask 6
  // the second belongs to RandomX, whose extra nonce must be 0.
  EXPECT_FALSE(attach_submitted_mining_proofs(blocks, 6, {{1, 0}, {2, 5}}));  // RandomX extra nonce 5
  blocks = fresh(2);
  // Mask 4 names a single algorithm, and a round needs at least two.
  EXPECT_FALSE(attach_submitted_mining_proofs(blocks, 4, {{1, 0}, {2, 0}}));
  blocks = fresh(2);
  blocks[1].nonce = 1;
  EXPECT_FALSE(attach_submitted_mining_proofs(blocks, 3, {{1, 0}, {2, 0}}));
  blocks = fresh(2);
  // The solutions carry no time of their own, so the blocks must agree on one timestamp.
  blocks[1].timestamp = 5001;
  EXPECT_FALSE(attach_submitted_mining_proofs(blocks, 3, {{1, 0}, {2, 0}}));

  blocks = fresh(2);
  ASSERT_TRUE(attach_submitted_mining_proofs(blocks, 6, {{11, 5}, {12, 0}}));
  Round r;
  std::vector<Member> members;
  ASSERT_TRUE(decode_round(blocks, r, members));
  // The proof time comes from the blocks' shared timestamp of 5000. The extra nonce of 5 is kept
  // here, since algorithm 1 may use one.
  EXPECT_EQ(r.proofs[1].time, 5000u);
  EXPECT_EQ(r.proofs[1].nonce, 11u);
  EXPECT_EQ(r.proofs[1].extra_nonce, 5u);
  EXPECT_EQ(r.proofs[2].nonce, 12u);
}
