// Account, subaddress and tag methods, and the key queries.
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <boost/regex.hpp>

#include "hoxa/hex.h"
#include "hoxa/memwipe.h"
#include "hoxa/span.h"
#include "hoxa/wipeable_string.h"
#include "hoxa/wiping_allocator.h"
#include "wallet_rpc_server/rpc_defs/accounts.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"
#include "wallet_rpc_server/wallet_rpc_server.h"
#include "wallet_rpc_server/wallet_rpc_util.h"

namespace tools
{
namespace
{
constexpr const char *k_category = "wallet.rpc";
// Upper limit of one create_address call. The error text in on_create_address spells the number
// out, so change both together.
constexpr std::uint32_t k_max_address_count = 65536;

// A secret key as lower-case hex, built in a holder that wipes itself.
std::string key_text(const crypto::secret_key &key)
{
  // Two hex digits per key byte, so the text is twice sizeof(key.data) long. The bytes are viewed
  // in place, without an intermediate copy of the key.
  const hoxa::wipeable_string hex = hoxa::to_hex::wipeable_string(
      hoxa::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(key.data), sizeof(key.data)));
  // The caller gets an ordinary string, which does not clear itself. on_query_key places it in
  // res.key, the field that wipe_secrets overwrites for that response.
  return std::string(hex.data(), hex.size());
}

// A translated message with its one %s filled in.
std::string filled(const char *format, const std::string &value)
{
  std::string text = format;
  // For "Tag %s is unregistered." the marker is found at index 4 and its two characters are
  // replaced, so a value of home gives "Tag home is unregistered." Only the first marker is filled
  // and the value is never treated as a format, so a %s inside a client's tag stays as it is. A
  // translation without the marker is returned unchanged.
  const std::size_t at = text.find("%s");
  if (at != std::string::npos)
    text.replace(at, 2, value);
  return text;
}
}  // namespace

using namespace wallet_rpc;

namespace wallet_rpc
{
// Overloads chosen by the message type. They take a non-const reference because they overwrite the
// text, so a handler, which sees its request as const, cannot do this itself. A message that gains
// a secret field needs its overload extended.
void wipe_secrets(COMMAND_RPC_QUERY_KEY::response &res) { hoxa::wipe_string(res.key); }
void wipe_secrets(COMMAND_RPC_SET_SUBADDR_LOOKAHEAD::request &req) { hoxa::wipe_string(req.password); }
}  // namespace wallet_rpc

// Ties each method name to its message types and its handler. A handler that is not bound here
// cannot be reached by name through this table.
void wallet_rpc_server::bind_account_methods()
{
  VORN_RPC_BIND("get_address", COMMAND_RPC_GET_ADDRESS, on_getaddress);
  // A second spelling of the same method, as with getheight and getbalance below. Both reach one
  // handler, so they cannot drift apart.
  VORN_RPC_BIND("getaddress", COMMAND_RPC_GET_ADDRESS, on_getaddress);
  VORN_RPC_BIND("create_address", COMMAND_RPC_CREATE_ADDRESS, on_create_address);
  VORN_RPC_BIND("label_address", COMMAND_RPC_LABEL_ADDRESS, on_label_address);
  VORN_RPC_BIND("create_account", COMMAND_RPC_CREATE_ACCOUNT, on_create_account);
  VORN_RPC_BIND("label_account", COMMAND_RPC_LABEL_ACCOUNT, on_label_account);
  VORN_RPC_BIND("get_account_tags", COMMAND_RPC_GET_ACCOUNT_TAGS, on_get_account_tags);
  VORN_RPC_BIND("tag_accounts", COMMAND_RPC_TAG_ACCOUNTS, on_tag_accounts);
  VORN_RPC_BIND("untag_accounts", COMMAND_RPC_UNTAG_ACCOUNTS, on_untag_accounts);
  VORN_RPC_BIND("set_account_tag_description", COMMAND_RPC_SET_ACCOUNT_TAG_DESCRIPTION,
                on_set_account_tag_description);
  VORN_RPC_BIND("set_subaddress_lookahead", COMMAND_RPC_SET_SUBADDR_LOOKAHEAD, on_set_subaddr_lookahead);
  VORN_RPC_BIND("get_height", COMMAND_RPC_GET_HEIGHT, on_getheight);
  VORN_RPC_BIND("getheight", COMMAND_RPC_GET_HEIGHT, on_getheight);
  VORN_RPC_BIND("query_key", COMMAND_RPC_QUERY_KEY, on_query_key);
  VORN_RPC_BIND("get_balance", COMMAND_RPC_GET_BALANCE, on_getbalance);
  VORN_RPC_BIND("getbalance", COMMAND_RPC_GET_BALANCE, on_getbalance);
  VORN_RPC_BIND("get_accounts", COMMAND_RPC_GET_ACCOUNTS, on_get_accounts);
}

