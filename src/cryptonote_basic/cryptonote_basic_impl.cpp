/*
 * Turns account keys into address text and back, and supplies the constants of each network.
 * Writing joins the raw key bytes, and a payment id where there is one, and passes them with a
 * network prefix to the base58 code. Parsing lets the decoded prefix choose the address kind and
 * the expected length, then checks both public keys. An older hexadecimal form is recognised by
 * its length. The network records are built on first use and shared by later calls.
 */
#include "cryptonote_basic/cryptonote_basic_impl.h"

#include <cstring>
#include <stdexcept>

#include "cryptonote_basic/base58.h"
#include "cryptonote_basic/network_identity.h"
#include "hoxa/hex.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr char category[] = "cn";
// The struct's raw bytes are the address payload, so a changed member, order or padding would
// change the text of addresses and stop existing ones from parsing.
constexpr size_t keys_size = sizeof(account_public_address);

// The other prefixes and ports follow from the two given: 66 and 32880 lead to prefixes 67 and 68
// and ports 32881 and 32882. Networks therefore need base values at least three apart.
network_config make_config(size_t index, uint64_t address_prefix, uint16_t p2p_port)
{
  const network_identity &id = network_identity_of(index);
  network_config c{};
  c.ADDRESS_PREFIX = address_prefix;
  c.INTEGRATED_ADDRESS_PREFIX = address_prefix + 1;
  c.SUBADDRESS_PREFIX = address_prefix + 2;
  c.P2P_PORT = p2p_port;
  c.RPC_PORT = static_cast<uint16_t>(p2p_port + 1);
  c.ZMQ_PORT = static_cast<uint16_t>(p2p_port + 2);
  std::memcpy(c.NETWORK_ID, id.network_id, sizeof(c.NETWORK_ID));
  c.GENESIS_TX = id.genesis_tx;
  c.GENESIS_NONCE = id.genesis_nonce;
  return c;
}

struct all_configs
{
  network_config mainnet, testnet, stagenet;
};

const all_configs &configs()
{
  // The first argument selects the network's identity record. A local static is initialised once,
  // even when several threads make the first call.
  static const all_configs all{make_config(0, 66, 32880), make_config(1, 121, 41780),
                               make_config(2, 124, 51780)};
  return all;
}

std::string keys_blob(const account_public_address &adr)
{
  return std::string(reinterpret_cast<const char *>(&adr), keys_size);
}

// Adds all bytes but the last, modulo 256; a total of 300 gives 44. The last byte is left out
// because the checksum is stored there, so that member has to stay at the end of the struct.
template <typename T> uint8_t byte_sum(const T &bl)
{
  const auto *p = reinterpret_cast<const uint8_t *>(&bl);
  uint8_t sum = 0;
  for (size_t i = 0; i < sizeof(T) - 1; ++i)
    sum = static_cast<uint8_t>(sum + p[i]);
  return sum;
}

constexpr size_t legacy_hex_size = sizeof(public_address_outer_blob) * 2;

bool parse_legacy_hex(address_parse_info &info, const std::string &str)
{
  std::string buf;
  // The exact size is required because the bytes are copied straight over the struct.
  if (!hoxa::from_hex::to_string(buf, str) || buf.size() != sizeof(public_address_outer_blob))
    return false;
  public_address_outer_blob blob;
  std::memcpy(&blob, buf.data(), sizeof(blob));
  if (blob.m_ver > 0)
  {
    MLOG_INFO(category, "Unknown version of public address: " << static_cast<unsigned>(blob.m_ver)
                                                               << ", expected " << 0);
    return false;
  }
  if (blob.check_sum != get_account_address_checksum(blob))
  {
    MLOG_INFO(category, "Wrong public address checksum");
    return false;
  }
  // The result is filled in only after the version and checksum tests, so a refused string leaves
  // it untouched.
  info.address = blob.m_address;
  info.is_subaddress = false;
  info.has_payment_id = false;
  return true;
}
}  // namespace

const network_config &get_config(network_type nettype)
{
  const all_configs &all = configs();
  switch (nettype)
  {
  case MAINNET:
  case FAKECHAIN:
    return all.mainnet;
  case TESTNET:
    return all.testnet;
  case STAGENET:
    return all.stagenet;
  default:
    // UNDEFINED ends up here, as does any other value outside the four networks.
    throw std::runtime_error("Invalid network type");
  }
}

uint64_t get_min_block_weight(uint8_t version)
{
  // The steps match full_reward_zone in the block reward code: version 1 gives 20000, version 4
  // gives 60000 and version 5 gives 300000. Change both together.
  if (version < 2)
    return 20000;
  if (version < 5)
    return 60000;
  return 300000;
}

