// Every class of the wallet exception tree: its message, its diagnostic text,
// its encoded type name and the families that catch it.
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/money_format.h"
#include "delete_seam.h"
#include "json_seam.h"
#include "serialization/cryptonote_types.h"
#include "wallet/wallet_errors.h"

namespace
{
using namespace tools::error;
using cryptonote::tx_destination_entry;
using cryptonote::tx_source_entry;

// Checks the wallet exceptions mostly through one table: all_rows pairs the expected texts, type
// name and catching family of a class with closures that build or throw it. The first tests walk
// that table to compare texts, demangle names and see which handler catches what. The later ones
// construct single exceptions for cases outside the table, such as empty lists, a failing JSON
// writer and the wiping of secret keys. Those that change the decimal point or json_seam::fail put
// it back before their checks run.
const std::string loc = "/src/wallet/wallet2.cpp:123";

// Each call builds an equal transaction, so a text made from one call can be compared with a text
// made from another. The values are small and fixed, and one input is enough to give the JSON
// something to show.
cryptonote::transaction small_tx()
{
  cryptonote::transaction tx;
  tx.version = 1;
  tx.unlock_time = 7;
  tx.vin.push_back(cryptonote::txin_gen{12});
  return tx;
}

// The expected JSON comes from the serializer itself and not from a literal, so these tests check
// where the JSON stands in a text and leave its format open.
std::string tx_json() { return cryptonote::obj_to_json_str(small_tx()); }

// Sets only the first byte of each public key, to seed and seed + 1, which is enough to give
// different seeds different addresses: seed 9 gives bytes 9 and 10. The cast lets seed 255 wrap to
// 0 for the view key.
tx_destination_entry destination(std::uint64_t amount, unsigned char seed, bool subaddress)
{
  tx_destination_entry d;
  d.amount = amount;
  d.addr.m_spend_public_key.data[0] = seed;
  d.addr.m_view_public_key.data[0] = static_cast<unsigned char>(seed + 1);
  d.is_subaddress = subaddress;
  return d;
}

// The handler expected to catch a class. A new family needs both a value here and a catch clause
// in caught_by. The value none stands for classes that only a std::exception handler catches, such
// as the file errors.
enum family
{
  none,
  transfer,
  rpc,
  refresh,
  scan,
  index,
  background,
  mms,
  internal
};

// One class under test. The expected texts are written by hand or put together from library calls,
// and the two closures produce the real ones. The closures own copies of their arguments, so a row
// stays usable after all_rows has returned and can be run more than once.
struct row
{
  const char *demangled; // as binutils prints the encoded name
  const char *mangled;
  std::string what;
  std::string tail; // what to_string adds after the message
  family fam;
  std::function<std::pair<std::string, std::string>()> build; // what(), to_string()
  // Throws the same exception that build constructs, but through throw_wallet_ex, so that the
  // catch clauses can be tried on it.
  std::function<void()> raise;
};

// T is named by the caller and the argument types are deduced by value, so a plain 0 reaches the
// constructor as an int while std::uint64_t(5) keeps its width. The rows therefore also exercise
// the conversions that a constructor accepts.
template <class T, class... A> row make(const char *demangled, const char *mangled, std::string what, std::string tail,
                                        family fam, A... args)
{
  // The closures start empty and are filled in below, because they are the only fields that depend
  // on T.
  row r{demangled, mangled, std::move(what), std::move(tail), fam, {}, {}};
  r.build = [=]() {
    // The exception lives only until the closure returns, so what() is copied into a string here;
    // the bare pointer would dangle. The arguments are passed as const copies and remain intact
    // for the next call.
    T e(std::string(loc), args...);
    return std::make_pair(std::string(e.what()), e.to_string());
  };
  r.raise = [=]() { throw_wallet_ex<T>(std::string(loc), args...); };
  return r;
}

std::string addr(cryptonote::network_type net, const tx_destination_entry &d)
{
  return cryptonote::get_account_address_as_str(net, d.is_subaddress, d.addr);
}

// Builds the whole table anew on each call. The tests look at rows one by one or collect them in
// sets, so the order of rows carries no meaning and a new class can go into any group.
std::vector<row> all_rows()
{
  using cryptonote::print_money;
  const cryptonote::transaction tx = small_tx();
  const std::string json = tx_json();
  // One plain address and one subaddress, so that the printed addresses cover both settings of the
  // flag. The amounts show the padding and the decimal point: 5 prints as 0.00000005 and 123456789
  // as 1.23456789.
  const std::vector<tx_destination_entry> dsts{destination(5, 1, false), destination(123456789, 9, true)};
  std::vector<tx_source_entry> srcs(2);
  srcs[0].amount = 150000000;
  srcs[1].amount = 0;
  cryptonote::account_keys keys;
  const auto T = cryptonote::TESTNET;
  // Printed with the decimal point in force at this moment, which must be the one the exceptions
  // see when they are built. The literal amounts in the rows expect eight decimals, so the table
  // must not be used while another setting is active.
  const std::string max_money = print_money(std::numeric_limits<std::uint64_t>::max());

  std::vector<row> rows;
  // internal and runtime leaves
  rows.push_back(make<wallet_internal_error>("tools::error::wallet_internal_error",
                                             "N5tools5error21wallet_internal_errorE", "", "", internal,
                                             std::string()));
  rows.push_back(make<unexpected_txin_type>("tools::error::unexpected_txin_type",
                                            "N5tools5error20unexpected_txin_typeE",
                                            "one of tx inputs has unexpected type", ", tx:\n" + json, internal, tx));
  rows.push_back(make<wallet_not_initialized>("tools::error::wallet_not_initialized",
                                              "N5tools5error22wallet_not_initializedE", "wallet is not initialized",
                                              "", internal));
  // An empty message is valid: the diagnostic text then ends with the colon and space that follow
  // the type name.
  rows.push_back(make<password_needed>("tools::error::password_needed", "N5tools5error15password_neededE", "", "",
                                       none, std::string()));
  rows.push_back(make<multisig_export_needed>(
      "tools::error::multisig_export_needed", "N5tools5error22multisig_export_neededE",
      "This signature was made with stale data: export fresh multisig data, which other participants must then use",
      "", none));
  rows.push_back(make<multisig_import_needed>(
      "tools::error::multisig_import_needed", "N5tools5error22multisig_import_neededE",
      "Not enough multisig data was found to sign: import multisig data from more other participants", "", none));

  // files, keys, passwords
  rows.push_back(make<file_exists>("tools::error::file_error_base<0>", "N5tools5error15file_error_baseILi0EEE",
                                   "file already exists \"w\"", "", none, std::string("w")));
  // The four file errors are instances of one template told apart by a number, so the type name
  // reads file_error_base<1> and not file_not_found. An empty path still gets its quotes.
  rows.push_back(make<file_not_found>("tools::error::file_error_base<1>", "N5tools5error15file_error_baseILi1EEE",
                                      "file not found \"\"", "", none, std::string()));
  rows.push_back(make<file_read_error>(
      "tools::error::file_error_base<2>", "N5tools5error15file_error_baseILi2EEE",
      "failed to read file \"failed to load keys from buffer\"", "", none,
      std::string("failed to load keys from buffer")));
  // The wording for the error code differs between platforms, so the expected text asks the same
  // code for its message instead of spelling it out.
  rows.push_back(make<file_save_error>("tools::error::file_error_base<3>", "N5tools5error15file_error_baseILi3EEE",
                                       "failed to save file \"wallet.new\": " +
                                           std::make_error_code(std::errc::permission_denied).message(),
                                       "", none, std::string("wallet.new"),
                                       std::make_error_code(std::errc::permission_denied)));
  rows.push_back(make<invalid_password>("tools::error::invalid_password", "N5tools5error16invalid_passwordE",
                                        "invalid password", "", none));
  rows.push_back(make<invalid_priority>("tools::error::invalid_priority", "N5tools5error16invalid_priorityE",
                                        "invalid priority", "", none));
  rows.push_back(make<invalid_spend_key>("tools::error::invalid_spend_key", "N5tools5error17invalid_spend_keyE",
                                         "invalid spend key", "", none));
  rows.push_back(make<invalid_multisig_seed>("tools::error::invalid_multisig_seed",
                                             "N5tools5error21invalid_multisig_seedE", "invalid multisig seed", "",
                                             none));
  // The argument is appended after a space, so an empty one leaves that space at the end of the
  // message. It belongs to the expected text and must not be trimmed.
  rows.push_back(make<signature_check_failed>("tools::error::signature_check_failed",
                                              "N5tools5error22signature_check_failedE", "Signature check failed ", "",
                                              none, std::string()));
  // The constructor takes the keys file first and the wallet file second, while the message names
  // them the other way round. Different values, a.keys and a, make a swap visible.
  rows.push_back(make<wallet_files_doesnt_correspond>(
      "tools::error::wallet_files_doesnt_correspond", "N5tools5error30wallet_files_doesnt_correspondE",
      "file a does not correspond to a.keys", "", none, std::string("a.keys"), std::string("a")));

  // transfers
  rows.push_back(make<transfer_error>("tools::error::transfer_error", "N5tools5error14transfer_errorE", "m", "",
                                      transfer, std::string("m")));
  rows.push_back(make<not_enough_money>("tools::error::not_enough_money", "N5tools5error16not_enough_moneyE",
                                        "not enough money", ", available = 1.50000000, tx_amount = 2.00000000",
                                        transfer, std::uint64_t(150000000), std::uint64_t(200000000), 0));
  // The fee of 99 has to stay out of the text: after tx_amount = 0.00000005 nothing more may
  // follow. A fee of 0, as in the row above, would be harder to notice.
  rows.push_back(make<not_enough_unlocked_money>(
      "tools::error::not_enough_unlocked_money", "N5tools5error25not_enough_unlocked_moneyE",
      "not enough unlocked money", ", available = 0.00000000, tx_amount = 0.00000005", transfer, std::uint64_t(0),
      std::uint64_t(5), std::uint64_t(99)));
  // Unlike the two rows above, this class does print its fee. The numbers fit the case it reports:
  // 90 + 20 = 110 is more than the 100 available.
  rows.push_back(make<tx_not_possible>("tools::error::tx_not_possible", "N5tools5error15tx_not_possibleE",
                                       "tx not possible",
                                       ", available = 0.00000100, tx_amount = 0.00000090, fee = 0.00000020", transfer,
                                       std::uint64_t(100), std::uint64_t(90), std::uint64_t(20)));
  // The constructor takes the count without the real output and the text adds one, so 15 becomes
  // ring size 16. The map entry {0, 3} prints its key as an amount and its value as a plain count.
  rows.push_back(make<not_enough_outs_to_mix>(
      "tools::error::not_enough_outs_to_mix", "N5tools5error22not_enough_outs_to_mixE", "not enough outputs to use",
      ", ring size = 16, scanty_outs:\n0.00000000 - 3", transfer,
      not_enough_outs_to_mix::scanty_outs_t{{0, 3}}, std::uint64_t(15)));
  // Sources come before destinations and both are numbered from 0. The zero amount of the second
  // source is still listed with its full decimals, not left out.
  rows.push_back(make<tx_not_constructed>(
      "tools::error::tx_not_constructed", "N5tools5error18tx_not_constructedE", "transaction was not constructed",
      "\nSources:\n  source 0:\n    amount: 1.50000000\n  source 1:\n    amount: 0.00000000\nDestinations:\n  0: " +
          addr(T, dsts[0]) + " 0.00000005\n  1: " + addr(T, dsts[1]) + " 1.23456789",
      transfer, srcs, dsts, T));
  // The reason follows the JSON in parentheses, while the status stands before it. What happens to
  // an empty reason is checked in fields_and_argument_forms.
  rows.push_back(make<tx_rejected>("tools::error::tx_rejected", "N5tools5error11tx_rejectedE",
                                   "transaction was rejected by daemon",
                                   ", status = Failed, tx:\n" + json + " (double spend)", transfer, tx,
                                   std::string("Failed"), std::string("double spend")));
  // The limit is part of what() and only the fee and destinations are in the tail. Each
  // destination line puts the amount before the address, the reverse of tx_not_constructed.
  rows.push_back(make<tx_sum_overflow>(
      "tools::error::tx_sum_overflow", "N5tools5error15tx_sum_overflowE", "transaction sum + fee exceeds " + max_money,
      ", fee = 0.00000000, destinations:\n0.00000005 -> " + addr(T, dsts[0]) + "\n1.23456789 -> " + addr(T, dsts[1]),
      transfer, dsts, 0, T));
  // The arguments are weight, then limit, but the text prints the limit first. With 200000 and
  // 149400 a mix-up of the two would show.
  rows.push_back(make<tx_too_big>("tools::error::tx_too_big", "N5tools5error10tx_too_bigE",
                                  "transaction would be too big", ", tx_weight_limit = 149400, tx weight = 200000",
                                  transfer, std::uint64_t(200000), std::uint64_t(149400)));
  rows.push_back(make<zero_amount>("tools::error::zero_amount", "N5tools5error11zero_amountE",
                                   "destination amount is zero", "", transfer));
  rows.push_back(make<zero_destination>("tools::error::zero_destination", "N5tools5error16zero_destinationE",
                                        "transaction has no destination", "", transfer));
  rows.push_back(make<nonzero_unlock_time>("tools::error::nonzero_unlock_time",
                                           "N5tools5error19nonzero_unlock_timeE",
                                           "transaction cannot have non-zero unlock time", "", transfer));
  // The largest 32-bit index has to print as an unsigned number; treated as signed it would come
  // out as -1.
  rows.push_back(make<subtract_fee_from_bad_index>(
      "tools::error::subtract_fee_from_bad_index", "N5tools5error27subtract_fee_from_bad_indexE",
      "subtractfeefrom: bad index: 4294967295 (indexes are 0-based)", "", transfer, std::uint32_t(4294967295u)));
  // This class comes from the failed_rpc_request template over transfer_error, so it belongs to
  // the transfer family although an RPC call failed. It also reports a status where the classes of
  // the rpc family report a request.
  rows.push_back(make<get_outs_error>("tools::error::failed_rpc_request<tools::error::transfer_error, 3>",
                                      "N5tools5error18failed_rpc_requestINS0_14transfer_errorELi3EEE",
                                      "failed to get random outs", ", status = BUSY", transfer, std::string("BUSY")));

  // node RPC
  rows.push_back(make<wallet_rpc_error>("tools::error::wallet_rpc_error", "N5tools5error16wallet_rpc_errorE", "m",
                                        ", request = r", rpc, std::string("m"), std::string("r")));
  rows.push_back(make<daemon_busy>("tools::error::daemon_busy", "N5tools5error11daemon_busyE", "daemon is busy",
                                   ", request = hard_fork_info", rpc, std::string("hard_fork_info")));
  // An empty request keeps its label, so the diagnostic text ends in "request = " with nothing
  // behind it.
  rows.push_back(make<payment_required>("tools::error::payment_required", "N5tools5error16payment_requiredE",
                                        "payment required", ", request = ", rpc, std::string()));
  rows.push_back(make<no_connection_to_daemon>("tools::error::no_connection_to_daemon",
                                               "N5tools5error23no_connection_to_daemonE", "no connection to daemon",
                                               ", request = getblocks.bin", rpc, std::string("getblocks.bin")));
  rows.push_back(make<is_key_image_spent_error>("tools::error::is_key_image_spent_error",
                                                "N5tools5error24is_key_image_spent_errorE",
                                                "error from is_key_image_spent call", ", request = <error>", rpc,
                                                std::string("<error>")));
  rows.push_back(make<get_histogram_error>("tools::error::get_histogram_error", "N5tools5error19get_histogram_errorE",
                                           "failed to get output histogram", ", request = Expected 0 amount", rpc,
                                           std::string("Expected 0 amount")));
  rows.push_back(make<get_output_distribution>(
      "tools::error::get_output_distribution", "N5tools5error23get_output_distributionE",
      "failed to get output distribution", ", request = Bad start height", rpc, std::string("Bad start height")));
  rows.push_back(make<wallet_generic_rpc_error>(
      "tools::error::wallet_generic_rpc_error", "N5tools5error24wallet_generic_rpc_errorE",
      "error in /get_public_nodes RPC: daemon error", ", request = /get_public_nodes", rpc,
      std::string("/get_public_nodes"), std::string("daemon error")));
  // The 64-bit code is narrowed to 32 bits: 4294967295 is 0xFFFFFFFF, which reads as -1 when
  // signed. The message therefore shows -1.
  rows.push_back(make<wallet_coded_rpc_error>(
      "tools::error::wallet_coded_rpc_error", "N5tools5error22wallet_coded_rpc_errorE",
      "error -1 in getblocks.bin RPC: Payment required", ", request = getblocks.bin", rpc,
      std::string("getblocks.bin"), std::int64_t(4294967295LL), std::string("Payment required")));

  // refresh, scan, index, background, message store
  rows.push_back(make<refresh_error>("tools::error::refresh_error", "N5tools5error13refresh_errorE", "m", "", refresh,
                                     std::string("m")));
  rows.push_back(make<get_tx_pool_error>("tools::error::get_tx_pool_error", "N5tools5error17get_tx_pool_errorE",
                                         "error getting transaction pool", "", refresh));
  rows.push_back(make<reorg_depth_error>("tools::error::reorg_depth_error", "N5tools5error17reorg_depth_errorE", "",
                                         "", refresh, std::string()));
  rows.push_back(make<get_blocks_error>("tools::error::failed_rpc_request<tools::error::refresh_error, 0>",
                                        "N5tools5error18failed_rpc_requestINS0_13refresh_errorELi0EEE",
                                        "failed to get blocks", ", status = BUSY", refresh, std::string("BUSY")));
  rows.push_back(make<get_hashes_error>("tools::error::failed_rpc_request<tools::error::refresh_error, 1>",
                                        "N5tools5error18failed_rpc_requestINS0_13refresh_errorELi1EEE",
                                        "failed to get hashes", ", status = ", refresh, std::string()));
  // The public key and the account keys are passed in but do not appear in the tail, which holds
  // the transaction alone. Here the JSON follows "tx: " on the same line, where other classes
  // start a new one.
  rows.push_back(make<acc_outs_lookup_error>("tools::error::acc_outs_lookup_error",
                                             "N5tools5error21acc_outs_lookup_errorE", "account outs lookup error",
                                             ", tx: " + json, refresh, tx, crypto::public_key{}, keys));
  rows.push_back(make<incorrect_fork_version>("tools::error::incorrect_fork_version",
                                              "N5tools5error22incorrect_fork_versionE", "v", "", refresh,
                                              std::string("v")));
  rows.push_back(make<out_of_hashchain_bounds_error>("tools::error::out_of_hashchain_bounds_error",
                                                     "N5tools5error29out_of_hashchain_bounds_errorE",
                                                     "Index out of bounds of hashchain", "", refresh));
  rows.push_back(make<scan_tx_error>("tools::error::scan_tx_error", "N5tools5error13scan_tx_errorE", "m", "", scan,
                                     std::string("m")));
  rows.push_back(make<wont_reprocess_recent_txs_via_untrusted_daemon>(
      "tools::error::wont_reprocess_recent_txs_via_untrusted_daemon",
      "N5tools5error46wont_reprocess_recent_txs_via_untrusted_daemonE",
      "The wallet has already seen 1 or more recent transactions than the scanned tx", "", scan));
  rows.push_back(make<index_outofbound>("tools::error::index_outofbound", "N5tools5error16index_outofboundE", "m", "",
                                        index, std::string("m")));
  rows.push_back(make<account_index_outofbound>("tools::error::account_index_outofbound",
                                                "N5tools5error24account_index_outofboundE",
                                                "account index is out of bound", "", index));
  rows.push_back(make<address_index_outofbound>("tools::error::address_index_outofbound",
                                                "N5tools5error24address_index_outofboundE",
                                                "address index is out of bound", "", index));
  rows.push_back(make<background_sync_error>("tools::error::background_sync_error",
                                             "N5tools5error21background_sync_errorE", "m", "", background,
                                             std::string("m")));
  rows.push_back(make<background_wallet_already_open>(
      "tools::error::background_wallet_already_open", "N5tools5error30background_wallet_already_openE",
      "background wallet w.background is already opened by another wallet program", "", background,
      std::string("w.background")));
  rows.push_back(make<background_custom_password_same_as_wallet_password>(
      "tools::error::background_custom_password_same_as_wallet_password",
      "N5tools5error50background_custom_password_same_as_wallet_passwordE",
      "custom background password must be different than wallet password", "", background));
  rows.push_back(make<mms_error>("tools::error::mms_error", "N5tools5error9mms_errorE", "m", "", mms,
                                 std::string("m")));
  rows.push_back(make<bitmessage_api_error>("tools::error::bitmessage_api_error",
                                            "N5tools5error20bitmessage_api_errorE",
                                            "PyBitmessage returned API Error 0009", "", mms,
                                            std::string("API Error 0009")));
  rows.push_back(make<no_connection_to_bitmessage>("tools::error::no_connection_to_bitmessage",
                                                   "N5tools5error27no_connection_to_bitmessageE",
                                                   "no connection to PyBitmessage at address http://localhost:8442",
                                                   "", mms, std::string("http://localhost:8442")));
  return rows;
}

// Asks the external c++filt tool for the readable form. The -t option is needed because these are
// bare type names without the _Z prefix of a symbol. If the pipe cannot be opened the result is
// empty, which makes the caller's comparison fail.
std::string demangle(const std::string &mangled)
{
  std::string out;
  // pclose as the deleter ends the child on both return paths, and unique_ptr does not call it for
  // a null pipe.
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(("c++filt -t " + mangled).c_str(), "r"), pclose);
  if (!pipe)
    return out;
  char buf[512];
  // fgets hands over at most 511 characters at a time, so a longer name arrives in pieces that are
  // joined here. The newline at the end of the output is stripped afterwards.
  while (fgets(buf, sizeof(buf), pipe.get()))
    out += buf;
  while (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out;
}

// Handlers are tried from top to bottom and the first match wins, so std::exception has to stay
// last or it would hide the families. For example, get_outs_error passes as transfer because its
// template base is transfer_error.
family caught_by(const std::function<void()> &raise)
{
  try
  {
    raise();
  }
  catch (const transfer_error &)
  {
    return transfer;
  }
  catch (const wallet_rpc_error &)
  {
    return rpc;
  }
  catch (const refresh_error &)
  {
    return refresh;
  }
  catch (const scan_tx_error &)
  {
    return scan;
  }
  catch (const index_outofbound &)
  {
    return index;
  }
  catch (const background_sync_error &)
  {
    return background;
  }
  catch (const mms_error &)
  {
    return mms;
  }
  catch (const wallet_internal_error &)
  {
    return internal;
  }
  catch (const std::exception &)
  {
    return none;
  }
  // Reached only if raise returned normally. The value none alone would look right for a row of
  // that family, so the failure is recorded explicitly.
  ADD_FAILURE() << "nothing thrown";
  return none;
}
} // namespace