// Answers in two parts: totals for one account or for all, then one entry per subaddress. The
// second part first collects the per-subaddress maps, then counts unspent outputs, and joins both
// by subaddress index.
bool wallet_rpc_server::on_getbalance(const COMMAND_RPC_GET_BALANCE::request &req,
                                      COMMAND_RPC_GET_BALANCE::response &res, hoxa::json_rpc::error &er,
                                      const connection_context *)
{
  // Used for both spellings of the method, so a call to getbalance is also handled under this
  // name.
  const char *method = "get_balance";
  // Comes before any use of m_wallet; on false the handler stops at once and the error is whatever
  // prologue left in er. The other handlers start in the same way.
  if (!prologue(method, er))
    return false;
  // The lambda's bool becomes the handler's result, and wallet calls that throw do so inside
  // guarded, which has er to report into. The lambda captures by reference, which works because it
  // runs before this function returns.
  return guarded(method, er, [&] {
    if (req.all_accounts)
    {
      res.balance = m_wallet->balance_all(req.strict);
      // One call yields three results: the return value and, through the pointers, the blocks and
      // the time left until the rest unlocks.
      res.unlocked_balance = m_wallet->unlocked_balance_all(req.strict, &res.blocks_to_unlock, &res.time_to_unlock);
    }
    else
    {
      res.balance = m_wallet->balance(req.account_index, req.strict);
      res.unlocked_balance =
          m_wallet->unlocked_balance(req.account_index, req.strict, &res.blocks_to_unlock, &res.time_to_unlock);
    }
    res.multisig_import_needed = m_wallet->multisig() && m_wallet->has_multisig_partial_key_images();

    // From here on both request forms are handled alike, as a list of accounts: every index from 0
    // up, or just the one requested.
    std::vector<std::uint32_t> accounts;
    if (req.all_accounts)
      for (std::uint32_t a = 0; a < m_wallet->get_num_subaddress_accounts(); ++a)
        accounts.push_back(a);
    else
      accounts.push_back(req.account_index);
    // Both maps are keyed by subaddress index. The tuple order is unlocked amount, blocks to
    // unlock, time to unlock, and the std::tie below depends on it.
    struct detail
    {
      std::map<std::uint32_t, std::uint64_t> balance;
      std::map<std::uint32_t, std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> unlocked;
    };
    std::vector<detail> details;
    details.reserve(accounts.size());
    // Filled in the order of accounts, so details[n] always belongs to accounts[n]; the loop below
    // relies on that pairing.
    for (const std::uint32_t a : accounts)
      details.push_back(
          {m_wallet->balance_per_subaddress(a, req.strict), m_wallet->unlocked_balance_per_subaddress(a, req.strict)});

    // Read in place: a copy of the output list costs more than the whole answer on a large wallet.
    const std::size_t count = m_wallet->get_num_transfer_details();
    for (std::size_t n = 0; n < accounts.size(); ++n)
    {
      const std::uint32_t account = accounts[n];
      const detail &d = details[n];
      // The subaddresses to report. The requested indices count only for a single account; with
      // all_accounts they are ignored and the indices present in the balance map are used, as they
      // are when none were requested.
      std::set<std::uint32_t> minors;
      if (!req.all_accounts && !req.address_indices.empty())
        minors = req.address_indices;
      else
        for (const auto &entry : d.balance)
          minors.insert(entry.first);
      // Rebuilt for every account, because subaddress indices repeat between accounts: index 1
      // exists in account 0 and in account 1.
      std::map<std::uint32_t, std::uint64_t> unspent;
      for (std::size_t i = 0; i < count; ++i)
      {
        const wallet2::transfer_details &td = m_wallet->get_transfer_details(i);
        // Counts outputs that are not spent, whether or not they are unlocked yet, and only for
        // subaddresses that will be reported.
        if (td.m_subaddr_index.major == account && !td.m_spent && minors.count(td.m_subaddr_index.minor))
          ++unspent[td.m_subaddr_index.minor];
      }
      // A set iterates in ascending order, so entries come out sorted by subaddress within each
      // account.
      for (const std::uint32_t i : minors)
      {
        COMMAND_RPC_GET_BALANCE::per_subaddress_info info;
        const cryptonote::subaddress_index index{account, i};
        info.account_index = account;
        info.address_index = i;
        info.address = m_wallet->get_subaddress_as_str(index);
        info.label = m_wallet->get_subaddress_label(index);
        // A requested index may have no entry in the map; it is then reported with a balance of 0
        // instead of being dropped or refused.
        const auto amount = d.balance.find(i);
        info.balance = amount == d.balance.end() ? 0 : amount->second;
        const auto unlocked = d.unlocked.find(i);
        // Without an entry the three fields keep the values that info was created with.
        if (unlocked != d.unlocked.end())
          std::tie(info.unlocked_balance, info.blocks_to_unlock, info.time_to_unlock) = unlocked->second;
        const auto outputs = unspent.find(i);
        info.num_unspent_outputs = outputs == unspent.end() ? 0 : outputs->second;
        res.per_subaddress.push_back(std::move(info));
      }
    }
    return true;
  });
}

