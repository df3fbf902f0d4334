// Failure paths of the field operations.
#include "hoxa/serialization/keyvalue_serialization.h"

#include "kv_log.h"

namespace hoxa::serialization::detail
{
std::string blob_size_text(const std::string &type, std::size_t size, std::size_t stored, const char *name)
{
  return "unserialize_t_val_as_blob: size of " + type + " = " + std::to_string(size) +
         ", but stored blod size = " + std::to_string(stored) + ", value name = " + name;
}

void fail_blob_size(const std::string &type, std::size_t size, std::size_t stored, const char *name)
{
  fail(k_category, blob_size_text(type, size, stored, name));
}

void fail_blob_items(std::size_t stored, std::size_t item_size, const std::string &type)
{
  fail(k_category, "size in blob " + std::to_string(stored) + " not have not zero modulo for sizeof(value_type) = " +
                       std::to_string(item_size) + ", type " + type);
}
}  // namespace hoxa::serialization::detail
