#include <gtest/gtest.h>

#include <cstring>

#include "construct_helpers.h"
#include "cryptonote_basic/tx_extra.h"
#include "device/test_device.h"
#include "device/wipe_seam.h"
#include "dns/log_capture.h"
#include "ringct/rctSigs.h"

namespace
{
using namespace cryptonote;
using coretest::dest;

struct built
{
  bool ok = false;
  transaction tx;
  crypto::secret_key tx_key;
  std::vector<crypto::secret_key> additional;
  std::string log;
};

built build(coretest::wallet &w, std::vector<tx_source_entry> &sources, std::vector<tx_destination_entry> &dests,
            const std::optional<account_public_address> &change, const std::vector<std::uint8_t> &extra = {},
            bool rct = true, const rct::RCTConfig &cfg = coretest::bpp(), bool view_tags = true)
{
  built b;
  dnstest::log_capture cap;
  b.ok = construct_tx_and_get_tx_key(w.keys(), w.subaddresses, sources, dests, change, extra, b.tx, b.tx_key,
                                     b.additional, rct, cfg, view_tags);
  b.log = cap.text();
  return b;
}

TEST(construct, two_in_two_out_ring_16_verifies_and_matches_the_reference_keys)
{
  coretest::wallet w;
  const account_public_address payee = coretest::stranger();
  std::vector<tx_source_entry> sources{w.source(7000, 16, 3), w.source(5000, 16, 15)};
  std::vector<tx_destination_entry> dests{dest(payee, 9000), dest(w.address(), 2900)};
  const built b = build(w, sources, dests, w.address());
  ASSERT_TRUE(b.ok) << b.log;
  EXPECT_EQ(2u, b.tx.version);
  EXPECT_EQ(rct::rct_type_bulletproof_plus, b.tx.rct_signatures.type);
  EXPECT_EQ(100u, b.tx.rct_signatures.txnFee);
  EXPECT_TRUE(b.additional.empty());
  for (const tx_out &o : b.tx.vout)
    EXPECT_EQ(0u, o.amount);
  // Inputs in descending key-image order, the sources with them.
  const auto &ki0 = std::get<txin_to_key>(b.tx.vin[0]).k_image;
  const auto &ki1 = std::get<txin_to_key>(b.tx.vin[1]).k_image;
  EXPECT_GT(std::memcmp(&ki0, &ki1, 32), 0);
  EXPECT_EQ(sources[0].outputs.size(), 16u);
  EXPECT_EQ(absolute_output_offsets_to_relative({sources[0].outputs[0].first, sources[0].outputs[1].first}).at(1),
            std::get<txin_to_key>(b.tx.vin[0]).key_offsets.at(1));

  transaction parsed;
  EXPECT_TRUE(coretest::round_trip_verifies(b.tx, sources, &parsed));

  // Each output key and view tag against the outside model.
  for (std::size_t j = 0; j < dests.size(); ++j)
  {
    SCOPED_TRACE(j);
    const std::vector<std::string> r =
        coretest::ref("output " + coretest::hex(&b.tx_key, 32) + " " + coretest::hex(dests[j].addr.m_view_public_key) +
                      " " + coretest::hex(dests[j].addr.m_spend_public_key) + " " + std::to_string(j));
    ASSERT_EQ(2u, r.size());
    const auto &target = std::get<txout_to_tagged_key>(b.tx.vout[j].target);
    EXPECT_EQ(r[0], coretest::hex(target.key));
    EXPECT_EQ(r[1], coretest::hex(target.view_tag));
  }
  // One payee and change: the dummy encrypted payment id.
  std::vector<tx_extra_field> fields;
  ASSERT_TRUE(parse_tx_extra(b.tx.extra, fields));
  tx_extra_nonce nonce;
  ASSERT_TRUE(find_tx_extra_field_by_type(fields, nonce));
  EXPECT_EQ(9u, nonce.nonce.size());
  EXPECT_EQ(1, nonce.nonce[0]);
  EXPECT_NE(std::string::npos, b.log.find("transaction_created: <"));
}

std::vector<std::uint8_t> nonce_extra(const std::string &nonce)
{
  std::vector<std::uint8_t> extra;
  add_extra_nonce_to_tx_extra(extra, nonce);
  return extra;
}

// Caller fields of exactly `bytes` bytes, as nonces that hold no payment id:
// three of 255 bytes and one of the rest (each nonce costs 3 bytes more).
std::vector<std::uint8_t> caller_extra(std::size_t bytes)
{
  std::vector<std::uint8_t> extra;
  for (int i = 0; i < 3; ++i)
    add_extra_nonce_to_tx_extra(extra, std::string(255, 'p'));
  add_extra_nonce_to_tx_extra(extra, std::string(bytes - extra.size() - 3, 'q'));
  return extra;
}

std::size_t nonces(const transaction &tx)
{
  std::vector<tx_extra_field> fields;
  parse_tx_extra(tx.extra, fields);
  std::size_t n = 0;
  for (const tx_extra_field &f : fields)
    n += std::holds_alternative<tx_extra_nonce>(f);
  return n;
}

TEST(construct, payment_id_rules)
{
  coretest::wallet w;
  const account_public_address a = coretest::stranger(), b2 = coretest::stranger();
  std::string enc_nonce, plain_nonce;
  crypto::hash8 pid8;
  std::memset(&pid8, 7, 8);
  set_encrypted_payment_id_to_tx_extra_nonce(enc_nonce, pid8);
  crypto::hash pid32;
  std::memset(&pid32, 9, 32);
  set_payment_id_to_tx_extra_nonce(plain_nonce, pid32);
  struct row
  {
    const char *name;
    std::vector<tx_destination_entry> dests;
    std::vector<std::uint8_t> extra;
    bool ok;
    std::size_t nonces;
    const char *log;
  };
  const row rows[] = {
      {"three destinations: no dummy", {dest(a, 100), dest(b2, 100), dest(w.address(), 100)}, {}, true, 0, ""},
      {"32-byte id: nothing added", {dest(a, 100), dest(w.address(), 100)}, nonce_extra(plain_nonce), true, 1, ""},
      {"other nonce kept beside the dummy", {dest(a, 100), dest(w.address(), 100)}, nonce_extra("xyz"), true, 2, ""},
      {"8-byte id for one payee", {dest(a, 100), dest(w.address(), 100)}, nonce_extra(enc_nonce), true, 1,
       "Encrypted payment ID: <"},
      {"8-byte id, payee twice", {dest(a, 100), dest(a, 50), dest(w.address(), 50)}, nonce_extra(enc_nonce), true, 1,
       ""},
      {"8-byte id, only change", {dest(w.address(), 200)}, nonce_extra(enc_nonce), true, 1, ""},
      {"8-byte id with two payees",
       {dest(a, 100), dest(b2, 100)},
       nonce_extra(enc_nonce),
       false,
       0,
       "Destinations have to have exactly one output to support encrypted payment ids"},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    std::vector<tx_source_entry> sources{w.source(400, 4, 1)};
    std::vector<tx_destination_entry> dests = r.dests;
    const built b = build(w, sources, dests, w.address(), r.extra);
    EXPECT_EQ(r.ok, b.ok) << b.log;
    if (r.ok)
    {
      EXPECT_EQ(r.nonces, nonces(b.tx));
    }
    EXPECT_NE(std::string::npos, b.log.find(r.log)) << b.log;
  }
}

TEST(construct, encrypted_payment_id_decrypts_for_the_payee)
{
  coretest::wallet w, payee;
  std::string enc_nonce;
  crypto::hash8 pid8;
  std::memset(&pid8, 0x42, 8);
  set_encrypted_payment_id_to_tx_extra_nonce(enc_nonce, pid8);
  std::vector<tx_source_entry> sources{w.source(400, 4, 1)};
  std::vector<tx_destination_entry> dests{dest(payee.address(), 100), dest(w.address(), 200)};
  const built b = build(w, sources, dests, w.address(), nonce_extra(enc_nonce));
  ASSERT_TRUE(b.ok);
  std::vector<tx_extra_field> fields;
  ASSERT_TRUE(parse_tx_extra(b.tx.extra, fields));
  tx_extra_nonce nonce;
  ASSERT_TRUE(find_tx_extra_field_by_type(fields, nonce));
  crypto::hash8 got;
  ASSERT_TRUE(get_encrypted_payment_id_from_tx_extra_nonce(nonce.nonce, got));
  // Encryption is an XOR: the payee's view key undoes it.
  payee.keys().get_device().encrypt_payment_id(got, get_tx_pub_key_from_extra(b.tx), payee.keys().m_view_secret_key);
  EXPECT_TRUE(got == pid8);
}

TEST(construct, subaddresses_and_additional_keys)
{
  coretest::wallet w, other;
  const account_public_address sub1 = other.subaddress(1), sub2 = other.subaddress(2);
  const account_public_address std_payee = coretest::stranger();
  struct row
  {
    const char *name;
    std::vector<tx_destination_entry> dests;
    bool additional;
    bool against_subaddress;
  };
  const row rows[] = {
      {"lone subaddress", {dest(sub1, 100, true), dest(w.address(), 100)}, false, true},
      {"subaddress and standard", {dest(sub1, 100, true), dest(std_payee, 50), dest(w.address(), 50)}, true, false},
      {"two subaddresses", {dest(sub1, 100, true), dest(sub2, 50, true), dest(w.address(), 50)}, true, false},
      {"standard only", {dest(std_payee, 100), dest(w.address(), 100)}, false, false},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    std::vector<tx_source_entry> sources{w.source(300, 4, 2)};
    std::vector<tx_destination_entry> dests = r.dests;
    const built b = build(w, sources, dests, w.address());
    ASSERT_TRUE(b.ok) << b.log;
    const std::vector<crypto::public_key> extra_keys = get_additional_tx_pub_keys_from_extra(b.tx);
    EXPECT_EQ(r.additional ? dests.size() : 0u, extra_keys.size());
    EXPECT_EQ(r.additional ? dests.size() : 0u, b.additional.size());
    rct::key expected_R;
    rct::key r_key;
    std::memcpy(r_key.bytes, &b.tx_key, 32);
    if (r.against_subaddress)
    {
      rct::key D;
      std::memcpy(D.bytes, &sub1.m_spend_public_key, 32);
      expected_R = rct::scalarmultKey(D, r_key);
    }
    else
      expected_R = rct::scalarmultBase(r_key);
    const crypto::public_key R = get_tx_pub_key_from_extra(b.tx);
    EXPECT_EQ(0, std::memcmp(&R, expected_R.bytes, 32));
    EXPECT_TRUE(coretest::round_trip_verifies(b.tx, sources));
  }
  // A wrong count of additional keys.
  std::vector<tx_source_entry> sources{w.source(300, 4, 2)};
  std::vector<tx_destination_entry> dests{dest(sub1, 100, true), dest(std_payee, 50), dest(w.address(), 50)};
  transaction tx;
  crypto::secret_key key;
  crypto::public_key pub;
  crypto::generate_keys(pub, key);
  dnstest::log_capture cap;
  EXPECT_FALSE(construct_tx_with_tx_key(w.keys(), w.subaddresses, sources, dests, w.address(), {}, tx, key, {key},
                                        true, coretest::bpp(), false, true));
  EXPECT_NE(std::string::npos, cap.text().find("Wrong amount of additional tx keys"));
}

TEST(construct, refusals)
{
  coretest::wallet w;
  const account_public_address payee = coretest::stranger();
  const account_public_address foreign_change = coretest::stranger();
  struct row
  {
    const char *name;
    std::function<void(std::vector<tx_source_entry> &, std::vector<tx_destination_entry> &, std::vector<std::uint8_t> &,
                       std::optional<account_public_address> &)>
        spoil;
    const char *log;
    bool rct = true;
  };
  const row rows[] = {
      {"no sources", [](auto &s, auto &, auto &, auto &) { s.clear(); }, "Empty sources"},
      {"real_output 16 of 16", [](auto &s, auto &, auto &, auto &) { s[0].real_output = 16; },
       "real_output index (16)bigger than output_keys.size()=16"},
      {"foreign output",
       [](auto &s, auto &, auto &, auto &) { s[0].outputs[s[0].real_output].second.dest = rct::pkGen(); },
       "Key image generation failed!"},
      {"one unit short", [](auto &, auto &d, auto &, auto &) { d[1].amount += 101; },
       "Transaction inputs money (8000) less than outputs money (8001)"},
      {"foreign change address",
       [&](auto &, auto &d, auto &, auto &c) {
         c = foreign_change;
         d[1].addr = foreign_change;
       },
       "Non-zero amount change address is not recognized as belonging to the sender account"},
      {"zero amount in version 1", [](auto &, auto &d, auto &, auto &) { d[0].amount = 0; },
       "Destination with wrong amount: 0", false},
      // With R (33 bytes) and the dummy payment id (11 bytes).
      {"extra of 1061 bytes", [](auto &, auto &, auto &e, auto &) { e = caller_extra(1061 - 33 - 11); },
       "TX extra size (1061) is greater than max allowed (1060)"},
      {"wrapped outputs total",
       [](auto &, auto &d, auto &, auto &) {
         d[0].amount = ~std::uint64_t{0};
         d[1].amount = 1000;
       },
       "Transaction outputs money overflows"},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    std::vector<tx_source_entry> sources{w.source(8000, 16, 4, r.rct)};
    std::vector<tx_destination_entry> dests{dest(payee, 5000), dest(w.address(), 2900)};
    std::vector<std::uint8_t> extra;
    std::optional<account_public_address> change = w.address();
    r.spoil(sources, dests, extra, change);
    const built b = build(w, sources, dests, change, extra, r.rct);
    EXPECT_FALSE(b.ok);
    EXPECT_NE(std::string::npos, b.log.find(r.log)) << b.log;
  }
}

TEST(construct, boundaries_that_pass)
{
  coretest::wallet w;
  const account_public_address payee = coretest::stranger();
  struct row
  {
    const char *name;
    std::uint64_t change;
    std::size_t extra_bytes;  // padding nonce bytes added by the caller
    bool zero_payee;
  };
  // Besides the caller's bytes: R (33 bytes) and the dummy payment id (11).
  const row rows[] = {{"fee 0", 3000, 0, false}, {"extra of exactly 1060", 2900, 1060 - 33 - 11, false},
                      {"zero-amount destination in version 2", 3000, 0, true}};
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    std::vector<tx_source_entry> sources{w.source(8000, 16, 4)};
    std::vector<tx_destination_entry> dests{dest(payee, r.zero_payee ? 0 : 5000),
                                            dest(w.address(), r.zero_payee ? 8000 : r.change)};
    std::vector<std::uint8_t> extra;
    if (r.extra_bytes)
      extra = caller_extra(r.extra_bytes);
    const built b = build(w, sources, dests, w.address(), extra);
    ASSERT_TRUE(b.ok) << b.log;
    if (r.extra_bytes)
    {
      EXPECT_EQ(1060u, b.tx.extra.size());
    }
    EXPECT_TRUE(coretest::round_trip_verifies(b.tx, sources));
  }
}