// Lists the accounts whose tag passes the filter and adds up their balances. An empty filter
// selects everything, an exact tag must be registered, and a regular expression must match at
// least one account.
bool wallet_rpc_server::on_get_accounts(const COMMAND_RPC_GET_ACCOUNTS::request &req,
                                        COMMAND_RPC_GET_ACCOUNTS::response &res, hoxa::json_rpc::error &er,
                                        const connection_context *)
{
  const char *method = "get_accounts";
  if (!prologue(method, er))
    return false;
  return guarded(method, er, [&] {
    res.total_balance = 0;
    res.total_unlocked_balance = 0;
    // A pair: first maps each registered tag to its description, second holds the tag of each
    // account by account index.
    const auto &tags = m_wallet->get_account_tags();
    if (!req.tag.empty() && !req.regexp && !tags.first.count(req.tag))
      return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, filled(tr("Tag %s is unregistered."), req.tag));
    // Boost's matcher has a complexity limit and throws at it instead of
    // exhausting the stack on a hostile pattern; the throw answers -1.
    boost::regex pattern;
    // Compiled once, ahead of the loop. A malformed pattern throws here, inside guarded, before
    // any account is listed. With an empty tag the pattern stays unset, and the selection below
    // never consults it.
    if (req.regexp && !req.tag.empty())
      pattern.assign(req.tag, boost::regex::perl);
    for (std::uint32_t a = 0; a < m_wallet->get_num_subaddress_accounts(); ++a)
    {
      // The tag vector can be shorter than the account list; accounts beyond its end are treated
      // as untagged, and the size test prevents a read past the end. Binding the result to a const
      // reference keeps the temporary string alive for the rest of the loop body.
      const std::string &tag = a < tags.second.size() ? tags.second[a] : std::string();
      // regex_match has to cover the whole tag: sav does not select savings, but sav.* does. The
      // empty test comes first, so an unfiltered request never runs the matcher.
      const bool selected = req.tag.empty() || (req.regexp ? boost::regex_match(tag, pattern) : tag == req.tag);
      if (!selected)
        continue;
      COMMAND_RPC_GET_ACCOUNTS::subaddress_account_info info;
      info.account_index = a;
      // Index 0 of an account is its base address, and the label read below from the same index
      // serves as the account's label.
      info.base_address = m_wallet->get_subaddress_as_str({a, 0});
      info.balance = m_wallet->balance(a, req.strict_balances);
      info.unlocked_balance = m_wallet->unlocked_balance(a, req.strict_balances);
      info.label = m_wallet->get_subaddress_label({a, 0});
      info.tag = tag;
      // Added only for selected accounts, so the totals describe the filtered list and not the
      // whole wallet.
      res.total_balance += info.balance;
      res.total_unlocked_balance += info.unlocked_balance;
      res.subaddress_accounts.push_back(std::move(info));
    }
    // Only the regular expression form treats an empty result as an error. An exact tag that is
    // registered but carried by no account gives an empty list and totals of 0.
    if (req.regexp && res.subaddress_accounts.empty())
      return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, filled(tr("No matches for regex filter %s ."), req.tag));
    return true;
  });
}