TEST(wallet_errors, every_class_has_its_message_diagnostic_text_and_type_name)
{
  const std::vector<row> rows = all_rows();
  std::set<std::string> names;
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.demangled);
    names.insert(r.mangled);
    const auto built = r.build();
    EXPECT_EQ(built.first, r.what);
    // The diagnostic text is location, encoded type name and message, then the tail, as in
    // "/src/wallet/wallet2.cpp:123:N5tools5error16invalid_passwordE: invalid password". The line
    // above compares the message alone, so a failure in the tail can be told from one in the
    // message.
    EXPECT_EQ(built.second, loc + ":" + r.mangled + ": " + r.what + r.tail);
    // Compares the two name columns of the table with each other. The line before has already tied
    // the encoded name to the real class.
    EXPECT_EQ(demangle(r.mangled), r.demangled);
  }
  // The two roots are only ever built as part of a subclass.
  const std::string logic_root = typeid(wallet_error_base<std::logic_error>).name();
  const std::string runtime_root = typeid(wallet_error_base<std::runtime_error>).name();
  EXPECT_EQ(demangle(logic_root), "tools::error::wallet_error_base<std::logic_error>");
  EXPECT_EQ(demangle(runtime_root), "tools::error::wallet_error_base<std::runtime_error>");
  names.insert(logic_root);
  names.insert(runtime_root);
  // The set drops duplicates, so two classes with one name, or a row entered twice, leave it
  // smaller than the rows plus the two roots.
  EXPECT_EQ(names.size(), rows.size() + 2) << "a type name appears twice";
}

