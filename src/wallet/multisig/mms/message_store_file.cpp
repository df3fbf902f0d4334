// The store's file: a small outer record with an IV around the whole store,
// enciphered under a key from the wallet's view secret key. Written to a
// temporary and renamed over the old file; read into a fresh store that only
// replaces this one when the whole file was good.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <boost/filesystem.hpp>

#include "common/file_util.h"
#include "crypto/chacha.h"
#include "crypto/pow/slow_hash.h"
#include "hoxa/file_io_utils.h"
#include "hoxa/memwipe.h"
#include "logging/log.h"
#include "serialization/serialization.h"
#include "wallet/files/wallet_names.h"
#include "wallet/multisig/mms/message_store_internal.h"
#include "wallet/wallet_errors.h"
#include "wallet/wipe_on_exit.h"

namespace mms
{
namespace
{
using serialization::binary_archive;

// Strings and counts are read without copying more than the input holds.
bool read_string(binary_archive<false> &ar, std::string &s) { return serialization::do_serialize(ar, s); }
// Writes the length before the bytes, the counterpart of read_string, so embedded zero bytes in
// message contents survive.
void write_string(binary_archive<true> &ar, const std::string &s) { serialization::write_counted_bytes(ar, s.data(), s.size()); }

// Returns the archive's state after each read, so the readers below can chain fields with && and
// stop at the first bad one.
template <class T> bool read_varint(binary_archive<false> &ar, T &v)
{
  ar.serialize_uvarint(v);
  return ar.good();
}

// The number goes straight into the enum. Each enum has a fixed 32-bit base type, so one that
// matches no listed value is kept as it is, and a switch over such a field needs a default branch.
template <class E> bool read_enum(binary_archive<false> &ar, E &v)
{
  std::uint32_t raw = 0;
  ar.serialize_uvarint(raw);
  v = static_cast<E>(raw);
  return ar.good();
}

// Copies raw bytes, so T must be a plain fixed-size type such as a hash, key or IV, never one that
// holds pointers.
template <class T> bool read_blob(binary_archive<false> &ar, T &v)
{
  ar.serialize_blob(&v, sizeof(T));
  return ar.good();
}

// The order of these calls is the file layout. read_message must follow it field by field, and a
// field added to one side alone shifts everything after it. The leading 0 is the record's version.
void write_message(binary_archive<true> &ar, const message &m)
{
  ar.serialize_uvarint(std::uint32_t(0));
  ar.serialize_uvarint(m.id);
  ar.serialize_uvarint(static_cast<std::uint32_t>(m.type));
  ar.serialize_uvarint(static_cast<std::uint32_t>(m.direction));
  write_string(ar, m.content);
  ar.serialize_uvarint(m.created);
  ar.serialize_uvarint(m.modified);
  ar.serialize_uvarint(m.sent);
  ar.serialize_uvarint(m.signer_index);
  ar.serialize_blob(&m.hash, sizeof(m.hash));
  ar.serialize_uvarint(static_cast<std::uint32_t>(m.state));
  ar.serialize_uvarint(m.transfer_count);
  ar.serialize_uvarint(m.round);
  ar.serialize_uvarint(m.signature_count);
  write_string(ar, m.transport_id);
}

// Evaluation runs left to right, so the chain reads in exactly the order write_message wrote. On
// failure m is left partly filled; the caller discards the whole snapshot.
bool read_message(binary_archive<false> &ar, message &m)
{
  std::uint32_t version = 0;
  return read_varint(ar, version) && read_varint(ar, m.id) && read_enum(ar, m.type) && read_enum(ar, m.direction) &&
         read_string(ar, m.content) && read_varint(ar, m.created) && read_varint(ar, m.modified) &&
         read_varint(ar, m.sent) && read_varint(ar, m.signer_index) && read_blob(ar, m.hash) &&
         read_enum(ar, m.state) && read_varint(ar, m.transfer_count) && read_varint(ar, m.round) &&
         read_varint(ar, m.signature_count) && read_string(ar, m.transport_id);
}

// Marks a file of the current outer layout. It is written as a counted string, so the closing zero
// of the literal is not part of the file.
const char k_magic[] = "MMS";

// Everything before the ciphertext; the ciphertext is written straight after.
void write_outer_head(binary_archive<true> &ar, const crypto::chacha_iv &iv, std::size_t encrypted_size)
{
  write_string(ar, k_magic);
  // A fixed-width number, unlike the varints elsewhere, so read_outer has to use serialize_uint
  // for it too.
  ar.serialize_uint(std::uint32_t(0));
  ar.serialize_blob(&iv, sizeof(iv));
  // This length followed directly by the ciphertext has the form of a counted byte string, which
  // is how read_outer takes both in with one call.
  ar.serialize_uvarint(std::uint64_t(encrypted_size));
}

// The ciphertext stays where it is in the file's bytes.
bool read_outer(const std::string &bytes, crypto::chacha_iv &iv, const char *&encrypted, std::size_t &size)
{
  binary_archive<false> ar(hoxa::to_byte_span(bytes));
  std::string magic;
  std::uint32_t file_version = 0;
  if (!read_string(ar, magic))
    return false;
  ar.serialize_uint(file_version);
  const std::uint8_t *data = nullptr;
  // Bytes left over after the ciphertext make the file invalid. On success data points into the
  // caller's string, so that string must outlive the use of encrypted.
  if (!ar.good() || !read_blob(ar, iv) || !serialization::read_counted_bytes(ar, data, size) || ar.remaining() != 0)
    return false;
  encrypted = reinterpret_cast<const char *>(data);
  return true;
}
} // namespace

// Each element takes at least one byte, so a count above the bytes left cannot be true. A count of
// 1,000,000 with 50 bytes left fails here, before a caller reserves memory for it.
bool read_count(binary_archive<false> &ar, std::uint64_t &count)
{
  ar.serialize_uvarint(count);
  if (!ar.good() || count > ar.remaining())
  {
    ar.set_fail();
    return false;
  }
  return true;
}

// Used for the store file and, through write_signers, for the signer config sent to other members.
// A change of layout therefore affects saved files and the exchange between wallets alike.
void write_signer(binary_archive<true> &ar, const authorized_signer &s)
{
  ar.serialize_uvarint(std::uint32_t(0));
  write_string(ar, s.label);
  write_string(ar, s.transport_address);
  ar.serialize_bool(s.ostrel_address_known);
  ar.serialize_blob(&s.ostrel_address.m_spend_public_key, sizeof(crypto::public_key));
  ar.serialize_blob(&s.ostrel_address.m_view_public_key, sizeof(crypto::public_key));
  ar.serialize_bool(s.me);
  ar.serialize_uvarint(s.index);
  write_string(ar, s.auto_config_token);
  ar.serialize_blob(&s.auto_config_public_key, sizeof(crypto::public_key));
  ar.serialize_blob(&s.auto_config_secret_key, sizeof(crypto::secret_key));
  write_string(ar, s.auto_config_transport_address);
  ar.serialize_bool(s.auto_config_running);
}

bool read_signer(binary_archive<false> &ar, authorized_signer &s)
{
  std::uint32_t version = 0;
  bool ok = read_varint(ar, version) && read_string(ar, s.label) && read_string(ar, s.transport_address);
  // serialize_bool reports through the archive's state, so the comma expression reads the flag
  // first and then yields good(). With ok already false, && skips the read.
  ok = ok && (ar.serialize_bool(s.ostrel_address_known), ar.good());
  ok = ok && read_blob(ar, s.ostrel_address.m_spend_public_key) && read_blob(ar, s.ostrel_address.m_view_public_key);
  ok = ok && (ar.serialize_bool(s.me), ar.good()) && read_varint(ar, s.index);
  ok = ok && read_string(ar, s.auto_config_token) && read_blob(ar, s.auto_config_public_key);
  ok = ok && (ar.serialize_blob(&s.auto_config_secret_key, sizeof(crypto::secret_key)), ar.good());
  ok = ok && read_string(ar, s.auto_config_transport_address) && (ar.serialize_bool(s.auto_config_running), ar.good());
  return ok;
}

void write_signers(binary_archive<true> &ar, const std::vector<authorized_signer> &signers)
{
  ar.serialize_uvarint(std::uint64_t(signers.size()));
  for (const authorized_signer &s : signers)
    write_signer(ar, s);
}

// Clears signers and fills it in place, so on failure it holds a partial list. Callers pass a
// scratch list and take it over only on success.
bool read_signers(binary_archive<false> &ar, std::vector<authorized_signer> &signers)
{
  std::uint64_t count = 0;
  if (!read_count(ar, count))
    return false;
  signers.clear();
  signers.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i)
  {
    signers.emplace_back();
    if (!read_signer(ar, signers.back()))
      return false;
  }
  return true;
}

