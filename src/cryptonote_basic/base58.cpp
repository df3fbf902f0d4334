/*
 * Converts bytes to base58 text and back in independent blocks, and adds a tag and a checksum on
 * top of that. The encoder and decoder split their input into full blocks and one short tail, and
 * translate sizes through one list of block lengths and its inverse. The address functions put a
 * varint tag in front and hash bytes behind before encoding, and undo this in reverse order, so
 * the checksum is tested before the tag is parsed. The lookup tables are the only shared state and
 * stay constant once built.
 */
#include "cryptonote_basic/base58.h"

#include <array>
#include <cstring>
#include <iterator>

#include "crypto/hash.h"
#include "hoxa/varint.h"

namespace tools
{
namespace base58
{
namespace
{
constexpr char alphabet[] = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
constexpr size_t alphabet_size = sizeof(alphabet) - 1;
// Indexed by byte count. Eight bytes need 11 characters because 58^10 is smaller than 2^64. The
// lengths 1, 4 and 8 are missing, so no data encodes to a block of that length.
constexpr size_t encoded_block_sizes[] = {0, 2, 3, 5, 6, 7, 9, 10, 11};
constexpr size_t full_block_size = sizeof(encoded_block_sizes) / sizeof(encoded_block_sizes[0]) - 1;
constexpr size_t full_encoded_block_size = encoded_block_sizes[full_block_size];
constexpr size_t addr_checksum_size = 4;
constexpr char reverse_first = '1';
constexpr size_t reverse_size = 'z' - '1' + 1;

struct tables
{
  std::array<int, full_encoded_block_size + 1> decoded_block_sizes;
  std::array<int8_t, reverse_size> reverse_alphabet;

  tables()
  {
    // -1 marks text lengths that no byte count produces, which lets the decoders reject them.
    decoded_block_sizes.fill(-1);
    for (size_t i = 0; i <= full_block_size; ++i)
      decoded_block_sizes[encoded_block_sizes[i]] = static_cast<int>(i);
    reverse_alphabet.fill(-1);
    for (size_t i = 0; i < alphabet_size; ++i)
      reverse_alphabet[alphabet[i] - reverse_first] = static_cast<int8_t>(i);
  }
};

const tables &table()
{
  static const tables t;
  return t;
}
// Built before any caller runs.
const tables &table_at_start = table();

uint64_t read_be(const uint8_t *data, size_t size)
{
  uint64_t v = 0;
  for (size_t i = 0; i < size; ++i)
    v = (v << 8) | data[i];
  return v;
}

void encode_block(const uint8_t *block, size_t size, char *res)
{
  uint64_t num = read_be(block, size);
  size_t i = encoded_block_sizes[size];
  // Digits are written from the right, and places not reached keep the '1' the caller filled in.
  // The single byte 58 becomes "21": remainder 0 gives '1', then the quotient 1 gives '2'.
  while (num > 0 && i > 0)
  {
    res[--i] = alphabet[num % alphabet_size];
    num /= alphabet_size;
  }
}

bool decode_block(const char *block, size_t size, uint8_t *res)
{
  // The size indexes the table directly, so it must not exceed 11.
  const int res_size = table().decoded_block_sizes[size];
  if (res_size <= 0)
    return false;
  unsigned __int128 sum = 0;
  uint64_t order = 1;
  for (size_t i = size; i-- > 0;)
  {
    const unsigned idx = static_cast<unsigned char>(block[i]) - static_cast<unsigned char>(reverse_first);
    if (idx >= reverse_size)
      return false;
    const int digit = table().reverse_alphabet[idx];
    if (digit < 0)
      return false;
    // The 128-bit product shows an overflow that 64 bits would silently drop.
    const unsigned __int128 product = static_cast<unsigned __int128>(order) * static_cast<unsigned>(digit);
    if (product >> 64)
      return false;
    sum += product;
    if (sum >> 64)
      return false;
    // After the eleventh digit this wraps past 64 bits, but the loop ends before the value is
    // used.
    order *= alphabet_size;
  }
  // A short block can spell more than its bytes hold: "zz" is 3363, too large for one byte, and is
  // refused. Full blocks are already bounded by the 64-bit check on the sum.
  if (res_size < static_cast<int>(full_block_size) && (sum >> (8 * res_size)) != 0)
    return false;
  uint64_t v = static_cast<uint64_t>(sum);
  for (int i = res_size; i-- > 0;)
  {
    res[i] = static_cast<uint8_t>(v & 0xff);
    v >>= 8;
  }
  return true;
}

}  // namespace

std::string encode(const std::string &data)
{
  if (data.empty())
    return std::string();
  const size_t full_blocks = data.size() / full_block_size;
  const size_t last = data.size() % full_block_size;
  // The '1' fill is required, since encode_block leaves leading zero digits unwritten.
  std::string res(full_blocks * full_encoded_block_size + encoded_block_sizes[last], alphabet[0]);
  const auto *bytes = reinterpret_cast<const uint8_t *>(data.data());
  for (size_t i = 0; i < full_blocks; ++i)
    encode_block(bytes + i * full_block_size, full_block_size, &res[i * full_encoded_block_size]);
  if (last > 0)
    encode_block(bytes + full_blocks * full_block_size, last, &res[full_blocks * full_encoded_block_size]);
  return res;
}

bool decode(const std::string &enc, std::string &data)
{
  if (enc.empty())
  {
    data.clear();
    return true;
  }
  const size_t full_blocks = enc.size() / full_encoded_block_size;
  const size_t last = enc.size() % full_encoded_block_size;
  const int last_size = table().decoded_block_sizes[last];
  if (last_size < 0)
    return false;
  // The output is resized before the blocks are checked, so after a failure in a block it holds
  // partial data.
  data.resize(full_blocks * full_block_size + static_cast<size_t>(last_size));
  auto *out = reinterpret_cast<uint8_t *>(&data[0]);
  for (size_t i = 0; i < full_blocks; ++i)
    if (!decode_block(enc.data() + i * full_encoded_block_size, full_encoded_block_size,
                      out + i * full_block_size))
      return false;
  if (last > 0 && !decode_block(enc.data() + full_blocks * full_encoded_block_size, last,
                                out + full_blocks * full_block_size))
    return false;
  return true;
}

std::string encode_addr(uint64_t tag, const std::string &data)
{
  std::string buf;
  hoxa::write_varint(std::back_inserter(buf), tag);
  buf += data;
  const crypto::hash h = crypto::cn_fast_hash(buf.data(), buf.size());
  buf.append(h.data, addr_checksum_size);
  return encode(buf);
}

bool decode_addr(const std::string &addr, uint64_t &tag, std::string &data)
{
  std::string buf;
  if (!decode(addr, buf))
    return false;
  // At least one byte must remain in front of the checksum.
  if (buf.size() <= addr_checksum_size)
    return false;
  const size_t body = buf.size() - addr_checksum_size;
  const crypto::hash h = crypto::cn_fast_hash(buf.data(), body);
  if (std::memcmp(h.data, buf.data() + body, addr_checksum_size) != 0)
    return false;
  buf.resize(body);
  const size_t read = hoxa::read_varint(reinterpret_cast<const uint8_t *>(buf.data()), buf.size(), tag);
  if (read == 0)
    return false;
  // The caller's string is assigned only here, so a failed call leaves it as it was.
  data = buf.substr(read);
  return true;
}
}  // namespace base58
}  // namespace tools
