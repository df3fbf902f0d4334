// RingCT transaction assembly: sources from the rings, the change, the build,
// the input order and the pending record.
#include <sodium/crypto_verify_32.h>

#include <algorithm>
#include <sstream>

#include "common/apply_permutation.h"
#include "cryptonote_basic/money_format.h"
#include "hoxa/hex.h"
#include "hoxa/memwipe.h"
#include "hoxa/misc_utils.h"
#include "hoxa/span.h"
#include "logging/log.h"
#include "multisig/multisig_tx_builder_ringct.h"
#include "ringct/rctOps.h"
#include "wallet/wallet2.h"
#include "wallet/spend/combinator.h"
#include "wallet/spend/wallet2_assembly_internal.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
constexpr const char *category = "wallet.wallet2";
} // namespace

namespace detail
{
void print_source_entry(const cryptonote::tx_source_entry &src)
{
  // Leaves before the index list is put together, so the text costs nothing when debug logging is
  // off.
  if (!el::log_site_allowed(el::Level::Debug, category))
    return;
  std::string indexes;
  for (const cryptonote::tx_source_entry::output_entry &o : src.outputs)
    indexes += std::to_string(o.first) + " ";
  MLOG_DEBUG(category, "amount=" << cryptonote::print_money(src.amount) << ", real_output=" << src.real_output
                                 << ", real_output_in_tx_index=" << src.real_output_in_tx_index
                                 << ", indexes: " << indexes);
}
} // namespace detail

