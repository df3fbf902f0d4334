// Diagnostic texts of the wallet exceptions and the throw function's record.
#include "wallet/wallet_errors.h"

#include <limits>
#include <typeinfo>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/money_format.h"
#include "serialization/cryptonote_types.h"

namespace tools
{
namespace error
{
// Builds the text a wallet exception leaves in the log and writes it as one record. The base
// to_string() joins the location, the type name and what(), and the versions of derived classes
// call it first, then append the fields they carry. Because typeid looks at the real object, the
// name is that of the thrown class even when a base version runs. The two text tables and the
// overflow message serve constructors instead, so their words end up in what().
template <typename Base> std::string wallet_error_base<Base>::to_string() const
{
  const char *name = typeid(*this).name();
  // With GCC a type_info name may start with '*', a marker for how types are compared and not part
  // of the name.
  if (*name == '*')
    ++name;
  std::string text;
  text.reserve(m_location.size() + 64);
  text += m_location;
  text += ':';
  text += name;
  text += ": ";
  text += this->what();
  return text;
}

// The header declares these two instances extern and the body of to_string() is here alone, so a
// further base class would need its own line to link.
template class wallet_error_base<std::logic_error>;
template class wallet_error_base<std::runtime_error>;

// The file and line handed to the logger are those of this call; the throw site travels inside the
// text. The category has to match the one throw_wallet_ex checks.
void log_wallet_exception(const std::string &text)
{
  ::el::base::write_log_site(::el::Level::Warning, ::el::Color::Default, __FILE__, __LINE__, __func__,
                             ::el::base::DispatchMode::FileAndConsole, "net.http", text);
}

const char *file_error_kind_text(int kind)
{
  // The order is tied to the aliases in the header: 0 is file_exists and 3 is file_save_error.
  static const char *const texts[] = {"file already exists", "file not found", "failed to read file",
                                      "failed to save file"};
  return texts[kind];
}

// There is no bounds check, so the N given to failed_rpc_request must lie in 0 to 3.
const char *failed_rpc_request_text(int n)
{
  // Index 2 has no use.
  static const char *const texts[] = {"failed to get blocks", "failed to get hashes", "", "failed to get random outs"};
  return texts[n];
}

// With 12 decimal places the amount reads 18446744.073709551615.
std::string tx_sum_overflow_message()
{
  return "transaction sum + fee exceeds " + cryptonote::print_money(std::numeric_limits<std::uint64_t>::max());
}

namespace
{
// The JSON writer works on a copy; the stored transaction is not touched.
std::string tx_json(const cryptonote::transaction &tx)
{
  cryptonote::transaction copy = tx;
  return cryptonote::obj_to_json_str(copy);
}

std::string money_pair(const std::string &base, std::uint64_t available, std::uint64_t tx_amount)
{
  return base + ", available = " + cryptonote::print_money(available) +
         ", tx_amount = " + cryptonote::print_money(tx_amount);
}
} // namespace

std::string unexpected_txin_type::to_string() const
{
  return wallet_internal_error::to_string() + ", tx:\n" + tx_json(m_tx);
}

std::string not_enough_money::to_string() const
{
  return money_pair(transfer_error::to_string(), m_available, m_tx_amount);
}

std::string not_enough_unlocked_money::to_string() const
{
  return money_pair(transfer_error::to_string(), m_available, m_tx_amount);
}

std::string tx_not_possible::to_string() const
{
  return money_pair(transfer_error::to_string(), m_available, m_tx_amount) +
         ", fee = " + cryptonote::print_money(m_fee);
}

std::string not_enough_outs_to_mix::to_string() const
{
  // The ring holds the real output besides the mixins, hence the + 1: a mixin count of 15 is shown
  // as ring size 16.
  std::string text = transfer_error::to_string() + ", ring size = " + std::to_string(m_mixin_count + 1) +
                     ", scanty_outs:";
  for (const auto &out : m_scanty_outs)
    text += "\n" + cryptonote::print_money(out.first) + " - " + std::to_string(out.second);
  return text;
}

std::string tx_not_constructed::to_string() const
{
  std::string text = transfer_error::to_string() + "\nSources:";
  for (std::size_t i = 0; i < m_sources.size(); ++i)
    text += "\n  source " + std::to_string(i) + ":" + "\n    amount: " + cryptonote::print_money(m_sources[i].amount);
  text += "\nDestinations:";
  for (std::size_t j = 0; j < m_destinations.size(); ++j)
  {
    const cryptonote::tx_destination_entry &dst = m_destinations[j];
    text += "\n  " + std::to_string(j) + ": " +
            cryptonote::get_account_address_as_str(m_nettype, dst.is_subaddress, dst.addr) + " " +
            cryptonote::print_money(dst.amount);
  }
  return text;
}

std::string tx_rejected::to_string() const
{
  std::string text = transfer_error::to_string() + ", status = " + m_status + ", tx:\n" + tx_json(m_tx);
  if (!m_reason.empty())
    text += " (" + m_reason + ")";
  return text;
}

std::string tx_sum_overflow::to_string() const
{
  std::string text = transfer_error::to_string() + ", fee = " + cryptonote::print_money(m_fee) + ", destinations:";
  for (const cryptonote::tx_destination_entry &dst : m_destinations)
    text += "\n" + cryptonote::print_money(dst.amount) + " -> " +
            cryptonote::get_account_address_as_str(m_nettype, dst.is_subaddress, dst.addr);
  return text;
}

tx_too_big::tx_too_big(std::string &&location, const cryptonote::transaction &tx, std::uint64_t tx_weight_limit)
    : transfer_error(std::move(location), "transaction is too big"), m_tx(tx), m_tx_valid(true), m_tx_weight(0),
      m_tx_weight_limit(tx_weight_limit)
{
  // Measured on the stored copy, so the weight and the transaction shown in the log belong
  // together.
  m_tx_weight = cryptonote::get_transaction_weight(m_tx);
}

std::string tx_too_big::to_string() const
{
  std::string text = transfer_error::to_string() + ", tx_weight_limit = " + std::to_string(m_tx_weight_limit) +
                     ", tx weight = " + std::to_string(m_tx_weight);
  // After the estimate constructor m_tx is only a default object, so it is left out.
  if (m_tx_valid)
    text += ", tx:\n" + tx_json(m_tx);
  return text;
}

std::string acc_outs_lookup_error::to_string() const
{
  return refresh_error::to_string() + ", tx: " + tx_json(m_tx);
}
} // namespace error
} // namespace tools
