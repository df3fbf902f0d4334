// MLSAG: the generic signer and verifier over a key matrix, the full type with
// its balance row and the simple type with its commitment row.
#include <algorithm>

#include "common/log_capture.h"
#include "device/device.h"
#include "device/wipe_seam.h"
#include "legacy_test.h"

using namespace legacytest;

namespace
{
// cols columns of rows keys; the signer at index knows every key of its column.
struct matrix
{
  // Indexed as pk[column][row], although keyMInit takes the number of rows first.
  rct::keyM pk;
  // One secret for each row of the signer's column.
  rct::keyV xx;
  rct::key message;
};

// Fills the whole matrix with keys of unknown secret, then overwrites the signer's column with
// fresh pairs. index must be below cols; nothing here checks it.
matrix make_matrix(std::size_t cols, std::size_t rows, unsigned index)
{
  matrix m;
  m.pk = rct::keyMInit(rows, cols);
  for (std::size_t i = 0; i < cols; ++i)
    for (std::size_t j = 0; j < rows; ++j)
      m.pk[i][j] = rct::pkGen();
  m.xx.resize(rows);
  for (std::size_t j = 0; j < rows; ++j)
    rct::skpkGen(m.xx[j], m.pk[index][j]);
  // Any 32 random bytes will do as a message; skGen is just a handy source.
  m.message = rct::skGen();
  return m;
}

// Recomputes the image x * Hp(P) apart from the signer, to compare with what it put into II. The
// hashed point has to be encoded first because scalarmultKey works on key bytes.
rct::key key_image(const rct::key &x, const rct::key &P)
{
  ge_p3 hp;
  rct::hash_to_p3(hp, P);
  rct::key h;
  ge_p3_tobytes(h.bytes, &hp);
  return rct::scalarmultKey(h, x);
}

// One input of the simple types: a ring of n members around the signer at l.
struct simple_input
{
  rct::ctkeyV pubs;
  rct::ctkey in_sk;
  // a is the mask of Cout, so Cout commits to the same amount as the signer's ring member but
  // under another blinding.
  rct::key a, Cout, message;
  unsigned l;
};

// Both commitments hide the same amount, so their difference is a commitment to zero with the
// known secret in_sk.mask - a. That secret signs the second row. l must be below n.
simple_input make_simple(std::size_t n, unsigned l, rct::zqv_amount amount = 700)
{
  simple_input s;
  s.l = l;
  s.pubs.resize(n);
  for (rct::ctkey &k : s.pubs)
    k = {rct::pkGen(), rct::pkGen()};
  rct::skpkGen(s.in_sk.dest, s.pubs[l].dest);
  s.in_sk.mask = rct::skGen();
  // Replaces the random mask of the signer's member only; the other members keep commitments that
  // nobody can open.
  s.pubs[l].mask = rct::commit(amount, s.in_sk.mask);
  s.a = rct::skGen();
  s.Cout = rct::commit(amount, s.a);
  s.message = rct::skGen();
  return s;
}

// The full type: rows inputs, cols ring positions, the signer at index.
struct full_input
{
  // Indexed as pubs[column][input], so each column holds one candidate key pair per input.
  rct::ctkeyM pubs;
  rct::ctkeyV inSk, outSk, outPk;
  rct::key txnFeeKey, message;
  unsigned index;
};

// Takes the amounts as given and does not check that they balance, which lets a test build an
// unbalanced input on purpose. With {100, 50} in, {120, 20} out and a fee of 10 both sides come to
// 150.
full_input make_full(std::size_t cols, const std::vector<rct::zqv_amount> &ins,
                     const std::vector<rct::zqv_amount> &outs, rct::zqv_amount fee, unsigned index)
{
  full_input f;
  f.index = index;
  f.pubs.assign(cols, rct::ctkeyV(ins.size()));
  for (rct::ctkeyV &col : f.pubs)
    for (rct::ctkey &k : col)
      k = {rct::pkGen(), rct::pkGen()};
  for (std::size_t j = 0; j < ins.size(); ++j)
  {
    rct::ctkey sk;
    rct::skpkGen(sk.dest, f.pubs[index][j].dest);
    sk.mask = rct::skGen();
    f.pubs[index][j].mask = rct::commit(ins[j], sk.mask);
    f.inSk.push_back(sk);
  }
  for (const rct::zqv_amount out : outs)
  {
    const rct::key mask = rct::skGen();
    // The output key's secret is not kept, so dest is zero; the mask is the part that has to match
    // outPk.
    f.outSk.push_back({rct::Z, mask});
    f.outPk.push_back({rct::pkGen(), rct::commit(out, mask)});
  }
  // The fee is public, so its commitment has no mask, and the balance row can treat it like one
  // more output.
  f.txnFeeKey = rct::scalarmultH(rct::d2h(fee));
  f.message = rct::skGen();
  return f;
}

// The device is a parameter so that tests can record the steps or make one of them fail.
rct::mgSig sign_full(const full_input &f, hw::device &dev)
{
  return rct::proveRctMG(f.message, f.pubs, f.inSk, f.outSk, f.outPk, f.index, f.txnFeeKey, dev);
}

bool verify_full(const full_input &f, const rct::mgSig &sig)
{
  return rct::verRctMG(sig, f.pubs, f.outPk, f.txnFeeKey, f.message);
}

// Looks for a block with exactly these bytes and this length; secrets wiped in several smaller
// pieces would not be found.
bool contains(const std::vector<std::string> &seen, const std::string &block)
{
  return std::find(seen.begin(), seen.end(), block) != seen.end();
}
}  // namespace

