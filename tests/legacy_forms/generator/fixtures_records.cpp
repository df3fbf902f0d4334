/*
 * Registers fixtures for the wallet's stored records over their class versions, and a second group
 * whose sample values are altered to break an index bound or a length match.
 */
#include "legacy_forms/generator/fixtures.h"

namespace fixture_gen
{
void add_records(fixture_list &out)
{
  add_versions<0, 12>(out, "owned_output", fixture_sample::transfer(0x20));
  add_versions<16, 18>(out, "address_book", fixture_sample::address_book(true));
  // Without an id, versions 16 and 17 store an all-zero hash in the id's place, while 18 stores a
  // false flag and no id.
  add_versions<16, 18>(out, "address_book_no_id", fixture_sample::address_book(false));
  add_versions<0, 5>(out, "payment", fixture_sample::payment(0x90));
  tools::wallet2_records::pool_payment_details pool;
  pool.m_pd = fixture_sample::payment(0x91);
  pool.m_double_spend_seen = true;
  add_versions<0, 1>(out, "pool_payment", pool);
  add_versions<0, 8>(out, "unconfirmed_transfer", fixture_sample::unconfirmed());
  add_versions<0, 6>(out, "confirmed_transfer", fixture_sample::confirmed());
  add_versions<0, 2>(out, "destination", fixture_sample::destination());
}

void add_damaged(fixture_list &out)
{
  tools::wallet2_records::transfer_details past = fixture_sample::transfer(0x20);
  // The sample transaction has outputs 0 and 1, so 2 is the first index past the end.
  past.m_internal_output_index = 2;
  add_versions<0, 0>(out, "owned_output_index_past", past);
  cryptonote::tx_source_entry source = fixture_sample::source();
  source.real_output = 2;
  add_versions<1, 1>(out, "source_entry_real_output_past", source);
  rct::multisig_out mismatch = fixture_sample::multisig_out();
  // Leaves one key in mu_p against two in c.
  mismatch.mu_p.pop_back();
  add_versions<1, 1>(out, "multisig_out_mu_p_mismatch", mismatch);
}
} // namespace fixture_gen
