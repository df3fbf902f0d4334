// A transport message's JSON form over arbitrary text. Whatever reads must
// come back field for field through its own JSON form.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hoxa/serialization/keyvalue_serialization.h"
#include "logging/loggers.h"
#include "wallet/multisig/mms/transport_message.h"

namespace
{
// Compares raw memory, so it suits only fixed-size types without padding or pointers. Strings must
// be compared with ==.
template <class T> bool same_bytes(const T &a, const T &b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

// Returns false both for text that is not JSON and for JSON whose fields do not load into the
// message.
bool read(const std::string &json, hoxa::misc_utils::struct_init<mms::transport_message_t> &m)
{
  hoxa::serialization::portable_storage stg;
  return stg.load_from_json(json) && m.load(stg);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  // A static initialiser runs once per process, so the log setting is not repeated for each input.
  static const bool quiet = (el::Loggers::setCategories("*:FATAL"), true);
  (void)quiet;
  hoxa::misc_utils::struct_init<mms::transport_message_t> m;
  // Refusing arbitrary text is a normal outcome, so the run just ends.
  if (!read(std::string(reinterpret_cast<const char *>(data), size), m))
    return 0;

  hoxa::serialization::portable_storage stg;
  m.store(stg);
  std::string json;
  stg.dump_as_json(json, 0, true);
  hoxa::misc_utils::struct_init<mms::transport_message_t> back;
  // Here a failed read is an error, because the text was produced from a message that had already
  // been accepted.
  if (!read(json, back))
    std::abort();
  // Keys, addresses, iv, hash and signature are compared as bytes, the strings and numbers by
  // value. A field added to the message needs a line here, or its loss would go unnoticed.
  const bool same = same_bytes(m.source_ostrel_address, back.source_ostrel_address) &&
                    m.source_transport_address == back.source_transport_address &&
                    same_bytes(m.destination_ostrel_address, back.destination_ostrel_address) &&
                    m.destination_transport_address == back.destination_transport_address &&
                    same_bytes(m.iv, back.iv) && same_bytes(m.encryption_public_key, back.encryption_public_key) &&
                    m.timestamp == back.timestamp && m.type == back.type && m.subject == back.subject &&
                    m.content == back.content && same_bytes(m.hash, back.hash) &&
                    same_bytes(m.signature, back.signature) && m.round == back.round &&
                    m.signature_count == back.signature_count && m.transport_id == back.transport_id;
  if (!same)
    std::abort();
  return 0;
}
