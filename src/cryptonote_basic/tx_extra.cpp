/*
 * Translates a transaction's extra between raw bytes and a list of tagged fields. A reader moves a
 * cursor over the bytes and decodes one field at a time, and a writer appends the same layout.
 * Sorting and removal decode everything and encode it again, while the add functions append
 * without looking at what is already there. The key getters use the fields decoded before the
 * first failure, removal refuses an extra it cannot read to the end, and sorting accepts one only
 * with allow_partial. Payment ids lie one layer deeper, inside the data of a nonce field.
 */
#include "cryptonote_basic/tx_extra.h"

#include <cstring>
#include <iterator>

#include "cryptonote_basic/cryptonote_config.h"
#include "hoxa/hex.h"
#include "hoxa/varint.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr char category[] = "cn";

// Reads fields from the extra with the archive's strict varint rules.
class field_reader
{
public:
  // Keeps a pointer into the vector without copying, so the vector must outlive the reader and
  // must not be resized meanwhile.
  explicit field_reader(const std::vector<uint8_t> &bytes) : m_p(bytes.data()), m_left(bytes.size()) {}

  size_t left() const { return m_left; }

  // Assigns field only after the whole body was read. On failure the cursor may already stand
  // inside the broken field, so reading cannot resume from there.
  bool read_field(tx_extra_field &field)
  {
    uint8_t tag = 0;
    if (!read_byte(tag))
      return false;
    switch (tag)
    {
    case TX_EXTRA_TAG_PADDING:
      return read_padding(field);
    case TX_EXTRA_TAG_PUBKEY:
    {
      tx_extra_pub_key f;
      if (!read_raw(&f.pub_key, sizeof(f.pub_key)))
        return false;
      field = f;
      return true;
    }
    case TX_EXTRA_NONCE:
    {
      tx_extra_nonce f;
      if (!read_string(f.nonce) || f.nonce.size() > config::TX_EXTRA_NONCE_MAX_COUNT)
        return false;
      field = std::move(f);
      return true;
    }
    case TX_EXTRA_MERGE_MINING_TAG:
      return read_merge_mining(field);
    case TX_EXTRA_TAG_ADDITIONAL_PUBKEYS:
    {
      tx_extra_additional_pub_keys f;
      uint64_t count = 0;
      // Each key takes more than one byte, so a count above the bytes left can never be met.
      // Refusing it before the resize keeps a huge count from forcing a huge allocation.
      if (!read_varint(count) || count > m_left)
        return false;
      f.keys.resize(count);
      for (crypto::public_key &k : f.keys)
        if (!read_raw(&k, sizeof(k)))
          return false;
      field = std::move(f);
      return true;
    }
    case TX_EXTRA_MYSTERIOUS_MINERGATE_TAG:
    {
      tx_extra_mysterious_minergate f;
      if (!read_string(f.data))
        return false;
      field = std::move(f);
      return true;
    }
    default:
      // There is no common length prefix, so an unknown tag cannot be skipped and ends the
      // parsing.
      return false;
    }
  }

  bool read_varint(uint64_t &v)
  {
    // A result of 0 counts as failure and leaves the cursor where it was.
    const size_t n = hoxa::read_varint(m_p, m_left, v);
    m_p += n;
    m_left -= n;
    return n != 0;
  }

  bool read_raw(void *out, size_t n)
  {
    if (m_left < n)
      return false;
    std::memcpy(out, m_p, n);
    m_p += n;
    m_left -= n;
    return true;
  }

private:
  bool read_byte(uint8_t &b) { return read_raw(&b, 1); }

  bool read_string(blobdata &s)
  {
    uint64_t n = 0;
    // The length is checked against the remaining bytes before anything is copied or the cursor
    // moves.
    if (!read_varint(n) || n > m_left)
      return false;
    s.assign(reinterpret_cast<const char *>(m_p), n);
    m_p += n;
    m_left -= n;
    return true;
  }

  bool read_padding(tx_extra_field &field)
  {
    // The size includes the tag byte, which has already been read: a tag followed by two zero
    // bytes gives 3. The loop runs to the end of the extra, so padding can only be the last field,
    // and any nonzero byte after it is an error.
    size_t size = 1;
    for (; m_left > 0; ++size)
    {
      if (size >= config::TX_EXTRA_PADDING_MAX_COUNT || *m_p != 0)
        return false;
      ++m_p;
      --m_left;
    }
    field = tx_extra_padding{size};
    return true;
  }

