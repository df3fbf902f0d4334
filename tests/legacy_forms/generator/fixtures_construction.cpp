/*
 * Registers fixtures for the records used in building and signing transactions, each a sample
 * value saved over a range of class versions.
 */
#include "legacy_forms/generator/fixtures.h"

namespace fixture_gen
{
void add_construction(fixture_list &out)
{
  add_versions<0, 2>(out, "prunable", fixture_sample::prunable(false));
  // Kept as a separate fixture because the sample fills either the range signatures or the two
  // bulletproof kinds, not both.
  add_versions<0, 2>(out, "prunable_range_sigs", fixture_sample::prunable(true));
  add_versions<0, 1>(out, "source_entry", fixture_sample::source());
  add_versions<0, 1>(out, "multisig_out", fixture_sample::multisig_out());
  add_versions<0, 1>(out, "multisig_sig", fixture_sample::multisig_sig());
  add_versions<0, 4>(out, "construction_data", fixture_sample::construction());
  add_versions<0, 3>(out, "pending_tx", fixture_sample::pending());
}
} // namespace fixture_gen
