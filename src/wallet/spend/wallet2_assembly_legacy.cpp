// Assembly without RingCT: amounts in digit pieces, the small change pieces
// as dust.
#include "cryptonote_basic/amount_digits.h"
#include "cryptonote_basic/money_format.h"
#include "logging/log.h"
#include "wallet/wallet2.h"
#include "wallet/spend/wallet2_assembly_internal.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
cryptonote::tx_destination_entry piece(std::uint64_t amount, const cryptonote::account_public_address &addr,
                                       bool is_subaddress)
{
  cryptonote::tx_destination_entry d;
  d.amount = amount;
  d.addr = addr;
  d.is_subaddress = is_subaddress;
  return d;
}
} // namespace

namespace detail
{
// Both handlers passed to the decomposition are the same lambda, so where a piece goes is decided
// here and not by the decomposition's own dust rule. Payee pieces stay outputs however small they
// are. With a change of 205 and a threshold of 10, the piece 5 goes to dust_dsts and 200 to
// splitted_dsts.
void digit_split_strategy(const std::vector<cryptonote::tx_destination_entry> &dsts,
                          const cryptonote::tx_destination_entry &change_dst, std::uint64_t dust_threshold,
                          std::vector<cryptonote::tx_destination_entry> &splitted_dsts,
                          std::vector<cryptonote::tx_destination_entry> &dust_dsts)
{
  // The results replace whatever the caller's vectors held; leftovers would otherwise become extra
  // outputs.
  splitted_dsts.clear();
  dust_dsts.clear();
  for (const cryptonote::tx_destination_entry &de : dsts)
  {
    const auto add = [&](std::uint64_t a) { splitted_dsts.push_back(piece(a, de.addr, de.is_subaddress)); };
    cryptonote::decompose_amount_into_digits(de.amount, 0, add, add);
  }
  // A piece equal to the threshold counts as dust, which agrees with the check in
  // transfer_selected that refuses only dust above the threshold.
  const auto add_change = [&](std::uint64_t a) {
    (a <= dust_threshold ? dust_dsts : splitted_dsts).push_back(piece(a, change_dst.addr, false));
  };
  cryptonote::decompose_amount_into_digits(change_dst.amount, 0, add_change, add_change);
}
} // namespace detail

