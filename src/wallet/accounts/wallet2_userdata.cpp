// User data (address book, notes, device data, attributes) and the payment
// queries. Queries append copies and never clear the caller's list.
#include "wallet/wallet2.h"

namespace tools
{
namespace
{
// An unset account means no filter, which differs from account 0: that one passes only major index
// 0.
bool account_passes(const std::optional<std::uint32_t> &account, std::uint32_t major)
{
  return !account || *account == major;
}

// An empty set likewise means no filter, so a caller cannot use it to ask for nothing.
bool index_passes(const std::set<std::uint32_t> &indices, std::uint32_t minor)
{
  return indices.empty() || indices.count(minor) != 0;
}

// One common index is enough: filter {1, 4} passes a transaction with indices {0, 4}. With a
// non-empty filter, a transaction that has no indices fails.
bool any_index_passes(const std::set<std::uint32_t> &filter, const std::set<std::uint32_t> &indices)
{
  if (filter.empty())
    return true;
  for (const std::uint32_t i : indices)
    if (filter.count(i))
      return true;
  return false;
}

// Adding and replacing both build their row here, so a field added to the row needs filling in one
// place only.
wallet2::address_book_row make_row(const cryptonote::account_public_address &address,
                                   const std::optional<crypto::hash8> &payment_id, const std::string &description,
                                   bool is_subaddress)
{
  wallet2::address_book_row row;
  row.m_address = address;
  row.m_payment_id = payment_id ? *payment_id : crypto::null_hash8;
  // This flag says whether the payment id counts; without an id the field above merely holds a
  // null value.
  row.m_has_payment_id = payment_id.has_value();
  row.m_description = description;
  row.m_is_subaddress = is_subaddress;
  return row;
}
} // namespace

bool wallet2::add_address_book_row(const cryptonote::account_public_address &address,
                                   const std::optional<crypto::hash8> &payment_id, const std::string &description,
                                   bool is_subaddress)
{
  // A row's id is its position in the list, so the new row's id is the old size.
  const std::size_t old_size = m_address_book.size();
  m_address_book.push_back(make_row(address, payment_id, description, is_subaddress));
  return m_address_book.size() == old_size + 1;
}

bool wallet2::set_address_book_row(std::uint64_t row_id, const cryptonote::account_public_address &address,
                                   const std::optional<crypto::hash8> &payment_id, const std::string &description,
                                   bool is_subaddress)
{
  if (row_id >= m_address_book.size())
    return false;
  // The whole row is replaced, nothing is merged: leaving out the payment id or the description
  // removes the stored one.
  m_address_book[row_id] = make_row(address, payment_id, description, is_subaddress);
  return true;
}

bool wallet2::delete_address_book_row(std::uint64_t row_id)
{
  if (row_id >= m_address_book.size())
    return false;
  // Later rows move down by one. Deleting row 1 of 4 turns the old rows 2 and 3 into 1 and 2, so
  // ids a caller kept from before are no longer valid.
  m_address_book.erase(m_address_book.begin() + static_cast<std::ptrdiff_t>(row_id));
  return true;
}

// Replaces an earlier note. An empty note is stored as an entry, yet get_tx_note returns the same
// for it as for no note.
void wallet2::set_tx_note(const crypto::hash &txid, const std::string &note) { m_tx_notes[txid] = note; }

std::string wallet2::get_tx_note(const crypto::hash &txid) const
{
  // find is used because operator[] would insert an empty entry and cannot be called on a const
  // map.
  const auto i = m_tx_notes.find(txid);
  return i == m_tx_notes.end() ? std::string() : i->second;
}

// Keeps the text a signing device returned for a transaction; cold_tx_aux_import stores one for
// each signed transaction.
void wallet2::set_tx_device_aux(const crypto::hash &txid, const std::string &aux) { m_tx_device[txid] = aux; }

std::string wallet2::get_tx_device_aux(const crypto::hash &txid) const
{
  const auto i = m_tx_device.find(txid);
  return i == m_tx_device.end() ? std::string() : i->second;
}

void wallet2::set_attribute(const std::string &key, const std::string &value) { m_attributes[key] = value; }

// The return value separates a missing attribute from an empty one, and value is left untouched
// when the key is missing.
bool wallet2::get_attribute(const std::string &key, std::string &value) const
{
  const auto i = m_attributes.find(key);
  if (i == m_attributes.end())
    return false;
  value = i->second;
  return true;
}

void wallet2::set_description(const std::string &description)
{
  // The description is an ordinary attribute under a fixed key, so set_attribute with that key
  // changes it too.
  set_attribute(m_description_attribute_key, description);
}

std::string wallet2::get_description() const
{
  std::string s;
  if (get_attribute(m_description_attribute_key, s))
    return s;
  return "";
}

// min_height is exclusive: 100 returns payments from height 101 on, and a payment at height 0 is
// not returned even for a minimum of 0. There is no upper limit in this overload.
void wallet2::get_payments(const crypto::hash &payment_id, std::list<payment_details> &payments,
                           std::uint64_t min_height, const std::optional<std::uint32_t> &subaddr_account,
                           const std::set<std::uint32_t> &subaddr_indices) const
{
  // Several payments can share one payment id, so the whole range is walked rather than a single
  // match.
  const auto range = m_payments.equal_range(payment_id);
  for (auto i = range.first; i != range.second; ++i)
  {
    const payment_details &pd = i->second;
    if (min_height < pd.m_block_height && account_passes(subaddr_account, pd.m_subaddr_index.major) &&
        index_passes(subaddr_indices, pd.m_subaddr_index.minor))
      payments.push_back(pd);
  }
}

void wallet2::get_payments(std::list<std::pair<crypto::hash, payment_details>> &payments, std::uint64_t min_height,
                           std::uint64_t max_height, const std::optional<std::uint32_t> &subaddr_account,
                           const std::set<std::uint32_t> &subaddr_indices) const
{
  for (const auto &entry : m_payments)
  {
    const payment_details &pd = entry.second;
    // The lower bound is exclusive and the upper inclusive: 100 and 200 select heights 101 to 200.
    // A following query from 200 to 300 therefore repeats nothing.
    if (min_height < pd.m_block_height && pd.m_block_height <= max_height &&
        account_passes(subaddr_account, pd.m_subaddr_index.major) &&
        index_passes(subaddr_indices, pd.m_subaddr_index.minor))
      payments.emplace_back(entry.first, pd);
  }
}

void wallet2::get_unconfirmed_payments(std::list<std::pair<crypto::hash, pool_payment_details>> &unconfirmed_payments,
                                       const std::optional<std::uint32_t> &subaddr_account,
                                       const std::set<std::uint32_t> &subaddr_indices) const
{
  for (const auto &entry : m_unconfirmed_payments)
  {
    // The account filters read the inner payment, but the whole pool record is copied out. There
    // is no height filter, unlike in the confirmed queries.
    const payment_details &pd = entry.second.m_pd;
    if (account_passes(subaddr_account, pd.m_subaddr_index.major) &&
        index_passes(subaddr_indices, pd.m_subaddr_index.minor))
      unconfirmed_payments.emplace_back(entry.first, entry.second);
  }
}

void wallet2::get_payments_out(std::list<std::pair<crypto::hash, confirmed_transfer_details>> &confirmed_payments,
                               std::uint64_t min_height, std::uint64_t max_height,
                               const std::optional<std::uint32_t> &subaddr_account,
                               const std::set<std::uint32_t> &subaddr_indices) const
{
  for (const auto &entry : m_confirmed_txs)
  {
    const confirmed_transfer_details &pd = entry.second;
    // An outgoing transaction has one account but may draw on several subaddresses, so it passes
    // when any of them is in the filter. The height bounds work as for incoming payments.
    if (min_height < pd.m_block_height && pd.m_block_height <= max_height &&
        account_passes(subaddr_account, pd.m_subaddr_account) && any_index_passes(subaddr_indices, pd.m_subaddr_indices))
      confirmed_payments.emplace_back(entry.first, pd);
  }
}

void wallet2::get_unconfirmed_payments_out(
    std::list<std::pair<crypto::hash, unconfirmed_transfer_details>> &unconfirmed_payments,
    const std::optional<std::uint32_t> &subaddr_account, const std::set<std::uint32_t> &subaddr_indices) const
{
  for (const auto &entry : m_unconfirmed_txs)
  {
    const unconfirmed_transfer_details &pd = entry.second;
    // These transactions have not been confirmed, so only account and subaddress are compared.
    if (account_passes(subaddr_account, pd.m_subaddr_account) && any_index_passes(subaddr_indices, pd.m_subaddr_indices))
      unconfirmed_payments.emplace_back(entry.first, pd);
  }
}

// Returns a copy, so the caller can change it without touching the wallet.
wallet2::payment_container wallet2::export_payments() const { return m_payments; }

void wallet2::import_payments(const payment_container &payments)
{
  // The import replaces the wallet's payments and does not merge: payments absent from the
  // argument are lost.
  m_payments.clear();
  for (const auto &entry : payments)
    m_payments.insert(entry);
}

void wallet2::import_payments_out(const std::list<std::pair<crypto::hash, confirmed_transfer_details>> &confirmed_payments)
{
  // Replaces the confirmed outgoing records in the same way.
  m_confirmed_txs.clear();
  for (const auto &entry : confirmed_payments)
    m_confirmed_txs.emplace(entry.first, entry.second);
}
} // namespace tools
