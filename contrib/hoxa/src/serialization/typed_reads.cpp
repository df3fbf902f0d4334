// Typed reads of named values and array elements under the conversion rules.
#include "hoxa/serialization/portable_storage.h"
#include "hoxa/serialization/portable_storage_val_converters.h"
#include "value_kinds.h"

namespace hoxa::serialization
{
// False means that no entry has this name. The visitor does the conversion, and its outcome does
// not affect the result.
template <class K>
bool portable_storage::get_value_as(const std::string &name, K &value, hsection parent, const char *category)
{
  // A null parent stands for the root section.
  if (!parent)
    parent = &m_root;
  const storage_entry *entry = find_storage_entry(name, parent);
  if (!entry)
    return false;
  std::visit(get_value_visitor<K>{value, category}, entry->base());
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
  // An entry holding a single value yields null here and is refused, not treated as an array of
  // one. The null test must stay ahead of the visit, which dereferences arr.
  array_entry *arr = std::get_if<array_entry>(&entry->base());
  if (!arr || !std::visit(get_first_value_visitor<K>{value, category}, arr->base()))
    return nullptr;
  // The handle points into the stored entry and owns nothing, so it is usable only while that
  // entry stays in place.
  return arr;
}

template <class K>
bool portable_storage::get_next_value_as(harray arr, K &value, const char *category)
{
  // A null handle gives false, so the result of a failed first read can be passed straight in.
  return arr && std::visit(get_next_value_visitor<K>{value, category}, arr->base());
}

// The member templates are defined in this source only, so each value kind is instantiated here
// for callers elsewhere.
#define HOXA_KV_INSTANTIATE_READS(K)                                                                                  \
  template bool portable_storage::get_value_as<K>(const std::string &, K &, hsection, const char *);                \
  template portable_storage::harray portable_storage::get_first_value_as<K>(const std::string &, K &, hsection,     \
                                                                            const char *);                         \
  template bool portable_storage::get_next_value_as<K>(harray, K &, const char *);
HOXA_KV_FOR_EACH_VALUE_KIND(HOXA_KV_INSTANTIATE_READS)
#undef HOXA_KV_INSTANTIATE_READS
}  // namespace hoxa::serialization
