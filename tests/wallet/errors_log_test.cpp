// What the throw sites and the throw function write to the log at the numeric
// log levels 0 and 1, and that nothing is built for a dropped record.
#include <string>

#include <gtest/gtest.h>

#include "hoxa/mlog.h"
#include "json_seam.h"
#include "log_capture.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// Throws through the wallet macros and counts what a log capture sees, running each test once at
// level 0 and once at level 1. Two of the helpers store the line of their macro in site_line just
// before it fires, so a test can rebuild the file and line the exception carries. The throw site's
// error record is expected at both levels, but the warning with the diagnostic text, and the JSON
// of a rejected transaction, only at level 1.
int site_line = 0;

void check_initialized(bool m_is_initialized)
{
  // The + 1 names the line right below, so nothing, not even a comment, may come between this
  // assignment and the macro, or the location checks fail.
  site_line = __LINE__ + 1;
  THROW_WALLET_EXCEPTION_IF(!m_is_initialized, error::wallet_not_initialized);
}

void ring_database_failure()
{
  site_line = __LINE__ + 1;
  THROW_WALLET_EXCEPTION_CAT("wallet.ringdb", tools::error::wallet_internal_error, "Failed to open ring database");
}

void reject(const cryptonote::transaction &tx)
{
  THROW_WALLET_EXCEPTION_IF(!tx.vin.empty(), error::tx_rejected, tx, std::string("Failed"), std::string());
}

struct level_case
{
  int level;
  bool warning_written;
};
} // namespace

TEST(wallet_error_logging, throw_site_and_throw_function_records_by_level)
{
  for (const level_case c : {level_case{0, false}, level_case{1, true}})
  {
    SCOPED_TRACE(c.level);
    test::log_capture capture("*:WARNING");
    mlog_set_log_level(c.level);
    std::string diagnostic;
    try
    {
      check_initialized(true);
      check_initialized(false);
      ADD_FAILURE() << "nothing thrown";
    }
    catch (const error::wallet_not_initialized &e)
    {
      EXPECT_STREQ(e.what(), "wallet is not initialized");
      EXPECT_EQ(e.location(), std::string(__FILE__) + ":" + std::to_string(site_line));
      diagnostic = e.to_string();
    }
    EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2",
                            "!m_is_initialized. THROW EXCEPTION: error::wallet_not_initialized"),
              1u);
    EXPECT_EQ(diagnostic, std::string(__FILE__) + ":" + std::to_string(site_line) +
                              ":N5tools5error22wallet_not_initializedE: wallet is not initialized");
    EXPECT_EQ(capture.count(el::Level::Warning, "net.http", diagnostic), c.warning_written ? 1u : 0u);

    try
    {
      ring_database_failure();
    }
    catch (const std::runtime_error &e)
    {
      EXPECT_STREQ(e.what(), "Failed to open ring database");
    }
    EXPECT_EQ(capture.count(el::Level::Error, "wallet.ringdb",
                            "THROW EXCEPTION: tools::error::wallet_internal_error"),
              1u);
  }
}

TEST(wallet_error_logging, no_transaction_json_is_built_when_the_record_is_dropped)
{
  cryptonote::transaction tx;
  // One input makes the condition in reject true; with an empty vin it would return without
  // throwing.
  tx.vin.push_back(cryptonote::txin_gen{1});
  for (const level_case c : {level_case{0, false}, level_case{1, true}})
  {
    SCOPED_TRACE(c.level);
    test::log_capture capture("*:WARNING");
    mlog_set_log_level(c.level);
    // The counter is shared by both rounds, so it restarts here and each round sees its own calls.
    json_seam::calls = 0;
    EXPECT_THROW(reject(tx), error::tx_rejected);
    EXPECT_EQ(json_seam::calls.load(), c.warning_written ? 1 : 0);
  }
}
} // namespace tools