// Each row is thrown once and must land in the family it declares. Rows marked none have to get
// past all the family handlers, so a class that gains a family base by accident fails here.
TEST(wallet_errors, each_family_catches_its_own_leaves_only)
{
  for (const row &r : all_rows())
  {
    SCOPED_TRACE(r.demangled);
    EXPECT_EQ(caught_by(r.raise), r.fam);
  }
}

// Collects the names that a refresh_error handler really catches and compares whole sets, so a
// leaf that is missing and one that is too many both fail. Adding a refresh class means adding it
// here as well as to the table.
TEST(wallet_errors, refresh_handler_catches_exactly_its_seven_leaves)
{
  std::set<std::string> caught;
  for (const row &r : all_rows())
  {
    try
    {
      r.raise();
    }
    catch (const refresh_error &)
    {
      caught.insert(r.demangled);
    }
    catch (const std::exception &)
    {
    }
  }
  // The base class has a row of its own and is caught by its own handler. Removing it leaves just
  // the seven leaves.
  caught.erase("tools::error::refresh_error");
  EXPECT_EQ(caught, (std::set<std::string>{"tools::error::get_tx_pool_error", "tools::error::reorg_depth_error",
                                           "tools::error::failed_rpc_request<tools::error::refresh_error, 0>",
                                           "tools::error::failed_rpc_request<tools::error::refresh_error, 1>",
                                           "tools::error::acc_outs_lookup_error",
                                           "tools::error::incorrect_fork_version",
                                           "tools::error::out_of_hashchain_bounds_error"}));
}