// The slow hash makes each guess at the secret costly. The secret must be a full secret key, and
// the hash arguments must stay as they are, or existing files would no longer open.
void derive_chacha_key(const void *secret, crypto::chacha_key &key)
{
  cn_slow_hash(secret, sizeof(crypto::secret_key), reinterpret_cast<char *>(key.data()), 0, 0, 0);
}

// Wipes message contents in every outcome. After a failed parse these are the messages read so
// far; after swap_into they are the ones the store held before.
message_store::snapshot::~snapshot()
{
  for (message &m : messages)
    memwipe(m.content.data(), m.content.size());
}

// Reads the whole store in the order write_to_file wrote it; note that the network type sits
// between the two signer counts. True means every field was read, nothing was left over and the
// indices fit together. These checks also turn down a file deciphered with the wrong key.
bool message_store::snapshot::parse(const std::string &plain)
{
  binary_archive<false> ar(hoxa::to_byte_span(plain));
  std::uint32_t version = 0;
  std::uint64_t count = 0;
  bool ok = read_varint(ar, version) && (ar.serialize_bool(active), ar.good()) &&
            read_varint(ar, num_authorized_signers) && read_varint(ar, nettype) &&
            read_varint(ar, num_required_signers) && read_signers(ar, signers) && read_count(ar, count);
  if (!ok)
    return false;
  messages.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i)
  {
    messages.emplace_back();
    if (!read_message(ar, messages.back()))
      return false;
  }
  ok = read_varint(ar, next_message_id) && (ar.serialize_bool(auto_send), ar.good());
  return ok && ar.remaining() == 0 && consistent();
}