namespace assembly
{
// Sums the fee and the amounts to pay. A destination of zero throws, so callers must have dropped
// empty ones before.
std::uint64_t needed_money(const std::vector<cryptonote::tx_destination_entry> &dsts, std::uint64_t fee,
                           cryptonote::network_type nettype)
{
  std::uint64_t needed = fee;
  for (const cryptonote::tx_destination_entry &dt : dsts)
  {
    THROW_WALLET_EXCEPTION_IF(0 == dt.amount, error::zero_amount);
    needed += dt.amount;
    MLOG_DEBUG(category, "transfer: adding " << cryptonote::print_money(dt.amount) << ", for a total of "
                                             << cryptonote::print_money(needed));
    // An unsigned sum that wraps ends up smaller than the amount just added. In eight bits, 250 +
    // 10 would give 4, which is below 10.
    THROW_WALLET_EXCEPTION_IF(needed < dt.amount, error::tx_sum_overflow, dsts, fee, nettype);
  }
  return needed;
}

// Adds up the selected inputs and throws if they do not cover needed, which already includes the
// fee. all_rct tells whether the whole selection is RingCT and stays true for an empty one.
std::uint64_t found_money(const std::vector<wallet2::transfer_details> &transfers,
                          const std::vector<std::size_t> &selected_transfers, std::uint64_t needed,
                          std::uint64_t fee, bool &all_rct)
{
  std::uint64_t found = 0;
  all_rct = true;
  for (const std::size_t idx : selected_transfers)
  {
    found += transfers[idx].amount();
    all_rct = all_rct && transfers[idx].is_rct();
  }
  MLOG_DEBUG(category, "wanted " << cryptonote::print_money(needed) << ", found " << cryptonote::print_money(found)
                                 << ", fee " << cryptonote::print_money(fee));
  // The error gets the payments and the fee apart, hence needed - fee. That cannot wrap, because
  // needed was summed starting from the fee.
  THROW_WALLET_EXCEPTION_IF(found < needed, error::not_enough_unlocked_money, found, needed - fee, fee);
  return found;
}

// Returns the one account that all inputs belong to and throws if they are mixed, since the change
// goes back to a single account. The selection must not be empty, because its first entry is read
// without a check.
std::uint32_t spending_account(const std::vector<wallet2::transfer_details> &transfers,
                               const std::vector<std::size_t> &selected_transfers)
{
  const std::uint32_t subaddr_account = transfers[selected_transfers.front()].m_subaddr_index.major;
  for (auto i = selected_transfers.begin() + 1; i != selected_transfers.end(); ++i)
    THROW_WALLET_EXCEPTION_IF(subaddr_account != transfers[*i].m_subaddr_index.major, error::wallet_internal_error,
                              "the tx uses funds from multiple accounts");
  return subaddr_account;
}

// Builds one source per selected transfer, in selection order, with outs[i] as the ring of the
// i-th transfer. A ring may hold more members than needed, but only its first fake_outputs_count +
// 1 are used, and the real output has to be among those.
std::vector<cryptonote::tx_source_entry>
make_sources(const std::vector<wallet2::transfer_details> &transfers, const std::vector<std::size_t> &selected_transfers,
             const std::vector<std::vector<wallet2::ring_member_entry>> &outs, std::size_t fake_outputs_count, bool rct,
             bool multisig)
{
  MLOG_DEBUG(category, "preparing outputs");
  std::vector<cryptonote::tx_source_entry> sources;
  sources.reserve(selected_transfers.size());
  std::size_t out_index = 0;
  for (const std::size_t idx : selected_transfers)
  {
    sources.resize(sources.size() + 1);
    cryptonote::tx_source_entry &src = sources.back();
    const wallet2::transfer_details &td = transfers[idx];
    src.amount = td.amount();
    src.rct = td.is_rct();
    // Checked per transfer, because a missing ring would otherwise be read past the end of outs.
    THROW_WALLET_EXCEPTION_IF(outs.size() < out_index + 1, error::wallet_internal_error,
                              "outs.size() < out_index + 1");
    const std::vector<wallet2::ring_member_entry> &ring = outs[out_index];
    THROW_WALLET_EXCEPTION_IF(ring.size() < fake_outputs_count + 1, error::wallet_internal_error,
                              "fake_outputs_count > random outputs found");
    for (std::size_t n = 0; n < fake_outputs_count + 1; ++n)
    {
      cryptonote::tx_source_entry::output_entry oe;
      oe.first = std::get<0>(ring[n]);
      oe.second.dest = rct::pk2rct(std::get<1>(ring[n]));
      oe.second.mask = std::get<2>(ring[n]);
      src.outputs.push_back(oe);
    }
    // The real member is found by its global index. Its position matters later: real_output is
    // what tells the builder which ring member is being spent.
    auto it_to_replace =
        std::find_if(src.outputs.begin(), src.outputs.end(),
                     [&td](const cryptonote::tx_source_entry::output_entry &a) {
                       return a.first == td.m_global_output_index;
                     });
    THROW_WALLET_EXCEPTION_IF(it_to_replace == src.outputs.end(), error::wallet_internal_error,
                              "real output not found");
    // The real member is written anew from the wallet's own record, key and commitment both, so
    // the values the ring was filled with do not decide what is signed.
    cryptonote::tx_source_entry::output_entry real_oe;
    real_oe.first = td.m_global_output_index;
    real_oe.second.dest = rct::pk2rct(td.get_public_key());
    real_oe.second.mask = rct ? rct::commit(td.amount(), td.m_mask) : rct::key{};
    *it_to_replace = real_oe;
    // A transaction may carry several public keys in its extra field; m_pk_index picks the one
    // under which this output was found.
    src.real_out_tx_key = cryptonote::get_tx_pub_key_from_extra(td.m_tx, td.m_pk_index);
    src.real_out_additional_tx_keys = cryptonote::get_additional_tx_pub_keys_from_extra(td.m_tx);
    src.real_output = static_cast<std::uint64_t>(it_to_replace - src.outputs.begin());
    src.real_output_in_tx_index = td.m_internal_output_index;
    // The mask opens the commitment made above, so the two have to come from the same transfer.
    if (rct)
      src.mask = td.m_mask;
    // Hands over the key image the wallet has stored. The multisig form of frozen later reads it
    // back from the construction data.
    if (multisig)
      src.multisig_kLRki.ki = rct::ki2rct(td.m_key_image);
    detail::print_source_entry(src);
    ++out_index;
  }
  MLOG_DEBUG(category, "outputs prepared");
  return sources;
}

// Lists the key images of the inputs in hex, with a space after each, the last included. An input
// of another kind ends the walk and throws once it has been logged.
std::string key_images_text(const cryptonote::transaction &tx)
{
  std::ostringstream key_images;
  bool all_are_txin_to_key = true;
  for (const cryptonote::txin_v &in : tx.vin)
  {
    const auto *key_in = std::get_if<cryptonote::txin_to_key>(&in);
    if (!key_in)
    {
      // Looked up by the variant's index, so the names have to stay in the order of its
      // alternatives.
      static const char *const names[] = {"cryptonote::txin_gen", "cryptonote::txin_to_script",
                                          "cryptonote::txin_to_scripthash", "cryptonote::txin_to_key",
                                          "cryptonote::txin_from_stake"};
      MLOG_ERROR(category, "wrong variant type: " << names[in.index()] << ", expected cryptonote::txin_to_key");
      all_are_txin_to_key = false;
      break;
    }
    hoxa::to_hex::formatted(key_images, hoxa::as_byte_span(key_in->k_image));
    key_images << ' ';
  }
  THROW_WALLET_EXCEPTION_IF(!all_are_txin_to_key, error::unexpected_txin_type, tx);
  return key_images.str();
}

// The set removes repeats and sorts: minor indices 3, 0, 3 give 0 and 3.
std::set<std::uint32_t> minor_indices(const std::vector<wallet2::transfer_details> &transfers,
                                      const std::vector<std::size_t> &selected_transfers)
{
  std::set<std::uint32_t> out;
  for (const std::size_t idx : selected_transfers)
    out.insert(transfers[idx].m_subaddr_index.minor);
  return out;
}
} // namespace assembly

