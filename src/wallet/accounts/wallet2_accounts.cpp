// Accounts and subaddresses: the key table the scanner matches against, the
// label table that says what exists, the lookahead window and account tags.
#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "logging/log.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
constexpr std::uint64_t max_u32 = 0xFFFFFFFF;

// a + b - 1 in 32 bits, saturating at 0xFFFFFFFF; a of 0 admits everything.
std::uint32_t clamped_last(std::uint64_t a, std::uint64_t b)
{
  // For a = 3 and b = 50 the last admitted index is 52. With a = 0 the subtraction wraps to the
  // largest 64-bit value, which takes the saturating branch. b must not exceed 0xFFFFFFFF, or
  // max_u32 - b would wrap as well.
  if (a - 1 > max_u32 - b)
    return 0xFFFFFFFF;
  return static_cast<std::uint32_t>(a + b - 1);
}

// a + b in 32 bits, saturating.
std::uint32_t clamped_add(std::uint32_t a, std::uint32_t b)
{
  // The test subtracts because a + b could itself wrap: 0xFFFFFFF0 + 0x20 would come out as 0x10
  // instead of the maximum.
  return a > 0xFFFFFFFF - b ? 0xFFFFFFFF : a + b;
}
} // namespace

cryptonote::account_public_address wallet2::get_subaddress(const cryptonote::subaddress_index &index) const
{
  const cryptonote::account_keys &keys = m_account.get_keys();
  return keys.get_device().get_subaddress(keys, index);
}

crypto::public_key wallet2::get_subaddress_spend_public_key(const cryptonote::subaddress_index &index) const
{
  const cryptonote::account_keys &keys = m_account.get_keys();
  return keys.get_device().get_subaddress_spend_public_key(keys, index);
}

std::string wallet2::get_subaddress_as_str(const cryptonote::subaddress_index &index) const
{
  const cryptonote::account_public_address address = get_subaddress(index);
  // Only {0, 0} is encoded as a standard address; {0, 1} and {1, 0} both count as subaddresses.
  return cryptonote::get_account_address_as_str(m_nettype, !(index.major == 0 && index.minor == 0), address);
}

std::string wallet2::get_integrated_address_as_str(const crypto::hash8 &payment_id) const
{
  return cryptonote::get_account_integrated_address_as_str(m_nettype, get_subaddress({0, 0}), payment_id);
}

std::optional<cryptonote::subaddress_index>
wallet2::get_subaddress_index(const cryptonote::account_public_address &address) const
{
  // The spend key alone is looked up and the view key is not compared. The table also holds the
  // lookahead window and one-off keys, so an index can be found here that has no label yet.
  const auto found = m_subaddresses.find(address.m_spend_public_key);
  if (found == m_subaddresses.end())
    return std::nullopt;
  return found->second;
}

std::size_t wallet2::get_num_subaddresses(std::uint32_t index_major) const
{
  if (index_major >= m_subaddress_labels.size())
    return 0;
  return m_subaddress_labels[index_major].size();
}

// Tells whether an index lies no further than the lookahead past what is labelled; indices that
// already have labels pass too. With 2 accounts and a major lookahead of 50, accounts up to 51
// pass.
bool wallet2::should_expand(const cryptonote::subaddress_index &index) const
{
  const std::uint64_t accounts = m_subaddress_labels.size();
  const std::uint32_t last_major = clamped_last(accounts, m_subaddress_lookahead_major);
  if (index.major > last_major)
    return false;
  // An account without labels counts 0, for which clamped_last admits any minor index. With 3
  // labels and a minor lookahead of 200, minors up to 202 pass.
  const std::uint64_t labels = index.major < accounts ? m_subaddress_labels[index.major].size() : 0;
  const std::uint32_t last_minor = clamped_last(labels, m_subaddress_lookahead_minor);
  return index.minor <= last_minor;
}