// Every lookup trusts one entry per signer at its own index.
bool message_store::snapshot::consistent() const
{
  if (signers.size() != num_authorized_signers)
    return false;
  // Entry i must carry index i. This also rules out duplicate and missing indices, since the
  // length was compared first.
  for (std::size_t i = 0; i < signers.size(); ++i)
    if (signers[i].index != i)
      return false;
  for (const message &m : messages)
    if (m.signer_index >= num_authorized_signers)
      return false;
  return true;
}

// Serializes the store in memory, enciphers it, writes it under a temporary name and then renames
// it. A failure at any step throws, and the old file is replaced only by the final rename.
void message_store::write_to_file(const multisig_wallet_state &state, const std::string &filename)
{
  // The plaintext grows only as far as asked, each step a copy: room for the
  // whole archive up front keeps a large store from being copied per field.
  std::size_t bound = 64;
  for (const authorized_signer &m : m_signers)
    bound += 200 + m.label.size() + m.transport_address.size() + m.auto_config_token.size() +
             m.auto_config_transport_address.size();
  for (const message &m : m_messages)
    bound += 128 + m.content.size() + m.transport_id.size();
  // Holds message contents and keys in the clear, hence a string type that wipes itself.
  hoxa::wipeable_string plain;
  plain.reserve(bound);
  bool serialized = true;
  {
    binary_archive<true> ar(plain);
    ar.serialize_uvarint(std::uint32_t(0));
    ar.serialize_bool(m_active);
    ar.serialize_uvarint(m_num_authorized_signers);
    ar.serialize_uvarint(static_cast<std::uint8_t>(m_nettype));
    ar.serialize_uvarint(m_num_required_signers);
    write_signers(ar, m_signers);
    ar.serialize_uvarint(std::uint64_t(m_messages.size()));
    for (const message &m : m_messages)
      write_message(ar, m);
    ar.serialize_uvarint(m_next_message_id);
    ar.serialize_bool(m_auto_send);
    serialized = ar.good();
  }
  THROW_WALLET_EXCEPTION_IF_CAT(k_category, !serialized, tools::error::wallet_internal_error,
                                "Failed to serialize MMS state");

  crypto::chacha_key key;
  derive_chacha_key(&state.view_secret_key, key);
  // The key is the same at every save, so the IV must be new each time: with a repeated pair,
  // ChaCha20 would produce the same key stream for two different contents.
  const crypto::chacha_iv iv = crypto::rand<crypto::chacha_iv>();
  std::string file_bytes;
  file_bytes.reserve(plain.size() + 32);
  {
    binary_archive<true> file_ar(file_bytes);
    // The size can be written before enciphering because a stream cipher's output is as long as
    // its input.
    write_outer_head(file_ar, iv, plain.size());
    serialized = file_ar.good();
  }
  THROW_WALLET_EXCEPTION_IF_CAT(k_category, !serialized, tools::error::wallet_internal_error,
                                "Failed to serialize MMS state");
  const std::size_t head = file_bytes.size();
  file_bytes.resize(head + plain.size());
  // Enciphers straight into the space behind the head, with no separate ciphertext buffer.
  crypto::chacha20(plain.data(), plain.size(), key, iv, file_bytes.data() + head);

  // A crash or a full disk leaves the old file or the new one, never half.
  const std::string temporary = filename + ".new";
  const std::size_t ending = std::strlen(".mms");
  // The writer is given the name without its ending: "wallet.mms" becomes "wallet". A name that is
  // just ".mms" fails the length test and is passed whole, as stripping it would leave nothing.
  const bool named = filename.size() > ending && filename.compare(filename.size() - ending, ending, ".mms") == 0;
  const tools::wallet_file_writer files(named ? filename.substr(0, filename.size() - ending) : filename);
  // Cleared so that an old error code cannot be reported as the cause of this write.
  errno = 0;
  const bool success = files.write_new(temporary, file_bytes, "temporary message store");
  // Saved right away, since removing the temporary file below can overwrite errno.
  const int cause = errno;
  if (!success)
    files.remove(temporary, "temporary message store");
  THROW_FILE_SAVE_ERROR_IF_CAT(k_category, !success, temporary, cause);
  // The old file stays in place until this rename. If the rename fails, the temporary is removed
  // and the error thrown.
  const std::error_code e = files.move(temporary, filename, "message store");
  if (e)
    files.remove(temporary, "temporary message store");
  THROW_WALLET_EXCEPTION_IF_CAT(k_category, e, tools::error::file_save_error, filename, e);
}

