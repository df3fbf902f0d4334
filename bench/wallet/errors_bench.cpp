// Throwing a wallet exception through the throw convention at log level 0,
// beside the anchor: a bare std::runtime_error with the same message. At
// level 0 the throw function's record is dropped, so nothing is built for
// the log and the two should cost about the same.
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "hoxa/mlog.h"
#include "wallet/wallet_errors.h"

namespace
{
const std::string message = "Unable to get output public key from output";

void set_level_0()
{
  static const bool done = [] {
    mlog_set_log_level(0);
    // The site record is measured elsewhere; here only the throw function's
    // own log decision counts.
    mlog_set_categories("+bench.wallet:FATAL");
    return true;
  }();
  (void)done;
}

// A condition the compiler cannot fold away.
bool fails(benchmark::State &state) { return state.iterations() != static_cast<benchmark::IterationCount>(-1); }

void anchor_runtime_error(benchmark::State &state)
{
  set_level_0();
  for (auto _ : state)
  {
    try
    {
      if (fails(state))
        throw std::runtime_error(message);
    }
    catch (const std::runtime_error &e)
    {
      benchmark::DoNotOptimize(e.what());
    }
  }
}
BENCHMARK(anchor_runtime_error);

void wallet_internal_error_through_convention(benchmark::State &state)
{
  set_level_0();
  for (auto _ : state)
  {
    try
    {
      THROW_WALLET_EXCEPTION_IF_CAT("bench.wallet", fails(state), tools::error::wallet_internal_error, message);
    }
    catch (const tools::error::wallet_internal_error &e)
    {
      benchmark::DoNotOptimize(e.what());
    }
  }
}
BENCHMARK(wallet_internal_error_through_convention);
} // namespace

namespace
{
// What the throw would cost if the diagnostic text were built every time.
void wallet_internal_error_with_diagnostic_text(benchmark::State &state)
{
  set_level_0();
  for (auto _ : state)
  {
    try
    {
      THROW_WALLET_EXCEPTION_IF_CAT("bench.wallet", fails(state), tools::error::wallet_internal_error, message);
    }
    catch (const tools::error::wallet_internal_error &e)
    {
      std::string text = e.to_string();
      benchmark::DoNotOptimize(text.data());
    }
  }
}
BENCHMARK(wallet_internal_error_with_diagnostic_text);
} // namespace

namespace
{
// A class whose diagnostic text holds a whole transaction as JSON: the
// difference between these two is what the dropped record saves.
cryptonote::transaction bench_tx()
{
  cryptonote::transaction tx;
  tx.version = 1;
  for (std::uint64_t i = 0; i < 16; ++i)
    tx.vin.push_back(cryptonote::txin_gen{i});
  return tx;
}

void tx_rejected_through_convention(benchmark::State &state, bool build_text)
{
  set_level_0();
  const cryptonote::transaction tx = bench_tx();
  const std::string status = "Failed";
  for (auto _ : state)
  {
    try
    {
      THROW_WALLET_EXCEPTION_IF_CAT("bench.wallet", fails(state), tools::error::tx_rejected, tx, status, status);
    }
    catch (const tools::error::tx_rejected &e)
    {
      if (build_text)
      {
        std::string text = e.to_string();
        benchmark::DoNotOptimize(text.data());
      }
      benchmark::DoNotOptimize(e.what());
    }
  }
}
BENCHMARK_CAPTURE(tx_rejected_through_convention, text_dropped, false);
BENCHMARK_CAPTURE(tx_rejected_through_convention, text_built, true);
} // namespace
