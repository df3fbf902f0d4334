// Output keys of a transaction under construction and the ring-signature
// steps, against the reference script and the scalar formulas.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "crypto/crypto-ops.h"
#include "crypto/pyref.h"
#include "device/device_default.h"
#include "helpers.h"
#include "ringct/rctOps.h"
#include "test_device.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"

using devtest::hex;
using devtest::words;

namespace
{
// Rows of this type are filled by position, so the member order is part of every table below:
// {"change", 2, true, false, false, true, 0} means version 2, a change output, no subaddress, no
// additional key, view tags on, output 0.
struct output_case
{
  const char *name;
  std::size_t version;
  bool change;       // the destination is the change address
  bool subaddress;   // the destination is a subaddress
  bool additional;   // need-additional flag
  bool view_tags;
  // Selects the additional secret as well as the output; construction holds four secrets, so 0 to
  // 3 have one and 4 is the first index without.
  std::size_t index;
};

// The two vectors start empty, so their sizes after a call show which keys it appended, even when
// the call was refused.
struct output_result
{
  bool ok = false;
  std::vector<crypto::public_key> additional;
  std::vector<rct::key> amount_keys;
  crypto::public_key one_time{};
  crypto::view_tag tag{};
};

// The software device must stay the first member: sender and recipient are built with it, and
// members are initialised in declaration order.
struct construction
{
  // get_subaddress is not a const method; mutable lets the const destination() call it.
  mutable hw::core::device_default software;
  cryptonote::account_keys sender = devtest::make_account(40, software);
  devtest::keypair tx = devtest::make_keys(41);
  cryptonote::account_keys recipient = devtest::make_account(42, software);
  std::vector<crypto::secret_key> additional_secrets;

  construction()
  {
    for (unsigned n = 0; n < 4; ++n)
      additional_secrets.push_back(devtest::make_keys(50 + n).sec);
  }

  // The change flag wins if a row sets both change and subaddress. A subaddress row always pays to
  // index {2, 5} of the recipient.
  cryptonote::tx_destination_entry destination(const output_case &c) const
  {
    cryptonote::tx_destination_entry d;
    d.amount = 1000;
    if (c.change)
      d.addr = sender.m_account_address;
    else if (c.subaddress)
      d.addr = software.get_subaddress(recipient, {2, 5});
    else
      d.addr = recipient.m_account_address;
    d.is_subaddress = c.subaddress;
    return d;
  }