void message_store::read_from_file(const multisig_wallet_state &state, const std::string &filename,
                                   bool load_deprecated_formats)
{
  boost::system::error_code ec;
  // A wallet that never used the message store has no such file, so this is a normal case: the
  // store and m_filename stay unchanged.
  if (!boost::filesystem::exists(filename, ec) || ec)
  {
    MLOG_INFO(k_category, "No message store file found: " << filename);
    return;
  }

  std::string buf;
  const bool success = hoxa::file_io_utils::load_file_to_string(filename, buf);
  THROW_WALLET_EXCEPTION_IF_CAT(k_category, !success, tools::error::file_read_error, filename);

  crypto::chacha_iv iv{};
  const char *encrypted = nullptr;
  std::size_t encrypted_size = 0;
  bool outer_ok = false;
  try
  {
    outer_ok = read_outer(buf, iv, encrypted, encrypted_size);
  }
  catch (...)
  {
    outer_ok = false;
  }
  // Declared out here because encrypted may point into it, and the deciphering further down still
  // needs the bytes.
  std::string older_encrypted;
  if (!outer_ok)
  {
    if (!load_deprecated_formats)
    {
      MLOG_ERROR(k_category, "MMS file " << filename << " has bad structure <iv,encrypted_data>");
      THROW_WALLET_EXCEPTION_IF_CAT(k_category, true, tools::error::file_read_error, filename);
    }
    try
    {
      // The current outer layout did not fit, so the older one is tried. It delivers the
      // ciphertext as a string of its own, and the pointer and size are then set to that, so the
      // rest of the method is the same for both.
      load_older_outer(buf, iv, older_encrypted);
    }
    catch (const std::exception &e)
    {
      MLOG_ERROR(k_category, "MMS file " << filename << " has bad structure <iv,encrypted_data>: " << e.what());
      THROW_WALLET_EXCEPTION_IF_CAT(k_category, true, tools::error::file_read_error, filename);
    }
    encrypted = older_encrypted.data();
    encrypted_size = older_encrypted.size();
  }

  crypto::chacha_key key;
  derive_chacha_key(&state.view_secret_key, key);
  std::string plain(encrypted_size, '\0');
  // Clears the deciphered text on every way out, including the throw below.
  const tools::wipe_on_exit wipe{plain};
  // ChaCha20 combines data and key stream by XOR, so the same call that enciphered the file
  // deciphers it.
  crypto::chacha20(encrypted, encrypted_size, key, iv, plain.data());

  std::string error;
  if (!parse_store(plain, load_deprecated_formats, error))
  {
    // Only the older reader supplies a reason in error; without it the text would be empty, so a
    // shorter line is logged.
    if (load_deprecated_formats)
      MLOG_ERROR(k_category, "MMS file " << filename << " has bad structure: " << error);
    else
      MLOG_ERROR(k_category, "MMS file " << filename << " has bad structure");
    THROW_WALLET_EXCEPTION_IF_CAT(k_category, true, tools::error::file_read_error, filename);
  }
  m_filename = filename;
}

