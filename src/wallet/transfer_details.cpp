// The one-time key of an owned output, and the wallet exception it raises.
#include <cstring>
#include <string>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "logging/log.h"
#include "wallet/wallet2_types.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace error
{
// Reads the one-time public key of an owned output from its stored transaction, and turns a bad
// index or unreadable output into a logged exception carrying its source position.
void throw_wallet_internal_error(const char *file, int line, const std::string &message)
{
  // Directories are cut off: "/src/a/b.cpp" becomes "b.cpp", and a name without a slash is used
  // whole.
  const char *base = std::strrchr(file, '/');
  wallet_internal_error e(std::string(base ? base + 1 : file) + ":" + std::to_string(line), message);
  MLOG_WARNING("net.http", e.location() << ":" << e.to_string());
  throw e;
}
} // namespace error

namespace
{
[[noreturn]] void fail(const char *condition, int line, const char *message)
{
  MLOG_ERROR("wallet.wallet2", condition << ". THROW EXCEPTION: error::wallet_internal_error");
  error::throw_wallet_internal_error(__FILE__, line, message);
}
} // namespace

crypto::public_key wallet2_records::transfer_details::get_public_key() const
{
  // An index equal to the size is already out of range. fail does not return, so the access below
  // is reached only with a valid index.
  if (m_tx.vout.size() <= m_internal_output_index)
    fail("m_tx.vout.size() <= m_internal_output_index", __LINE__, "Too few outputs, outputs may be corrupted");
  crypto::public_key output_public_key;
  if (!cryptonote::get_output_public_key(m_tx.vout[m_internal_output_index], output_public_key))
    fail("!get_output_public_key(m_tx.vout[m_internal_output_index], output_public_key)", __LINE__,
         "Unable to get output public key from output");
  return output_public_key;
}
} // namespace tools
