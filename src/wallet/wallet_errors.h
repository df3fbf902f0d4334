// The exceptions of the wallet components and the one way they are thrown.
// A client sees only what(); the location and the carried fields reach the
// log alone, through the non-virtual to_string().
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "logging/log.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"

namespace tools
{
namespace error
{
// Defines a tree of exception types over std::logic_error and std::runtime_error, and the macros
// that throw them. A throw macro logs an error on the component's category, adds the source
// location and calls throw_wallet_ex, which builds the object, logs its details and throws it.
// Handlers can catch a leaf, its family or the standard base, since the inheritance is public
// throughout. Derived classes that carry extra data hide to_string() rather than override it, so
// the full text is available only where the concrete type is known. Carried data is held by value
// and so outlives the frame that threw.
template <typename Base> class wallet_error_base : public Base
{
public:
  const std::string &location() const { return m_location; }
  std::string to_string() const;

protected:
  // Protected, so that only derived classes can be created. The location is taken by rvalue and
  // each constructor on the way passes it on with std::move, ending in m_location.
  wallet_error_base(std::string &&location, const std::string &message)
      : Base(message), m_location(std::move(location))
  {
  }

private:
  // Path and line of the throw site joined by a colon, for example "src/a.cpp:120" when built by
  // VORN_WALLET_LOCATION.
  std::string m_location;
};

// Stops each including file from instantiating the two bases itself; the matching definitions are
// in wallet_errors.cpp, where the body of to_string() is.
extern template class wallet_error_base<std::logic_error>;
extern template class wallet_error_base<std::runtime_error>;

// ---------------------------------------------------------------- internal
class wallet_internal_error : public wallet_error_base<std::runtime_error>
{
public:
  wallet_internal_error(std::string &&location, const std::string &message)
      : wallet_error_base<std::runtime_error>(std::move(location), message)
  {
  }
};

// Carries a full copy of the offending transaction. The message is fixed, and the JSON of the
// transaction is added by to_string() alone.
class unexpected_txin_type : public wallet_internal_error
{
public:
  unexpected_txin_type(std::string &&location, const cryptonote::transaction &tx)
      : wallet_internal_error(std::move(location), "one of tx inputs has unexpected type"), m_tx(tx)
  {
  }
  const cryptonote::transaction &tx() const { return m_tx; }
  std::string to_string() const;

private:
  cryptonote::transaction m_tx;
};

// Adds no fields and no to_string() of its own; the inherited one still prints this class's name,
// because it asks typeid for the real type.
class wallet_not_initialized : public wallet_internal_error
{
public:
  explicit wallet_not_initialized(std::string &&location)
      : wallet_internal_error(std::move(location), "wallet is not initialized")
  {
  }
};

// ---------------------------------------------------------------- runtime leaves
class password_needed : public wallet_error_base<std::runtime_error>
{
public:
  password_needed(std::string &&location, const std::string &message)
      : wallet_error_base<std::runtime_error>(std::move(location), message)
  {
  }
};

// Derives from the runtime_error side, like the import case below, so a handler for
// std::logic_error does not catch it.
class multisig_export_needed : public wallet_error_base<std::runtime_error>
{
public:
  explicit multisig_export_needed(std::string &&location)
      : wallet_error_base<std::runtime_error>(std::move(location),
                                              "This signature was made with stale data: export fresh multisig data, "
                                              "which other participants must then use")
  {
  }
};

class multisig_import_needed : public wallet_error_base<std::runtime_error>
{
public:
  explicit multisig_import_needed(std::string &&location)
      : wallet_error_base<std::runtime_error>(std::move(location),
                                              "Not enough multisig data was found to sign: import multisig data "
                                              "from more other participants")
  {
  }
};

// ---------------------------------------------------------------- files, keys, passwords
const char *file_error_kind_text(int kind);

// One template gives four unrelated types, one for each N, so a handler for file_not_found does
// not catch file_read_error. N also selects the opening words of the message. As all four sit on
// the logic_error side, a handler for std::runtime_error misses them, although they report file
// system trouble.
template <int N> class file_error_base : public wallet_error_base<std::logic_error>
{
  // Keeps N inside the table of file_error_kind_text, which indexes without a check of its own.
  static_assert(N >= 0 && N <= 3, "four kinds of file error");

public:
  // The path is put in quotes after the kind: N = 1 with a.keys gives: file not found "a.keys".
  file_error_base(std::string &&location, const std::string &file)
      : wallet_error_base<std::logic_error>(std::move(location),
                                            std::string(file_error_kind_text(N)) + " \"" + file + '"'),
        m_file(file)
  {
  }
  // The same message followed by the system's words for the code. For N = 3, a.keys and ENOSPC on
  // Linux it reads: failed to save file "a.keys": No space left on device. The code itself is not
  // kept, only its text inside what().
  file_error_base(std::string &&location, const std::string &file, const std::error_code &code)
      : wallet_error_base<std::logic_error>(
            std::move(location), std::string(file_error_kind_text(N)) + " \"" + file + "\": " + code.message()),
        m_file(file)
  {
  }
  const std::string &file() const { return m_file; }

private:
  // The bare path, without the quotes and words of the message, for handlers that need to act on
  // the file.
  std::string m_file;
};

using file_exists = file_error_base<0>;
using file_not_found = file_error_base<1>;
using file_read_error = file_error_base<2>;
using file_save_error = file_error_base<3>;

// A file a wallet is about to write is a file of another wallet beside it:
// the message names both and what the file is to each.
class file_of_another_wallet : public wallet_error_base<std::logic_error>
{
public:
  // The caller supplies the whole message; nothing is added to it here.
  file_of_another_wallet(std::string &&location, const std::string &message)
      : wallet_error_base<std::logic_error>(std::move(location), message)
  {
  }
};

// What is at a wallet's background names is not its own background files:
// files no background key of the wallet opens (another wallet's, or its own
// under an earlier background password), a link to nothing, a status that
// cannot be read, or no room for the names at all. Nothing there is written
// or removed; the message names the call, then the cause and the way out.
class background_files_not_own : public file_of_another_wallet
{
public:
  // Lead "open failed" and cause "link to nothing" give "open failed: link to nothing". The cause
  // is also stored apart, so a handler can put its own lead in front without cutting the message
  // up. A handler for file_of_another_wallet catches this type too, so one for this type must come
  // first.
  background_files_not_own(std::string &&location, const std::string &lead, const std::string &cause)
      : file_of_another_wallet(std::move(location), lead + ": " + cause), m_cause(cause)
  {
  }
  // The message without the call's lead.
  const std::string &cause() const { return m_cause; }

private:
  std::string m_cause;
};

// For errors whose message never varies: the location is the sole constructor argument, so the
// throw macros are used with just the type. The expansion ends with its own semicolon, which is
// why the uses below carry none.
#define VORN_WALLET_FIXED_LOGIC_ERROR(name, text)                                                            \
  class name : public wallet_error_base<std::logic_error>                                                   \
  {                                                                                                          \
  public:                                                                                                    \
    explicit name(std::string &&location) : wallet_error_base<std::logic_error>(std::move(location), text) \
    {                                                                                                        \
    }                                                                                                        \
  };

// These are siblings with no common family class; a handler for one does not catch another, and
// the nearest shared base is wallet_error_base<std::logic_error>.
VORN_WALLET_FIXED_LOGIC_ERROR(invalid_password, "invalid password")
VORN_WALLET_FIXED_LOGIC_ERROR(invalid_priority, "invalid priority")
VORN_WALLET_FIXED_LOGIC_ERROR(invalid_spend_key, "invalid spend key")
VORN_WALLET_FIXED_LOGIC_ERROR(invalid_multisig_seed, "invalid multisig seed")

class signature_check_failed : public wallet_error_base<std::logic_error>
{
public:
  // The detail is joined straight after a fixed lead that ends in a space, so it should read as
  // the rest of that sentence.
  signature_check_failed(std::string &&location, const std::string &detail)
      : wallet_error_base<std::logic_error>(std::move(location), "Signature check failed " + detail)
  {
  }
};

class wallet_files_doesnt_correspond : public wallet_error_base<std::logic_error>
{
public:
  // The keys file comes first in the parameters but last in the message: keys "a.keys" and wallet
  // "a" give "file a does not correspond to a.keys". Both are plain strings, so the compiler will
  // not notice a swap.
  wallet_files_doesnt_correspond(std::string &&location, const std::string &keys_file,
                                 const std::string &wallet_file)
      : wallet_error_base<std::logic_error>(std::move(location),
                                            "file " + wallet_file + " does not correspond to " + keys_file),
        m_keys_file(keys_file), m_wallet_file(wallet_file)
  {
  }
  const std::string &keys_file() const { return m_keys_file; }
  const std::string &wallet_file() const { return m_wallet_file; }

private:
  std::string m_keys_file;
  std::string m_wallet_file;
};

// ---------------------------------------------------------------- families with a common base
#define VORN_WALLET_FAMILY(name)                                                                               \
  class name : public wallet_error_base<std::logic_error>                                                     \
  {                                                                                                            \
  public:                                                                                                      \
    name(std::string &&location, const std::string &message)                                                   \
        : wallet_error_base<std::logic_error>(std::move(location), message)                                    \
    {                                                                                                          \
    }                                                                                                          \
  };

// These are the shared bases that let a caller handle a whole group with one catch. They are
// ordinary classes with a free message, so they can also be thrown directly when no leaf fits.
// They must stand before the leaf macros are used, since the leaves inherit from them.
VORN_WALLET_FAMILY(transfer_error)
VORN_WALLET_FAMILY(refresh_error)
VORN_WALLET_FAMILY(scan_tx_error)
VORN_WALLET_FAMILY(index_outofbound)
VORN_WALLET_FAMILY(background_sync_error)
VORN_WALLET_FAMILY(mms_error)

#define VORN_WALLET_FIXED_LEAF(name, base, text)                                                 \
  class name : public base                                                                        \
  {                                                                                               \
  public:                                                                                         \
    explicit name(std::string &&location) : base(std::move(location), text) {}                   \
  };

#define VORN_WALLET_TEXT_LEAF(name, base, prefix, suffix)                                        \
  class name : public base                                                                        \
  {                                                                                               \
  public:                                                                                         \
    name(std::string &&location, const std::string &text)                                         \
        : base(std::move(location), prefix + text + suffix)                                       \
    {                                                                                             \
    }                                                                                             \
  };

const char *failed_rpc_request_text(int n);

// A node request that failed, filed under the family given as Base. Base needs a constructor
// taking a location and a message, plus a to_string(). Each pair of Base and N is its own type:
// get_outs_error is a transfer_error with text 3, while get_blocks_error is a refresh_error with
// text 0.
template <typename Base, int N> class failed_rpc_request : public Base
{
public:
  // The status stays out of the message, so code that shows only what() has to read status() to
  // tell the causes apart.
  failed_rpc_request(std::string &&location, const std::string &status)
      : Base(std::move(location), failed_rpc_request_text(N)), m_status(status)
  {
  }
  const std::string &status() const { return m_status; }
  // Hides the version in Base and calls it by qualified name; an unqualified call would pick this
  // function again and recurse without end.
  std::string to_string() const { return Base::to_string() + ", status = " + m_status; }

private:
  std::string m_status;
};

// ---------------------------------------------------------------- transfers
class not_enough_money : public transfer_error
{
public:
  // The fee is accepted but not stored, which lets this type take the same three numbers as
  // tx_not_possible. All three are 64-bit integers, so their order is up to the caller: available,
  // amount, fee.
  not_enough_money(std::string &&location, std::uint64_t available, std::uint64_t tx_amount, std::uint64_t /*fee*/)
      : transfer_error(std::move(location), "not enough money"), m_available(available), m_tx_amount(tx_amount)
  {
  }
  std::uint64_t available() const { return m_available; }
  std::uint64_t tx_amount() const { return m_tx_amount; }
  std::string to_string() const;

private:
  std::uint64_t m_available;
  std::uint64_t m_tx_amount;
};

// Has the same fields as not_enough_money but does not derive from it, so code that treats both
// alike must catch both types or transfer_error.
class not_enough_unlocked_money : public transfer_error
{
public:
  not_enough_unlocked_money(std::string &&location, std::uint64_t available, std::uint64_t tx_amount,
                            std::uint64_t /*fee*/)
      : transfer_error(std::move(location), "not enough unlocked money"), m_available(available),
        m_tx_amount(tx_amount)
  {
  }
  std::uint64_t available() const { return m_available; }
  std::uint64_t tx_amount() const { return m_tx_amount; }
  std::string to_string() const;

private:
  std::uint64_t m_available;
  std::uint64_t m_tx_amount;
};

// Unlike the two types above, this one keeps the fee, and to_string() prints it after the
// available and requested amounts.
class tx_not_possible : public transfer_error
{
public:
  tx_not_possible(std::string &&location, std::uint64_t available, std::uint64_t tx_amount, std::uint64_t fee)
      : transfer_error(std::move(location), "tx not possible"), m_available(available), m_tx_amount(tx_amount),
        m_fee(fee)
  {
  }
  std::uint64_t available() const { return m_available; }
  std::uint64_t tx_amount() const { return m_tx_amount; }
  std::uint64_t fee() const { return m_fee; }
  std::string to_string() const;

private:
  std::uint64_t m_available;
  std::uint64_t m_tx_amount;
  std::uint64_t m_fee;
};

// Reports amounts for which too few outputs were found. In the map the key is printed as a money
// amount and the value as a plain count.
class not_enough_outs_to_mix : public transfer_error
{
public:
  using scanty_outs_t = std::unordered_map<std::uint64_t, std::uint64_t>;
  not_enough_outs_to_mix(std::string &&location, const scanty_outs_t &scanty_outs, std::uint64_t mixin_count)
      : transfer_error(std::move(location), "not enough outputs to use"), m_scanty_outs(scanty_outs),
        m_mixin_count(mixin_count)
  {
  }
  const scanty_outs_t &scanty_outs() const { return m_scanty_outs; }
  std::uint64_t mixin_count() const { return m_mixin_count; }
  std::string to_string() const;

private:
  // An unordered map, so the order of the lines in the log may differ from one run or platform to
  // another.
  scanty_outs_t m_scanty_outs;
  // Counts the other ring members only; to_string() adds one to show the ring size.
  std::uint64_t m_mixin_count;
};

// Holds copies of both lists as they were when construction failed. The log gets just the amount
// of each source, but the address and amount of each destination; handlers reach the complete
// entries through the accessors.
class tx_not_constructed : public transfer_error
{
public:
  tx_not_constructed(std::string &&location, const std::vector<cryptonote::tx_source_entry> &sources,
                     const std::vector<cryptonote::tx_destination_entry> &destinations,
                     cryptonote::network_type nettype)
      : transfer_error(std::move(location), "transaction was not constructed"), m_sources(sources),
        m_destinations(destinations), m_nettype(nettype)
  {
  }
  const std::vector<cryptonote::tx_source_entry> &sources() const { return m_sources; }
  const std::vector<cryptonote::tx_destination_entry> &destinations() const { return m_destinations; }
  cryptonote::network_type nettype() const { return m_nettype; }
  std::string to_string() const;

private:
  std::vector<cryptonote::tx_source_entry> m_sources;
  std::vector<cryptonote::tx_destination_entry> m_destinations;
  // Needed to turn the destination keys into address text, since the address form depends on the
  // network.
  cryptonote::network_type m_nettype;
};

// Status and reason are kept as separate strings. The log text shows the status in any case, and
// the reason in brackets after the transaction only when it is not empty.
class tx_rejected : public transfer_error
{
public:
  tx_rejected(std::string &&location, const cryptonote::transaction &tx, const std::string &status,
              const std::string &reason)
      : transfer_error(std::move(location), "transaction was rejected by daemon"), m_tx(tx), m_status(status),
        m_reason(reason)
  {
  }
  const cryptonote::transaction &tx() const { return m_tx; }
  const std::string &status() const { return m_status; }
  const std::string &reason() const { return m_reason; }
  std::string to_string() const;

private:
  cryptonote::transaction m_tx;
  std::string m_status;
  std::string m_reason;
};

// The message carries 2^64-1 in the decimal point in force when it is built.
std::string tx_sum_overflow_message();

// The limit in the message comes from a function because print_money has to run at construction
// time. The destinations, fee and network are there for the log, where to_string() lists each
// amount with its address.
class tx_sum_overflow : public transfer_error
{
public:
  tx_sum_overflow(std::string &&location, const std::vector<cryptonote::tx_destination_entry> &destinations,
                  std::uint64_t fee, cryptonote::network_type nettype)
      : transfer_error(std::move(location), tx_sum_overflow_message()), m_destinations(destinations), m_fee(fee),
        m_nettype(nettype)
  {
  }
  const std::vector<cryptonote::tx_destination_entry> &destinations() const { return m_destinations; }
  std::uint64_t fee() const { return m_fee; }
  cryptonote::network_type nettype() const { return m_nettype; }
  std::string to_string() const;

private:
  std::vector<cryptonote::tx_destination_entry> m_destinations;
  std::uint64_t m_fee;
  cryptonote::network_type m_nettype;
};

// Two constructors serve two moments, and the type of the second argument selects between them: a
// number means the weight was estimated before a transaction existed, a transaction means the real
// one was over the limit. The messages differ as well, "would be too big" against "is too big".
class tx_too_big : public transfer_error
{
public:
  // An estimate only: no transaction is kept.
  tx_too_big(std::string &&location, std::uint64_t tx_weight, std::uint64_t tx_weight_limit)
      : transfer_error(std::move(location), "transaction would be too big"), m_tx(), m_tx_valid(false),
        m_tx_weight(tx_weight), m_tx_weight_limit(tx_weight_limit)
  {
  }
  // Takes no weight from the caller; it is computed from the transaction itself.
  tx_too_big(std::string &&location, const cryptonote::transaction &tx, std::uint64_t tx_weight_limit);
  // Meaningful only when tx_valid() is true; otherwise this is a default-constructed transaction.
  const cryptonote::transaction &tx() const { return m_tx; }
  bool tx_valid() const { return m_tx_valid; }
  std::uint64_t tx_weight() const { return m_tx_weight; }
  std::uint64_t tx_weight_limit() const { return m_tx_weight_limit; }
  std::string to_string() const;

private:
  cryptonote::transaction m_tx;
  // Tells which constructor ran, and so whether m_tx holds a real transaction. Both constructors
  // must set it, because to_string() relies on it.
  bool m_tx_valid;
  std::uint64_t m_tx_weight;
  std::uint64_t m_tx_weight_limit;
};

// These leaves take nothing but the location, so which destination was at fault is not recorded.
VORN_WALLET_FIXED_LEAF(zero_amount, transfer_error, "destination amount is zero")
VORN_WALLET_FIXED_LEAF(zero_destination, transfer_error, "transaction has no destination")
VORN_WALLET_FIXED_LEAF(nonzero_unlock_time, transfer_error, "transaction cannot have non-zero unlock time")

class subtract_fee_from_bad_index : public transfer_error
{
public:
  // The index is shown as passed in: 5 gives "subtractfeefrom: bad index: 5 (indexes are
  // 0-based)", which means the sixth destination. It is in the text alone, with no accessor for
  // it.
  subtract_fee_from_bad_index(std::string &&location, std::uint32_t bad_index)
      : transfer_error(std::move(location), "subtractfeefrom: bad index: " + std::to_string(bad_index) +
                                                " (indexes are 0-based)")
  {
  }
};

using get_outs_error = failed_rpc_request<transfer_error, 3>;

// ---------------------------------------------------------------- node RPC
class wallet_rpc_error : public wallet_error_base<std::logic_error>
{
public:
  // Request is the name of the call that failed. It is stored beside the message, and whether it
  // also appears in what() depends on the message the derived class builds.
  wallet_rpc_error(std::string &&location, const std::string &message, const std::string &request)
      : wallet_error_base<std::logic_error>(std::move(location), message), m_request(request)
  {
  }
  const std::string &request() const { return m_request; }
  // Written inline, with the base named in full so that the call does not come back to this
  // function. The RPC types below inherit it and add no text of their own to it.
  std::string to_string() const { return wallet_error_base<std::logic_error>::to_string() + ", request = " + m_request; }

private:
  std::string m_request;
};

// For RPC failures with fixed words: the caller passes only the request, which goes to the log and
// to request() but not into what().
#define VORN_WALLET_RPC_LEAF(name, text)                                                                \
  class name : public wallet_rpc_error                                                                   \
  {                                                                                                      \
  public:                                                                                                \
    name(std::string &&location, const std::string &request) : wallet_rpc_error(std::move(location), text, request) \
    {                                                                                                    \
    }                                                                                                    \
  };

// As all of these derive from wallet_rpc_error, a handler for that type covers them together, and
// one for a single leaf has to be placed before it.
VORN_WALLET_RPC_LEAF(daemon_busy, "daemon is busy")
VORN_WALLET_RPC_LEAF(payment_required, "payment required")
VORN_WALLET_RPC_LEAF(no_connection_to_daemon, "no connection to daemon")
VORN_WALLET_RPC_LEAF(is_key_image_spent_error, "error from is_key_image_spent call")
VORN_WALLET_RPC_LEAF(get_histogram_error, "failed to get output histogram")
VORN_WALLET_RPC_LEAF(get_output_distribution, "failed to get output distribution")

class wallet_generic_rpc_error : public wallet_rpc_error
{
public:
  // Request "get_info" and status "BUSY" give "error in get_info RPC: BUSY". The status is thus
  // part of what(), unlike in failed_rpc_request, and the request shows up twice in the log text.
  wallet_generic_rpc_error(std::string &&location, const std::string &request, const std::string &status)
      : wallet_rpc_error(std::move(location), "error in " + request + " RPC: " + status, request), m_status(status)
  {
  }
  const std::string &status() const { return m_status; }

private:
  std::string m_status;
};

// For answers that carry a numeric error code. It is a sibling of wallet_generic_rpc_error, not a
// child, so code that wants both should catch wallet_rpc_error.
class wallet_coded_rpc_error : public wallet_rpc_error
{
public:
  // Node codes are small negative numbers; only the low 32 bits are kept.
  wallet_coded_rpc_error(std::string &&location, const std::string &request, std::int64_t code,
                         const std::string &status)
      : wallet_rpc_error(std::move(location),
                         "error " + std::to_string(low_code(code)) + " in " + request + " RPC: " + status, request),
        m_code(low_code(code)), m_status(status)
  {
  }
  // The same reduced value that appears in the message, so text and number cannot disagree.
  std::int32_t code() const { return m_code; }
  const std::string &status() const { return m_status; }

private:
  // Static because it is called while the arguments for the base constructor are built, before any
  // member of this object exists.
  static std::int32_t low_code(std::int64_t code)
  {
    // Going through unsigned types makes the cut to 32 bits a plain modulo: -13 becomes 2^64 - 13,
    // then 4294967283, then -13 again. A code outside the 32-bit range changes its value:
    // 4294967297 ends as 1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(code)));
  }
  std::int32_t m_code;
  std::string m_status;
};

// ---------------------------------------------------------------- refresh, scan, index, background, mms
VORN_WALLET_FIXED_LEAF(get_tx_pool_error, refresh_error, "error getting transaction pool")
VORN_WALLET_TEXT_LEAF(reorg_depth_error, refresh_error, std::string(), std::string())
VORN_WALLET_TEXT_LEAF(incorrect_fork_version, refresh_error, std::string(), std::string())
VORN_WALLET_FIXED_LEAF(out_of_hashchain_bounds_error, refresh_error, "Index out of bounds of hashchain")

using get_blocks_error = failed_rpc_request<refresh_error, 0>;
using get_hashes_error = failed_rpc_request<refresh_error, 1>;

// Keeps a full copy of the account keys; their secret holders are locked and
// wiped with the exception, and no text of it shows them.
class acc_outs_lookup_error : public refresh_error
{
public:
  // The transaction, its public key and the account keys are copied in, so the caller's objects
  // may go away while the exception is in flight.
  acc_outs_lookup_error(std::string &&location, const cryptonote::transaction &tx,
                        const crypto::public_key &tx_pub_key, const cryptonote::account_keys &acc_keys)
      : refresh_error(std::move(location), "account outs lookup error"), m_tx(tx), m_tx_pub_key(tx_pub_key),
        m_acc_keys(acc_keys)
  {
  }
  const cryptonote::transaction &tx() const { return m_tx; }
  const crypto::public_key &tx_pub_key() const { return m_tx_pub_key; }
  // Hands out the real key material by reference, valid as long as the exception lives. Callers
  // that log or forward it would undo the care taken in to_string(), which prints the transaction
  // alone.
  const cryptonote::account_keys &acc_keys() const { return m_acc_keys; }
  std::string to_string() const;

private:
  cryptonote::transaction m_tx;
  crypto::public_key m_tx_pub_key;
  cryptonote::account_keys m_acc_keys;
};

// In the leaves from here on, text given by the caller is set between a fixed prefix and suffix
// where there is one: "w1" gives "background wallet w1 is already opened by another wallet
// program". Nothing is stored separately, so handlers tell these errors apart by type.
VORN_WALLET_FIXED_LEAF(wont_reprocess_recent_txs_via_untrusted_daemon, scan_tx_error,
                       "The wallet has already seen 1 or more recent transactions than the scanned tx")
VORN_WALLET_FIXED_LEAF(account_index_outofbound, index_outofbound, "account index is out of bound")
VORN_WALLET_FIXED_LEAF(address_index_outofbound, index_outofbound, "address index is out of bound")
VORN_WALLET_TEXT_LEAF(background_wallet_already_open, background_sync_error, std::string("background wallet "),
                      " is already opened by another wallet program")
VORN_WALLET_FIXED_LEAF(background_custom_password_same_as_wallet_password, background_sync_error,
                       "custom background password must be different than wallet password")
VORN_WALLET_TEXT_LEAF(bitmessage_api_error, mms_error, std::string("PyBitmessage returned "), std::string())
VORN_WALLET_TEXT_LEAF(no_connection_to_bitmessage, mms_error, std::string("no connection to PyBitmessage at address "),
                      std::string())

#undef VORN_WALLET_FIXED_LOGIC_ERROR
#undef VORN_WALLET_FAMILY
#undef VORN_WALLET_FIXED_LEAF
#undef VORN_WALLET_TEXT_LEAF
#undef VORN_WALLET_RPC_LEAF

// ---------------------------------------------------------------- throwing
// Writes the diagnostic text as one warning record on "net.http".
void log_wallet_exception(const std::string &text);

// Builds the exception, logs its to_string() only when "net.http" admits
// warnings, and throws it.
template <typename T, typename... Args> [[noreturn]] void throw_wallet_ex(std::string &&location, const Args &...args)
{
  // The location is moved in, while the other arguments arrive as const references and are passed
  // on in order. They must therefore match the constructor of T from its second parameter on.
  T e(std::move(location), args...);
  // Checked first because to_string() can be costly: several types turn a whole transaction into
  // JSON. The call has to be made here, where T is known. Since to_string() is not virtual, a
  // handler holding a reference to a base would get the base version without the carried fields.
  if (::el::log_site_allowed(::el::Level::Warning, "net.http"))
    log_wallet_exception(e.to_string());
  // T is the static type of e, so nothing is sliced and handlers for T or any of its public bases
  // match.
  throw e;
}
} // namespace error
} // namespace tools