// Makes sure the index has a label slot, then derives the spend keys still missing from the
// lookahead window of every account. Labels and keys are only added here, so calling it again for
// an existing index is harmless to them.
void wallet2::expand_subaddresses(const cryptonote::subaddress_index &index)
{
  // The label table is indexed by major + 1 and minor + 1.
  THROW_WALLET_EXCEPTION_IF(index.major == 0xFFFFFFFF || index.minor == 0xFFFFFFFF, error::wallet_internal_error,
                            "Subaddress index is out of range");

  // Each new account starts with one label, so minor 0 exists at once; add_subaddress_account
  // relies on that when it writes its label.
  if (index.major >= m_subaddress_labels.size())
    m_subaddress_labels.resize(static_cast<std::size_t>(index.major) + 1, {tr("Untitled account")});
  std::vector<std::string> &labels = m_subaddress_labels[index.major];
  if (index.minor >= labels.size())
    labels.resize(static_cast<std::size_t>(index.minor) + 1);
  // Called for its side effect: it brings the per-account tag list to the new number of accounts.
  get_account_tags();

  // The lowest minor index without a key, for each account that has keys. With keys at 0, 1, 2 and
  // 5 the gap is 3, so a one-off key at 5 does not hide the missing 3 and 4.
  std::unordered_map<std::uint32_t, std::uint32_t> first_gap;
  {
    // Each index is packed with the major in the high half, so {1, 5} becomes 0x100000005. The
    // enclosing block frees this set before the keys are derived.
    std::unordered_set<std::uint64_t> present;
    present.reserve(m_subaddresses.size());
    for (const auto &entry : m_subaddresses)
      present.insert((std::uint64_t(entry.second.major) << 32) | entry.second.minor);
    for (const auto &entry : m_subaddresses)
    {
      const std::uint32_t major = entry.second.major;
      if (first_gap.count(major))
        continue;
      std::uint32_t gap = 0;
      while (gap != 0xFFFFFFFF && present.count((std::uint64_t(major) << 32) | gap))
        ++gap;
      first_gap[major] = gap;
    }
  }

  const cryptonote::account_keys &keys = m_account.get_keys();
  hw::device &hwdev = keys.get_device();
  const std::uint64_t accounts = m_subaddress_labels.size();
  const std::uint32_t lookahead_major = static_cast<std::uint32_t>(m_subaddress_lookahead_major);
  const std::uint32_t lookahead_minor = static_cast<std::uint32_t>(m_subaddress_lookahead_minor);
  const std::uint32_t last = static_cast<std::uint32_t>(std::max<std::uint64_t>(accounts, 1) - 1);
  // The window end is exclusive and counts from the last labelled account: 3 accounts and a
  // lookahead of 50 give 52, so accounts 0 to 51 get keys.
  const std::uint32_t window = clamped_add(last, lookahead_major);
  for (std::uint32_t major = 0; major < window; ++major)
  {
    std::uint32_t end = lookahead_minor;
    if (major < accounts)
    {
      // Counts from the last label as the account window does: 3 labels and a lookahead of 200
      // give an end of 202, so minors 0 to 201. Accounts beyond the labelled ones get just the
      // lookahead.
      const std::uint64_t labelled = std::max<std::uint64_t>(m_subaddress_labels[major].size(), 1) - 1;
      end = labelled > max_u32 ? 0xFFFFFFFF : clamped_add(static_cast<std::uint32_t>(labelled), lookahead_minor);
    }
    const auto gap_found = first_gap.find(major);
    const std::uint32_t begin = gap_found == first_gap.end() ? 0 : gap_found->second;
    if (begin >= end)
      continue;
    const std::vector<crypto::public_key> derived = hwdev.get_subaddress_spend_public_keys(keys, major, begin, end);
    // at() throws when the device returned fewer keys than were asked for. Keys beyond the gap
    // that were already present are written again with the same index.
    for (std::uint32_t n = 0; n < end - begin; ++n)
      m_subaddresses[derived.at(n)] = {major, begin + n};
  }
}

void wallet2::create_one_off_subaddress(const cryptonote::subaddress_index &index)
{
  // Adds the key without a label, so get_num_subaddresses does not count it and the index may lie
  // far outside the window.
  m_subaddresses[get_subaddress_spend_public_key(index)] = index;
}

void wallet2::add_subaddress_account(const std::string &label)
{
  // The size is read before the expansion, since it is the index the new account will get.
  const std::uint32_t index_major = static_cast<std::uint32_t>(m_subaddress_labels.size());
  expand_subaddresses({index_major, 0});
  m_subaddress_labels[index_major][0] = label;
}

void wallet2::add_subaddress(std::uint32_t index_major, const std::string &label)
{
  // Checked first because expand_subaddresses would create the missing account instead of failing.
  THROW_WALLET_EXCEPTION_IF(index_major >= m_subaddress_labels.size(), error::account_index_outofbound);
  const std::uint32_t index_minor = static_cast<std::uint32_t>(m_subaddress_labels[index_major].size());
  expand_subaddresses({index_major, index_minor});
  m_subaddress_labels[index_major][index_minor] = label;
}