  output_result run(hw::device &dev, const output_case &c, const cryptonote::tx_destination_entry &d) const
  {
    output_result r;
    // A marker the device must overwrite. If no view tag is written, the result still reads "5a",
    // which the tests below use to tell a skipped tag from a computed one.
    r.tag.data = 0x5a;
    // The sender's address is passed as the change address in every case. What makes a row a
    // change output is therefore only that d.addr equals it, as destination() arranges.
    r.ok = dev.generate_output_ephemeral_keys(c.version, sender, tx.pub, tx.sec, d, sender.m_account_address,
                                              c.index, c.additional, additional_secrets, r.additional,
                                              r.amount_keys, r.one_time, c.view_tags, r.tag);
    return r;
  }
};

TEST(output_keys, cases_match_the_reference)
{
  const construction k;
  // Every index here stays below 4, because the loop that builds the script input reads
  // additional_secrets[c.index] even for rows that ask for no additional key.
  const std::vector<output_case> cases = {
      {"change", 2, true, false, false, true, 0},
      {"change with additional keys", 2, true, false, true, true, 1},
      {"plain recipient", 2, false, false, false, true, 1},
      {"plain recipient with additional keys", 2, false, false, true, true, 2},
      {"subaddress with additional keys", 2, false, true, true, true, 3},
      {"subaddress without additional keys", 2, false, true, false, true, 0},
      {"version 1", 1, false, false, false, false, 0},
      {"version 1 subaddress with additional keys", 1, false, true, true, false, 2},
      {"version 3", 3, false, true, true, true, 1},
      {"no view tags", 2, false, false, false, false, 3},
  };

  std::ostringstream in;
  for (const output_case &c : cases)
  {
    // One input line per case, fields separated by blanks and flags printed as 0 or 1. The order
    // of the fields is the contract with the script, so a change here needs the same change there.
    const cryptonote::tx_destination_entry d = k.destination(c);
    in << c.version << ' ' << hex(k.sender.m_view_secret_key.data, 32) << ' ' << hex(k.tx.pub) << ' '
       << hex(k.tx.sec.data, 32) << ' ' << hex(d.addr.m_spend_public_key) << ' ' << hex(d.addr.m_view_public_key)
       << ' ' << c.subaddress << ' ' << c.change << ' ' << c.index << ' ' << c.additional << ' '
       << hex(k.additional_secrets[c.index].data, 32) << ' ' << c.view_tags << '\n';
  }
  const std::vector<std::string> out = testref::run("ephemeral", in.str());
  // Fatal, because the loop below indexes out by case number.
  ASSERT_EQ(cases.size(), out.size());

  for (std::size_t n = 0; n < cases.size(); ++n)
  {
    const output_case &c = cases[n];
    SCOPED_TRACE(c.name);
    // The answer has four words: additional public key, amount key, view tag and one-time key. A
    // "-" stands for a value the call must not produce.
    const std::vector<std::string> e = words(out[n]);
    hw::core::device_default dev;
    const output_result r = k.run(dev, c, k.destination(c));
    ASSERT_TRUE(r.ok);
    if (e[0] == "-")
      EXPECT_TRUE(r.additional.empty());
    else
    {
      ASSERT_EQ(1u, r.additional.size());
      EXPECT_EQ(e[0], hex(r.additional[0]));
    }
    if (e[1] == "-")
      EXPECT_TRUE(r.amount_keys.empty());
    else
    {
      ASSERT_EQ(1u, r.amount_keys.size());
      EXPECT_EQ(e[1], hex(r.amount_keys[0]));
    }
    // Where the reference gives no tag, the marker from run() must have survived.
    EXPECT_EQ(e[2] == "-" ? "5a" : e[2], hex(r.tag));
    EXPECT_EQ(e[3], hex(r.one_time));
  }
}

// Plays the receiving side: from the one-time key and the derivation it recovers a spend key and
// compares it with the one the output was made for.
TEST(output_keys, recipient_finds_its_outputs)
{
  const construction k;
  for (const bool additional : {false, true})
  {
    const output_case c{"subaddress", 2, false, true, additional, true, 1};
    const cryptonote::tx_destination_entry d = k.destination(c);
    hw::core::device_default dev;
    const output_result r = k.run(dev, c, d);
    ASSERT_TRUE(r.ok);
    // The recipient derives from its view key and the key the transaction carries.
    const crypto::public_key carried = additional ? r.additional[0] : k.tx.pub;
    crypto::key_derivation derivation;
    ASSERT_TRUE(dev.generate_key_derivation(carried, k.recipient.m_view_secret_key, derivation));
    crypto::public_key spend;
    ASSERT_TRUE(dev.derive_subaddress_public_key(r.one_time, derivation, c.index, spend));
    // The subaddress has view key a*D for spend key D, so the sender's derivation from secret s
    // rests on s*a*D. The recipient gets the same from a and s*D, the additional key, but not from
    // a and a transaction key r*G. Recovery must thus succeed exactly when the additional key is
    // there.
    EXPECT_EQ(additional, spend == d.addr.m_spend_public_key);
  }
}

// The counting device shows which virtual steps the composite call goes through, so an override of
// a single step still takes effect inside it.
TEST(output_keys, composite_uses_the_device_steps)
{
  const construction k;
  hwtest::test_device dev;
  const output_case c{"subaddress", 2, false, true, true, true, 1};
  const cryptonote::tx_destination_entry d = k.destination(c);
  ASSERT_TRUE(k.run(dev, c, d).ok);
  EXPECT_EQ(1u, dev.calls("generate_key_derivation"));
  EXPECT_EQ(1u, dev.calls("derivation_to_scalar"));
  EXPECT_EQ(1u, dev.calls("derive_view_tag"));
  EXPECT_EQ(1u, dev.calls("derive_public_key"));
  // The additional public key is plain arithmetic, not a device step.
  EXPECT_EQ(0u, dev.calls("scalarmultKey"));
  EXPECT_EQ(0u, dev.calls("scalarmultBase"));

  // The counters add up over calls, so they go back to zero before the second construction is
  // measured.
  dev.reset_counts();
  const output_case v1{"version 1", 1, false, false, false, false, 0};
  ASSERT_TRUE(k.run(dev, v1, k.destination(v1)).ok);
  // Version 1 without view tags needs neither the amount scalar nor a tag, so neither step may
  // run.
  EXPECT_EQ(0u, dev.calls("derivation_to_scalar"));
  EXPECT_EQ(0u, dev.calls("derive_view_tag"));
}

// Each row breaks one key and checks the return value, the exact log line, that no secret is
// logged, and how much output was already written when the call stopped.
TEST(output_keys, refusals)
{
  const construction k;
  crypto::public_key bad{};
  // The encoding 02 00 .. 00 is refused as a curve point, so whichever step takes this key fails.
  bad.data[0] = 2;
  const std::string secret_hexes[] = {hex(k.sender.m_view_secret_key.data, 32), hex(k.tx.sec.data, 32)};

  struct row
  {
    const char *name;
    output_case c;
    // Changes to the destination (or the transaction key) before the call.
    enum
    {
      bad_view_key,
      bad_tx_key,
      bad_spend_key
    } fault;
    std::string line;
    // Sizes of the result vectors after the refusal. They show how far the call got: 0 and 0 when
    // the derivation fails, 1 and 1 when only the last step does.
    std::size_t additional_after, amount_keys_after;
    bool tag_written;
  };
  const std::string bad_hex = "<" + hex(bad) + ">";
  // In the last row the view key is intact, so the additional key, the amount key and the tag are
  // all written before derive_public_key meets the bad spend key.
  const std::vector<row> rows = {
      {"recipient derivation", {"", 2, false, false, true, true, 1}, row::bad_view_key,
       "at creation outs: failed to generate_key_derivation(" + bad_hex + ")", 0, 0, false},
      {"change derivation", {"", 2, true, false, true, true, 1}, row::bad_tx_key,
       "at creation outs: failed to generate_key_derivation(" + bad_hex + ", <viewkey>)", 0, 0, false},
      {"one-time key", {"", 2, false, false, true, true, 3}, row::bad_spend_key,
       "at creation outs: failed to derive_public_key(3, " + bad_hex + ")", 1, 1, true},
  };
  for (const row &t : rows)
  {
    SCOPED_TRACE(t.name);
    cryptonote::tx_destination_entry d = k.destination(t.c);
    construction copy;
    if (t.fault == row::bad_view_key)
      d.addr.m_view_public_key = bad;
    if (t.fault == row::bad_spend_key)
      d.addr.m_spend_public_key = bad;
    // For change, the derivation runs over the transaction public key and the sender's view key,
    // so here the transaction key is the one to break. The destination must equal the change
    // address of the same construction, or the call would take the recipient's path.
    if (t.fault == row::bad_tx_key)
    {
      copy.tx.pub = bad;
      d.addr = copy.sender.m_account_address;
    }
    const construction &use = t.fault == row::bad_tx_key ? copy : k;
    hw::core::device_default dev;
    const devtest::captured_log log;
    const output_result r = use.run(dev, t.c, d);
    const std::string captured = log.text();
    EXPECT_FALSE(r.ok);
    // Comparing whole vectors demands exactly one message in this category, not just that the
    // expected one is among them.
    EXPECT_EQ(std::vector<std::string>{t.line}, log.messages("serialization"));
    // Searches everything captured, whatever its category; the view key may show up only as the
    // placeholder <viewkey>.
    for (const std::string &s : secret_hexes)
      EXPECT_EQ(std::string::npos, captured.find(s));
    EXPECT_EQ(t.additional_after, r.additional.size());
    EXPECT_EQ(t.amount_keys_after, r.amount_keys.size());
    EXPECT_EQ(t.tag_written, hex(r.tag) != "5a");
  }
}

TEST(output_keys, too_few_additional_keys_are_refused)
{
  const construction k;
  // Index 4 with four secrets, 0 to 3, is the smallest index that is out of range.
  const output_case c{"", 2, false, false, true, true, 4};
  hw::core::device_default dev;
  const devtest::captured_log log;
  const output_result r = k.run(dev, c, k.destination(c));
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.additional.empty());
  EXPECT_EQ(std::vector<std::string>{"at creation outs: no additional transaction key for output 4"},
            log.messages("serialization"));
}

