// The tree's operations: finding, creating, overwriting and walking entries,
// sections and arrays.
#include "hoxa/serialization/portable_storage.h"

#include "hoxa/serialization/type_names.h"
#include "hoxa/wiping_allocator.h"
#include "kv_log.h"
#include "value_kinds.h"

namespace hoxa::serialization
{
using detail::guarded;
using detail::k_category;

portable_storage::~portable_storage() = default;

storage_entry *portable_storage::find_storage_entry(const std::string &name, hsection sec)
{
  if (!sec)
    return nullptr;
  auto it = sec->entries.find(name);
  return it == sec->entries.end() ? nullptr : &it->second;
}

bool portable_storage::get_value(const std::string &name, storage_entry &out, hsection parent)
{
  if (!parent)
    parent = &m_root;
  storage_entry *entry = find_storage_entry(name, parent);
  if (!entry)
    return false;
  out = *entry;
  return true;
}

bool portable_storage::set_entry(const std::string &name, storage_entry &&value, hsection parent,
                                 const char *category)
{
  return guarded("portable_storage::template<>set_value", category, false, [&] {
    if (!parent)
      parent = &m_root;
    // One search finds the entry or the place of a new one.
    auto &entries = parent->entries;
    const auto it = entries.lower_bound(name);
    if (it != entries.end() && it->first == name)
    {
      it->second = std::move(value);
      return true;
    }
    if (name.empty())
      return false;
    return guarded("portable_storage::insert_new_entry_get_storage_entry", category, false, [&] {
      entries.emplace_hint(it, name, std::move(value));
      return true;
    });
  });
}

storage_entry *portable_storage::insert_new_entry_get_storage_entry(const std::string &name, hsection sec,
                                                                    storage_entry &&entry, const char *category)
{
  return guarded("portable_storage::insert_new_entry_get_storage_entry", category,
                 static_cast<storage_entry *>(nullptr), [&]() -> storage_entry * {
                   if (!sec || name.empty())
                     return nullptr;
                   return &sec->entries.emplace(name, std::move(entry)).first->second;
                 });
}

portable_storage::hsection portable_storage::insert_new_section(const std::string &name, hsection sec)
{
  return guarded("portable_storage::insert_new_section", k_category, hsection(nullptr), [&]() -> hsection {
    storage_entry *entry = insert_new_entry_get_storage_entry(name, sec, make_entry(section()));
    if (!entry)
      return nullptr;
    return &std::get<section>(entry->base());
  });
}

portable_storage::hsection portable_storage::open_section(const std::string &name, hsection parent,
                                                          bool create_if_notexist)
{
  return guarded("portable_storage::open_section", k_category, hsection(nullptr), [&]() -> hsection {
    if (!parent)
      parent = &m_root;
    storage_entry *entry = find_storage_entry(name, parent);
    if (!entry)
      return create_if_notexist ? insert_new_section(name, parent) : nullptr;
    if (section *sec = std::get_if<section>(&entry->base()))
      return sec;
    if (!create_if_notexist)
      return nullptr;
    *entry = make_entry(section());
    return &std::get<section>(entry->base());
  });
}

portable_storage::harray portable_storage::get_first_section(const std::string &name, hsection &child,
                                                             hsection parent)
{
  return guarded("portable_storage::get_first_section", k_category, harray(nullptr), [&]() -> harray {
    if (!parent)
      parent = &m_root;
    storage_entry *entry = find_storage_entry(name, parent);
    if (!entry)
      return nullptr;
    array_entry *arr = std::get_if<array_entry>(&entry->base());
    if (!arr || !arr->is_section_list())
      return nullptr;
    section *first = arr->sections()->get_first_item();
    if (!first)
      return nullptr;
    child = first;
    return arr;
  });
}

bool portable_storage::get_next_section(harray arr, hsection &child)
{
  return guarded("portable_storage::get_next_section", k_category, false, [&] {
    if (!arr || !arr->is_section_list())
      return false;
    child = arr->sections()->get_next_item();
    return child != nullptr;
  });
}

portable_storage::harray portable_storage::insert_first_section(const std::string &name, hsection &child,
                                                                hsection parent)
{
  return guarded("portable_storage::insert_first_section", k_category, harray(nullptr), [&]() -> harray {
    if (!parent)
      parent = &m_root;
    storage_entry *entry = find_storage_entry(name, parent);
    if (!entry)
    {
      entry = insert_new_entry_get_storage_entry(name, parent, storage_entry(make_array<section>()));
      if (!entry)
        return nullptr;
    }
    array_entry *arr = std::get_if<array_entry>(&entry->base());
    if (!arr)
    {
      *entry = storage_entry(make_array<section>());
      arr = &std::get<array_entry>(entry->base());
    }
    if (!arr->is_section_list())
      *arr = make_array<section>();
    child = &arr->sections()->insert_first_item(section());
    return arr;
  });
}

bool portable_storage::insert_next_section(harray arr, hsection &child)
{
  return guarded("portable_storage::insert_next_section", k_category, false, [&] {
    if (!arr)
      return false;
    if (!arr->is_section_list())
    {
      const std::string type = std::visit(
          [](const auto &list) { return type_name<std::decay_t<decltype(list)>>(); }, arr->base());
      MLOG_ERROR(k_category, "unexpected type(not 'section') in insert_next_section, type: " << type);
      return false;
    }
    child = &arr->sections()->insert_next_item(section());
    return true;
  });
}

template <class K>
portable_storage::harray portable_storage::insert_first_value_as(const std::string &name, K &&value, hsection parent,
                                                                 const char *category)
{
  return guarded("portable_storage::insert_first_value", category, harray(nullptr), [&]() -> harray {
    if (!parent)
      parent = &m_root;
    storage_entry *entry = find_storage_entry(name, parent);
    if (!entry)
    {
      entry = insert_new_entry_get_storage_entry(name, parent, storage_entry(make_array<K>()), category);
      if (!entry)
        return nullptr;
    }
    array_entry *arr = std::get_if<array_entry>(&entry->base());
    if (!arr)
    {
      *entry = storage_entry(make_array<K>());
      arr = &std::get<array_entry>(entry->base());
    }
    if (arr->index() != array_index_v<K>)
      *arr = make_array<K>();
    std::get<array_index_v<K>>(arr->base()).insert_first_item(std::move(value));
    return arr;
  });
}

template <class K>
bool portable_storage::insert_next_value_as(harray arr, K &&value, const char *category)
{
  return guarded("portable_storage::insert_next_value", category, false, [&] {
    if (!arr)
      return false;
    if (arr->index() != array_index_v<K>)
    {
      MLOG_ERROR(category, "unexpected type in insert_next_value: " << type_name<array_entry_t<K>>());
      return false;
    }
    std::get<array_index_v<K>>(arr->base()).insert_next_item(std::move(value));
    return true;
  });
}

#define HOXA_KV_INSTANTIATE_INSERT(K)                                                                              \
  template portable_storage::harray portable_storage::insert_first_value_as<K>(const std::string &, K &&, hsection, \
                                                                               const char *);                      \
  template bool portable_storage::insert_next_value_as<K>(harray, K &&, const char *);
HOXA_KV_FOR_EACH_VALUE_KIND(HOXA_KV_INSTANTIATE_INSERT)
#undef HOXA_KV_INSTANTIATE_INSERT

namespace
{
void wipe_list(array_entry &list) noexcept
{
  if (auto *texts = std::get_if<array_entry_t<std::string>>(&list.base()))
    for (std::string &text : texts->items)
      wipe_string(text);
  else if (auto *sections = list.sections())
    for (section &sec : sections->items)
      wipe_strings(sec);
  else if (auto *lists = std::get_if<array_entry_t<array_entry>>(&list.base()))
    for (array_entry &inner : lists->items)
      wipe_list(inner);
}
}  // namespace

void wipe_strings(section &sec) noexcept
{
  for (auto &named : sec.entries)
  {
    storage_entry &entry = named.second;
    if (auto *text = std::get_if<std::string>(&entry.base()))
      wipe_string(*text);
    else if (auto *inner = std::get_if<section>(&entry.base()))
      wipe_strings(*inner);
    else if (auto *list = std::get_if<array_entry>(&entry.base()))
      wipe_list(*list);
  }
}
}  // namespace hoxa::serialization