void wallet2::set_subaddress_lookahead(std::size_t major, std::size_t minor)
{
  THROW_WALLET_EXCEPTION_IF(major == 0, error::wallet_internal_error, "Subaddress major lookahead may not be zero");
  // The upper limits on both factors also keep the product below from wrapping in a 64-bit size_t.
  THROW_WALLET_EXCEPTION_IF(major > 0xffffffff, error::wallet_internal_error,
                            "Subaddress major lookahead is too large");
  THROW_WALLET_EXCEPTION_IF(minor == 0, error::wallet_internal_error, "Subaddress minor lookahead may not be zero");
  THROW_WALLET_EXCEPTION_IF(minor > 0xffffffff, error::wallet_internal_error,
                            "Subaddress minor lookahead is too large");
  // One expansion derives about major x minor keys; beyond this a single
  // request would exhaust memory.
  THROW_WALLET_EXCEPTION_IF(major * minor > max_subaddress_lookahead_keys, error::wallet_internal_error,
                            "Subaddress lookahead window is too large");
  const std::uint32_t old_major = static_cast<std::uint32_t>(m_subaddress_lookahead_major);
  const std::uint32_t old_minor = static_cast<std::uint32_t>(m_subaddress_lookahead_minor);
  m_subaddress_lookahead_major = major;
  m_subaddress_lookahead_minor = minor;
  // Only a larger window needs new keys; after a smaller one, the keys already derived stay in the
  // table. Index {0, 0} adds no label to an existing first account but still refreshes every
  // account's window.
  if (old_major < major || old_minor < minor)
    expand_subaddresses({0, 0});
}

std::string wallet2::get_subaddress_label(const cryptonote::subaddress_index &index) const
{
  // A missing label and an empty one both read as an empty string; only the log line tells them
  // apart. The setter throws instead.
  if (index.major >= m_subaddress_labels.size() || index.minor >= m_subaddress_labels[index.major].size())
  {
    MLOG_ERROR(category, tr("Subaddress label doesn't exist"));
    return "";
  }
  return m_subaddress_labels[index.major][index.minor];
}

void wallet2::set_subaddress_label(const cryptonote::subaddress_index &index, const std::string &label)
{
  THROW_WALLET_EXCEPTION_IF(index.major >= m_subaddress_labels.size(), error::account_index_outofbound);
  THROW_WALLET_EXCEPTION_IF(index.minor >= m_subaddress_labels[index.major].size(), error::address_index_outofbound);
  m_subaddress_labels[index.major][index.minor] = label;
}

const std::pair<serialization::serializable_map<std::string, std::string>, std::vector<std::string>> &
wallet2::get_account_tags()
{
  // The first member maps a tag to its description and the second holds one tag per account. Both
  // are brought into agreement on every call, so this getter may change the wallet.
  if (m_account_tags.second.size() != get_num_subaddress_accounts())
    m_account_tags.second.resize(get_num_subaddress_accounts(), "");
  for (const std::string &tag : m_account_tags.second)
    if (!tag.empty() && m_account_tags.first.count(tag) == 0)
      m_account_tags.first.insert({tag, ""});
  // A tag that no account carries any more loses its description. erase returns the next element,
  // so the iterator advances only in the other branch.
  for (auto i = m_account_tags.first.begin(); i != m_account_tags.first.end();)
  {
    if (std::find(m_account_tags.second.begin(), m_account_tags.second.end(), i->first) == m_account_tags.second.end())
      i = m_account_tags.first.erase(i);
    else
      ++i;
  }
  return m_account_tags;
}

void wallet2::set_account_tag(const std::set<std::uint32_t> &account_indices, const std::string &tag)
{
  for (const std::uint32_t account_index : account_indices)
  {
    THROW_WALLET_EXCEPTION_IF(account_index >= get_num_subaddress_accounts(), error::wallet_internal_error,
                              "Account index out of bound");
    if (m_account_tags.second[account_index] == tag)
      MLOG_DEBUG(category, tr("This tag is already assigned to this account"));
    else
      m_account_tags.second[account_index] = tag;
  }
  // Registers a new tag with an empty description and drops tags that lost their last account. An
  // empty tag is how an account's tag is removed.
  get_account_tags();
}

void wallet2::set_account_tag_description(const std::string &tag, const std::string &description)
{
  THROW_WALLET_EXCEPTION_IF(tag.empty(), error::wallet_internal_error, "Tag must not be empty");
  // A tag is registered only while an account carries it, so it has to be assigned before it can
  // be described.
  THROW_WALLET_EXCEPTION_IF(m_account_tags.first.count(tag) == 0, error::wallet_internal_error, "Tag is unregistered");
  m_account_tags.first[tag] = description;
}
} // namespace tools
