// Size, weight and fee of a transaction from its shape alone. Counts reach
// here straight from clients, so every term is computed in checked 64-bit
// arithmetic and a shape that does not fit is refused, not wrapped.
#include "wallet/spend/wallet2_estimate.h"

#include "hoxa/checked_math.h"
#include "logging/log.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
constexpr const char *category = "wallet.wallet2";

[[noreturn]] void refuse_shape()
{
  THROW_WALLET_EXCEPTION(error::wallet_internal_error, "Transaction shape too large to estimate");
}

std::uint64_t mul(std::uint64_t a, std::uint64_t b)
{
  std::uint64_t r;
  if (hoxa::mul_overflows(a, b, r))
    refuse_shape();
  return r;
}

std::uint64_t add(std::uint64_t a, std::uint64_t b)
{
  std::uint64_t r;
  if (hoxa::add_overflows(a, b, r))
    refuse_shape();
  return r;
}

// The counts as unsigned values; the ring size is mixin + 1.
struct shape
{
  std::uint64_t inputs;
  std::uint64_t ring;
  std::uint64_t outputs;
};

shape shape_of(int n_inputs, int mixin, int n_outputs)
{
  if (n_inputs < 0 || n_outputs < 0 || mixin < -1)
    refuse_shape();
  return {static_cast<std::uint64_t>(n_inputs), static_cast<std::uint64_t>(static_cast<std::int64_t>(mixin) + 1),
          static_cast<std::uint64_t>(n_outputs)};
}

// Smallest L >= min_l with 2^L >= n.
unsigned log2_ceil(std::uint64_t n, unsigned min_l)
{
  unsigned l = min_l;
  while ((std::uint64_t{1} << l) < n)
    ++l;
  return l;
}

std::uint64_t pre_rct_size(const shape &s, std::size_t extra_size, bool use_view_tags)
{
  return add(add(mul(mul(s.inputs, s.ring), 80), extra_size), use_view_tags ? s.outputs : 0);
}
} // namespace

std::uint64_t estimate_rct_tx_size(int n_inputs, int mixin, int n_outputs, std::size_t extra_size, bool bulletproof,
                                   bool clsag, bool bulletproof_plus, bool use_view_tags)
{
  const shape s = shape_of(n_inputs, mixin, n_outputs);
  std::uint64_t size = 8;
  // 41 bytes per input, 2 more per decoy
  size = add(size, mul(s.inputs, add(mul(2, s.ring), 39)));
  size = add(size, mul(s.outputs, 38));
  size = add(size, extra_size);
  if (bulletproof || bulletproof_plus)
  {
    const std::uint64_t c = bulletproof_plus ? 6 : 9;
    const unsigned l = log2_ceil(s.outputs, 0);
    size = add(size, 32 * (2 * (6 + l) + c) + 3);
  }
  else
    size = add(size, mul(s.outputs, 6176));
  if (clsag)
    size = add(size, mul(mul(s.inputs, 32), add(s.ring, 2)));
  else
    size = add(size, mul(s.inputs, add(mul(64, s.ring), 32)));
  if (use_view_tags)
    size = add(size, s.outputs);
  size = add(size, mul(32, s.inputs));
  size = add(size, mul(8, s.outputs));
  size = add(size, mul(32, s.outputs));
  size = add(size, 4);

  const std::uint64_t saved = mul(32, add(add(mul(mul(2, s.inputs), s.ring), s.inputs), s.outputs));
  MLOG_DEBUG(category, "estimated " << (bulletproof_plus ? "bulletproof plus" : bulletproof ? "bulletproof" : "borromean")
                                    << " rct tx size for " << n_inputs << " inputs with ring size " << s.ring
                                    << " and " << n_outputs << " outputs: " << size << " (" << saved << " saved)");
  return size;
}

