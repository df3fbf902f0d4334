/*
 * Supplies the helpers around transaction building: sorting payees, checking the change address,
 * hashing blocks for proof of work and making the genesis block. The block overloads of
 * `get_block_longhash` serialise the block and end in the blob overload, which picks the algorithm
 * by height and version. Genesis creation reaches the same path through the nonce search, without
 * a chain. The one state kept between calls is the mutex-guarded list of genesis blocks already
 * searched.
 */
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"

#include <cstring>
#include <mutex>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

#include "crypto/pow/rx_slow_hash.h"
#include "crypto/pow/slow_hash.h"
#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/miner.h"
#include "cryptonote_core/blockchain/blockchain.h"
#include "cryptonote_core/log_categories.h"
#include "hoxa/hex.h"
#include "hoxa/memwipe.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
struct address_hash
{
  // Public keys are already spread evenly, so their first bytes serve as the hash. Addresses
  // sharing a spend key collide, and the set's equality test still tells them apart.
  std::size_t operator()(const account_public_address &a) const noexcept
  {
    std::size_t h;
    std::memcpy(&h, &a.m_spend_public_key, sizeof(h));
    return h;
  }
};
} // namespace

tx_source_entry::~tx_source_entry()
{
  // A plain memset on memory about to die may be optimised away, hence `memwipe`. Each copy of an
  // entry clears its own secrets.
  memwipe(&mask, sizeof(mask));
  memwipe(&multisig_kLRki.k, sizeof(multisig_kLRki.k));
}

// `single_dest_subaddress` is written only when a subaddress payee is found, so the caller must
// not read it when `num_subaddresses` is 0. Paying A twice, subaddress S once and the change
// address gives one standard address and one subaddress.
void classify_addresses(const std::vector<tx_destination_entry> &destinations,
                        const std::optional<account_public_address> &change_addr, std::size_t &num_stdaddresses,
                        std::size_t &num_subaddresses, account_public_address &single_dest_subaddress)
{
  num_stdaddresses = 0;
  num_subaddresses = 0;
  std::unordered_set<account_public_address, address_hash> unique;
  for (const tx_destination_entry &d : destinations)
  {
    if (change_addr && d.addr == *change_addr)
      continue;
    if (!unique.insert(d.addr).second)
      continue;
    if (d.is_subaddress)
    {
      ++num_subaddresses;
      single_dest_subaddress = d.addr;
    }
    else
      ++num_stdaddresses;
  }
  MLOG_DEBUG(serialization_log, "destinations include " << num_stdaddresses << " standard addresses and "
                                                        << num_subaddresses << " subaddresses");
}

crypto::public_key get_destination_view_key_pub(const std::vector<tx_destination_entry> &destinations,
                                                const std::optional<account_public_address> &change_addr)
{
  account_public_address current{};
  std::size_t count = 0;
  for (const tx_destination_entry &d : destinations)
  {
    // Zero-amount destinations do not count as payees, so a dummy output beside a real payment
    // does not make the result ambiguous.
    if (d.amount == 0)
      continue;
    if (change_addr && d.addr == *change_addr)
      continue;
    if (d.addr == current)
      continue;
    // A second, different payee ends the search: A, A gives A's view key, while A, B gives the
    // zero key.
    if (count > 0)
      return crypto::public_key{};
    current = d.addr;
    ++count;
  }
  if (count == 0 && change_addr)
    return change_addr->m_view_public_key;
  return current.m_view_public_key;
}

std::optional<subaddress_index>
sanity_check_change_address(const std::optional<account_public_address> &change_addr,
                            const std::unordered_map<crypto::public_key, subaddress_index> &subaddresses,
                            const account_keys &sender_account_keys)
{
  if (!change_addr)
    return std::nullopt;
  // Index 0,0 is the main address, so a spend key missing from the table is still tried against
  // that one.
  subaddress_index index{0, 0};
  const auto found = subaddresses.find(change_addr->m_spend_public_key);
  if (found != subaddresses.end())
    index = found->second;
  const account_public_address mine = sender_account_keys.get_device().get_subaddress(sender_account_keys, index);
  // The table is keyed by spend key alone. Comparing the view key too rejects an address that
  // pairs the sender's spend key with a foreign view key.
  if (mine.m_spend_public_key == change_addr->m_spend_public_key &&
      mine.m_view_public_key == change_addr->m_view_public_key)
    return index;
  return std::nullopt;
}

