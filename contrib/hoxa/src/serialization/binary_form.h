// Output of the binary writer, and the writer's entry points for each output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hoxa/serialization/portable_storage.h"

namespace hoxa::serialization::detail
{
struct string_sink
{
  std::string &bytes;
  void write(const uint8_t *data, std::size_t n) { bytes.append(reinterpret_cast<const char *>(data), n); }
};

template <class Stream>
void pack_varint(Stream &out, std::size_t value);
template <class Stream>
void pack_entry_to_buff(Stream &out, const section &sec);
template <class Stream>
void write_document(Stream &out, const section &root);

// Replaces root with the document; false after logging when it is refused.
bool load_binary_document(section &root, const uint8_t *data, std::size_t size,
                          const portable_storage::limits_t *limits, std::string *what);
}  // namespace hoxa::serialization::detail