// Lists the requested subaddresses of one account, or all of them, each marked with whether an
// output was ever received there.
bool wallet_rpc_server::on_getaddress(const COMMAND_RPC_GET_ADDRESS::request &req,
                                      COMMAND_RPC_GET_ADDRESS::response &res, hoxa::json_rpc::error &er,
                                      const connection_context *)
{
  const char *method = "get_address";
  if (!prologue(method, er))
    return false;
  return guarded(method, er, [&] {
    // Has to precede the calls below that take the account index, since those count and look up
    // subaddresses within it.
    THROW_WALLET_EXCEPTION_IF_CAT(k_category, req.account_index >= m_wallet->get_num_subaddress_accounts(),
                              error::account_index_outofbound);
    res.addresses.clear();
    // A copy, because the request is const and an empty list is filled with every index. A given
    // list keeps its order and repeats: 2, 0, 2 yields three entries.
    std::vector<std::uint32_t> indices = req.address_index;
    if (indices.empty())
      for (std::uint32_t i = 0; i < m_wallet->get_num_subaddresses(req.account_index); ++i)
        indices.push_back(i);
    // One pass over the outputs, read in place: the GUI polls this on wallets of many outputs.
    std::set<std::uint32_t> used;
    const std::size_t count = m_wallet->get_num_transfer_details();
    for (std::size_t n = 0; n < count; ++n)
    {
      // Spent outputs count as well, unlike in on_getbalance: an address that once received
      // something stays used after the money has moved on.
      const wallet2::transfer_details &td = m_wallet->get_transfer_details(n);
      if (td.m_subaddr_index.major == req.account_index)
        used.insert(td.m_subaddr_index.minor);
    }
    for (const std::uint32_t i : indices)
    {
      // Checked per index while the list is being built, so a single bad index fails the whole
      // request.
      THROW_WALLET_EXCEPTION_IF_CAT(k_category, i >= m_wallet->get_num_subaddresses(req.account_index),
                                error::address_index_outofbound);
      COMMAND_RPC_GET_ADDRESS::address_info info;
      const cryptonote::subaddress_index index{req.account_index, i};
      info.address = m_wallet->get_subaddress_as_str(index);
      info.label = m_wallet->get_subaddress_label(index);
      info.address_index = i;
      info.used = used.count(i) != 0;
      res.addresses.push_back(std::move(info));
    }
    // Always the base address of the account, whichever indices were requested.
    res.address = m_wallet->get_subaddress_as_str({req.account_index, 0});
    return true;
  });
}