  bool read_merge_mining(tx_extra_field &field)
  {
    blobdata body;
    if (!read_string(body))
      return false;
    // The body has its own length prefix, so a second reader confined to it decodes depth and
    // root. Bytes left over in the body make the field invalid, which keeps the declared length
    // and the content in agreement.
    const std::vector<uint8_t> bytes(body.begin(), body.end());
    field_reader inner(bytes);
    tx_extra_merge_mining_tag f;
    if (!inner.read_varint(f.depth) || !inner.read_raw(&f.merkle_root, sizeof(f.merkle_root)) || inner.left() != 0)
      return false;
    field = f;
    return true;
  }

  const uint8_t *m_p;
  size_t m_left;
};

void write_raw(std::vector<uint8_t> &out, const void *p, size_t n)
{
  const auto *b = static_cast<const uint8_t *>(p);
  out.insert(out.end(), b, b + n);
}

void write_string(std::vector<uint8_t> &out, const blobdata &s)
{
  hoxa::write_varint(std::back_inserter(out), s.size());
  write_raw(out, s.data(), s.size());
}

struct field_writer
{
  // The writer appends to the caller's vector. A false result does not promise that nothing was
  // appended, so callers that must keep their data intact write into a separate buffer first.
  std::vector<uint8_t> &out;

  bool operator()(const tx_extra_padding &f) const
  {
    if (f.size > config::TX_EXTRA_PADDING_MAX_COUNT)
      return false;
    out.push_back(TX_EXTRA_TAG_PADDING);
    // The tag counts as one byte of the size, so size 3 writes the tag and two zeros, matching
    // read_padding. Sizes 0 and 1 both write the tag alone.
    if (f.size > 1)
      out.insert(out.end(), f.size - 1, 0);
    return true;
  }
  bool operator()(const tx_extra_pub_key &f) const
  {
    out.push_back(TX_EXTRA_TAG_PUBKEY);
    write_raw(out, &f.pub_key, sizeof(f.pub_key));
    return true;
  }
  bool operator()(const tx_extra_nonce &f) const
  {
    out.push_back(TX_EXTRA_NONCE);
    write_string(out, f.nonce);
    // The limit is tested after the bytes are appended, so on false the oversized nonce is already
    // in the vector.
    return f.nonce.size() <= config::TX_EXTRA_NONCE_MAX_COUNT;
  }
  bool operator()(const tx_extra_merge_mining_tag &f) const
  {
    // The length stands before the body and the depth varint varies in size, so the body is built
    // first. A one-byte depth and the 32-byte root give a length of 33.
    std::vector<uint8_t> body;
    hoxa::write_varint(std::back_inserter(body), f.depth);
    write_raw(body, &f.merkle_root, sizeof(f.merkle_root));
    out.push_back(TX_EXTRA_MERGE_MINING_TAG);
    hoxa::write_varint(std::back_inserter(out), body.size());
    write_raw(out, body.data(), body.size());
    return true;
  }
  bool operator()(const tx_extra_additional_pub_keys &f) const
  {
    out.push_back(TX_EXTRA_TAG_ADDITIONAL_PUBKEYS);
    // This prefix is the number of keys, not of bytes, as the reader expects.
    hoxa::write_varint(std::back_inserter(out), f.keys.size());
    for (const crypto::public_key &k : f.keys)
      write_raw(out, &k, sizeof(k));
    return true;
  }
  bool operator()(const tx_extra_mysterious_minergate &f) const
  {
    out.push_back(TX_EXTRA_MYSTERIOUS_MINERGATE_TAG);
    write_string(out, f.data);
    return true;
  }
};

bool write_field(std::vector<uint8_t> &out, const tx_extra_field &field)
{
  return std::visit(field_writer{out}, field);
}

std::string extra_hex(const std::vector<uint8_t> &extra)
{
  return hoxa::to_hex::string({extra.data(), extra.size()});
}

// Reads fields until the extra ends or a field fails; returns whether all
// bytes were read and leaves the processed count in `processed`.
bool read_fields(const std::vector<uint8_t> &extra, std::vector<tx_extra_field> &fields, size_t &processed)
{
  field_reader reader(extra);
  processed = 0;
  while (reader.left() > 0)
  {
    tx_extra_field field;
    if (!reader.read_field(field))
      return false;
    fields.push_back(std::move(field));
    // Moves on only after a complete field, so it always marks a field boundary. A 33-byte public
    // key field followed by an unknown tag leaves processed at 33 with one field stored.
    processed = extra.size() - reader.left();
  }
  return true;
}

const std::type_info &record_type(const tx_extra_field &field)
{
  // Gives the type of the alternative held, not of the variant, so it can be compared with the
  // type a caller asks to remove.
  return std::visit([](const auto &f) -> const std::type_info & { return typeid(f); }, field);
}
}  // namespace

