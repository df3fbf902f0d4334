// The checked-in fixtures of RingCT, construction and signing records, read
// back through the older-form readers.
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "serialization/legacy_iarchive.h"
#include "wallet/legacy/legacy_construction.h"
#include "wallet/legacy/wallet2_legacy_sets.h"

#include "legacy_forms/fixture_reader.h"
#include "legacy_forms/generator/sample.h"

namespace
{
using records = tools::wallet2_records;
using fixture_sample::filled;

using fixture_reader::fixture;
using fixture_reader::kinds;
using fixture_reader::read;
using fixture_reader::read_all;
using fixture_reader::versioned;

// Decodes stored RingCT, construction, pending and signing-set records and compares their fields
// with the values fixture_sample builds. The per-version tests loop over archive kind and record
// version; a condition on v in an expectation marks the version from which a field is stored, and
// below it a fallback value is expected. expect_construction and expect_pending hold the shared
// checks, the second calling the first. DamagedRecordsRefused covers input whose reading has to
// throw, and SetBodies goes through the set loaders instead of the archive readers.
TEST(LegacyFixtures, PrunableEveryVersion)
{
  for (const char *kind : kinds)
    for (unsigned v = 0; v <= 2; ++v)
    {
      // Puts the archive kind and version into a failure message, since the same assertions run
      // for six combinations.
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(v));
      rct::rctSigPrunable p;
      read(kind, versioned("prunable", v), p);
      const rct::rctSigPrunable s = fixture_sample::prunable(false);
      // ASSERT rather than EXPECT, because the next lines index element 0; a wrong size ends the
      // test before they touch an empty vector.
      ASSERT_EQ(p.bulletproofs.size(), 1u);
      EXPECT_EQ(p.bulletproofs[0].L, s.bulletproofs[0].L);
      EXPECT_EQ(p.bulletproofs[0].t, s.bulletproofs[0].t);
      EXPECT_EQ(p.bulletproofs_plus.size(), v >= 2 ? 1u : 0u);
      ASSERT_EQ(p.MGs.size(), 1u);
      EXPECT_EQ(p.MGs[0].ss, s.MGs[0].ss);
      EXPECT_EQ(p.MGs[0].cc, s.MGs[0].cc);
      ASSERT_EQ(p.CLSAGs.size(), v >= 1 ? 1u : 0u);
      if (v >= 1)
      {
        EXPECT_EQ(p.CLSAGs[0].s, s.CLSAGs[0].s);
        EXPECT_EQ(p.CLSAGs[0].D, s.CLSAGs[0].D);
      }
      EXPECT_EQ(p.pseudoOuts, s.pseudoOuts);

      rct::rctSigPrunable r;
      read(kind, versioned("prunable_range_sigs", v), r);
      ASSERT_EQ(r.rangeSigs.size(), 1u);
      // A RingCT range signature commits to 64 amount bits, so index 63 is the last commitment; a
      // reader that lost its place in the array is likely to miss this value.
      EXPECT_EQ(r.rangeSigs[0].Ci[63], filled<rct::key>(0x03));
      EXPECT_EQ(r.rangeSigs[0].asig.ee, filled<rct::key>(0x04));
      // With range signatures nothing of the later proofs is stored.
      EXPECT_TRUE(r.bulletproofs.empty());
      EXPECT_TRUE(r.pseudoOuts.empty());
      // CLSAGs follow the version, not the proof form: v = 0 gives none, v = 1 and v = 2 give one
      // even beside range signatures.
      EXPECT_EQ(r.CLSAGs.size(), v >= 1 ? 1u : 0u);
    }
}