bool wallet_rpc_server::on_create_address(const COMMAND_RPC_CREATE_ADDRESS::request &req,
                                          COMMAND_RPC_CREATE_ADDRESS::response &res, hoxa::json_rpc::error &er,
                                          const connection_context *)
{
  const char *method = "create_address";
  if (!prologue(method, er))
    return false;
  return guarded(method, er, [&] {
    // The lower bound also protects the front() calls below, which need at least one created
    // address. 0 and 65537 are refused; 1 and 65536 pass.
    if (req.count < 1 || req.count > k_max_address_count)
      return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Count must be between 1 and 65536.");
    res.addresses.clear();
    res.address_indices.clear();
    for (std::uint32_t n = 0; n < req.count; ++n)
    {
      // Every address of the batch gets the same label.
      m_wallet->add_subaddress(req.account_index, req.label);
      // New subaddresses are appended, so the newest index is the count minus one: with indices 0
      // to 2 present, adding one makes the count 4 and the new index 3.
      const std::uint32_t minor = static_cast<std::uint32_t>(m_wallet->get_num_subaddresses(req.account_index) - 1);
      res.address_indices.push_back(minor);
      res.addresses.push_back(m_wallet->get_subaddress_as_str({req.account_index, minor}));
    }
    // The single-value fields repeat the first address of the batch, so a caller that asks for one
    // address need not read the lists.
    res.address = res.addresses.front();
    res.address_index = res.address_indices.front();
    return true;
  });
}

bool wallet_rpc_server::on_label_address(const COMMAND_RPC_LABEL_ADDRESS::request &req,
                                         COMMAND_RPC_LABEL_ADDRESS::response &, hoxa::json_rpc::error &er,
                                         const connection_context *)
{
  const char *method = "label_address";
  if (!prologue(method, er))
    return false;
  return guarded(method, er, [&] {
    // req.index holds both the account and the subaddress number, so any subaddress can be
    // labelled, including the base address that on_label_account works on.
    m_wallet->set_subaddress_label(req.index, req.label);
    return true;
  });
}

bool wallet_rpc_server::on_create_account(const COMMAND_RPC_CREATE_ACCOUNT::request &req,
                                          COMMAND_RPC_CREATE_ACCOUNT::response &res, hoxa::json_rpc::error &er,
                                          const connection_context *)
{
  const char *method = "create_account";
  if (!prologue(method, er))
    return false;
  return guarded(method, er, [&] {
    m_wallet->add_subaddress_account(req.label);
    // The new account is the last one, so its index is the count minus one. Read it after the
    // account is added; before that it would name the previous account.
    res.account_index = static_cast<std::uint32_t>(m_wallet->get_num_subaddress_accounts() - 1);
    res.address = m_wallet->get_subaddress_as_str({res.account_index, 0});
    return true;
  });
}

bool wallet_rpc_server::on_label_account(const COMMAND_RPC_LABEL_ACCOUNT::request &req,
                                         COMMAND_RPC_LABEL_ACCOUNT::response &, hoxa::json_rpc::error &er,
                                         const connection_context *)
{
  const char *method = "label_account";
  if (!prologue(method, er))
    return false;
  return guarded(method, er, [&] {
    // An account has no label of its own: the one on its subaddress 0 stands for it, and
    // on_get_accounts reads it from there.
    m_wallet->set_subaddress_label({req.account_index, 0}, req.label);
    return true;
  });
}

bool wallet_rpc_server::on_get_account_tags(const COMMAND_RPC_GET_ACCOUNT_TAGS::request &,
                                            COMMAND_RPC_GET_ACCOUNT_TAGS::response &res, hoxa::json_rpc::error &er,
                                            const connection_context *)
{
  if (!prologue("get_account_tags", er))
    return false;
  const auto &tags = m_wallet->get_account_tags();
  // Walks the registered tags in turn and, for each, searches the whole per-account vector. A tag
  // that no account carries is still listed, with an empty accounts list.
  for (const auto &[tag, description] : tags.first)
  {
    COMMAND_RPC_GET_ACCOUNT_TAGS::account_tag_info info;
    info.tag = tag;
    info.label = description;
    // The position in the vector is the account index: with tags b, a, b the entry for b gets
    // accounts 0 and 2.
    for (std::size_t a = 0; a < tags.second.size(); ++a)
      if (tags.second[a] == tag)
        info.accounts.push_back(static_cast<std::uint32_t>(a));
    res.account_tags.push_back(std::move(info));
  }
  return true;
}

