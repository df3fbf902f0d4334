/*
 * Works out a transaction's serialised size, its weight, its fee and its amount totals. The weight
 * starts from the blob size and, for bulletproof types, adds a clawback that charges for proofs
 * covering more than two outputs; a pruned transaction first gets the size of its removed parts
 * added back. Fees come from a field or from inputs minus outputs, depending on the version.
 * Refusals take three forms: a false result, the value weight_refused, or an exception that is
 * logged before it is thrown.
 */
#include <stdexcept>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/format_text.h"
#include "serialization/cryptonote_types.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr char category[] = "cn";
// Callers get this in place of a weight, so they must compare with it before adding to the result.
// As the highest uint64_t, it exceeds a smaller weight limit without a special case.
constexpr uint64_t weight_refused = UINT64_MAX;
constexpr size_t max_outputs = 16;

[[noreturn]] void throw_warning(const std::string &message)
{
  MLOG_WARNING(category, message);
  throw std::runtime_error(message);
}

// The test subtracts from the maximum instead of adding, because the sum itself would already have
// wrapped.
uint64_t add_weight(uint64_t weight, uint64_t more)
{
  if (weight > UINT64_MAX - more)
    throw_warning("Weight overflow");
  return weight + more;
}

bool is_plus(uint8_t type) { return type == rct::type_bulletproof_plus; }

// Rounds up: 3 gives 2 and 4 gives 2, while 0 and 1 both give 0.
unsigned log2_ceil(size_t n)
{
  unsigned k = 0;
  while ((size_t(1) << k) < n)
    ++k;
  return k;
}

// Sums of input amounts, refusing anything but key inputs; the overflow flag
// tells whether the running sum wrapped.
bool sum_key_inputs(const transaction &tx, uint64_t &sum, bool &overflow)
{
  sum = 0;
  overflow = false;
  for (const txin_v &in : tx.vin)
  {
    const txin_to_key *k = std::get_if<txin_to_key>(&in);
    if (!k)
    {
      MLOG_ERROR(category, "wrong variant type: " << alternative_name(in) << ", expected "
                                                  << typeid(txin_to_key).name());
      return false;
    }
    // The flag has to be set before the addition, while the old sum is known. It stays set once
    // raised, and the loop goes on so that later inputs still have their type checked.
    overflow |= sum > UINT64_MAX - k->amount;
    sum += k->amount;
  }
  return true;
}
}  // namespace

uint64_t get_transaction_blob_size(const transaction &tx)
{
  // The size is cached in the transaction even through a const reference. Code that changes a
  // transaction must clear the flag, or the old size is returned.
  if (!tx.blob_size_valid)
  {
    blobdata blob;
    t_serializable_object_to_blob(tx, blob);
    tx.blob_size = blob.size();
    tx.blob_size_valid = true;
  }
  if (!tx.blob_size_valid)
  {
    MLOG_ERROR(category, "BUG: blob size valid not set");
    throw std::runtime_error("BUG: blob size valid not set");
  }
  return tx.blob_size;
}

// A proof grows with the logarithm of the output count while verification grows faster, so part of
// the saving is charged as weight. With bulletproof plus and 4 padded outputs, 320 * 4 = 1280 less
// a size of 704 leaves 576, and four fifths of that is 460.
uint64_t get_transaction_weight_clawback(const transaction &tx, size_t n_padded_outputs)
{
  if (n_padded_outputs <= 2)
    return 0;
  if (tx.vout.size() > max_outputs)
    throw_warning("maximum number of outputs is " + std::to_string(max_outputs) + " per transaction");
  const bool plus = is_plus(tx.rct_signatures.type);
  // This is half the size of a two-output proof: 32 * (6 + 14) = 640 for plus and 32 * (9 + 14) =
  // 736 otherwise.
  const uint64_t bp_base = plus ? 320 : 368;
  const uint64_t nlr = 6 + log2_ceil(n_padded_outputs);
  const uint64_t bp_size = 32 * ((plus ? 6 : 9) + 2 * nlr);
  // The difference below is unsigned and would wrap if the proof were larger than the base cost.
  if (bp_base * n_padded_outputs < bp_size)
    throw_warning("Invalid bulletproof clawback: bp_base " + std::to_string(bp_base) + ", n_padded_outputs " +
                  std::to_string(n_padded_outputs) + ", bp_size " + std::to_string(bp_size));
  // Multiplying before dividing keeps the rounding loss below one unit.
  return (bp_base * n_padded_outputs - bp_size) * 4 / 5;
}

uint64_t get_transaction_weight(const transaction &tx, size_t blob_size)
{
  if (tx.pruned)
  {
    MLOG_ERROR(category, "get_transaction_weight does not support pruned txes");
    return weight_refused;
  }
  if (tx.version < 2)
    return blob_size;
  const uint8_t type = tx.rct_signatures.type;
  // The range test relies on the bulletproof types having consecutive numbers; a new type outside
  // it would be weighed by its blob size alone.
  if (type < rct::type_bulletproof || type > rct::type_bulletproof_plus)
    return blob_size;
  // The count comes from the proofs, which are padded to a power of two, and not from vout.size().
  const uint64_t n_padded = is_plus(type) ? rct::n_bulletproof_plus_max_amounts(tx.rct_signatures.p.bulletproofs_plus)
                                          : rct::n_bulletproof_max_amounts(tx.rct_signatures.p.bulletproofs);
  return add_weight(blob_size, get_transaction_weight_clawback(tx, n_padded));
}