TEST(LegacyFixtures, SourceEntryAndMultisigOutEveryVersion)
{
  const cryptonote::tx_source_entry s = fixture_sample::source();
  for (const char *kind : kinds)
    for (unsigned v = 0; v <= 1; ++v)
    {
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(v));
      cryptonote::tx_source_entry e;
      read(kind, versioned("source_entry", v), e);
      ASSERT_EQ(e.outputs.size(), 2u);
      EXPECT_EQ(e.outputs[1].first, 11u);
      EXPECT_EQ(e.outputs[1].second.mask, s.outputs[1].second.mask);
      EXPECT_EQ(e.real_output, 1u);
      EXPECT_EQ(e.real_out_tx_key, s.real_out_tx_key);
      EXPECT_EQ(e.real_output_in_tx_index, 2u);
      EXPECT_EQ(e.amount, s.amount);
      EXPECT_TRUE(e.rct);
      EXPECT_EQ(e.mask, s.mask);
      // Version 0 has no such field, so after the read the key must equal a value-initialised one,
      // although e itself is declared without an initialiser.
      EXPECT_EQ(e.multisig_kLRki.ki, v >= 1 ? s.multisig_kLRki.ki : rct::key{});
      EXPECT_EQ(e.real_out_additional_tx_keys.size(), v >= 1 ? 1u : 0u);

      rct::multisig_out m;
      read(kind, versioned("multisig_out", v), m);
      EXPECT_EQ(m.c, fixture_sample::multisig_out().c);
      EXPECT_EQ(m.mu_p.size(), v >= 1 ? 2u : 0u);
    }
}

TEST(LegacyFixtures, MultisigSigEveryVersion)
{
  const records::multisig_sig s = fixture_sample::multisig_sig();
  for (const char *kind : kinds)
    for (unsigned v = 0; v <= 1; ++v)
    {
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(v));
      records::multisig_sig m;
      read(kind, versioned("multisig_sig", v), m);
      EXPECT_EQ(m.sigs.type, rct::type_simple);
      // Compared in the base part of the signature here; expect_pending, whose type is type_clsag,
      // compares the pseudo outputs under p instead.
      EXPECT_EQ(m.sigs.pseudoOuts, s.sigs.pseudoOuts);
      EXPECT_EQ(m.sigs.txnFee, 77u);
      ASSERT_EQ(m.sigs.outPk.size(), 1u);
      // Only the commitment was stored; the key is the identity.
      EXPECT_EQ(m.sigs.outPk[0].dest, rct::I);
      EXPECT_EQ(m.sigs.outPk[0].mask, s.sigs.outPk[0].mask);
      EXPECT_EQ(m.sigs.p.CLSAGs.size(), 1u);
      EXPECT_EQ(m.ignore, s.ignore);
      EXPECT_EQ(m.used_L, s.used_L);
      EXPECT_EQ(m.signing_keys, s.signing_keys);
      EXPECT_EQ(m.msout.mu_p, s.msout.mu_p);
      EXPECT_EQ(m.total_alpha_G.size(), v >= 1 ? 1u : 0u);
      EXPECT_EQ(m.s, v >= 1 ? s.s : rct::keyV{});
    }
}

// v is the version of the construction record itself, not of the record around it. The ASSERT on
// sources leaves just this helper, so the calling test carries on after a failure.
void expect_construction(const records::tx_construction_data &c, unsigned v)
{
  const records::tx_construction_data s = fixture_sample::construction();
  ASSERT_EQ(c.sources.size(), 1u);
  EXPECT_EQ(c.sources[0].amount, s.sources[0].amount);
  EXPECT_EQ(c.change_dts.amount, 300u);
  EXPECT_EQ(c.splitted_dsts.size(), 1u);
  EXPECT_EQ(c.selected_transfers, s.selected_transfers);
  EXPECT_EQ(c.extra, s.extra);
  EXPECT_EQ(c.unlock_time, s.unlock_time);
  EXPECT_TRUE(c.use_rct);
  EXPECT_EQ(c.dests.size(), 1u);
  EXPECT_EQ(c.subaddr_account, v >= 1 ? 3u : 0u);
  EXPECT_EQ(c.subaddr_indices, v >= 1 ? s.subaddr_indices : std::set<std::uint32_t>{});
  // The two settings arrive one version apart: v = 2 expects borromean with bp_version 0, v = 3
  // padded_bulletproof still with 0, and v = 4 padded_bulletproof with 4.
  const rct::RangeProofType type = v >= 3 ? rct::RangeProofType::padded_bulletproof : rct::RangeProofType::borromean;
  EXPECT_EQ(c.rct_config.range_proof_type, type);
  EXPECT_EQ(c.rct_config.bp_version, v >= 4 ? 4 : 0);
}