uint64_t get_max_tx_size() { return config::CRYPTONOTE_MAX_TX_SIZE; }

uint8_t get_account_address_checksum(const public_address_outer_blob &bl) { return byte_sum(bl); }

uint8_t get_account_integrated_address_checksum(const public_integrated_address_outer_blob &bl)
{
  return byte_sum(bl);
}

std::string get_account_address_as_str(network_type nettype, bool subaddress, const account_public_address &adr)
{
  const network_config &c = get_config(nettype);
  return tools::base58::encode_addr(subaddress ? c.SUBADDRESS_PREFIX : c.ADDRESS_PREFIX, keys_blob(adr));
}

std::string get_account_integrated_address_as_str(network_type nettype, const account_public_address &adr,
                                                  const crypto::hash8 &payment_id)
{
  // The payment id must follow the keys, since the parser reads it at offset keys_size.
  std::string data = keys_blob(adr);
  data.append(payment_id.data, sizeof(payment_id.data));
  return tools::base58::encode_addr(get_config(nettype).INTEGRATED_ADDRESS_PREFIX, data);
}

bool get_account_address_from_str(address_parse_info &info, network_type nettype, const std::string &str)
{
  const network_config &c = get_config(nettype);
  // Length alone decides; if the hexadecimal parse fails, base58 is not tried.
  if (str.size() == legacy_hex_size)
    return parse_legacy_hex(info, str);

  uint64_t prefix = 0;
  std::string data;
  if (!tools::base58::decode_addr(str, prefix, data))
  {
    MLOG_DEBUG(category, "Invalid address format");
    return false;
  }
  size_t expected = keys_size;
  // The kind flags are set before the length and key checks, so after a false return the result
  // may be partly filled.
  if (prefix == c.INTEGRATED_ADDRESS_PREFIX)
  {
    info.is_subaddress = false;
    info.has_payment_id = true;
    expected = keys_size + sizeof(info.payment_id);
  }
  else if (prefix == c.ADDRESS_PREFIX)
  {
    info.is_subaddress = false;
    info.has_payment_id = false;
  }
  else if (prefix == c.SUBADDRESS_PREFIX)
  {
    info.is_subaddress = true;
    info.has_payment_id = false;
  }
  else
  {
    MLOG_INFO(category, "Wrong address prefix: " << prefix << ", expected " << c.ADDRESS_PREFIX << " or "
                                                 << c.INTEGRATED_ADDRESS_PREFIX << " or " << c.SUBADDRESS_PREFIX);
    return false;
  }
  // This test also keeps the copies below inside the decoded data. A plain address with eight
  // extra bytes is refused, as its prefix promises keys only.
  if (data.size() != expected)
  {
    MLOG_INFO(category, "Account public address keys can't be parsed");
    return false;
  }
  std::memcpy(&info.address, data.data(), keys_size);
  if (info.has_payment_id)
    std::memcpy(info.payment_id.data, data.data() + keys_size, sizeof(info.payment_id.data));
  if (!crypto::check_key(info.address.m_spend_public_key) || !crypto::check_key(info.address.m_view_public_key))
  {
    MLOG_INFO(category, "Failed to validate address keys");
    return false;
  }
  return true;
}

bool get_account_address_from_str_or_url(address_parse_info &info, network_type nettype,
                                         const std::string &str_or_url,
                                         const tools::dns_utils::confirm_address &dns_confirm)
{
  // Direct parsing comes first, so a valid address never causes a DNS lookup.
  if (get_account_address_from_str(info, nettype, str_or_url))
    return true;
  bool dnssec_valid = false;
  const std::string address_str =
      tools::dns_utils::get_account_address_as_str_from_url(str_or_url, dnssec_valid, dns_confirm);
  // Text found by the lookup goes through the same parser for the same network, and an empty
  // answer counts as failure.
  return !address_str.empty() && get_account_address_from_str(info, nettype, address_str);
}
}  // namespace cryptonote

bool parse_hash256(const std::string &str_hash, crypto::hash &hash)
{
  std::string buf;
  // A 32-byte hash needs exactly 64 hexadecimal digits; anything else leaves the output unchanged.
  if (!hoxa::from_hex::to_string(buf, str_hash) || buf.size() != sizeof(crypto::hash))
  {
    MLOG_ERROR("cn", "invalid hash format: " << str_hash);
    return false;
  }
  std::memcpy(hash.data, buf.data(), sizeof(hash.data));
  return true;
}