bool parse_tx_extra(const std::vector<uint8_t> &tx_extra, std::vector<tx_extra_field> &tx_extra_fields)
{
  // Old content is dropped first. On failure the vector still holds the fields read before the bad
  // one, and the key getters rely on that.
  tx_extra_fields.clear();
  size_t processed = 0;
  if (!read_fields(tx_extra, tx_extra_fields, processed))
  {
    MLOG_INFO(category, "failed to deserialize extra field. extra = " << extra_hex(tx_extra));
    return false;
  }
  return true;
}

bool sort_tx_extra(const std::vector<uint8_t> &tx_extra, std::vector<uint8_t> &sorted_tx_extra, bool allow_partial)
{
  if (tx_extra.empty())
  {
    sorted_tx_extra.clear();
    return true;
  }
  std::vector<tx_extra_field> fields;
  size_t processed = 0;
  if (!read_fields(tx_extra, fields, processed))
  {
    MLOG_WARNING(category, "failed to deserialize extra field. extra = " << extra_hex(tx_extra));
    if (!allow_partial)
      return false;
  }
  MLOG_TRACE(category, "Sorted " << processed << "/" << tx_extra.size());

  // Canonical order by variant index.
  static constexpr size_t order[] = {1, 4, 2, 3, 5, 0};
  std::vector<uint8_t> buffer;
  // One pass per variant index, so fields of the same kind keep their relative order. Each index
  // must appear in the table, or fields of that kind would vanish from the result.
  for (size_t index : order)
    for (const tx_extra_field &field : fields)
      if (field.index() == index && !write_field(buffer, field))
      {
        MLOG_INFO(category, "failed to serialize tx extra field");
        return false;
      }
  if (allow_partial && processed < tx_extra.size())
  {
    MLOG_DEBUG(category, "Appending unparsed data");
    // The tail starts at the last field boundary and is copied unchanged, so a partly readable
    // extra loses no bytes.
    buffer.insert(buffer.end(), tx_extra.begin() + static_cast<std::ptrdiff_t>(processed), tx_extra.end());
  }
  // The result is replaced only here, so a failed sort leaves sorted_tx_extra as it was.
  sorted_tx_extra = std::move(buffer);
  return true;
}

bool remove_field_from_tx_extra(std::vector<uint8_t> &tx_extra, const std::type_info &type)
{
  if (tx_extra.empty())
    return true;
  std::vector<tx_extra_field> fields;
  size_t processed = 0;
  // Unlike sorting, removal has no partial mode: if any part is unreadable, the extra stays
  // unchanged.
  if (!read_fields(tx_extra, fields, processed))
  {
    MLOG_INFO(category, "failed to deserialize extra field. extra = " << extra_hex(tx_extra));
    return false;
  }
  std::vector<uint8_t> buffer;
  // Drops every field of the given type, not just the first, and succeeds even when there was
  // none.
  for (const tx_extra_field &field : fields)
    if (record_type(field) != type)
      write_field(buffer, field);
  tx_extra = std::move(buffer);
  return true;
}

crypto::public_key get_tx_pub_key_from_extra(const std::vector<uint8_t> &tx_extra, size_t pk_index)
{
  std::vector<tx_extra_field> fields;
  // The result is ignored so that a key standing before an unreadable part is still found.
  parse_tx_extra(tx_extra, fields);
  tx_extra_pub_key pub_key_field;
  if (!find_tx_extra_field_by_type(fields, pub_key_field, pk_index))
    return crypto::null_pkey;
  return pub_key_field.pub_key;
}

crypto::public_key get_tx_pub_key_from_extra(const transaction_prefix &tx, size_t pk_index)
{
  return get_tx_pub_key_from_extra(tx.extra, pk_index);
}

crypto::public_key get_tx_pub_key_from_extra(const transaction &tx, size_t pk_index)
{
  return get_tx_pub_key_from_extra(tx.extra, pk_index);
}

std::vector<crypto::public_key> get_additional_tx_pub_keys_from_extra(const std::vector<uint8_t> &tx_extra)
{
  std::vector<tx_extra_field> fields;
  parse_tx_extra(tx_extra, fields);
  tx_extra_additional_pub_keys keys_field;
  // An empty list is returned both when the field is absent and when it holds no keys.
  if (!find_tx_extra_field_by_type(fields, keys_field))
    return {};
  return keys_field.keys;
}