TEST(LegacyFixtures, ConstructionDataEveryVersion)
{
  for (const char *kind : kinds)
    for (unsigned v = 0; v <= 4; ++v)
    {
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(v));
      records::tx_construction_data c;
      read(kind, versioned("construction_data", v), c);
      expect_construction(c, v);
    }
}

// v gates just the last two checks. The construction data inside is expected in its version 4 form
// whatever v is, so a pending_tx of version 0 still has to yield the full nested record.
void expect_pending(const records::pending_tx &p, unsigned v)
{
  const records::pending_tx s = fixture_sample::pending();
  EXPECT_EQ(p.tx.version, 2u);
  EXPECT_EQ(p.tx.rct_signatures.type, rct::type_clsag);
  ASSERT_EQ(p.tx.rct_signatures.outPk.size(), 1u);
  EXPECT_EQ(p.tx.rct_signatures.outPk[0].dest, rct::I);
  EXPECT_EQ(p.tx.rct_signatures.p.pseudoOuts, s.tx.rct_signatures.p.pseudoOuts);
  EXPECT_EQ(p.tx.rct_signatures.p.bulletproofs_plus.size(), 1u);
  EXPECT_EQ(p.dust, 5u);
  EXPECT_EQ(p.fee, 90u);
  EXPECT_TRUE(p.dust_added_to_fee);
  EXPECT_EQ(p.selected_transfers, s.selected_transfers);
  EXPECT_EQ(p.key_images, s.key_images);
  EXPECT_EQ(p.tx_key, s.tx_key);
  EXPECT_EQ(p.dests.size(), 1u);
  expect_construction(p.construction_data, 4);
  EXPECT_EQ(p.additional_tx_keys.size(), v >= 1 ? 1u : 0u);
  // Nothing checked here changes between versions 1 and 2: both expect one additional key and no
  // multisig signatures, which appear at 3.
  EXPECT_EQ(p.multisig_sigs.size(), v >= 3 ? 1u : 0u);
}

TEST(LegacyFixtures, PendingTxEveryVersion)
{
  for (const char *kind : kinds)
    for (unsigned v = 0; v <= 3; ++v)
    {
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(v));
      records::pending_tx p;
      read(kind, versioned("pending_tx", v), p);
      expect_pending(p, v);
    }
}

// Reads a record that should be refused and hands back the exception text for the caller to
// compare. T appears in no parameter, so callers must name it. Just archive_exception is caught;
// another exception type leaves the function and fails the test.
template <class T> std::string refusal(const std::string &kind, const std::string &name)
{
  T out;
  try
  {
    read(kind, name, out);
  }
  catch (const boost::archive::archive_exception &e)
  {
    EXPECT_EQ(e.code, boost::archive::archive_exception::other_exception);
    return e.what();
  }
  return "";
}

TEST(LegacyFixtures, DamagedRecordsRefused)
{
  for (const char *kind : kinds)
  {
    SCOPED_TRACE(kind);
    // This is Boost's fixed text for other_exception, the code refusal checks, so the three cases
    // share it and the message does not tell which check rejected the record.
    EXPECT_EQ(refusal<records::transfer_details>(kind, "owned_output_index_past_v0"), "unknown derived exception");
    EXPECT_EQ(refusal<cryptonote::tx_source_entry>(kind, "source_entry_real_output_past_v1"), "unknown derived exception");
    EXPECT_EQ(refusal<rct::multisig_out>(kind, "multisig_out_mu_p_mismatch_v1"), "unknown derived exception");
  }
}