std::uint64_t estimate_tx_weight(bool use_rct, int n_inputs, int mixin, int n_outputs, std::size_t extra_size,
                                 bool bulletproof, bool clsag, bool bulletproof_plus, bool use_view_tags)
{
  if (!use_rct)
    return pre_rct_size(shape_of(n_inputs, mixin, n_outputs), extra_size, use_view_tags);
  const std::uint64_t size = estimate_rct_tx_size(n_inputs, mixin, n_outputs, extra_size, bulletproof, clsag,
                                                  bulletproof_plus, use_view_tags);
  if ((!bulletproof && !bulletproof_plus) || n_outputs <= 2)
    return size;
  // The aggregated range proof grows with the log of the outputs; weight
  // charges most of what separate proofs would have cost.
  const std::uint64_t c = bulletproof_plus ? 6 : 9;
  const std::uint64_t base = 32 * (c + 14) / 2;
  const unsigned l = log2_ceil(static_cast<std::uint64_t>(n_outputs), 2);
  const std::uint64_t proof_size = 32 * (c + 2 * (6 + l));
  const std::uint64_t clawback = (base * (std::uint64_t{1} << l) - proof_size) * 4 / 5;
  MLOG_DEBUG(category, "clawback on size " << size << ": " << clawback);
  return add(size, clawback);
}

std::uint64_t wallet2::estimate_fee(bool use_per_byte_fee, bool use_rct, int n_inputs, int mixin, int n_outputs,
                                    std::size_t extra_size, bool bulletproof, bool clsag, bool bulletproof_plus,
                                    bool use_view_tags, std::uint64_t base_fee, std::uint64_t fee_quantization_mask)
{
  if (use_per_byte_fee)
  {
    THROW_WALLET_EXCEPTION_IF(fee_quantization_mask == 0, error::wallet_internal_error,
                              "Invalid fee quantization mask");
    const std::uint64_t weight = estimate_tx_weight(use_rct, n_inputs, mixin, n_outputs, extra_size, bulletproof,
                                                    clsag, bulletproof_plus, use_view_tags);
    const std::uint64_t fee = mul(weight, base_fee);
    return add(fee, fee_quantization_mask - 1) / fee_quantization_mask * fee_quantization_mask;
  }
  const std::uint64_t size =
      use_rct ? estimate_rct_tx_size(n_inputs, mixin, n_outputs, extra_size, bulletproof, clsag, bulletproof_plus,
                                     use_view_tags)
              : pre_rct_size(shape_of(n_inputs, mixin, n_outputs), extra_size, use_view_tags);
  return mul(add(size, 1023) >> 10, base_fee);
}

std::pair<std::uint64_t, std::uint64_t> wallet2::estimate_tx_size_and_weight(bool use_rct, int n_inputs,
                                                                             int ring_size, int n_outputs,
                                                                             std::size_t extra_size)
{
  THROW_WALLET_EXCEPTION_IF(n_inputs <= 0, error::wallet_internal_error, "Invalid n_inputs");
  THROW_WALLET_EXCEPTION_IF(n_outputs < 0, error::wallet_internal_error, "Invalid n_outputs");
  THROW_WALLET_EXCEPTION_IF(ring_size < 0, error::wallet_internal_error, "Invalid ring size");
  if (ring_size == 0)
    ring_size = static_cast<int>(get_min_ring_size());
  if (n_outputs == 1)
    n_outputs = 2;
  const bool bulletproof = use_fork_rules(8, 0);
  const bool bulletproof_plus = use_fork_rules(15, 0);
  const bool clsag = use_fork_rules(13, 0);
  const bool use_view_tags = use_fork_rules(15, 0);
  const int mixin = ring_size - 1;
  const std::uint64_t size =
      use_rct ? estimate_rct_tx_size(n_inputs, mixin, n_outputs, extra_size, bulletproof, clsag, bulletproof_plus,
                                     use_view_tags)
              : pre_rct_size(shape_of(n_inputs, mixin, n_outputs), extra_size, use_view_tags);
  const std::uint64_t weight = estimate_tx_weight(use_rct, n_inputs, mixin, n_outputs, extra_size, bulletproof,
                                                  clsag, bulletproof_plus, use_view_tags);
  return {size, weight};
}
} // namespace tools