std::vector<crypto::public_key> get_additional_tx_pub_keys_from_extra(const transaction_prefix &tx)
{
  return get_additional_tx_pub_keys_from_extra(tx.extra);
}

bool add_tx_pub_key_to_extra(std::vector<uint8_t> &tx_extra, const crypto::public_key &tx_pub_key)
{
  // Appends a further key field even if one exists; the getter's pk_index tells them apart.
  return write_field(tx_extra, tx_extra_pub_key{tx_pub_key});
}

bool add_tx_pub_key_to_extra(transaction &tx, const crypto::public_key &tx_pub_key)
{
  return add_tx_pub_key_to_extra(tx.extra, tx_pub_key);
}

bool add_tx_pub_key_to_extra(transaction_prefix &tx, const crypto::public_key &tx_pub_key)
{
  return add_tx_pub_key_to_extra(tx.extra, tx_pub_key);
}

bool add_additional_tx_pub_keys_to_extra(std::vector<uint8_t> &tx_extra,
                                         const std::vector<crypto::public_key> &additional_pub_keys)
{
  // Encoding into a buffer first leaves tx_extra unchanged if writing fails.
  std::vector<uint8_t> buffer;
  if (!write_field(buffer, tx_extra_additional_pub_keys{additional_pub_keys}))
  {
    MLOG_INFO(category, "failed to serialize tx extra additional tx pub keys");
    return false;
  }
  tx_extra.insert(tx_extra.end(), buffer.begin(), buffer.end());
  return true;
}

bool add_extra_nonce_to_tx_extra(std::vector<uint8_t> &tx_extra, const blobdata &extra_nonce)
{
  // Has to come first, because the bytes go straight into tx_extra and write_string sets no limit.
  // A longer nonce would also be refused by the reader.
  if (extra_nonce.size() > config::TX_EXTRA_NONCE_MAX_COUNT)
  {
    MLOG_ERROR(category, "extra nonce could be 255 bytes max");
    return false;
  }
  tx_extra.push_back(TX_EXTRA_NONCE);
  write_string(tx_extra, extra_nonce);
  return true;
}

bool add_mm_merkle_root_to_tx_extra(std::vector<uint8_t> &tx_extra, const crypto::hash &mm_merkle_root,
                                    size_t mm_merkle_tree_depth)
{
  if (mm_merkle_tree_depth >= 32)
  {
    MLOG_ERROR(category, "merge mining merkle tree depth should be less than 32");
    return false;
  }
  return write_field(tx_extra, tx_extra_merge_mining_tag{mm_merkle_tree_depth, mm_merkle_root});
}

namespace
{
// A payment id travels as its marker byte followed by its bytes.
template <typename Id> void set_id(blobdata &extra_nonce, uint8_t marker, const Id &id)
{
  // Replaces whatever the nonce held before, so it carries one payment id and nothing else.
  extra_nonce.assign(1, static_cast<char>(marker));
  extra_nonce.append(id.data, sizeof(id.data));
}

template <typename Id> bool get_id(const blobdata &extra_nonce, uint8_t marker, Id &id)
{
  // Length and marker must both fit: 33 bytes for a hash, 9 for a hash8. One kind of id is
  // therefore never taken for the other, and an empty nonce fails before its first byte is read.
  if (extra_nonce.size() != sizeof(id.data) + 1 || static_cast<uint8_t>(extra_nonce[0]) != marker)
    return false;
  std::memcpy(id.data, extra_nonce.data() + 1, sizeof(id.data));
  return true;
}
}  // namespace

void set_payment_id_to_tx_extra_nonce(blobdata &extra_nonce, const crypto::hash &payment_id)
{
  set_id(extra_nonce, TX_EXTRA_NONCE_PAYMENT_ID, payment_id);
}

void set_encrypted_payment_id_to_tx_extra_nonce(blobdata &extra_nonce, const crypto::hash8 &payment_id)
{
  // Nothing is encrypted here; the given bytes are stored as they are under the other marker.
  set_id(extra_nonce, TX_EXTRA_NONCE_ENCRYPTED_PAYMENT_ID, payment_id);
}

bool get_payment_id_from_tx_extra_nonce(const blobdata &extra_nonce, crypto::hash &payment_id)
{
  return get_id(extra_nonce, TX_EXTRA_NONCE_PAYMENT_ID, payment_id);
}

bool get_encrypted_payment_id_from_tx_extra_nonce(const blobdata &extra_nonce, crypto::hash8 &payment_id)
{
  return get_id(extra_nonce, TX_EXTRA_NONCE_ENCRYPTED_PAYMENT_ID, payment_id);
}
}  // namespace cryptonote