TEST(mlsag, signs_and_verifies_at_the_first_and_last_column)
{
  // The first and last of five columns are the positions where the walk round the ring either
  // wraps at its very end or right after the signer.
  for (const unsigned index : {0u, 4u})
    for (const std::size_t dsRows : {std::size_t(0), std::size_t(1), std::size_t(3)})
    {
      SCOPED_TRACE(testing::Message() << "index " << index << " dsRows " << dsRows);
      const matrix m = make_matrix(5, 3, index);
      recording_device dev;
      const rct::mgSig sig = rct::MLSAG_Gen(m.message, m.pk, m.xx, index, dsRows, dev);
      EXPECT_TRUE(rct::MLSAG_Ver(m.message, m.pk, sig, dsRows));
      // Only the first dsRows rows have key images; the others prove knowledge of the secret
      // without one.
      ASSERT_EQ(dsRows, sig.II.size());
      for (std::size_t j = 0; j < dsRows; ++j)
        EXPECT_EQ(key_image(m.xx[j], m.pk[index][j]), sig.II[j]);
      EXPECT_EQ(5u, sig.ss.size());
      // Each hash takes the message, then three keys for a row with a key image and two for a row
      // without. One such row out of three gives 1 + 3 + 4 = 8 entries.
      EXPECT_EQ(1 + 3 * dsRows + 2 * (3 - dsRows), dev.hashed[0].size());
      EXPECT_EQ(m.message, dev.hashed[0][0]);
      // cc is the challenge entering column 0.
      EXPECT_EQ(index == 4 ? dev.challenges[0] : dev.challenges[4], sig.cc);
    }
}

// Pins the exact sequence of device calls: one prepare for each row with a key image, one hash for
// each column, and a single sign at the end. Five columns with one such row give 1 + 5 + 1 = 7
// entries, and rows without a key image leave none.
TEST(mlsag, device_steps_in_order)
{
  const struct
  {
    std::size_t cols, rows, dsRows;
  } cases[] = {{2, 1, 1}, {5, 2, 1}, {4, 3, 3}, {3, 2, 0}};
  for (const auto &c : cases)
  {
    const matrix m = make_matrix(c.cols, c.rows, 1);
    hwtest::test_device dev;
    rct::MLSAG_Gen(m.message, m.pk, m.xx, 1, c.dsRows, dev);
    std::vector<std::string> expected(c.dsRows, "mlsag_prepare");
    expected.insert(expected.end(), c.cols, "mlsag_hash");
    expected.push_back("mlsag_sign");
    EXPECT_EQ(expected, dev.journal()) << c.cols << "x" << c.rows << " ds " << c.dsRows;
  }
}

// A step that returns false does not stop the signer: no exception comes out and mlsag_sign is
// still reached. Only a device that throws ends the signing early, as the wipe tests show.
TEST(mlsag, device_results_are_not_examined)
{
  const matrix m = make_matrix(3, 2, 0);
  hwtest::test_device dev;
  dev.script("mlsag_hash", hwtest::test_device::action::refuse, 1, 1);
  dev.script("mlsag_sign", hwtest::test_device::action::refuse);
  EXPECT_EQ("", thrown_text([&] { rct::MLSAG_Gen(m.message, m.pk, m.xx, 0, 1, dev); }));
  EXPECT_EQ(1u, dev.calls("mlsag_sign"));
}

