// MLSAG ring signatures over a key matrix, and the two ways RingCT builds that
// matrix: the full type with a balance row, the simple types with a
// commitment row per input. The transcript carries no domain key.
#include <array>

#include "common/perf_timer.h"
#include "device/device.h"
#include "hoxa/memwipe.h"
#include "hoxa/misc_utils.h"
#include "ringct/rct_fail.h"
#include "ringct/rctSigs.h"

namespace rct
{
namespace
{
using dsm_table = std::array<ge_cached, 8>;

// Lets a failed check in a verifier log its reason and return in one statement. The signing
// functions report comparable problems through detail::fail instead.
bool refuse(const char *why)
{
  MLOG_ERROR("ringct", why);
  return false;
}

// Clears only the v.size() keys held now, so a secret vector must not be resized beforehand: a
// reallocation would leave an uncleared copy behind.
void wipe(keyV &v)
{
  if (!v.empty())
    memwipe(v.data(), v.size() * sizeof(key));
}

// Returns the hashed point in encoded form because mlsag_prepare and addKeys3 take keys. MLSAG_Ver
// keeps the ge_p3 and skips this encoding.
key hash_point(const key &k)
{
  ge_p3 p;
  hash_to_p3(p, k);
  key out;
  ge_p3_tobytes(out.bytes, &p);
  return out;
}
}  // namespace

// Signs for pk[column][row], where xx holds the secrets of column index only. It commits to nonces
// in that column, walks the other columns with random responses, each hash giving the next
// challenge, then solves the responses at index to close the ring. The first dsRows rows are tied
// to key images; the remaining rows only prove knowledge of the secret.
mgSig MLSAG_Gen(const key &message, const keyM &pk, const keyV &xx, const unsigned int index, std::size_t dsRows,
                hw::device &hwdev)
{
  const std::size_t cols = pk.size();
  if (cols < 2)
    detail::fail("Error! What is c if cols = 1!");
  if (index >= cols)
    detail::fail("Index out of range");
  const std::size_t rows = pk[0].size();
  if (rows == 0)
    detail::fail("Empty pk");
  for (std::size_t i = 1; i < cols; ++i)
    if (pk[i].size() != rows)
      detail::fail("pk is not rectangular");
  if (xx.size() != rows)
    detail::fail("Bad xx size");
  // Must hold before toHash is sized, since rows - dsRows is unsigned and would wrap.
  if (dsRows > rows)
    detail::fail("Bad dsRows size");

  mgSig rv;
  std::vector<dsm_table> Ip(dsRows);
  rv.II = keyV(dsRows);
  keyV alpha(rows);
  // Registered before any nonce exists, so an exception also clears them. A response has the form
  // alpha - c * x, so a leaked nonce together with the published signature gives away the secret
  // key.
  const auto wipe_alpha = hoxa::misc_utils::create_scope_leave_handler([&alpha] {
    try
    {
      wipe(alpha);
    }
    catch (...)
    {
    }
  });
  keyV aG(rows);
  rv.ss = keyM(cols, keyV(rows, Z));
  keyV aHP(dsRows);
  // The message takes slot 0, each linked row three slots (key, L, R) and each other row two (key,
  // L). With rows = 3 and dsRows = 2 that is 9 slots: 1-3, 4-6 and 7-8 for the rows. MLSAG_Ver
  // must use the same layout or the challenges differ.
  keyV toHash(1 + 3 * dsRows + 2 * (rows - dsRows));
  toHash[0] = message;

  for (std::size_t j = 0; j < dsRows; ++j)
  {
    toHash[3 * j + 1] = pk[index][j];
    const key Hj = hash_point(pk[index][j]);
    // Fills the nonce, its multiples of G and of Hj, and the key image for this row.
    hwdev.mlsag_prepare(Hj, xx[j], alpha[j], aG[j], aHP[j], rv.II[j]);
    toHash[3 * j + 2] = aG[j];
    toHash[3 * j + 3] = aHP[j];
    // The table is built once per key image because each decoy column multiplies that same image
    // again.
    precomp(Ip[j].data(), rv.II[j]);
  }
  for (std::size_t j = dsRows, k = 0; j < rows; ++j, ++k)
  {
    skpkGen(alpha[j], aG[j]);
    toHash[3 * dsRows + 2 * k + 1] = pk[index][j];
    toHash[3 * dsRows + 2 * k + 2] = aG[j];
  }

  key c_old;
  hwdev.mlsag_hash(toHash, c_old);

  // The hash over column index is the challenge for the next column, wrapping at the end. The
  // signature stores the challenge entering column 0, where verification starts. With cols = 3 and
  // index = 2, i is 0 here and this first hash is cc; with index = 0, cc is set after column 2.
  std::size_t i = (index + 1) % cols;
  if (i == 0)
    rv.cc = c_old;
  key L, R;
  while (i != index)
  {
    // No secret is known for a decoy column, so its responses are picked at random and L and R are
    // computed from them.
    rv.ss[i] = skvGen(rows);
    for (std::size_t j = 0; j < dsRows; ++j)
    {
      addKeys2(L, rv.ss[i][j], c_old, pk[i][j]);
      const key Hj = hash_point(pk[i][j]);
      // R = ss * Hj + c_old * key image, which ties the image to the same response that L uses for
      // the public key.
      addKeys3(R, rv.ss[i][j], Hj, c_old, Ip[j].data());
      toHash[3 * j + 1] = pk[i][j];
      toHash[3 * j + 2] = L;
      toHash[3 * j + 3] = R;
    }
    for (std::size_t j = dsRows, k = 0; j < rows; ++j, ++k)
    {
      addKeys2(L, rv.ss[i][j], c_old, pk[i][j]);
      toHash[3 * dsRows + 2 * k + 1] = pk[i][j];
      toHash[3 * dsRows + 2 * k + 2] = L;
    }
    key c;
    hwdev.mlsag_hash(toHash, c);
    c_old = c;
    i = (i + 1) % cols;
    if (i == 0)
      rv.cc = c_old;
  }
  // At least one decoy round ran, so c_old is the challenge entering index.
  hwdev.mlsag_sign(c_old, xx, alpha, rows, dsRows, rv.ss[index]);
  return rv;
}

// Recomputes the challenges from cc through every column and accepts if the last one equals cc
// again. The shape checks come first because the loops below index by cols, rows and dsRows
// without further bounds tests.
bool MLSAG_Ver(const key &message, const keyM &pk, const mgSig &rv, std::size_t dsRows)
{
  const std::size_t cols = pk.size();
  if (cols < 2)
    return refuse("Signature must contain more than one public key");
  const std::size_t rows = pk[0].size();
  if (rows == 0)
    return refuse("Bad total row number");
  for (std::size_t i = 1; i < cols; ++i)
    if (pk[i].size() != rows)
      return refuse("Bad public key matrix dimensions");
  if (rv.II.size() != dsRows)
    return refuse("Wrong number of key images present");
  if (rv.ss.size() != cols)
    return refuse("Bad scalar matrix dimensions");
  for (std::size_t i = 0; i < cols; ++i)
    if (rv.ss[i].size() != rows)
      return refuse("Bad scalar matrix dimensions");
  if (dsRows > rows)
    return refuse("Non-double-spend rows cannot exceed total rows");
  // Unreduced scalars are refused; otherwise adding the group order to a response would give a
  // second valid encoding of the same signature.
  for (std::size_t i = 0; i < cols; ++i)
    for (std::size_t j = 0; j < rows; ++j)
      if (sc_check(rv.ss[i][j].bytes) != 0)
        return refuse("Bad signature scalar");
  if (sc_check(rv.cc.bytes) != 0)
    return refuse("Bad initial signature hash");

  key c_old = rv.cc;
  std::vector<dsm_table> Ip(dsRows);
  for (std::size_t j = 0; j < dsRows; ++j)
  {
    // Only the identity is refused here; the subgroup is the chain's check.
    if (rv.II[j] == I)
      return refuse("Bad key image");
    precomp(Ip[j].data(), rv.II[j]);
  }

  keyV toHash(1 + 3 * dsRows + 2 * (rows - dsRows));
  toHash[0] = message;
  key L, R;
  for (std::size_t i = 0; i < cols; ++i)
  {
    for (std::size_t j = 0; j < dsRows; ++j)
    {
      addKeys2(L, rv.ss[i][j], c_old, pk[i][j]);
      ge_p3 hash8_p3;
      hash_to_p3(hash8_p3, pk[i][j]);
      ge_p2 R_p2;
      // Same value as addKeys3 gives the signer, ss * hashed key + c_old * key image, but starting
      // from the decoded point.
      ge_double_scalarmult_precomp_vartime(&R_p2, rv.ss[i][j].bytes, &hash8_p3, c_old.bytes, Ip[j].data());
      ge_tobytes(R.bytes, &R_p2);
      toHash[3 * j + 1] = pk[i][j];
      toHash[3 * j + 2] = L;
      toHash[3 * j + 3] = R;
    }
    for (std::size_t j = dsRows, k = 0; j < rows; ++j, ++k)
    {
      addKeys2(L, rv.ss[i][j], c_old, pk[i][j]);
      toHash[3 * dsRows + 2 * k + 1] = pk[i][j];
      toHash[3 * dsRows + 2 * k + 2] = L;
    }
    // Must equal what hwdev.mlsag_hash gave the signer for the same slots. A zero challenge is
    // refused because it would drop the public keys and key images from the next column's
    // equations.
    const key c = hash_to_scalar(toHash);
    if (c == Z)
      return refuse("Bad signature hash");
    c_old = c;
  }
  sc_sub(c_old.bytes, c_old.bytes, rv.cc.bytes);
  return sc_isnonzero(c_old.bytes) == 0;
}

// Builds one column per ring member, with a row per input and a last row holding input commitments
// minus output commitments minus the fee. In the real column the amounts cancel, for example 10 -
// 7 - 2 - 1 = 0, which leaves a multiple of G whose secret is the difference of the masks.
mgSig proveRctMG(const key &message, const ctkeyM &pubs, const ctkeyV &inSk, const ctkeyV &outSk,
                 const ctkeyV &outPk, unsigned int index, const key &txnFeeKey, hw::device &hwdev)
{
  if (pubs.empty())
    detail::fail("Empty pubs");
  const std::size_t cols = pubs.size();
  const std::size_t rows = pubs[0].size();
  if (rows == 0)
    detail::fail("Empty pubs");
  for (std::size_t i = 1; i < cols; ++i)
    if (pubs[i].size() != rows)
      detail::fail("pubs is not rectangular");
  if (inSk.size() != rows)
    detail::fail("Bad inSk size");
  if (outSk.size() != outPk.size())
    detail::fail("Bad outSk/outPk size");

  keyV sk(rows + 1, Z);
  // The secret vector goes whichever way signing ends.
  const auto wipe_sk = hoxa::misc_utils::create_scope_leave_handler([&sk] { wipe(sk); });
  // The balance row is a running sum, so it has to start at the identity.
  keyM M(cols, keyV(rows + 1, I));
  for (std::size_t i = 0; i < cols; ++i)
  {
    M[i][rows] = I;
    for (std::size_t j = 0; j < rows; ++j)
    {
      M[i][j] = pubs[i][j].dest;
      addKeys(M[i][rows], M[i][rows], pubs[i][j].mask);
    }
  }
  sc_0(sk[rows].bytes);
  for (std::size_t j = 0; j < rows; ++j)
  {
    sk[j] = inSk[j].dest;
    sc_add(sk[rows].bytes, sk[rows].bytes, inSk[j].mask.bytes);
  }
  for (std::size_t i = 0; i < cols; ++i)
  {
    for (const ctkey &out : outPk)
      subKeys(M[i][rows], M[i][rows], out.mask);
    subKeys(M[i][rows], M[i][rows], txnFeeKey);
  }
  // The fee commitment has no mask, so only the output masks are subtracted from the balance
  // secret.
  for (const ctkey &out : outSk)
    sc_sub(sk[rows].bytes, sk[rows].bytes, out.mask.bytes);
  // Passing rows as dsRows leaves the balance row without a key image: two inputs give three rows
  // and two images.
  return MLSAG_Gen(message, M, sk, index, rows, hwdev);
}

// Signs one input with two rows: the output key, and its commitment minus Cout. The second is a
// multiple of G only if Cout commits to the same amount with mask a, so sk[1] is the mask
// difference.
mgSig proveRctMGSimple(const key &message, const ctkeyV &pubs, const ctkey &inSk, const key &a, const key &Cout,
                       unsigned int index, hw::device &hwdev)
{
  if (pubs.empty())
    detail::fail("Empty pubs");
  keyV sk(2);
  const auto wipe_sk = hoxa::misc_utils::create_scope_leave_handler([&sk] { wipe(sk); });
  sk[0] = inSk.dest;
  sc_sub(sk[1].bytes, inSk.mask.bytes, a.bytes);
  keyM M(pubs.size(), keyV(2));
  for (std::size_t i = 0; i < pubs.size(); ++i)
  {
    M[i][0] = pubs[i].dest;
    subKeys(M[i][1], pubs[i].mask, Cout);
  }
  return MLSAG_Gen(message, M, sk, index, 1, hwdev);
}

// Rebuilds the matrix of proveRctMG from public data. The rows and the subtractions must match
// that function, since the keys are hashed into each challenge.
bool verRctMG(const mgSig &mg, const ctkeyM &pubs, const ctkeyV &outPk, const key &txnFeeKey, const key &message)
{
  tools::LoggingPerformanceTimer timer("verRctMG", "perf.ringct", 1000000);
  if (pubs.empty())
    return refuse("Empty pubs");
  const std::size_t cols = pubs.size();
  const std::size_t rows = pubs[0].size();
  if (rows == 0)
    return refuse("Empty pubs");
  for (std::size_t i = 1; i < cols; ++i)
    if (pubs[i].size() != rows)
      return refuse("pubs is not rectangular");

  keyM M(cols, keyV(rows + 1, I));
  for (std::size_t j = 0; j < rows; ++j)
    for (std::size_t i = 0; i < cols; ++i)
    {
      M[i][j] = pubs[i][j].dest;
      addKeys(M[i][rows], M[i][rows], pubs[i][j].mask);
    }
  for (std::size_t i = 0; i < cols; ++i)
  {
    for (const ctkey &out : outPk)
      subKeys(M[i][rows], M[i][rows], out.mask);
    subKeys(M[i][rows], M[i][rows], txnFeeKey);
  }
  return MLSAG_Ver(message, M, mg, rows);
}

bool verRctMGSimple(const key &message, const mgSig &mg, const ctkeyV &pubs, const key &C)
{
  try
  {
    tools::LoggingPerformanceTimer timer("verRctMGSimple", "perf.ringct", 1000000);
    if (pubs.empty())
      return refuse("Empty pubs");
    ge_p3 C_p3;
    if (ge_frombytes_vartime(&C_p3, C.bytes) != 0)
    {
      MLOG_ERROR("verify", "point conv failed");
      return false;
    }
    // C is decoded and cached once, then subtracted from each ring member's commitment.
    ge_cached C_cached;
    ge_p3_to_cached(&C_cached, &C_p3);
    keyM M(pubs.size(), keyV(2));
    for (std::size_t i = 0; i < pubs.size(); ++i)
    {
      M[i][0] = pubs[i].dest;
      ge_p3 p3;
      if (ge_frombytes_vartime(&p3, pubs[i].mask.bytes) != 0)
      {
        MLOG_ERROR("verify", "point conv failed");
        return false;
      }
      ge_p1p1 p1;
      ge_sub(&p1, &p3, &C_cached);
      ge_p1p1_to_p3(&p3, &p1);
      ge_p3_tobytes(M[i][1].bytes, &p3);
    }
    return MLSAG_Ver(message, M, mg, 1);
  }
  catch (...)
  {
    // An exception counts as a failed signature, so a pool task running this check just records
    // false.
    return false;
  }
}
}  // namespace rct