TEST(wallet_errors, no_file_error_catches_another_kind)
{
  // Returns the number of the first file handler that matches, equal to the template number of
  // that class. Another exception gives -1 and no exception gives -2, so neither can pass for a
  // file error.
  const auto kind_of = [](const std::function<void()> &raise) {
    try
    {
      raise();
    }
    catch (const file_exists &)
    {
      return 0;
    }
    catch (const file_not_found &)
    {
      return 1;
    }
    catch (const file_read_error &)
    {
      return 2;
    }
    catch (const file_save_error &)
    {
      return 3;
    }
    catch (const std::exception &)
    {
      return -1;
    }
    return -2;
  };
  const std::string path = "w";
  EXPECT_EQ(kind_of([&] { throw_wallet_ex<file_exists>(std::string(loc), path); }), 0);
  EXPECT_EQ(kind_of([&] { throw_wallet_ex<file_not_found>(std::string(loc), path); }), 1);
  EXPECT_EQ(kind_of([&] { throw_wallet_ex<file_read_error>(std::string(loc), path); }), 2);
  EXPECT_EQ(kind_of([&] { throw_wallet_ex<file_save_error>(std::string(loc), path); }), 3);
  // kind_of tries file_exists first and so could not tell if an existing-file error were also
  // caught as a save error. Here the save handler stands first and would take it.
  try
  {
    throw_wallet_ex<file_exists>(std::string(loc), path);
  }
  catch (const file_save_error &)
  {
    ADD_FAILURE() << "a save handler caught an existing file";
  }
  catch (const file_exists &e)
  {
    EXPECT_EQ(e.file(), "w");
  }
}