// Builds one RingCT transaction from chosen transfers and fills tx and ptx. It checks the sums,
// gets rings if outs is empty, adds change or a dummy output, builds, works out how the inputs
// were reordered, and for multisig makes the first partial signatures. The fee is taken as given:
// the method checks the weight but does not recompute the fee. Problems are reported by throwing,
// and ptx is filled only after the steps that can fail on funds, weight or signing.
void wallet2::transfer_selected_rct(std::vector<cryptonote::tx_destination_entry> dsts,
                                    const std::vector<std::size_t> &selected_transfers,
                                    std::size_t fake_outputs_count, std::vector<std::vector<ring_member_entry>> &outs,
                                    std::unordered_set<crypto::public_key> &checked_keys, std::uint64_t fee,
                                    const std::vector<std::uint8_t> &extra, cryptonote::transaction &tx,
                                    pending_tx &ptx, const rct::RCTConfig &rct_config, bool use_view_tags)
{
  THROW_WALLET_EXCEPTION_IF(dsts.empty(), error::zero_destination);
  // A limit set on the wallet wins; zero means the computed one applies.
  const std::uint64_t upper_transaction_weight_limit =
      m_upper_transaction_weight_limit != 0 ? m_upper_transaction_weight_limit : get_upper_transaction_weight_limit();
  MLOG_DEBUG(category, "transfer_selected_rct: starting with fee " << cryptonote::print_money(fee));
  if (el::log_site_allowed(el::Level::Debug, category))
  {
    std::string indices;
    for (const std::size_t idx : selected_transfers)
      indices += (indices.empty() ? "" : " ") + std::to_string(idx);
    MLOG_DEBUG(category, "selected transfers: " << indices);
  }

  const std::uint64_t needed_money = assembly::needed_money(dsts, fee, m_nettype);

  // One signing attempt per group of other signers that may end up signing.
  std::vector<std::unordered_set<crypto::public_key>> ignore_sets;
  if (m_multisig && !m_transfers.empty())
  {
    const crypto::public_key local_signer = get_multisig_signer_public_key();
    // Starts at one because this wallet signs too, while the loop below skips it.
    std::size_t n_available_signers = 1;
    std::vector<crypto::public_key> usable_signers;
    for (const crypto::public_key &signer : m_multisig_signers)
    {
      if (signer == local_signer)
        continue;
      // A cosigner is usable when its multisig info is present on the first transfer, which stands
      // in for the others here. The break keeps a signer listed twice from being counted twice.
      for (const multisig_info &info : m_transfers[0].m_multisig_info)
        if (info.m_signer == signer)
        {
          usable_signers.push_back(signer);
          ++n_available_signers;
          break;
        }
    }
    MLOG_DEBUG(category, "We can use " << n_available_signers << "/" << m_multisig_signers.size()
                                       << " other signers");
    THROW_WALLET_EXCEPTION_IF(n_available_signers < m_multisig_threshold, error::multisig_import_needed);
    if (n_available_signers > m_multisig_threshold)
    {
      tools::Combinator<crypto::public_key> combinator(usable_signers);
      // usable_signers leaves out this wallet, hence the + 1. With a threshold of 2 and three
      // available signers, two are usable and 2 + 1 - 2 = 1 is ignored at a time, giving two
      // attempts. In each, exactly as many signers as the threshold remain, this wallet among
      // them.
      for (const std::vector<crypto::public_key> &ignore : combinator.combine(usable_signers.size() + 1 -
                                                                              m_multisig_threshold))
        ignore_sets.emplace_back(ignore.begin(), ignore.end());
    }
    MLOG_DEBUG(category, "We will create " << (ignore_sets.empty() ? 1 : ignore_sets.size()) << " txes");
  }

  bool all_rct = true;
  const std::uint64_t found_money = assembly::found_money(m_transfers, selected_transfers, needed_money, fee, all_rct);

  const std::uint32_t subaddr_account = assembly::spending_account(m_transfers, selected_transfers);

  // Rings handed in are used as they are. As outs is a reference, fetched rings go back to the
  // caller, who can pass them in again and build with another fee over the same members.
  if (outs.empty())
    get_outs(outs, selected_transfers, fake_outputs_count, all_rct, checked_keys);

  std::vector<cryptonote::tx_source_entry> sources =
      assembly::make_sources(m_transfers, selected_transfers, outs, fake_outputs_count, true, m_multisig);

  cryptonote::tx_destination_entry change_dts;
  // Cannot wrap, since found_money has thrown if the inputs fall short.
  change_dts.amount = found_money - needed_money;
  // The change or dummy output goes into this copy, so dsts still holds just the requested
  // payments when it is recorded below.
  std::vector<cryptonote::tx_destination_entry> splitted_dsts = dsts;
  // With no change and two or more payees nothing is added, and change_dts keeps its default
  // address.
  if (change_dts.amount == 0)
  {
    if (splitted_dsts.size() == 1)
    {
      // Two outputs always, so a lone payee's output does not stand out.
      MLOG_DEBUG(category, "generating dummy address for 0 change");
      // The dummy pays zero to a fresh random account whose keys are dropped at the end of this
      // block.
      cryptonote::account_base dummy;
      dummy.generate();
      change_dts.addr = dummy.get_keys().m_account_address;
      MLOG_DEBUG(category, "generated dummy address for 0 change");
      splitted_dsts.push_back(change_dts);
    }
  }
  else
  {
    // Change returns to the first subaddress of the spending account. For account 0 that is the
    // wallet's main address, so the flag stays off there.
    change_dts.addr = get_subaddress({subaddr_account, 0});
    change_dts.is_subaddress = subaddr_account != 0;
    splitted_dsts.push_back(change_dts);
  }

  crypto::secret_key tx_key;
  std::vector<crypto::secret_key> additional_tx_keys;
  crypto::secret_key multisig_tx_key_entropy;
  MLOG_DEBUG(category, "constructing tx");
  // Has to be copied before the build, which may reorder sources; the old order is needed below to
  // work out the permutation.
  const std::vector<cryptonote::tx_source_entry> sources_copy = sources;
  multisig::signing::tx_builder_ringct_t multisig_tx_builder;
  if (m_multisig)
  {
    const std::set<std::uint32_t> subaddr_minor_indices = assembly::minor_indices(m_transfers, selected_transfers);
    // The signatures are not made here: first_partial_sign adds this wallet's part further down.
    THROW_WALLET_EXCEPTION_IF(not multisig_tx_builder.init(m_account.get_keys(), extra, subaddr_account,
                                                           subaddr_minor_indices, sources, splitted_dsts, change_dts,
                                                           rct_config, true, false, tx_key, additional_tx_keys,
                                                           multisig_tx_key_entropy, tx),
                              error::wallet_internal_error, "error: multisig::signing::tx_builder_ringct_t::init");
  }
  else
  {
    const bool r = cryptonote::construct_tx_and_get_tx_key(m_account.get_keys(), m_subaddresses, sources,
                                                           splitted_dsts, change_dts.addr, extra, tx, tx_key,
                                                           additional_tx_keys, true, rct_config, use_view_tags);
    MLOG_DEBUG(category, "constructed tx, r=" << r);
    THROW_WALLET_EXCEPTION_IF(!r, error::tx_not_constructed, sources, dsts, m_nettype);
  }
  // The limit itself is already too much: the weight has to stay below it.
  THROW_WALLET_EXCEPTION_IF(upper_transaction_weight_limit <= cryptonote::get_transaction_weight(tx),
                            error::tx_too_big, tx, upper_transaction_weight_limit);

  // ins_order[n] is the original position of the source that now stands at n. Sources A, B, C
  // rebuilt as C, A, B give 2, 0, 1.
  std::vector<std::size_t> ins_order;
  for (std::size_t n = 0; n < sources.size(); ++n)
  {
    for (std::size_t idx = 0; idx < sources_copy.size(); ++idx)
    {
      THROW_WALLET_EXCEPTION_IF((size_t)sources_copy[idx].real_output >= sources_copy[idx].outputs.size(),
                                error::wallet_internal_error, "Invalid real_output");
      const rct::key &copy_key = sources_copy[idx].outputs[sources_copy[idx].real_output].second.dest;
      const rct::key &built_key = sources[n].outputs[sources[n].real_output].second.dest;
      // Sources are matched by the public key of their real output; crypto_verify_32 returns 0
      // when the keys are equal.
      if (crypto_verify_32(copy_key.bytes, built_key.bytes) == 0)
        ins_order.push_back(idx);
    }
  }
  // Too few entries mean a source without a counterpart, too many mean that two inputs share a
  // key. Either way the permutation could not be used.
  THROW_WALLET_EXCEPTION_IF(ins_order.size() != sources.size(), error::wallet_internal_error,
                            "Failed to work out sources permutation");

  std::vector<multisig_sig> multisig_sigs;
  if (m_multisig)
  {
    // When the available signers just meet the threshold nobody is ignored, but the loop below
    // still needs one pass.
    if (ignore_sets.empty())
      ignore_sets.emplace_back();
    std::unordered_set<crypto::public_key> signing_keys;
    for (const crypto::secret_key &msk : m_account.get_keys().m_multisig_keys)
      signing_keys.insert(get_multisig_signing_public_key(msk));
    // Declared outside the loop, so it is shared by all attempts, whereas sig.used_L belongs to
    // one. Signing two different messages or challenges with the same nonce can reveal the key,
    // which is why used ones are tracked across attempts.
    std::unordered_set<rct::key> used_L;
    for (const std::unordered_set<crypto::public_key> &ignore_set : ignore_sets)
    {
      multisig_sigs.emplace_back();
      multisig_sig &sig = multisig_sigs.back();
      // One row per input with two nonce parts, matching the inner loop over m.
      sig.total_alpha_G.assign(sources.size(), rct::keyV(2));
      sig.total_alpha_H.assign(sources.size(), rct::keyV(2));
      sig.c_0.assign(sources.size(), rct::key{});
      sig.s.assign(sources.size(), rct::key{});
      for (std::size_t j = 0; j < sources.size(); ++j)
      {
        rct::keyV alpha(2);
        // Wipes the secret nonces when the scope ends, also when a call below throws.
        auto alpha_wiper = hoxa::misc_utils::create_scope_leave_handler(
            [&alpha] { memwipe(alpha.data(), alpha.size() * sizeof(rct::key)); });
        for (std::size_t m = 0; m < 2; ++m)
        {
          // j counts the inputs in built order while selected_transfers is in the original one, so
          // ins_order has to translate; without it the nonces of another output would be used.
          rct::multisig_kLRki kLRki =
              get_multisig_composite_kLRki(selected_transfers[ins_order[j]], ignore_set, used_L, sig.used_L);
          alpha[m] = kLRki.k;
          sig.total_alpha_G[j][m] = kLRki.L;
          sig.total_alpha_H[j][m] = kLRki.R;
          // alpha now holds the secret part, so this second copy is cleared at once instead of
          // staying on the stack.
          memwipe(&kLRki.k, sizeof(kLRki.k));
        }
        THROW_WALLET_EXCEPTION_IF(not multisig_tx_builder.first_partial_sign(j, sig.total_alpha_G[j],
                                                                             sig.total_alpha_H[j], alpha, sig.c_0[j],
                                                                             sig.s[j]),
                                  error::wallet_internal_error,
                                  "error: multisig::signing::tx_builder_ringct_t::first_partial_sign");
      }
      sig.ignore = ignore_set;
      sig.signing_keys = signing_keys;
    }
    // With a threshold of one no cosigner has to add anything, so the first attempt's values
    // complete the transaction.
    if (m_multisig_threshold <= 1)
      THROW_WALLET_EXCEPTION_IF(not multisig_tx_builder.finalize_tx(sources, multisig_sigs[0].c_0,
                                                                    multisig_sigs[0].s, tx),
                                error::wallet_internal_error,
                                "error: multisig::signing::tx_builder_ringct_t::finalize_tx");
  }

  MLOG_DEBUG(category, "gathering key images");
  // Read from the finished tx, so the text follows the built input order rather than the order of
  // selection.
  std::string key_images = assembly::key_images_text(tx);
  MLOG_DEBUG(category, "gathered key images");

  ptx.key_images = std::move(key_images);
  ptx.fee = fee;
  ptx.dust = 0;
  ptx.dust_added_to_fee = false;
  ptx.tx = tx;
  ptx.change_dts = change_dts;
  ptx.selected_transfers.assign(selected_transfers.begin(), selected_transfers.end());
  // Brings the transfers into the order of the built inputs. The construction data below takes
  // over the permuted list, so this has to come first.
  tools::apply_permutation(ins_order, ptx.selected_transfers);
  ptx.tx_key = tx_key;
  ptx.additional_tx_keys = additional_tx_keys;
  // The payments as requested, without change or dummy; splitted_dsts below is the full list of
  // outputs given to the builder.
  ptx.dests = dsts;
  ptx.multisig_sigs = std::move(multisig_sigs);
  ptx.multisig_tx_key_entropy = multisig_tx_key_entropy;
  // The sources as they were before the build, in selection order, unlike the transfer list beside
  // them.
  ptx.construction_data.sources = sources_copy;
  ptx.construction_data.change_dts = change_dts;
  ptx.construction_data.splitted_dsts = splitted_dsts;
  ptx.construction_data.selected_transfers = ptx.selected_transfers;
  ptx.construction_data.extra = tx.extra;
  ptx.construction_data.unlock_time = 0;
  ptx.construction_data.use_rct = true;
  // The proof version depends on the fork rules at the time of building and is recorded so that
  // the transaction can be rebuilt alike.
  ptx.construction_data.rct_config = {rct::RangeProofType::padded_bulletproof, use_fork_rules(15, -10) ? 4 : 3};
  ptx.construction_data.use_view_tags = use_fork_rules(15, 0);
  ptx.construction_data.dests = dsts;
  ptx.construction_data.subaddr_account = subaddr_account;
  ptx.construction_data.subaddr_indices = assembly::minor_indices(m_transfers, selected_transfers);
  MLOG_DEBUG(category, "transfer_selected_rct done");
}
} // namespace tools