TEST(construct, ringct_forms_and_version_1)
{
  coretest::wallet w;
  const account_public_address payee = coretest::stranger();
  rct::RCTConfig borromean;
  {
    // One source with Borromean proofs: the full form, the fee appended.
    std::vector<tx_source_entry> sources{w.source(800, 3, 1)};
    std::vector<tx_destination_entry> dests{dest(payee, 500), dest(w.address(), 250)};
    const built b = build(w, sources, dests, w.address(), {}, true, borromean, false);
    ASSERT_TRUE(b.ok) << b.log;
    EXPECT_EQ(rct::rct_type_full, b.tx.rct_signatures.type);
    EXPECT_EQ(50u, b.tx.rct_signatures.txnFee);
    EXPECT_TRUE(coretest::round_trip_verifies(b.tx, sources));
  }
  {
    // Two sources, one from a non-RingCT output that keeps its clear amount.
    std::vector<tx_source_entry> sources{w.source(800, 3, 1), w.source(200, 3, 0, false)};
    std::vector<tx_destination_entry> dests{dest(payee, 500), dest(w.address(), 450)};
    const built b = build(w, sources, dests, w.address(), {}, true, borromean, false);
    ASSERT_TRUE(b.ok) << b.log;
    EXPECT_EQ(rct::rct_type_simple, b.tx.rct_signatures.type);
    for (std::size_t i = 0; i < 2; ++i)
      EXPECT_EQ(sources[i].rct ? 0u : 200u, std::get<txin_to_key>(b.tx.vin[i]).amount);
    EXPECT_TRUE(std::holds_alternative<txout_to_key>(b.tx.vout[0].target));
    EXPECT_TRUE(coretest::round_trip_verifies(b.tx, sources));
  }
  {
    std::vector<tx_source_entry> sources{w.source(800, 3, 1, false)};
    std::vector<tx_destination_entry> dests{dest(payee, 500), dest(w.address(), 250)};
    const built b = build(w, sources, dests, w.address(), {}, false, borromean, false);
    ASSERT_TRUE(b.ok) << b.log;
    EXPECT_EQ(1u, b.tx.version);
    ASSERT_EQ(1u, b.tx.signatures.size());
    EXPECT_EQ(3u, b.tx.signatures[0].size());
    std::vector<crypto::public_key> ring;
    for (const auto &m : sources[0].outputs)
    {
      crypto::public_key pk;
      std::memcpy(&pk, m.second.dest.bytes, 32);
      ring.push_back(pk);
    }
    std::vector<const crypto::public_key *> pubs;
    for (const auto &k : ring)
      pubs.push_back(&k);
    EXPECT_TRUE(crypto::check_ring_signature(get_transaction_prefix_hash(b.tx),
                                             std::get<txin_to_key>(b.tx.vin[0]).k_image, pubs.data(), pubs.size(),
                                             b.tx.signatures[0].data()));
  }
}