// The type name comes from the object itself, but to_string is picked by the static type of the
// reference. Through the base the text keeps the real class name and loses the transaction; called
// on the class itself it has both.
TEST(wallet_errors, root_text_names_the_dynamic_class_and_hides_the_subclass_fields)
{
  const unexpected_txin_type e(std::string(loc), small_tx());
  const wallet_internal_error &as_base = e;
  EXPECT_EQ(as_base.to_string(), loc + ":N5tools5error20unexpected_txin_typeE: one of tx inputs has unexpected type");
  EXPECT_NE(e.to_string().find(", tx:\n"), std::string::npos);
  EXPECT_EQ(e.location(), loc);
}

TEST(wallet_errors, fields_and_argument_forms)
{
  const file_save_error empty_code(std::string(loc), "x", std::error_code(0, std::generic_category()));
  EXPECT_EQ(empty_code.file(), "x");
  // rfind with position 0 is a starts-with test. Only the prefix is compared because the message
  // for code 0 depends on the platform.
  EXPECT_EQ(std::string(empty_code.what()).rfind("failed to save file \"x\": ", 0), 0u);

  const wallet_files_doesnt_correspond files(std::string(loc), "a.keys", "a");
  EXPECT_EQ(files.keys_file(), "a.keys");
  EXPECT_EQ(files.wallet_file(), "a");

  const wallet_coded_rpc_error coded(std::string(loc), "getblocks.bin", -14, "Payment required");
  EXPECT_EQ(coded.code(), -14);
  EXPECT_STREQ(coded.what(), "error -14 in getblocks.bin RPC: Payment required");
  // Only the low 32 bits of the code survive: 0x1234567800000005 keeps 0x00000005, which is 5.
  EXPECT_EQ(wallet_coded_rpc_error(std::string(loc), "r", std::int64_t(0x1234567800000005LL), "s").code(), 5);

  const wallet_generic_rpc_error generic(std::string(loc), "r", "");
  EXPECT_STREQ(generic.what(), "error in r RPC: ");

  // The fee is accepted and not kept.
  EXPECT_EQ(not_enough_money(std::string(loc), 1, 2, 3).to_string(), not_enough_money(std::string(loc), 1, 2, 0).to_string());

  // With no entries the heading ends at its colon. The line break belongs to each entry, so an
  // empty list leaves no trailing newline.
  const not_enough_outs_to_mix no_outs(std::string(loc), {}, 15);
  EXPECT_EQ(no_outs.to_string(), loc + ":N5tools5error22not_enough_outs_to_mixE: not enough outputs to use"
                                       ", ring size = 16, scanty_outs:");

  const tx_not_constructed nothing(std::string(loc), {}, {}, cryptonote::MAINNET);
  EXPECT_EQ(nothing.to_string(),
            loc + ":N5tools5error18tx_not_constructedE: transaction was not constructed\nSources:\nDestinations:");

  // An empty reason drops the parentheses and the space before them, and the text ends with the
  // JSON.
  const tx_rejected no_reason(std::string(loc), small_tx(), "Failed", "");
  EXPECT_EQ(no_reason.to_string(), loc + ":N5tools5error11tx_rejectedE: transaction was rejected by daemon, status = "
                                         "Failed, tx:\n" + tx_json());

  // This form takes the transaction itself, computes the weight from it and keeps it for the text.
  // The form used for estimate below takes a ready weight, so tx_valid() is false and no
  // transaction is printed.
  const tx_too_big built(std::string(loc), small_tx(), 10);
  EXPECT_TRUE(built.tx_valid());
  EXPECT_STREQ(built.what(), "transaction is too big");
  EXPECT_EQ(built.tx_weight(), cryptonote::get_transaction_weight(small_tx()));
  EXPECT_EQ(built.to_string(), loc + ":N5tools5error10tx_too_bigE: transaction is too big, tx_weight_limit = 10, "
                                     "tx weight = " + std::to_string(built.tx_weight()) + ", tx:\n" + tx_json());
  const tx_too_big estimate(std::string(loc), 200000, 149400);
  EXPECT_FALSE(estimate.tx_valid());
  EXPECT_EQ(estimate.to_string().find(", tx:"), std::string::npos);

  // The limit is 2^64 - 1 = 18446744073709551615, which reads 184467440737.09551615 with eight
  // decimals.
  const tx_sum_overflow empty(std::string(loc), {}, 0, cryptonote::MAINNET);
  EXPECT_EQ(empty.to_string(), loc + ":N5tools5error15tx_sum_overflowE: transaction sum + fee exceeds "
                                     "184467440737.09551615, fee = 0.00000000, destinations:");
}