// Several cases carry a second fault that is checked later, which fixes the order: one column wins
// over index 5, index 3 of three columns wins over dsRows 9, and so does the short xx.
TEST(mlsag, signer_refusals_in_order)
{
  const matrix m = make_matrix(3, 2, 0);
  rct::keyM ragged = m.pk;
  ragged[2].pop_back();
  const rct::keyM one_column{m.pk[0]};
  const rct::keyM empty_rows(3);
  const struct
  {
    rct::keyM pk;
    rct::keyV xx;
    unsigned index;
    std::size_t dsRows;
    const char *text;
  } cases[] = {
      {one_column, m.xx, 5, 9, "Error! What is c if cols = 1!"},
      {rct::keyM{}, m.xx, 0, 1, "Error! What is c if cols = 1!"},
      {m.pk, m.xx, 3, 9, "Index out of range"},
      {empty_rows, m.xx, 0, 1, "Empty pk"},
      {ragged, m.xx, 0, 1, "pk is not rectangular"},
      {m.pk, rct::keyV{m.xx[0]}, 0, 9, "Bad xx size"},
      {m.pk, m.xx, 0, 3, "Bad dsRows size"},
  };
  test::log_capture log("*:ERROR");
  for (const auto &c : cases)
  {
    hwtest::test_device dev;
    EXPECT_EQ(c.text, thrown_text([&] { rct::MLSAG_Gen(m.message, c.pk, c.xx, c.index, c.dsRows, dev); }));
    // Every refusal comes before the device is asked for anything.
    EXPECT_TRUE(dev.journal().empty()) << c.text;
  }
  // Two cases share this text: the single column and the matrix with no columns at all.
  EXPECT_EQ(2u, log.count(el::Level::Error, "ringct", "Error! What is c if cols = 1!"));
  EXPECT_EQ(1u, log.count(el::Level::Error, "ringct", "Bad dsRows size"));
}

// Same idea for the verifier, which logs and returns false where the signer throws. To reach a
// late check a case must satisfy the earlier ones: the one with dsRows 3 also grows II to three
// images, so it passes the image count and fails only against the two rows. A scalar equal to
// curveOrder is refused because it is not reduced.
TEST(mlsag, verifier_refusals_in_order)
{
  const matrix m = make_matrix(3, 2, 1);
  recording_device dev;
  const rct::mgSig good = rct::MLSAG_Gen(m.message, m.pk, m.xx, 1, 1, dev);
  ASSERT_TRUE(rct::MLSAG_Ver(m.message, m.pk, good, 1));

  const rct::keyM one_column{m.pk[0]};
  rct::keyM ragged = m.pk;
  ragged[1].pop_back();
  const struct
  {
    rct::keyM pk;
    std::size_t dsRows;
    std::function<void(rct::mgSig &)> spoil;
    const char *text;
  } cases[] = {
      {one_column, 1, [](rct::mgSig &) {}, "Signature must contain more than one public key"},
      {rct::keyM(3), 1, [](rct::mgSig &) {}, "Bad total row number"},
      {ragged, 1, [](rct::mgSig &) {}, "Bad public key matrix dimensions"},
      {m.pk, 2, [](rct::mgSig &) {}, "Wrong number of key images present"},
      // The response matrix is examined only after the key-image count.
      {m.pk, 2, [](rct::mgSig &s) { s.ss.pop_back(); }, "Wrong number of key images present"},
      {m.pk, 1, [](rct::mgSig &s) { s.ss.pop_back(); }, "Bad scalar matrix dimensions"},
      {m.pk, 1, [](rct::mgSig &s) { s.ss[2].pop_back(); }, "Bad scalar matrix dimensions"},
      {m.pk, 3, [](rct::mgSig &s) { s.II.resize(3, s.II[0]); }, "Non-double-spend rows cannot exceed total rows"},
      {m.pk, 1, [](rct::mgSig &s) { s.ss[2][1] = rct::curveOrder; }, "Bad signature scalar"},
      {m.pk, 1, [](rct::mgSig &s) { s.cc = rct::curveOrder; }, "Bad initial signature hash"},
      {m.pk, 1, [](rct::mgSig &s) { s.II[0] = rct::I; }, "Bad key image"},
  };
  for (const auto &c : cases)
  {
    rct::mgSig sig = good;
    c.spoil(sig);
    // A fresh capture for each case keeps the count at one even where cases share a text.
    test::log_capture log("*:ERROR");
    EXPECT_FALSE(rct::MLSAG_Ver(m.message, c.pk, sig, c.dsRows)) << c.text;
    EXPECT_EQ(1u, log.count(el::Level::Error, "ringct", c.text)) << c.text;
  }
}