bool wallet_rpc_server::on_tag_accounts(const COMMAND_RPC_TAG_ACCOUNTS::request &req,
                                        COMMAND_RPC_TAG_ACCOUNTS::response &, hoxa::json_rpc::error &er,
                                        const connection_context *)
{
  const char *method = "tag_accounts";
  if (!prologue(method, er))
    return false;
  return guarded(method, er, [&] {
    // One tag goes to every listed account. on_get_accounts and on_get_account_tags read the
    // result back through get_account_tags.
    m_wallet->set_account_tag(req.accounts, req.tag);
    return true;
  });
}

bool wallet_rpc_server::on_untag_accounts(const COMMAND_RPC_UNTAG_ACCOUNTS::request &req,
                                          COMMAND_RPC_UNTAG_ACCOUNTS::response &, hoxa::json_rpc::error &er,
                                          const connection_context *)
{
  const char *method = "untag_accounts";
  if (!prologue(method, er))
    return false;
  return guarded(method, er, [&] {
    // The same wallet call as in on_tag_accounts, with a fixed tag where that one passes req.tag.
    m_wallet->set_account_tag(req.accounts, "");
    return true;
  });
}

bool wallet_rpc_server::on_set_account_tag_description(const COMMAND_RPC_SET_ACCOUNT_TAG_DESCRIPTION::request &req,
                                                       COMMAND_RPC_SET_ACCOUNT_TAG_DESCRIPTION::response &,
                                                       hoxa::json_rpc::error &er, const connection_context *)
{
  const char *method = "set_account_tag_description";
  if (!prologue(method, er))
    return false;
  return guarded(method, er, [&] {
    // The text set here is what on_get_account_tags returns as the label of the tag.
    m_wallet->set_account_tag_description(req.tag, req.description);
    return true;
  });
}

// Changes how far ahead the wallet derives accounts and subaddresses, and stores the new window in
// the keys file. That file is rewritten under the password, so the password is checked first, and
// a failed write puts the old window back.
bool wallet_rpc_server::on_set_subaddr_lookahead(const COMMAND_RPC_SET_SUBADDR_LOOKAHEAD::request &req,
                                                 COMMAND_RPC_SET_SUBADDR_LOOKAHEAD::response &,
                                                 hoxa::json_rpc::error &er, const connection_context *)
{
  const char *method = "set_subaddress_lookahead";
  if (!prologue(method, er))
    return false;
  // Needed twice, for the check and for the rewrite, so it is kept in a holder that clears itself
  // when the handler returns. The request's own copy is the one wipe_secrets overwrites.
  const hoxa::wipeable_string password(req.password);
  // A wallet without a file has no stored password to compare with, so the check is skipped for
  // it.
  if (!m_wallet->get_wallet_file().empty())
  {
    crypto::secret_key spend_key;
    const bool ok = m_wallet->verify_password(password, spend_key);
    // verify_password hands out the spend key, which is not wanted here. It is erased before the
    // result is tested, so both outcomes leave no copy in this variable.
    memwipe(&spend_key, sizeof(spend_key));
    if (!ok)
      return refuse(er, WALLET_RPC_ERROR_CODE_INVALID_PASSWORD, "Invalid password.");
  }
  // The wallet refuses a window too large to derive before the table grows
  // or the keys file is written.
  return guarded(method, er, [&] {
    // Must be read before the change, as it is the only record of the window to go back to.
    const std::pair<std::size_t, std::size_t> before = m_wallet->get_subaddress_lookahead();
    // Outside the try block: if the wallet refuses the new window, the exception goes straight to
    // guarded and no restore is attempted.
    m_wallet->set_subaddress_lookahead(req.major_idx, req.minor_idx);
    try
    {
      m_wallet->rewrite(m_wallet->get_wallet_file(), password);
    }
    catch (...)
    {
      // The keys file keeps the old window, and so does the wallet.
      m_wallet->set_subaddress_lookahead(before.first, before.second);
      // Rethrown so that guarded still reports the failed write; swallowing it would answer
      // success for a change that was undone.
      throw;
    }
    return true;
  });
}

