#define HOXA_KV_LOG_CATEGORY "miner"

#include <cstdint>

#include "cryptonote_basic/miner_internal.h"
#include "hoxa/file_io_utils.h"
#include "hoxa/serialization/keyvalue_serialization.h"

namespace cryptonote::miner_detail
{
namespace
{
// The file's form; the miner itself keeps the index in an atomic.
struct config_record
{
  std::uint64_t current_extra_message_index = 0;

  HOXA_KV_MAP_BEGIN
  HOXA_KV(current_extra_message_index)
  HOXA_KV_MAP_END
};
} // namespace

bool load_config(miner::miner_config &config, const std::string &path)
{
  std::string text;
  if (!hoxa::file_io_utils::load_file_to_string(path, text))
    return false;
  config_record record;
  record.current_extra_message_index = config.current_extra_message_index.load();
  if (!hoxa::serialization::load_t_from_json(record, text))
    return false;
  config.current_extra_message_index = record.current_extra_message_index;
  return true;
}

bool store_config(const miner::miner_config &config, const std::string &path)
{
  config_record record;
  record.current_extra_message_index = config.current_extra_message_index.load();
  std::string text;
  if (!hoxa::serialization::store_t_to_json(record, text, 0, true))
    return false;
  return hoxa::file_io_utils::save_string_to_file(path, text);
}
} // namespace cryptonote::miner_detail
