/*
 * Answers the cold-signing calls from two tables filled by can(): the aux string leads to a
 * record, and that record's tx_key_data leads to the keys.
 */
#include "test_cold_device.h"

namespace hwtest
{
test_cold_device::test_cold_device() { report_protocol(PROTOCOL_COLD); }

void test_cold_device::can(const std::string &aux, const hw::tx_key_aux_record &record,
                           std::vector<crypto::secret_key> keys)
{
  m_records[aux] = record;
  // Two records with equal tx_key_data share one entry, so the later keys replace the earlier
  // ones.
  m_keys[record.tx_key_data] = std::move(keys);
}

void test_cold_device::parse_tx_key_aux(hw::tx_key_aux_record &record, const std::string &aux)
{
  cold_calls.push_back("parse:" + aux);
  const auto found = m_records.find(aux);
  // An unknown aux gives an empty record, not an error.
  record = found == m_records.end() ? hw::tx_key_aux_record{} : found->second;
}

void test_cold_device::recover_tx_keys(std::vector<crypto::secret_key> &tx_keys, const hw::tx_key_aux_record &record,
                                       const crypto::secret_key &view_key_priv)
{
  cold_calls.push_back("recover:" + record.tx_key_data);
  recovered_from.push_back(record);
  view_keys_seen.push_back(view_key_priv);
  const auto found = m_keys.find(record.tx_key_data);
  tx_keys = found == m_keys.end() ? std::vector<crypto::secret_key>{} : found->second;
}
}  // namespace hwtest