// The message is formatted in the constructor. An exception built with two decimals must keep them
// after the setting goes back, and one built later must follow the restored setting.
TEST(wallet_errors, sum_overflow_message_keeps_the_decimal_point_of_its_construction)
{
  const unsigned int saved = cryptonote::get_default_decimal_point();
  cryptonote::set_default_decimal_point(2);
  const tx_sum_overflow e(std::string(loc), {}, 0, cryptonote::MAINNET);
  // The decimal point is global to the process, so it is restored at once and before the checks;
  // other tests rely on eight decimals.
  cryptonote::set_default_decimal_point(saved);
  EXPECT_STREQ(e.what(), "transaction sum + fee exceeds 184467440737095516.15");
  const tx_sum_overflow later(std::string(loc), {}, 0, cryptonote::MAINNET);
  EXPECT_STREQ(later.what(), "transaction sum + fee exceeds 184467440737.09551615");
}

TEST(wallet_errors, a_failed_json_writer_leaves_the_rest_of_the_text)
{
  // The flag stays set through both construction and to_string, so the test holds whichever of the
  // two writes the JSON. It is cleared before the checks so that later tests get a working writer.
  json_seam::fail = true;
  const acc_outs_lookup_error lookup(std::string(loc), small_tx(), crypto::public_key{}, cryptonote::account_keys{});
  const tx_rejected rejected(std::string(loc), small_tx(), "Failed", "why");
  const std::string lookup_text = lookup.to_string();
  const std::string rejected_text = rejected.to_string();
  json_seam::fail = false;
  EXPECT_EQ(lookup_text, loc + ":N5tools5error21acc_outs_lookup_errorE: account outs lookup error, tx: ");
  // Only the JSON itself is absent: the label, the line break and the reason in parentheses stay
  // in place around the gap.
  EXPECT_EQ(rejected_text, loc + ":N5tools5error11tx_rejectedE: transaction was rejected by daemon, status = Failed, "
                                 "tx:\n (why)");
}