// Tries the current layout, then, if allowed, the older ones. Each attempt fills its own snapshot,
// which is swapped in only when complete, so a false result means the store still has its earlier
// contents.
bool message_store::parse_store(const std::string &plain, bool load_deprecated_formats, std::string &error)
{
  snapshot fresh;
  bool parsed = false;
  try
  {
    parsed = fresh.parse(plain);
  }
  catch (...)
  {
    parsed = false;
  }
  if (parsed)
  {
    // From here on fresh holds the store's previous messages, and its destructor wipes them on
    // return.
    fresh.swap_into(*this);
    return true;
  }
  if (!load_deprecated_formats)
    return false;
  // Parsed afresh: nothing the current form's reader took survives.
  snapshot older;
  try
  {
    older.parse_older(plain);
  }
  catch (const std::exception &e)
  {
    error = e.what();
    return false;
  }
  older.swap_into(*this);
  return true;
}

// Plain assignments and vector swaps, none of which can throw, so the store is never left half
// replaced. Swapping rather than copying also hands the old messages to the snapshot for wiping.
// The snapshot must not be used as a source again afterwards.
void message_store::snapshot::swap_into(message_store &store)
{
  store.m_active = active;
  store.m_num_authorized_signers = num_authorized_signers;
  store.m_nettype = static_cast<cryptonote::network_type>(nettype);
  store.m_num_required_signers = num_required_signers;
  store.m_signers.swap(signers);
  store.m_messages.swap(messages);
  store.m_next_message_id = next_message_id;
  store.m_auto_send = auto_send;
}
} // namespace mms
