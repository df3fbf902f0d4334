// The wallet's side of the shared ring database. A wallet works on without
// one: every forwarder answers false when none is open or when it fails.
#include "wallet/wallet2.h"

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "hoxa/hex.h"
#include "logging/log.h"
#include "wallet/node/ringdb.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
constexpr const char *category = "wallet.wallet2";
} // namespace

// Points the wallet at another ring database, or at none when the path is empty. After a false
// return both the path and the handle are clear, so the other methods act as if no database had
// been chosen.
bool wallet2::set_ring_database(const std::string &filename)
{
  m_ring_database = filename;
  MLOG_INFO(category, "ringdb path set to " << filename);
  // The old handle is released before the new database is opened, so two are not held at once even
  // when the same path is set again.
  m_ringdb.reset();
  if (m_ring_database.empty())
    return true;
  try
  {
    const cryptonote::network_config &config = cryptonote::get_config(m_nettype);
    cryptonote::block b;
    // The genesis block is built from the network's own configuration, and its hash goes in hex to
    // the database constructor beside the path. Networks with different genesis blocks therefore
    // pass different values. A failed build throws into the handler below.
    THROW_WALLET_EXCEPTION_IF(!cryptonote::generate_genesis_block(b, config.GENESIS_TX, config.GENESIS_NONCE),
                              error::wallet_internal_error, "Failed to build the genesis block");
    const crypto::hash genesis_hash = cryptonote::get_block_hash(b);
    m_ringdb.reset(new tools::ringdb(m_ring_database, hoxa::to_hex::string(hoxa::as_byte_span(genesis_hash))));
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(category, "Failed to initialize ringdb: " << e.what());
    // The path was stored before the open was tried and has to be taken back, or it would name a
    // database that is not open.
    m_ring_database = "";
    return false;
  }
  return true;
}

bool wallet2::add_rings(const crypto::chacha_key &key, const cryptonote::transaction_prefix &tx)
{
  if (!m_ringdb)
    return false;
  try
  {
    return m_ringdb->add_rings(key, tx);
  }
  catch (const std::exception &)
  {
    return false;
  }
}

// The key is derived before the handle is looked at, since that test sits in the overload called
// here. Deriving may throw, so it stays inside the try.
bool wallet2::add_rings(const cryptonote::transaction_prefix &tx)
{
  try
  {
    const crypto::chacha_key key = get_ringdb_key();
    return add_rings(key, tx);
  }
  catch (const std::exception &)
  {
    return false;
  }
}

bool wallet2::remove_rings(const cryptonote::transaction_prefix &tx)
{
  // Tested ahead of get_ringdb_key, so a wallet without a database derives no key.
  if (!m_ringdb)
    return false;
  try
  {
    const crypto::chacha_key key = get_ringdb_key();
    return m_ringdb->remove_rings(key, tx);
  }
  catch (const std::exception &)
  {
    return false;
  }
}

// Taking the key from the caller lets one derivation serve several lookups.
bool wallet2::get_ring(const crypto::chacha_key &key, const crypto::key_image &key_image,
                       std::vector<std::uint64_t> &outs)
{
  if (!m_ringdb)
    return false;
  try
  {
    return m_ringdb->get_ring(key, key_image, outs);
  }
  catch (const std::exception &)
  {
    return false;
  }
}

bool wallet2::get_rings(const crypto::chacha_key &key, const std::vector<crypto::key_image> &key_images,
                        std::vector<std::vector<std::uint64_t>> &outs)
{
  if (!m_ringdb)
    return false;
  try
  {
    return m_ringdb->get_rings(key, key_images, outs);
  }
  catch (const std::exception &)
  {
    return false;
  }
}

bool wallet2::get_ring(const crypto::key_image &key_image, std::vector<std::uint64_t> &outs)
{
  try
  {
    const crypto::chacha_key key = get_ringdb_key();
    return get_ring(key, key_image, outs);
  }
  catch (const std::exception &)
  {
    return false;
  }
}