TEST(output_keys, refused_device_steps_end_the_output)
{
  const construction k;
  // Version 2 reaches derivation_to_scalar and the view tag flag reaches derive_view_tag, so every
  // step in the loop is really called.
  const output_case c{"", 2, false, false, false, true, 0};
  for (const char *step : {"derivation_to_scalar", "derive_view_tag", "derive_public_key"})
  {
    SCOPED_TRACE(step);
    hwtest::test_device dev;
    dev.script(step, hwtest::test_device::action::refuse);
    EXPECT_FALSE(k.run(dev, c, k.destination(c)).ok);
  }
}

// Takes consecutive seeds: scalars(710, 2) uses 710 and 711. Callers leave gaps between their
// first seeds so that two lists do not share values.
std::vector<rct::key> scalars(unsigned first, std::size_t count)
{
  std::vector<rct::key> v;
  for (std::size_t n = 0; n < count; ++n)
    v.push_back(devtest::make_scalar(first + static_cast<unsigned>(n)));
  return v;
}

// The list form the script reads and writes: the comma goes before each key but the first, and an
// empty list gives an empty string.
std::string joined(const std::vector<rct::key> &keys)
{
  std::string s;
  for (const rct::key &k : keys)
    s += (s.empty() ? "" : ",") + hex(k);
  return s;
}