#define VORN_WALLET_STRINGIZE_(x) #x
#define VORN_WALLET_STRINGIZE(x) VORN_WALLET_STRINGIZE_(x)
// The site's path as the build names it, ":" and the line: fixed at build time.
#define VORN_WALLET_LOCATION std::string(__FILE__ ":" VORN_WALLET_STRINGIZE(__LINE__))

// Conditional and unconditional throws on a component's own log category.
#define THROW_WALLET_EXCEPTION_IF_CAT(category, cond, err_type, ...)                                    \
  do                                                                                                     \
  {                                                                                                      \
    if (cond)                                                                                            \
    {                                                                                                    \
      MLOG_ERROR(category, #cond ". THROW EXCEPTION: " #err_type);                                      \
      ::tools::error::throw_wallet_ex<err_type>(VORN_WALLET_LOCATION, ##__VA_ARGS__);                    \
    }                                                                                                    \
  } while (0)

// The do/while wrapper makes the macro a single statement, so it can stand under an if with an
// else after it. Two records may result: an error on the given category, and the detailed warning
// from throw_wallet_ex. The ## before __VA_ARGS__ drops the comma when the error type takes no
// further arguments.
#define THROW_WALLET_EXCEPTION_CAT(category, err_type, ...)                                             \
  do                                                                                                     \
  {                                                                                                      \
    MLOG_ERROR(category, "THROW EXCEPTION: " #err_type);                                                \
    ::tools::error::throw_wallet_ex<err_type>(VORN_WALLET_LOCATION, ##__VA_ARGS__);                      \
  } while (0)

// The wallet core's category.
#define THROW_WALLET_EXCEPTION_IF(cond, err_type, ...) \
  THROW_WALLET_EXCEPTION_IF_CAT("wallet.wallet2", cond, err_type, ##__VA_ARGS__)
// Arguments after the type start at the constructor's second parameter, as the location is added
// by the macro. For not_enough_money they are the available amount, the transaction amount and the
// fee.
#define THROW_WALLET_EXCEPTION(err_type, ...) THROW_WALLET_EXCEPTION_CAT("wallet.wallet2", err_type, ##__VA_ARGS__)

// A failed save naming its cause when a system call left one: saved_errno is
// errno as taken right after the call, before logging may change it.
#define THROW_FILE_SAVE_ERROR_IF_CAT(category, cond, file, saved_errno)                                  \
  do                                                                                                     \
  {                                                                                                      \
    if (cond)                                                                                            \
    {                                                                                                    \
      const int vorn_save_cause = (saved_errno);                                                         \
      if (vorn_save_cause != 0)                                                                          \
        THROW_WALLET_EXCEPTION_CAT(category, ::tools::error::file_save_error, file,                      \
                                   std::error_code(vorn_save_cause, std::system_category()));            \
      THROW_WALLET_EXCEPTION_CAT(category, ::tools::error::file_save_error, file);                       \
    }                                                                                                    \
  } while (0)
// The cause is evaluated only if cond holds, and then once, into a local. A value of 0 means no
// system call left a reason, and the message names just the file; with ENOSPC the system's text
// follows the name. The two throws need no else between them, because the first one never returns.
#define THROW_FILE_SAVE_ERROR_IF(cond, file, saved_errno) \
  THROW_FILE_SAVE_ERROR_IF_CAT("wallet.wallet2", cond, file, saved_errno)