// Reads the wallet's own transaction records and does not touch the database, so it works when
// none is open. True means the transaction was found, even if its ring list is empty; outs is
// appended to and not cleared first.
bool wallet2::get_rings(const crypto::hash &txid,
                        std::vector<std::pair<crypto::key_image, std::vector<std::uint64_t>>> &outs)
{
  // Stored rings are lists of differences, which are summed on the way out: 5, 3, 2 becomes 5, 8,
  // 10.
  const auto append = [&outs](const std::vector<std::pair<crypto::key_image, std::vector<std::uint64_t>>> &rings) {
    for (const auto &ring : rings)
      outs.emplace_back(ring.first, cryptonote::relative_output_offsets_to_absolute(ring.second));
  };
  const auto ci = m_confirmed_txs.find(txid);
  if (ci != m_confirmed_txs.end())
  {
    append(ci->second.m_rings);
    return true;
  }
  // Reached only when the confirmed records lack the id, so a confirmed entry wins over an
  // unconfirmed one.
  const auto ui = m_unconfirmed_txs.find(txid);
  if (ui != m_unconfirmed_txs.end())
  {
    append(ui->second.m_rings);
    return true;
  }
  return false;
}

bool wallet2::set_ring(const crypto::key_image &key_image, const std::vector<std::uint64_t> &outs, bool relative)
{
  if (!m_ringdb)
    return false;
  try
  {
    const crypto::chacha_key key = get_ringdb_key();
    return m_ringdb->set_ring(key, key_image, outs, relative);
  }
  catch (const std::exception &)
  {
    return false;
  }
}

bool wallet2::set_rings(const std::vector<std::pair<crypto::key_image, std::vector<std::uint64_t>>> &rings,
                        bool relative)
{
  if (!m_ringdb)
    return false;
  try
  {
    const crypto::chacha_key key = get_ringdb_key();
    return m_ringdb->set_rings(key, rings, relative);
  }
  catch (const std::exception &)
  {
    return false;
  }
}

bool wallet2::unset_ring(const std::vector<crypto::key_image> &key_images)
{
  if (!m_ringdb)
    return false;
  try
  {
    const crypto::chacha_key key = get_ringdb_key();
    return m_ringdb->remove_rings(key, key_images);
  }
  catch (const std::exception &)
  {
    return false;
  }
}

bool wallet2::blackball_output(const std::pair<std::uint64_t, std::uint64_t> &output)
{
  if (!m_ringdb)
    return false;
  try
  {
    return m_ringdb->blackball(output);
  }
  catch (const std::exception &)
  {
    return false;
  }
}

bool wallet2::set_blackballed_outputs(const std::vector<std::pair<std::uint64_t, std::uint64_t>> &outputs, bool add)
{
  if (!m_ringdb)
    return false;
  try
  {
    // Replacing is one transaction: a failed write keeps the old list for
    // every wallet sharing the table.
    return add ? m_ringdb->blackball(outputs) : m_ringdb->replace_blackballs(outputs);
  }
  catch (const std::exception &)
  {
    return false;
  }
}

bool wallet2::unblackball_output(const std::pair<std::uint64_t, std::uint64_t> &output)
{
  if (!m_ringdb)
    return false;
  try
  {
    return m_ringdb->unblackball(output);
  }
  catch (const std::exception &)
  {
    return false;
  }
}

// False covers three cases: the output is not listed, no database is open, or the lookup threw.
// Callers cannot tell them apart.
bool wallet2::is_output_blackballed(const std::pair<std::uint64_t, std::uint64_t> &output) const
{
  if (!m_ringdb)
    return false;
  try
  {
    return m_ringdb->blackballed(output);
  }
  catch (const std::exception &)
  {
    return false;
  }
}

// Neither path looks for rings. Without force the history is just marked as saved; with force the
// call logs a warning and reports false.
bool wallet2::find_and_save_rings(bool force)
{
  if (!force)
  {
    m_ring_history_saved = true;
    return true;
  }
  MLOG_WARNING(category, "wallet2::find_and_save_rings() is deprecated");
  return false;
}
} // namespace tools