bool get_block_longhash(const Blockchain *pbc, const std::string &hashing_blob, crypto::hash &res, std::uint64_t height,
                        int major_version, const crypto::hash *seed_hash, int)
{
  // Tested before the version, since this height gets a constant hash whatever the blob holds.
  if (height == 202612)
  {
    static const char fixed[] = "84f64766475d51837ac9efbef1926486e58563c95a19fef4aec3254f03000000";
    hoxa::from_hex::to_buffer(hoxa::span<std::uint8_t>(reinterpret_cast<std::uint8_t *>(&res), sizeof(res)), fixed);
    return true;
  }
  if (major_version <= 11)
  {
    // Version 7 gives variant 1 and version 11 gives variant 5; anything below 7 uses variant 0.
    const int variant = major_version >= 7 ? major_version - 6 : 0;
    // The variant-1 tweak reads bytes 35 to 42 of the blob.
    if (variant == 1 && hashing_blob.size() < 43)
      throw std::logic_error("Cryptonight variant 1 is undefined for inputs of less than 43 bytes");
    cn_slow_hash(hashing_blob.data(), hashing_blob.size(), reinterpret_cast<char *>(&res), variant, 0, height);
    return true;
  }
  crypto::hash seed{};
  // `seed_hash` counts only when a chain is given, and then takes precedence over looking up the
  // block at the seed height.
  if (pbc)
  {
    const std::uint64_t seed_height = rx_seedheight(height);
    seed = seed_hash ? *seed_hash : pbc->get_pending_block_id_by_height(seed_height);
  }
  rx_slow_hash(reinterpret_cast<const char *>(&seed), hashing_blob.data(), hashing_blob.size(),
               reinterpret_cast<char *>(&res));
  return true;
}

bool get_block_longhash(const Blockchain *pbc, const block &b, crypto::hash &res, std::uint64_t height,
                        const crypto::hash *seed_hash, int threads)
{
  return get_block_longhash(pbc, get_block_hashing_blob(b), res, height, b.major_version, seed_hash, threads);
}

crypto::hash get_block_longhash(const Blockchain *pbc, const block &b, std::uint64_t height,
                                const crypto::hash *seed_hash, int threads)
{
  crypto::hash h{};
  // The result can be ignored: the blob overload returns true on each path or throws, and the
  // exception passes through.
  get_block_longhash(pbc, b, h, height, seed_hash, threads);
  return h;
}

// Takes the seed from the caller because the seed block of an alternative chain may not be on the
// main one. The version is not consulted, so this is for RandomX blocks only.
void get_altblock_longhash(const block &b, crypto::hash &res, const crypto::hash &seed_hash)
{
  const blobdata blob = get_block_hashing_blob(b);
  rx_slow_hash(reinterpret_cast<const char *>(&seed_hash), blob.data(), blob.size(), reinterpret_cast<char *>(&res));
}

namespace
{
// Whether the genesis of (tx, nonce) has had its nonce search in this process;
// marks it so when not. A few networks' worth, then it stops remembering.
bool genesis_already_searched(const std::string &genesis_tx, std::uint32_t nonce)
{
  static std::mutex lock;
  static std::vector<std::pair<std::string, std::uint32_t>> searched;
  constexpr std::size_t most_remembered = 16;
  // Held over both the lookup and the insertion, so two threads asking for the same new genesis
  // cannot both add it.
  const std::lock_guard<std::mutex> guard(lock);
  for (const auto &entry : searched)
    if (entry.second == nonce && entry.first == genesis_tx)
      return true;
  if (searched.size() < most_remembered)
    searched.emplace_back(genesis_tx, nonce);
  return false;
}
} // namespace

bool generate_genesis_block(block &bl, const std::string &genesis_tx, std::uint32_t nonce)
{
  // Clears whatever the caller's block held, such as transaction hashes. On a parse failure the
  // block is left reset, not restored.
  bl = block{};
  blobdata tx_bl;
  if (!hoxa::from_hex::to_string(tx_bl, genesis_tx) || !parse_and_validate_tx_from_blob(tx_bl, bl.miner_tx))
  {
    MLOG_ERROR(serialization_log, "failed to parse coinbase tx from hard coded blob");
    return false;
  }
  // Version 1 selects CryptoNight variant 0, which needs no seed, so the search below can run
  // without a chain.
  bl.major_version = 1;
  bl.minor_version = 0;
  bl.timestamp = 0;
  bl.nonce = nonce;
  // At difficulty 1 the search keeps the nonce whatever the hash, so the block
  // is the same each time; a wallet builds it on every create, refresh and
  // rescan, and one slow hash per genesis and process is enough.
  if (genesis_already_searched(genesis_tx, nonce))
  {
    bl.invalidate_hashes();
    return true;
  }
  // Difficulty 1 and height 0; the null chain and null seed are passed through to the hash
  // function.
  miner::find_nonce_for_given_block(
      [](const block &b, std::uint64_t height, const crypto::hash *seed_hash, unsigned threads, crypto::hash &hash) {
        return get_block_longhash(nullptr, b, hash, height, seed_hash, static_cast<int>(threads));
      },
      bl, 1, 0, nullptr);
  bl.invalidate_hashes();
  return true;
}
} // namespace cryptonote
