// Typed reads of named values and array elements under the conversion rules.
#include "hoxa/serialization/portable_storage.h"
#include "hoxa/serialization/portable_storage_val_converters.h"

namespace hoxa::serialization
{
namespace
{
template <class K>
void convert_entry(const storage_entry &entry, K &dst, const char *category)
{
  std::visit([&](const auto &v) { convert_value(v, dst, category); }, entry.base());
}

// Takes the next element of any list (the first when first is set) and
// converts it; the cursor moves before the conversion runs.
template <class K>
bool convert_element(array_entry &arr, K &dst, bool first, const char *category)
{
  return std::visit(
      [&](auto &list) {
        auto *item = first ? list.get_first_item() : list.get_next_item();
        if (!item)
          return false;
        convert_value(*item, dst, category);
        return true;
      },
      arr.base());
}
}  // namespace

template <class K>
bool portable_storage::get_value_as(const std::string &name, K &value, hsection parent, const char *category)
{
  if (!parent)
    parent = &m_root;
  const storage_entry *entry = find_storage_entry(name, parent);
  if (!entry)
    return false;
  convert_entry(*entry, value, category);
  return true;
}

template <class K>
portable_storage::harray portable_storage::get_first_value_as(const std::string &name, K &value, hsection parent,
                                                              const char *category)
{
  if (!parent)
    parent = &m_root;
  storage_entry *entry = find_storage_entry(name, parent);
  if (!entry)
    return nullptr;
  array_entry *arr = std::get_if<array_entry>(&entry->base());
  if (!arr || !convert_element(*arr, value, true, category))
    return nullptr;
  return arr;
}

template <class K>
bool portable_storage::get_next_value_as(harray arr, K &value, const char *category)
{
  return arr && convert_element(*arr, value, false, category);
}

#define HOXA_KV_INSTANTIATE_READS(K)                                                                                  \
  template bool portable_storage::get_value_as<K>(const std::string &, K &, hsection, const char *);                \
  template portable_storage::harray portable_storage::get_first_value_as<K>(const std::string &, K &, hsection,     \
                                                                            const char *);                         \
  template bool portable_storage::get_next_value_as<K>(harray, K &, const char *);
HOXA_KV_INSTANTIATE_READS(uint64_t)
HOXA_KV_INSTANTIATE_READS(uint32_t)
HOXA_KV_INSTANTIATE_READS(uint16_t)
HOXA_KV_INSTANTIATE_READS(uint8_t)
HOXA_KV_INSTANTIATE_READS(int64_t)
HOXA_KV_INSTANTIATE_READS(int32_t)
HOXA_KV_INSTANTIATE_READS(int16_t)
HOXA_KV_INSTANTIATE_READS(int8_t)
HOXA_KV_INSTANTIATE_READS(double)
HOXA_KV_INSTANTIATE_READS(bool)
HOXA_KV_INSTANTIATE_READS(std::string)
#undef HOXA_KV_INSTANTIATE_READS
}  // namespace hoxa::serialization