// Builds one transaction from outputs already chosen by the caller: totals, rings, change, split,
// construction, then the record in ptx that commit_tx later sends and books. Selected amounts must
// cover the payees plus the fee, and must belong to one account. Failures are thrown, and ptx is
// first written after the last of the explicit checks.
template <class T>
void wallet2::transfer_selected(const std::vector<cryptonote::tx_destination_entry> &dsts,
                                const std::vector<std::size_t> &selected_transfers, std::size_t fake_outputs_count,
                                std::vector<std::vector<ring_member_entry>> &outs,
                                std::unordered_set<crypto::public_key> &checked_keys, std::uint64_t fee,
                                const std::vector<std::uint8_t> &extra, T destination_split_strategy,
                                const tx_dust_policy &dust_policy, cryptonote::transaction &tx, pending_tx &ptx,
                                bool use_view_tags)
{
  THROW_WALLET_EXCEPTION_IF(dsts.empty(), error::zero_destination);
  THROW_WALLET_EXCEPTION_IF(m_multisig, error::wallet_internal_error, "Multisig wallets cannot spend non rct outputs");
  // A nonzero member overrides the computed limit; zero means none was set.
  const std::uint64_t upper_transaction_weight_limit =
      m_upper_transaction_weight_limit != 0 ? m_upper_transaction_weight_limit : get_upper_transaction_weight_limit();
  MLOG_DEBUG(category, "transfer: starting with fee " << cryptonote::print_money(fee));

  const std::uint64_t needed_money = assembly::needed_money(dsts, fee, m_nettype);
  bool all_rct = true;
  const std::uint64_t found_money = assembly::found_money(m_transfers, selected_transfers, needed_money, fee, all_rct);

  const std::uint32_t subaddr_account = assembly::spending_account(m_transfers, selected_transfers);

  // Rings handed in by the caller are used as they are; only an empty outs is filled here, and it
  // stays filled for the caller.
  if (outs.empty())
    get_outs(outs, selected_transfers, fake_outputs_count, false, checked_keys);

  std::vector<cryptonote::tx_source_entry> sources =
      assembly::make_sources(m_transfers, selected_transfers, outs, fake_outputs_count, false, false);

  cryptonote::tx_destination_entry change_dts;
  // With an exact match the change entry keeps its default address. Otherwise the surplus returns
  // to index 0 of the spending account, which is a subaddress for each account but 0, whose index
  // 0 is the main address.
  if (needed_money < found_money)
  {
    change_dts.addr = get_subaddress({subaddr_account, 0});
    change_dts.is_subaddress = subaddr_account != 0;
    change_dts.amount = found_money - needed_money;
  }

  std::vector<cryptonote::tx_destination_entry> splitted_dsts, dust_dsts;
  std::uint64_t dust = 0;
  destination_split_strategy(dsts, change_dts, dust_policy.dust_threshold, splitted_dsts, dust_dsts);
  // The strategy is a template parameter, so its dust is checked rather than taken on trust: a
  // larger piece could otherwise be given away as fee.
  for (const cryptonote::tx_destination_entry &d : dust_dsts)
    THROW_WALLET_EXCEPTION_IF(dust_policy.dust_threshold < d.amount, error::wallet_internal_error,
                              "invalid dust value: dust = " + std::to_string(d.amount) +
                                  ", dust_threshold = " + std::to_string(dust_policy.dust_threshold));
  // Dust that goes to the fee gets no output, which by itself widens the gap between inputs and
  // outputs. Otherwise each dust piece becomes an output to addr_for_dust. Either way it is summed
  // for the bookkeeping below.
  for (const cryptonote::tx_destination_entry &d : dust_dsts)
  {
    if (!dust_policy.add_to_fee)
      splitted_dsts.push_back(piece(d.amount, dust_policy.addr_for_dust, d.is_subaddress));
    dust += d.amount;
  }

  crypto::secret_key tx_key;
  std::vector<crypto::secret_key> additional_tx_keys;
  MLOG_DEBUG(category, "constructing tx");
  const bool r = cryptonote::construct_tx_and_get_tx_key(m_account.get_keys(), m_subaddresses, sources, splitted_dsts,
                                                         change_dts.addr, extra, tx, tx_key, additional_tx_keys, false,
                                                         {rct::RangeProofType::borromean, 0}, use_view_tags);
  MLOG_DEBUG(category, "constructed tx, r=" << r);
  THROW_WALLET_EXCEPTION_IF(!r, error::tx_not_constructed, sources, splitted_dsts, m_nettype);
  // A weight equal to the limit is refused too.
  THROW_WALLET_EXCEPTION_IF(upper_transaction_weight_limit <= cryptonote::get_transaction_weight(tx),
                            error::tx_too_big, tx, upper_transaction_weight_limit);

  MLOG_DEBUG(category, "gathering key images");
  std::string key_images = assembly::key_images_text(tx);
  MLOG_DEBUG(category, "gathered key images");

  const bool dust_sent_elsewhere = (dust_policy.addr_for_dust.m_view_public_key != change_dts.addr.m_view_public_key ||
                                    dust_policy.addr_for_dust.m_spend_public_key != change_dts.addr.m_spend_public_key);
  // The recorded change must be what really comes back. Inputs of 1000, payees of 700 and a fee of
  // 95 leave 205; with 5 of dust added to the fee, change becomes 200 and ptx.fee 100. If the dust
  // is sent to the change address itself, it returns to the wallet, so change stays 205 and
  // ptx.dust is 0.
  if (dust_policy.add_to_fee || dust_sent_elsewhere)
    change_dts.amount -= dust;

  ptx.key_images = std::move(key_images);
  ptx.fee = dust_policy.add_to_fee ? fee + dust : fee;
  ptx.dust = (dust_policy.add_to_fee || dust_sent_elsewhere) ? dust : 0;
  ptx.dust_added_to_fee = dust_policy.add_to_fee;
  ptx.tx = tx;
  ptx.change_dts = change_dts;
  ptx.selected_transfers.assign(selected_transfers.begin(), selected_transfers.end());
  ptx.tx_key = tx_key;
  ptx.additional_tx_keys = additional_tx_keys;
  ptx.dests = dsts;
  ptx.construction_data.sources = sources;
  // This is the change after the dust was taken off, the same value as in ptx.change_dts.
  ptx.construction_data.change_dts = change_dts;
  ptx.construction_data.splitted_dsts = splitted_dsts;
  ptx.construction_data.selected_transfers = ptx.selected_transfers;
  // Taken from the built transaction and not from the extra parameter, so the record matches what
  // the transaction carries.
  ptx.construction_data.extra = tx.extra;
  ptx.construction_data.unlock_time = 0;
  ptx.construction_data.use_rct = false;
  ptx.construction_data.rct_config = {rct::RangeProofType::borromean, 0};
  ptx.construction_data.use_view_tags = use_view_tags;
  ptx.construction_data.dests = dsts;
  ptx.construction_data.subaddr_account = subaddr_account;
  ptx.construction_data.subaddr_indices = assembly::minor_indices(m_transfers, selected_transfers);
  MLOG_DEBUG(category, "transfer_selected done");
}

// The template body lives in this source file, so other files can link only against the
// instantiation made here. A strategy of another type needs its own line like this one.
template void wallet2::transfer_selected<split_strategy_fn>(
    const std::vector<cryptonote::tx_destination_entry> &, const std::vector<std::size_t> &, std::size_t,
    std::vector<std::vector<ring_member_entry>> &, std::unordered_set<crypto::public_key> &, std::uint64_t,
    const std::vector<std::uint8_t> &, split_strategy_fn, const tx_dust_policy &, cryptonote::transaction &,
    pending_tx &, bool);
} // namespace tools