TEST(mlsag, every_change_breaks_the_signature)
{
  const matrix m = make_matrix(4, 2, 2);
  recording_device dev;
  const rct::mgSig good = rct::MLSAG_Gen(m.message, m.pk, m.xx, 2, 1, dev);
  // Has the same shape as m, so the swapped keys are valid points and pass every size check.
  const matrix other = make_matrix(4, 2, 0);
  // Every spoiled value stays well formed, with reduced scalars and decodable points, so the
  // refusal has to come from the challenge failing to close the ring. The two replaced keys lie in
  // columns 0 and 3, away from the signer's column 2.
  const struct
  {
    const char *what;
    std::function<void(rct::key &, rct::keyM &, rct::mgSig &)> spoil;
  } cases[] = {
      {"message", [](rct::key &msg, rct::keyM &, rct::mgSig &) { msg.bytes[0] ^= 1; }},
      {"ring key", [&](rct::key &, rct::keyM &pk, rct::mgSig &) { pk[0][0] = other.pk[0][0]; }},
      {"commitment row", [&](rct::key &, rct::keyM &pk, rct::mgSig &) { pk[3][1] = other.pk[3][1]; }},
      {"cc", [](rct::key &, rct::keyM &, rct::mgSig &s) { s.cc = rct::skGen(); }},
      {"response", [](rct::key &, rct::keyM &, rct::mgSig &s) { s.ss[1][1] = rct::skGen(); }},
      {"key image", [](rct::key &, rct::keyM &, rct::mgSig &s) { s.II[0] = rct::pkGen(); }},
  };
  for (const auto &c : cases)
  {
    rct::key msg = m.message;
    rct::keyM pk = m.pk;
    rct::mgSig sig = good;
    c.spoil(msg, pk, sig);
    EXPECT_FALSE(rct::MLSAG_Ver(msg, pk, sig, 1)) << c.what;
  }
}

// The generic verifier lets this exception through, so a direct caller must be ready to catch it;
// verRctMGSimple turns the same damage into false.
TEST(mlsag, an_undecodable_key_image_throws_out_of_the_verifier)
{
  const matrix m = make_matrix(3, 2, 0);
  recording_device dev;
  rct::mgSig sig = rct::MLSAG_Gen(m.message, m.pk, m.xx, 0, 1, dev);
  sig.II[0] = no_point();
  EXPECT_THROW(rct::MLSAG_Ver(m.message, m.pk, sig, 1), std::runtime_error);
}

TEST(mlsag_full, balanced_signatures_verify)
{
  for (const unsigned index : {0u, 3u})
  {
    const full_input f = make_full(4, {100, 50}, {120, 20}, 10, index);
    recording_device dev;
    const rct::mgSig sig = sign_full(f, dev);
    EXPECT_TRUE(verify_full(f, sig)) << index;
    // Two inputs: three rows, the balance row without a key image.
    EXPECT_EQ(2u, sig.II.size());
    ASSERT_EQ(4u, sig.ss.size());
    EXPECT_EQ(3u, sig.ss[0].size());
    // The message, two input rows of three keys and the balance row of two: 9 entries.
    EXPECT_EQ(1 + 3 * 2 + 2 * 1, dev.hashed[0].size());
    EXPECT_EQ(2u, dev.calls("mlsag_prepare"));
    EXPECT_EQ(4u, dev.calls("mlsag_hash"));
    EXPECT_EQ(1u, dev.calls("mlsag_sign"));
  }
}

// Inputs of 150 stand against outputs and fee of 151. The signer does not notice and still returns
// a signature; only verification fails, because the balance row is no longer a commitment to zero
// under the secret used.
TEST(mlsag_full, unbalanced_amounts_do_not_verify)
{
  const full_input f = make_full(3, {100, 50}, {120, 20}, 11, 1);
  recording_device dev;
  const rct::mgSig sig = sign_full(f, dev);
  EXPECT_FALSE(verify_full(f, sig));
}