TEST(ring_steps, clsag_sign_matches_the_formula)
{
  hw::core::device_default dev;
  std::ostringstream in;
  std::vector<std::vector<rct::key>> rows;
  for (unsigned n = 0; n < 8; ++n)
  {
    // Six values per row in the argument order of clsag_sign: c, a, p, z, mu_P, mu_C. Seeds
    // advance by 10 per row, 600 to 605 and then 610 to 615, so rows do not overlap.
    rows.push_back(scalars(600 + 10 * n, 6));
    in << hex(rows.back()[0]) << ' ' << hex(rows.back()[1]) << ' ' << hex(rows.back()[2]) << ' '
       << hex(rows.back()[3]) << ' ' << hex(rows.back()[4]) << ' ' << hex(rows.back()[5]) << '\n';
  }
  // Unreduced and extreme inputs are reduced like any other.
  std::vector<rct::key> edge(6);
  // All bits set is far above the group order, so the result is right only if the arithmetic
  // reduces its inputs.
  for (rct::key &k : edge)
    std::memset(k.bytes, 0xff, 32);
  // A zero as the second argument leaves just the negated product in s.
  edge[1] = rct::key{};
  rows.push_back(edge);
  in << hex(edge[0]) << ' ' << hex(edge[1]) << ' ' << hex(edge[2]) << ' ' << hex(edge[3]) << ' ' << hex(edge[4])
     << ' ' << hex(edge[5]) << '\n';

  const std::vector<std::string> out = testref::run("clsag", in.str());
  ASSERT_EQ(rows.size(), out.size());
  for (std::size_t n = 0; n < rows.size(); ++n)
  {
    const auto &r = rows[n];
    rct::key s;
    EXPECT_TRUE(dev.clsag_sign(r[0], r[1], r[2], r[3], r[4], r[5], s));
    EXPECT_EQ(out[n], hex(s));
  }
}

TEST(ring_steps, mlsag_sign_matches_the_formula)
{
  hw::core::device_default dev;
  for (const std::size_t rows : {1u, 2u, 5u})
  {
    SCOPED_TRACE("rows " + std::to_string(rows));
    const rct::key c = devtest::make_scalar(700 + rows);
    const std::vector<rct::key> xx = scalars(710, rows), alpha = scalars(730, rows);
    const std::vector<std::string> out =
        testref::run("mlsag", hex(c) + " " + joined(xx) + " " + joined(alpha) + "\n");
    ASSERT_EQ(1u, out.size());
    // The one expected line serves all three values: dsRows is checked against rows but must not
    // change the result. The value equal to rows is still allowed.
    for (const std::size_t ds : {std::size_t(0), rows - 1, rows})
    {
      // The result vector must already have the right size; the call checks it and does not
      // resize.
      rct::keyV ss(rows);
      EXPECT_TRUE(dev.mlsag_sign(c, xx, alpha, rows, ds, ss));
      EXPECT_EQ(out[0], joined(ss));
    }
  }
  // Zero rows with empty vectors is valid: dsRows 0 is not greater than rows 0 and every size
  // matches.
  rct::keyV none;
  EXPECT_TRUE(dev.mlsag_sign(devtest::make_scalar(1), {}, {}, 0, 0, none));
  EXPECT_TRUE(none.empty());
}