TEST(wallet_errors, lookup_error_wipes_its_key_copies_and_never_prints_them)
{
  cryptonote::account_keys keys;
  // The formula gives 32 different bytes, starting A0, A7, AE, B5. A varied pattern is unlikely to
  // turn up by chance in an unrelated block, as a run of equal bytes might. The largest product,
  // 31 * 7 = 217, still fits in a byte.
  unsigned char pattern[32];
  for (unsigned i = 0; i < sizeof(pattern); ++i)
    pattern[i] = static_cast<unsigned char>(0xA0 ^ (i * 7));
  std::memcpy(keys.m_spend_secret_key.data, pattern, 32);
  std::memcpy(keys.m_view_secret_key.data, pattern, 32);
  // The multisig keys sit in a separate vector buffer, which has to be wiped as well as the keys
  // inside the object. Three copies of the same pattern fill it.
  keys.m_multisig_keys.resize(3, keys.m_spend_secret_key);
  // Spells the pattern in lowercase hex, high half of each byte first, so A7 becomes "a7". It is
  // used to look for a printed key in the diagnostic text.
  const std::string hex_pattern = [&] {
    static const char digits[] = "0123456789abcdef";
    std::string h;
    for (unsigned char c : pattern)
      h += {digits[c >> 4], digits[c & 15]};
    return h;
  }();

  // The seam sees the pattern in a block that was freed unwiped.
  {
    // Longer than the string's in-place buffer, so the copy is a heap block.
    std::string block(reinterpret_cast<const char *>(pattern), sizeof(pattern));
    block.append(8, '.');
    delete_seam::arm(pattern, sizeof(pattern));
    // Two blocks are freed, the string object and its buffer, and only the buffer holds the
    // pattern, hence one hit. Without this positive result the zero expected further down would
    // prove nothing. The original block is freed after disarm() and is not counted.
    delete new std::string(block);
    EXPECT_EQ(delete_seam::disarm(), 1);
  }

  // The first round has multisig keys and the second has none, so both a filled and an empty key
  // vector go through the destructor.
  for (const bool multisig : {true, false})
  {
    cryptonote::account_keys copy = keys;
    if (!multisig)
      copy.m_multisig_keys.clear();
    // Allocated on the heap so that the block of the object itself passes through operator delete
    // while the seam is armed, along with any buffers it owns.
    auto *e = new acc_outs_lookup_error(std::string(loc), small_tx(), crypto::public_key{}, copy);
    const std::string text = e->to_string();
    EXPECT_EQ(text.find(hex_pattern), std::string::npos);
    // Looks for the raw key bytes too, in case a key were copied into the text without being
    // turned into hex.
    EXPECT_EQ(text.find(std::string(reinterpret_cast<const char *>(pattern), 32)), std::string::npos);
    // Armed only around the delete, so temporaries from construction and to_string play no part.
    // The local copy still holds the keys, but it is destroyed after disarm() and cannot add a
    // hit.
    delete_seam::arm(pattern, sizeof(pattern));
    delete e;
    EXPECT_EQ(delete_seam::disarm(), 0) << "multisig " << multisig;
  }
}