TEST(mlsag_full, signer_refusals)
{
  const full_input f = make_full(3, {100, 50}, {120, 20}, 10, 1);
  full_input ragged = f;
  ragged.pubs[2].pop_back();
  full_input empty_column = f;
  for (rct::ctkeyV &col : empty_column.pubs)
    col.clear();
  full_input no_pubs = f;
  no_pubs.pubs.clear();
  full_input short_sk = f;
  short_sk.inSk.pop_back();
  full_input outs = f;
  outs.outSk.pop_back();
  // Each input is a copy of the good one with a single fault. The table keeps pointers, so the
  // copies must outlive it.
  const struct
  {
    const full_input *input;
    const char *text;
  } cases[] = {
      {&no_pubs, "Empty pubs"},
      {&empty_column, "Empty pubs"},
      {&ragged, "pubs is not rectangular"},
      {&short_sk, "Bad inSk size"},
      {&outs, "Bad outSk/outPk size"},
  };
  test::log_capture log("*:ERROR");
  for (const auto &c : cases)
  {
    recording_device dev;
    EXPECT_EQ(c.text, thrown_text([&] { sign_full(*c.input, dev); }));
  }
  EXPECT_EQ(1u, log.count(el::Level::Error, "ringct", "Bad inSk size"));

  // A valid signature is used so that the refusals below come from the key matrix alone. The cases
  // with short secrets are not repeated, since the verifier is never given any secrets.
  const rct::mgSig sig = sign_full(f, hw::get_device("default"));
  for (const full_input *bad : {&no_pubs, &empty_column, &ragged})
    EXPECT_FALSE(verify_full(*bad, sig));
  // Two from the signer above, two from the verifier.
  EXPECT_EQ(4u, log.count(el::Level::Error, "ringct", "Empty pubs"));
  EXPECT_EQ(2u, log.count(el::Level::Error, "ringct", "pubs is not rectangular"));
}

TEST(mlsag_simple, signs_and_verifies_at_the_first_and_last_member)
{
  for (const unsigned l : {0u, 10u})
  {
    const simple_input s = make_simple(11, l);
    hwtest::test_device dev;
    const rct::mgSig sig = rct::proveRctMGSimple(s.message, s.pubs, s.in_sk, s.a, s.Cout, s.l, dev);
    EXPECT_TRUE(rct::verRctMGSimple(s.message, sig, s.pubs, s.Cout)) << l;
    EXPECT_EQ(1u, dev.calls("mlsag_prepare"));
    EXPECT_EQ(11u, dev.calls("mlsag_hash"));
    EXPECT_EQ(1u, dev.calls("mlsag_sign"));
    EXPECT_NE(rct::I, sig.II[0]);
    // The same mask with an amount of 701 instead of 700 leaves a difference that is not a
    // commitment to zero.
    EXPECT_FALSE(rct::verRctMGSimple(s.message, sig, s.pubs, rct::commit(701, s.a))) << l;
  }
}

TEST(mlsag_simple, one_member_and_empty_rings)
{
  const simple_input s = make_simple(1, 0);
  hwtest::test_device dev;
  test::log_capture log("*:ERROR");
  EXPECT_EQ("Error! What is c if cols = 1!",
            thrown_text([&] { rct::proveRctMGSimple(s.message, s.pubs, s.in_sk, s.a, s.Cout, 0, dev); }));
  EXPECT_EQ("Empty pubs",
            thrown_text([&] { rct::proveRctMGSimple(s.message, rct::ctkeyV{}, s.in_sk, s.a, s.Cout, 0, dev); }));

  // The signature comes from a valid ring of two, since none can be made for one member; the ring
  // is cut down only for the verifier.
  const simple_input two = make_simple(2, 1);
  const rct::mgSig sig = rct::proveRctMGSimple(two.message, two.pubs, two.in_sk, two.a, two.Cout, 1, dev);
  EXPECT_FALSE(rct::verRctMGSimple(two.message, sig, rct::ctkeyV{two.pubs[1]}, two.Cout));
  EXPECT_EQ(1u, log.count(el::Level::Error, "ringct", "Signature must contain more than one public key"));
  EXPECT_FALSE(rct::verRctMGSimple(two.message, sig, rct::ctkeyV{}, two.Cout));
  // One line comes from the signer's refusal above and one from the verifier.
  EXPECT_EQ(2u, log.count(el::Level::Error, "ringct", "Empty pubs"));
}