// The signing sets, exports and proofs travel in the portable form only.
TEST(LegacyFixtures, SetBodies)
{
  for (unsigned v = 0; v <= 1; ++v)
  {
    SCOPED_TRACE(v);
    records::signed_tx_set signed_set;
    // The loader takes the raw bytes from fixture, so the leftover-byte check in read_all does not
    // run for the sets.
    tools::load_legacy_signed_tx_set(fixture("portable", versioned("signed_tx_set", v)), signed_set);
    ASSERT_EQ(signed_set.ptx.size(), 1u);
    expect_pending(signed_set.ptx[0], 3);
    EXPECT_EQ(signed_set.key_images, std::vector<crypto::key_image>{filled<crypto::key_image>(0x50)});
    EXPECT_EQ(signed_set.tx_key_images.size(), v >= 1 ? 1u : 0u);

    records::multisig_tx_set multisig_set;
    tools::load_legacy_multisig_tx_set(fixture("portable", versioned("multisig_tx_set", v)), multisig_set);
    ASSERT_EQ(multisig_set.m_ptx.size(), 1u);
    EXPECT_EQ(multisig_set.m_signers.count(filled<crypto::public_key>(0x53)), 1u);
  }

  records::unsigned_tx_set unsigned_set;
  tools::load_legacy_unsigned_tx_set(fixture("portable", "unsigned_tx_set_v0"), unsigned_set);
  ASSERT_EQ(unsigned_set.txes.size(), 1u);
  expect_construction(unsigned_set.txes[0], 4);
  EXPECT_EQ(std::get<0>(unsigned_set.transfers), 5u);
  EXPECT_EQ(std::get<1>(unsigned_set.transfers), 6u);
  EXPECT_EQ(std::get<2>(unsigned_set.transfers).size(), 1u);
  try
  {
    records::unsigned_tx_set newer;
    tools::load_legacy_unsigned_tx_set(fixture("portable", "unsigned_tx_set_v1"), newer);
    // Reached when the newer version loads without an exception. FAIL returns from the test, so
    // the multisig info, export and proof checks below are then skipped.
    FAIL() << "read";
  }
  catch (const std::runtime_error &e)
  {
    // This loader reports the version through std::runtime_error. Boost's archive_exception does
    // not derive from that class, so a refusal by the archive would pass this handler and fail the
    // test.
    EXPECT_STREQ(e.what(), "Boost serialization not supported for newest unsigned_tx_set");
  }

  std::vector<records::multisig_info> infos;
  tools::load_legacy_multisig_infos(fixture("portable", "multisig_infos"), infos);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].m_signer, filled<crypto::public_key>(0x54));

  tools::legacy_output_export outputs;
  tools::load_legacy_output_export(fixture("portable", "output_export"), outputs);
  EXPECT_EQ(std::get<0>(outputs), 3u);
  EXPECT_EQ(std::get<1>(outputs), 9u);
  ASSERT_EQ(std::get<2>(outputs).size(), 1u);
  EXPECT_EQ(std::get<2>(outputs)[0].m_amount, fixture_sample::transfer(0x20).m_amount);

  std::vector<records::reserve_proof_entry> entries;
  std::unordered_map<crypto::public_key, crypto::signature> signatures;
  tools::load_legacy_reserve_proof(fixture("portable", "reserve_proof"), entries, signatures);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].index_in_tx, 1u);
  EXPECT_EQ(entries[0].key_image_sig, filled<crypto::signature>(0x58));
  ASSERT_EQ(signatures.size(), 1u);
  EXPECT_EQ(signatures.at(filled<crypto::public_key>(0x59)), filled<crypto::signature>(0x5A));
}
} // namespace