TEST(construct, device_transaction_is_closed_on_every_path)
{
  coretest::wallet w;
  hwtest::test_device dev;
  w.account.get_keys_mutable().m_device = &dev;
  std::vector<tx_source_entry> sources{w.source(100, 4, 1)};
  std::vector<tx_destination_entry> dests{dest(coretest::stranger(), 500), dest(w.address(), 250)};
  transaction tx;
  crypto::secret_key key;
  std::vector<crypto::secret_key> extra_keys;
  {
    dnstest::log_capture cap;
    EXPECT_FALSE(construct_tx_and_get_tx_key(w.keys(), w.subaddresses, sources, dests, w.address(), {}, tx, key,
                                             extra_keys, true, coretest::bpp(), true));
  }
  EXPECT_EQ(1u, dev.calls("open_tx"));
  EXPECT_EQ(1u, dev.calls("close_tx"));

  sources = {w.source(800, 4, 1)};
  dev.script("clsag_sign", hwtest::test_device::action::raise);
  {
    dnstest::log_capture cap;
    EXPECT_EQ("test device: clsag_sign failed", [&]() -> std::string {
      try
      {
        construct_tx_and_get_tx_key(w.keys(), w.subaddresses, sources, dests, w.address(), {}, tx, key, extra_keys,
                                    true, coretest::bpp(), true);
      }
      catch (const std::runtime_error &e)
      {
        return e.what();
      }
      return "";
    }());
  }
  EXPECT_EQ(2u, dev.calls("open_tx"));
  EXPECT_EQ(2u, dev.calls("close_tx"));
  w.account.get_keys_mutable().m_device = &hw::get_device("default");
}
TEST(construct, input_secrets_wiped_when_signing_throws)
{
  coretest::wallet w;
  hwtest::test_device dev;
  w.account.get_keys_mutable().m_device = &dev;
  std::vector<tx_source_entry> sources{w.source(800, 4, 1), w.source(900, 4, 2)};
  std::vector<tx_destination_entry> dests{dest(coretest::stranger(), 500), dest(w.address(), 1100)};
  const std::string masks[] = {std::string(reinterpret_cast<const char *>(sources[0].mask.bytes), 32),
                               std::string(reinterpret_cast<const char *>(sources[1].mask.bytes), 32)};
  dev.script("clsag_sign", hwtest::test_device::action::raise);
  transaction tx;
  crypto::secret_key key;
  std::vector<crypto::secret_key> extra_keys;
  wipe_seam::start();
  {
    dnstest::log_capture cap;
    EXPECT_THROW(construct_tx_and_get_tx_key(w.keys(), w.subaddresses, sources, dests, w.address(), {}, tx, key,
                                             extra_keys, true, coretest::bpp(), true),
                 std::runtime_error);
  }
  const std::vector<std::string> wiped = wipe_seam::stop();
  w.account.get_keys_mutable().m_device = &hw::get_device("default");
  // The {one-time key, mask} pairs of both inputs, wiped as one range.
  bool found = false;
  for (const std::string &range : wiped)
    if (range.size() == 128 && range.find(masks[0]) != std::string::npos &&
        range.find(masks[1]) != std::string::npos)
      found = true;
  EXPECT_TRUE(found);
}