uint64_t get_transaction_weight(const transaction &tx)
{
  size_t blob_size;
  // A cached size is used, but a newly computed one is not stored, unlike in
  // get_transaction_blob_size.
  if (tx.blob_size_valid)
    blob_size = tx.blob_size;
  else
  {
    blobdata blob;
    t_serializable_object_to_blob(tx, blob);
    blob_size = blob.size();
  }
  return get_transaction_weight(tx, blob_size);
}

// Rebuilds the weight of the full transaction from its pruned form. For bulletproof plus with 2
// outputs and one input of ring size 16, it adds 1 + 642 + 576 + 32 = 1251 to the blob size, and
// the clawback is 0.
uint64_t get_pruned_transaction_weight(const transaction &tx)
{
  const auto refuse = [](const char *message) {
    MLOG_ERROR(category, message);
    return weight_refused;
  };
  if (!tx.pruned)
    return refuse("get_pruned_transaction_weight does not support non pruned txes");
  if (tx.version < 2)
    return refuse("get_pruned_transaction_weight does not support v1 txes");
  const uint8_t type = tx.rct_signatures.type;
  if (type != rct::type_bulletproof_compact && type != rct::type_clsag && type != rct::type_bulletproof_plus)
    return refuse("Unsupported rct_signatures type in get_pruned_transaction_weight");
  // This also refuses a first input of another kind, since the ring size is read from it below.
  if (tx.vin.empty() || !std::holds_alternative<txin_to_key>(tx.vin[0]))
    return refuse("empty vin");

  // Three outputs give k = 2, hence nlr = 8 and a padded count of 1 << 2 = 4 for the clawback.
  const unsigned k = log2_ceil(tx.vout.size());
  const uint64_t nlr = k + 6;
  // The first input's ring size is applied to all m inputs.
  const uint64_t ring = std::get<txin_to_key>(tx.vin[0]).key_offsets.size();
  const uint64_t m = tx.vin.size();
  blobdata blob;
  t_serializable_object_to_blob(tx, blob);
  uint64_t weight = blob.size();
  weight += 1;
  weight += 32 * ((is_plus(type) ? 6 : 9) + 2 * nlr) + 2;
  // A CLSAG takes one 32-byte element per ring member plus two, the older form two per member plus
  // one. At ring size 16 that is 576 against 1056 bytes per input.
  if (type == rct::type_clsag || type == rct::type_bulletproof_plus)
    weight += m * (ring + 2) * 32;
  else
    weight += m * (ring * 64 + 32);
  weight += 32 * m;
  return add_weight(weight, get_transaction_weight_clawback(tx, size_t(1) << k));
}

bool get_tx_fee(const transaction &tx, uint64_t &fee)
{
  // Version 3 must be tested before the wider test below, which would otherwise answer with
  // txnFee.
  if (tx.version == 3)
  {
    fee = tx.staking_fee;
    return true;
  }
  if (tx.version > 1)
  {
    fee = tx.rct_signatures.txnFee;
    return true;
  }
  uint64_t amount_in = 0;
  for (const txin_v &in : tx.vin)
  {
    const txin_to_key *k = std::get_if<txin_to_key>(&in);
    if (!k)
    {
      MLOG_ERROR(category, "unexpected type id in transaction");
      return false;
    }
    amount_in += k->amount;
  }
  const uint64_t amount_out = get_outs_money_amount(tx);
  // Equal sums pass and give a fee of 0.
  if (amount_in < amount_out)
  {
    MLOG_ERROR(category, "transaction spend (" << amount_in << ") more than it has (" << amount_out << ")");
    return false;
  }
  fee = amount_in - amount_out;
  return true;
}

// Returns 0 for a refused transaction as well as for a zero fee; the overload with a bool result
// tells them apart.
uint64_t get_tx_fee(const transaction &tx)
{
  uint64_t fee = 0;
  return get_tx_fee(tx, fee) ? fee : 0;
}

// The overflow flag is dropped here, so money is the sum modulo 2^64; check_inputs_overflow
// reports a wrap.
bool get_inputs_money_amount(const transaction &tx, uint64_t &money)
{
  bool overflow;
  return sum_key_inputs(tx, money, overflow);
}

uint64_t get_outs_money_amount(const transaction &tx)
{
  uint64_t sum = 0;
  for (const tx_out &o : tx.vout)
    sum += o.amount;
  return sum;
}

// Also false when an input is not a key input, so false does not by itself mean overflow.
bool check_inputs_overflow(const transaction &tx)
{
  uint64_t sum;
  bool overflow;
  return sum_key_inputs(tx, sum, overflow) && !overflow;
}

bool check_outs_overflow(const transaction &tx)
{
  uint64_t sum = 0;
  for (const tx_out &o : tx.vout)
  {
    if (sum > UINT64_MAX - o.amount)
      return false;
    sum += o.amount;
  }
  return true;
}

// Inputs and outputs are summed separately; whether the outputs exceed the inputs is not tested
// here.
bool check_money_overflow(const transaction &tx) { return check_inputs_overflow(tx) && check_outs_overflow(tx); }
}  // namespace cryptonote