TEST(mlsag_simple, verification_never_throws)
{
  const simple_input s = make_simple(4, 2);
  const rct::mgSig sig = rct::proveRctMGSimple(s.message, s.pubs, s.in_sk, s.a, s.Cout, s.l, hw::get_device("default"));
  test::log_capture log("*:ERROR");

  EXPECT_FALSE(rct::verRctMGSimple(s.message, sig, s.pubs, no_point()));
  rct::ctkeyV bad_commitment = s.pubs;
  bad_commitment[3].mask = no_point();
  EXPECT_FALSE(rct::verRctMGSimple(s.message, sig, bad_commitment, s.Cout));
  // Counted here, before the next cases, so that it covers only the two undecodable commitments.
  EXPECT_EQ(2u, log.count(el::Level::Error, "verify", "point conv failed"));

  rct::ctkeyV bad_dest = s.pubs;
  bad_dest[0].dest = no_point();
  rct::mgSig bad_image = sig;
  bad_image.II[0] = no_point();
  // Starts as true so that the checks below can pass only if the call returned and stored false.
  bool result = true;
  EXPECT_NO_THROW(result = rct::verRctMGSimple(s.message, sig, bad_dest, s.Cout));
  EXPECT_FALSE(result);
  EXPECT_NO_THROW(result = rct::verRctMGSimple(s.message, bad_image, s.pubs, s.Cout));
  EXPECT_FALSE(result);
}

// The secret vector and the nonces are wiped even when the device throws at
// the last step.
TEST(mlsag_wipe, simple_secrets_wiped_when_the_device_throws)
{
  const simple_input s = make_simple(3, 1);
  recording_device dev;
  // recording_device copies the secrets and nonces before it passes the call on, so both are still
  // known after the throw.
  dev.script("mlsag_sign", hwtest::test_device::action::raise);
  wipe_seam::start();
  EXPECT_EQ("test device: mlsag_sign failed",
            thrown_text([&] { rct::proveRctMGSimple(s.message, s.pubs, s.in_sk, s.a, s.Cout, s.l, dev); }));
  const std::vector<std::string> seen = wipe_seam::stop();
  rct::key sk[2] = {s.in_sk.dest};
  // The second secret opens the difference between the signer's commitment and Cout, so the
  // expected vector is rebuilt here without help from the signer.
  sc_sub(sk[1].bytes, s.in_sk.mask.bytes, s.a.bytes);
  EXPECT_EQ(bytes_of(sk, 2), bytes_of(dev.sign_xx.data(), 2));
  EXPECT_TRUE(contains(seen, bytes_of(sk, 2))) << "secret vector";
  EXPECT_TRUE(contains(seen, bytes_of(dev.sign_alpha.data(), 2))) << "nonces";
}

TEST(mlsag_wipe, full_secrets_wiped_when_the_device_throws)
{
  const full_input f = make_full(3, {100, 50}, {120, 20}, 10, 2);
  recording_device dev;
  dev.script("mlsag_sign", hwtest::test_device::action::raise);
  wipe_seam::start();
  EXPECT_EQ("test device: mlsag_sign failed", thrown_text([&] { sign_full(f, dev); }));
  const std::vector<std::string> seen = wipe_seam::stop();
  // Two input rows and the balance row. The size has to be certain before three keys are read from
  // the raw pointers below.
  ASSERT_EQ(3u, dev.sign_xx.size());
  EXPECT_EQ(f.inSk[0].dest, dev.sign_xx[0]);
  EXPECT_TRUE(contains(seen, bytes_of(dev.sign_xx.data(), 3))) << "secret vector";
  EXPECT_TRUE(contains(seen, bytes_of(dev.sign_alpha.data(), 3))) << "nonces";
}

// The ordinary exit must wipe the same two blocks as the throwing one. They are compared with the
// device's own copies, which the signer's wiping does not reach.
TEST(mlsag_wipe, secrets_wiped_on_return)
{
  const simple_input s = make_simple(3, 0);
  recording_device dev;
  wipe_seam::start();
  rct::proveRctMGSimple(s.message, s.pubs, s.in_sk, s.a, s.Cout, s.l, dev);
  const std::vector<std::string> seen = wipe_seam::stop();
  EXPECT_TRUE(contains(seen, bytes_of(dev.sign_xx.data(), 2)));
  EXPECT_TRUE(contains(seen, bytes_of(dev.sign_alpha.data(), 2)));
}