TEST(construct, wrapped_inputs_total_is_refused)
{
  coretest::wallet w;
  std::vector<tx_source_entry> sources{w.source(~std::uint64_t{0}, 4, 1), w.source(2, 4, 2)};
  std::vector<tx_destination_entry> dests{dest(coretest::stranger(), 1), dest(w.address(), 0)};
  const built b = build(w, sources, dests, w.address());
  EXPECT_FALSE(b.ok);
  EXPECT_NE(std::string::npos, b.log.find("Transaction inputs money overflows")) << b.log;
}
TEST(construct, device_refusing_to_encrypt_the_payment_id)
{
  coretest::wallet w;
  hwtest::test_device dev;
  w.account.get_keys_mutable().m_device = &dev;
  dev.script("encrypt_payment_id", hwtest::test_device::action::refuse);
  std::string enc_nonce;
  set_encrypted_payment_id_to_tx_extra_nonce(enc_nonce, crypto::hash8{});
  std::vector<tx_source_entry> sources{w.source(400, 4, 1)};
  std::vector<tx_destination_entry> dests{dest(coretest::stranger(), 100), dest(w.address(), 200)};
  const built b = build(w, sources, dests, w.address(), nonce_extra(enc_nonce));
  w.account.get_keys_mutable().m_device = &hw::get_device("default");
  EXPECT_FALSE(b.ok);
  EXPECT_NE(std::string::npos, b.log.find("Failed to encrypt payment id")) << b.log;
  EXPECT_EQ(1u, dev.calls("close_tx"));
}
} // namespace