TEST(ring_steps, mlsag_sign_checks_in_order)
{
  hw::core::device_default dev;
  const rct::key c = devtest::make_scalar(1);
  struct row
  {
    std::size_t rows, ds, xx, alpha, ss;
    const char *text;
  };
  // Most rows break several conditions at once, and the text names the one that must be found
  // first. In {2, 2, 1, 1, 1} all three sizes are wrong but xx is reported; the last row shows
  // that a result vector that is too long is refused too.
  const std::vector<row> rows = {
      {2, 3, 1, 1, 1, "dsRows greater than rows"},
      {0, 1, 0, 0, 0, "dsRows greater than rows"},
      {2, 2, 1, 1, 1, "xx size does not match rows"},
      {2, 1, 3, 2, 2, "xx size does not match rows"},
      {2, 1, 2, 1, 1, "alpha size does not match rows"},
      {2, 1, 2, 2, 1, "ss size does not match rows"},
      {2, 2, 2, 2, 3, "ss size does not match rows"},
  };
  for (const row &t : rows)
  {
    SCOPED_TRACE(t.text);
    const rct::keyV xx = scalars(800, t.xx), alpha = scalars(820, t.alpha);
    rct::keyV ss = scalars(840, t.ss);
    const rct::keyV before = ss;
    const devtest::captured_log log;
    try
    {
      dev.mlsag_sign(c, xx, alpha, t.rows, t.ds, ss);
      // Reached only when nothing was thrown. It is not fatal, so the log and the vector are still
      // compared.
      ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error &e)
    {
      EXPECT_EQ(std::string(t.text), e.what());
    }
    EXPECT_EQ(std::vector<std::string>{t.text}, log.messages("serialization"));
    // The checks come before any write, so a refused call leaves ss as it was.
    EXPECT_EQ(before, ss);
  }
}

// The nonces are chosen inside the device, so there is no fixed value to compare; the test checks
// the relations between the outputs instead.
TEST(ring_steps, prepare_steps)
{
  hw::core::device_default dev;
  const rct::key p = devtest::make_scalar(1), z = devtest::make_scalar(2), xx = devtest::make_scalar(3);
  const rct::key H = rct::scalarmultBase(devtest::make_scalar(4));

  rct::key I, D, a, aG, aH;
  EXPECT_TRUE(dev.clsag_prepare(p, z, I, D, H, a, aG, aH));
  EXPECT_EQ(rct::scalarmultBase(a), aG);
  EXPECT_EQ(rct::scalarmultKey(H, a), aH);
  EXPECT_EQ(rct::scalarmultKey(H, p), I);
  EXPECT_EQ(rct::scalarmultKey(H, z), D);
  // sc_check returns 0 for a scalar that is fully reduced.
  EXPECT_EQ(0, sc_check(a.bytes));

  rct::key a2, aG2, aHP, II;
  EXPECT_TRUE(dev.mlsag_prepare(H, xx, a2, aG2, aHP, II));
  EXPECT_EQ(rct::scalarmultBase(a2), aG2);
  EXPECT_EQ(rct::scalarmultKey(H, a2), aHP);
  EXPECT_EQ(rct::scalarmultKey(H, xx), II);
  // A nonce must be new for every call: two signatures sharing one would let the private key be
  // computed.
  EXPECT_NE(a, a2);

  rct::key a3, aG3;
  EXPECT_TRUE(dev.mlsag_prepare(a3, aG3));
  EXPECT_EQ(rct::scalarmultBase(a3), aG3);
}

TEST(ring_steps, hashes)
{
  hw::core::device_default dev;
  for (const std::size_t count : {0u, 1u, 4u, 9u})
  {
    SCOPED_TRACE(count);
    const rct::keyV data = scalars(900, count);
    std::string concatenated;
    for (const rct::key &k : data)
      concatenated += hex(k);
    const std::vector<std::string> out = testref::run("keccak", concatenated + "\n");
    ASSERT_EQ(1u, out.size());
    // The first word is the plain digest, which the pre-hash must equal; the second is the digest
    // as a scalar, which both challenge hashes must equal.
    const std::vector<std::string> e = words(out[0]);

    rct::key c;
    EXPECT_TRUE(dev.mlsag_hash(data, c));
    EXPECT_EQ(e[1], hex(c));
    EXPECT_TRUE(dev.clsag_hash(data, c));
    EXPECT_EQ(e[1], hex(c));

    // Only the hashes enter the pre-hash.
    rct::key prehash;
    // Blob, sizes and commitments differ between the two calls below while the hashes stay the
    // same, so equal results show that the software device ignores the rest.
    const rct::ctkeyV commitments(3);
    EXPECT_TRUE(dev.mlsag_prehash("blob", 7, 8, data, commitments, prehash));
    EXPECT_EQ(e[0], hex(prehash));
    rct::key other;
    EXPECT_TRUE(dev.mlsag_prehash("", 0, 0, data, {}, other));
    EXPECT_EQ(prehash, other);
  }
}
}  // namespace