// The height is a count of blocks, one more than the index of the newest: blocks 0 to 9 give 10.
bool wallet_rpc_server::on_getheight(const COMMAND_RPC_GET_HEIGHT::request &, COMMAND_RPC_GET_HEIGHT::response &res,
                                     hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("get_height", er))
    return false;
  // The height the wallet has synchronised to, trimmed ids included; the node is not asked.
  res.height = m_wallet->m_blockchain.size();
  return true;
}

// Returns the seed, the view key or the spend key as text, depending on key_type. Each branch
// makes its own checks for wallets that cannot or may not give out that secret. Every successful
// branch writes only res.key, the field that wipe_secrets overwrites.
bool wallet_rpc_server::on_query_key(const COMMAND_RPC_QUERY_KEY::request &req,
                                     COMMAND_RPC_QUERY_KEY::response &res, hoxa::json_rpc::error &er,
                                     const connection_context *)
{
  if (!prologue("query_key", er))
    return false;
  // Call this only once one of the two background states is known to hold: it tests for the first
  // and takes the second for granted, so it refuses in either case.
  const auto background_refusal = [&] {
    if (m_wallet->is_background_wallet())
      return refuse(er, WALLET_RPC_ERROR_CODE_IS_BACKGROUND_WALLET, "This command is disabled for background wallets.");
    return refuse(er, WALLET_RPC_ERROR_CODE_IS_BACKGROUND_SYNCING,
                  "This command is disabled while background syncing. Stop background syncing to use this command.");
  };
  if (req.key_type == "mnemonic")
  {
    bool ready = false;
    // Multisig comes first because such a wallet has a seed form of its own; the checks further
    // down apply to ordinary wallets only. The call also fills ready, which tells whether the
    // multisig setup is complete.
    if (m_wallet->multisig(&ready))
    {
      if (!ready)
        return refuse(er, WALLET_RPC_ERROR_CODE_NOT_MULTISIG, "This wallet is multisig, but not yet finalized");
      // The seed is fetched into a holder that wipes itself, so after the copy into res.key no
      // second readable copy stays behind on any return path.
      hoxa::wipeable_string seed;
      if (!m_wallet->get_multisig_seed(seed))
        return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Failed to get multisig seed.");
      res.key.assign(seed.data(), seed.size());
      return true;
    }
    // The order of the checks decides which error is reported when several apply: watch-only is
    // named before a background state, and that before a missing seed.
    if (m_wallet->watch_only())
      return refuse(er, WALLET_RPC_ERROR_CODE_WATCH_ONLY, "The wallet is watch-only. Cannot retrieve seed.");
    if (m_wallet->is_background_wallet() || m_wallet->is_background_syncing())
      return background_refusal();
    // Only in a deterministic wallet do the keys derive from a seed, so otherwise there are no
    // words that could restore it.
    if (!m_wallet->is_deterministic())
      return refuse(er, WALLET_RPC_ERROR_CODE_NON_DETERMINISTIC, "The wallet is non-deterministic. Cannot display seed.");
    hoxa::wipeable_string seed;
    if (!m_wallet->get_seed(seed))
      return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Failed to get seed.");
    res.key.assign(seed.data(), seed.size());
    return true;
  }
  if (req.key_type == "view_key")
  {
    // No watch-only or background check here: a watch-only wallet holds the view key too, as it
    // needs it to find incoming outputs.
    res.key = key_text(m_wallet->get_account().get_keys().m_view_secret_key);
    return true;
  }
  if (req.key_type == "spend_key")
  {
    // A watch-only wallet does not have the secret spend key, so without this check the answer
    // would be a meaningless value presented as a key.
    if (m_wallet->watch_only())
      return refuse(er, WALLET_RPC_ERROR_CODE_WATCH_ONLY, "The wallet is watch-only. Cannot retrieve spend key.");
    if (m_wallet->is_background_wallet() || m_wallet->is_background_syncing())
      return background_refusal();
    res.key = key_text(m_wallet->get_account().get_keys().m_spend_secret_key);
    return true;
  }
  // The comparisons are exact, so View_key or an empty key_type ends up here, with the received
  // text repeated in the message.
  return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "key_type " + req.key_type + " not found");
}
}  // namespace tools
