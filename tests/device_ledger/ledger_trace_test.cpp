// The command and answer trace: on by default, whole except where secrets
// would reach the log in the clear.
#include <gtest/gtest.h>

#include <cstring>

#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "device/helpers.h"
#include "fixture.h"
#include "logging/loggers.h"
#include "ringct/rctOps.h"

namespace
{
class LedgerTrace : public ledgertest::connected_ledger
{
protected:
  void SetUp() override
  {
    ledgertest::connected_ledger::SetUp();
    // Opened to DEBUG once the base set-up is done; TearDown puts the default levels back.
    el::Loggers::setCategories("*:WARNING,device.ledger:DEBUG", true);
  }
  void TearDown() override
  {
    // The switch outlives a test and SilentWhenSwitchedOff turns it off, so it is turned on again
    // here, even when that test fails midway.
    hw::ledger::set_apdu_verbose(true);
    devtest::default_log_levels();
    ledgertest::connected_ledger::TearDown();
  }

  // The trace lines, "CMD  : " or "RESP : " first.
  std::vector<std::string> trace(const devtest::captured_log &log)
  {
    std::vector<std::string> out;
    // A search from position 0 backwards can match only at the start, so this is a starts-with
    // test. Lines keep their order, which the index checks below rely on.
    for (const std::string &m : log.messages("device.ledger"))
      if (m.rfind("CMD  : ", 0) == 0 || m.rfind("RESP : ", 0) == 0)
        out.push_back(m);
    return out;
  }
};
}  // namespace

TEST_F(LedgerTrace, OrdinaryCommandsAreTracedWhole)
{
  const devtest::captured_log log;
  cryptonote::account_public_address address;
  dev->get_public_address(address);
  const auto lines = trace(log);
  // One exchange gives two lines, so command k sits at index 2k and its answer at 2k + 1.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "CMD  : 04 20 01 00 01 00");
  EXPECT_EQ(lines[1], "RESP : 9000 " + ledgertest::hex(address.m_view_public_key) +
                          ledgertest::hex(address.m_spend_public_key));
}

TEST_F(LedgerTrace, SecretAnswersShowTheStatusWordOnly)
{
  const devtest::captured_log log;
  crypto::secret_key view, spend;
  dev->get_secret_keys(view, spend);
  crypto::chacha_key key;
  dev->generate_chacha_key(placeholder_keys, key, 1);

  crypto::secret_key tx_key;
  dev->open_tx(tx_key);
  crypto::public_key tx_pub;
  dev->scalarmultBase(reinterpret_cast<rct::key &>(tx_pub), rct::sk2rct(tx_key));
  cryptonote::tx_destination_entry dst;
  dst.addr = app->keys.m_account_address;
  std::vector<crypto::public_key> add_pubs;
  std::vector<rct::key> amount_keys;
  crypto::public_key out_key;
  crypto::view_tag tag;
  dev->generate_output_ephemeral_keys(2, placeholder_keys, tx_pub, tx_key, dst, std::nullopt, 0, false, {}, add_pubs,
                                      amount_keys, out_key, true, tag);
  // A second capture starts here so that indexes count from the mask command: 0 and 1 are the
  // mask, 2 and 3 the encoding, 4 and 5 the decoding, 6 and 7 the closing.
  const devtest::captured_log tx_log;
  dev->genCommitmentMask(amount_keys[0]);
  rct::ecdhTuple t{rct::skGen(), rct::d2h(42)};
  dev->ecdhEncode(t, amount_keys[0], true);
  dev->ecdhDecode(t, amount_keys[0], true);
  dev->close_tx();

  const auto lines = trace(log);
  // The answers to the first two commands, the secret keys and the chacha key.
  EXPECT_EQ(lines.at(1), "RESP : 9000 ");
  EXPECT_EQ(lines.at(3), "RESP : 9000 ");
  const auto tx_lines = trace(tx_log);
  ASSERT_EQ(tx_lines.size(), 8u);
  EXPECT_EQ(tx_lines[1], "RESP : 9000 ");
  // Mask and amount cross in the clear: only the header and option byte.
  EXPECT_EQ(tx_lines[2], "CMD  : 04 78 00 00 81 02");
  EXPECT_EQ(tx_lines[3], "RESP : 9000 ");
  // 0x81 is a length of 129: the option byte plus two 64-byte fields that the line leaves out.
  EXPECT_EQ(tx_lines[4], "CMD  : 04 7a 00 00 81 02");
  EXPECT_EQ(tx_lines[5], "RESP : 9000 ");
}

TEST_F(LedgerTrace, ClsagCommandsHideTheirData)
{
  crypto::secret_key tx_key;
  dev->open_tx(tx_key);
  crypto::public_key P;
  crypto::secret_key p;
  dev->generate_keys(P, p);
  const devtest::captured_log log;
  rct::key I, D, a, aG, aH;
  dev->clsag_prepare(rct::sk2rct(p), rct::skGen(), I, D, rct::pkGen(), a, aG, aH);
  dev->close_tx();
  const auto lines = trace(log);
  // The capture began after the key was made, so index 0 is the prepare command. Its length
  // announces 128 bytes after the option, and none may show.
  EXPECT_EQ(lines.at(0), "CMD  : 04 7f 01 00 81 00");
}

TEST_F(LedgerTrace, SilentWhenSwitchedOff)
{
  hw::ledger::set_apdu_verbose(false);
  const devtest::captured_log log;
  cryptonote::account_public_address address;
  dev->get_public_address(address);
  EXPECT_TRUE(trace(log).empty());
  // Other messages of the category must still arrive; otherwise a capture that records nothing
  // would pass as silence.
  EXPECT_FALSE(log.messages("device.ledger").empty());
}
