// The key-exchange rounds: checking a round's messages, the common key, the
// round keys, the group spend key and closing each round on the account.
#include <sodium/crypto_verify_32.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

#include "crypto/crypto-ops.h"
#include "crypto/keccak.h"
#include "hoxa/memwipe.h"
#include "hoxa/misc_utils.h"
#include "multisig/multisig.h"
#include "multisig/multisig_account.h"
#include "multisig/multisig_kex_internal.h"
#include "ringct/multiexp/multiexp.h"
#include "ringct/rctOps.h"

namespace multisig
{
namespace
{
bool less_bytes(const crypto::public_key &a, const crypto::public_key &b)
{
  // Unsigned byte order over the whole key. The sort in generate_multisig_aggregate_key and the
  // binary search in compute_multisig_aggregation_coefficient must share this order, or a key that
  // is present could be missed.
  return std::memcmp(a.data, b.data, 32) < 0;
}

bool less_secret(const crypto::secret_key &a, const crypto::secret_key &b)
{
  return std::memcmp(a.data, b.data, 32) < 0;
}

// "Multisig_key_agg" then 16 zero bytes.
const unsigned char *aggregation_separator()
{
  static const unsigned char separator[32] = {'M', 'u', 'l', 't', 'i', 's', 'i', 'g',
                                              '_', 'k', 'e', 'y', '_', 'a', 'g', 'g'};
  return separator;
}

// C(n, k) exactly, or max when it exceeds the 31-bit range the counts allow.
constexpr std::uint64_t binomial_too_large = std::numeric_limits<std::uint64_t>::max();
std::uint64_t binomial(std::uint64_t n, std::uint64_t k)
{
  if (k > n)
    return 0;
  // C(n, k) equals C(n, n - k), so the shorter side is multiplied out: C(14, 12) takes 2 steps
  // instead of 12.
  k = std::min(k, n - k);
  std::uint64_t value = 1;
  for (std::uint64_t i = 1; i <= k; ++i)
  {
    // After step i the value is C(n - k + i, i), so the division leaves no remainder, provided the
    // multiplication comes first. C(5, 2) goes 1 * 4 / 1 = 4, then 4 * 5 / 2 = 10.
    value = value * (n - k + i) / i;
    // Testing inside the loop keeps the next product within 64 bits, as long as n itself fits in
    // 32 bits.
    if (value > 2147483647u)
      return binomial_too_large;
  }
  return value;
}

// The common private key: Hs of the sorted contributions laid end to end.
void make_multisig_common_privkey(std::vector<crypto::secret_key> secret_keys, crypto::secret_key &common_privkey_out)
{
  // The signers receive the contributions in different orders. Sorting makes them hash the same
  // bytes and so reach the same common key.
  std::sort(secret_keys.begin(), secret_keys.end(), less_secret);
  std::vector<unsigned char> data(32 * secret_keys.size());
  // Declared after the buffer, so it runs before the buffer is freed, on normal return and when an
  // exception unwinds the function.
  const auto wipe = hoxa::misc_utils::create_scope_leave_handler([&data, &secret_keys] {
    if (!data.empty())
      memwipe(data.data(), data.size());
    secret_keys.clear();
  });
  for (std::size_t i = 0; i < secret_keys.size(); ++i)
    std::memcpy(data.data() + 32 * i, secret_keys[i].data, 32);
  crypto::hash_to_scalar(data.data(), data.size(), common_privkey_out);
  if (is_null_secret(common_privkey_out))
    fail("Unexpected null secret key (danger!).");
}
} // namespace

void check_messages_round(const std::vector<multisig_kex_msg> &expanded_msgs, std::uint32_t expected_round)
{
  if (expanded_msgs.empty())
    fail("At least one input message expected.");
  const std::uint32_t round = expanded_msgs[0].get_round();
  if (round != expected_round)
    fail("Messages don't have the expected kex round number.");
  for (const multisig_kex_msg &msg : expanded_msgs)
    if (msg.get_round() != round)
      fail("All messages must have the same kex round number.");
}

std::uint32_t multisig_kex_msgs_sanitize_pubkeys(const std::vector<multisig_kex_msg> &expanded_msgs,
                                                 const std::vector<crypto::public_key> &exclude_pubkeys,
                                                 multisig_keyset_map_memsafe_t &sanitized_pubkeys_out)
{
  if (expanded_msgs.empty())
    fail("At least one input message expected.");
  const std::uint32_t round = expanded_msgs[0].get_round();
  // Passing the first message's own round tests only that the messages agree with each other.
  // Whether it is the right round is for the caller to decide from the returned number.
  check_messages_round(expanded_msgs, round);
  sanitized_pubkeys_out.clear();
  for (const multisig_kex_msg &msg : expanded_msgs)
  {
    if (round == 1)
    {
      // A round-1 message is represented by its signing key: the signer's base public key is both
      // the recommended key and its origin. The exclusion list is not consulted here, so the local
      // signer's own message does enter the map, and remove_key_from_mapped_sets takes it out
      // later.
      sanitized_pubkeys_out[crypto::public_key_memsafe{msg.get_signing_pubkey()}].insert(msg.get_signing_pubkey());
      continue;
    }
    for (const crypto::public_key &key : msg.get_msg_pubkeys())
    {
      // The excluded keys are those the local account recommended itself. They are dropped whoever
      // sent them, which leaves the keys the local signer has no part in making.
      if (std::find(exclude_pubkeys.begin(), exclude_pubkeys.end(), key) != exclude_pubkeys.end())
        continue;
      // Origins are kept in a set, so a signer that repeats a key still counts as one
      // recommendation.
      sanitized_pubkeys_out[crypto::public_key_memsafe{key}].insert(msg.get_signing_pubkey());
    }
  }
  return round;
}

void remove_key_from_mapped_sets(const crypto::public_key &key_to_remove, multisig_keyset_map_memsafe_t &keyset)
{
  for (auto it = keyset.begin(); it != keyset.end();)
  {
    it->second.erase(key_to_remove);
    // A key recommended by nobody else disappears with its last origin. erase returns the
    // following iterator, so the loop must not advance again in that case.
    if (it->second.empty())
      it = keyset.erase(it);
    else
      ++it;
  }
}

multisig_keyset_map_memsafe_t evaluate_multisig_kex_round_msgs(const crypto::public_key &base_pubkey,
                                                               std::uint32_t current_round,
                                                               const std::vector<crypto::public_key> &signers,
                                                               const std::vector<multisig_kex_msg> &expanded_msgs,
                                                               const std::vector<crypto::public_key> &exclude_pubkeys,
                                                               bool incomplete_signer_set)
{
  // The size of this list is later compared with an exact binomial count, and a repeated key would
  // distort that comparison.
  for (std::size_t i = 0; i < exclude_pubkeys.size(); ++i)
    for (std::size_t j = i + 1; j < exclude_pubkeys.size(); ++j)
      if (exclude_pubkeys[i] == exclude_pubkeys[j])
        fail("Found duplicate pubkeys for exclusion unexpectedly.");

  multisig_keyset_map_memsafe_t pubkey_origins_map;
  const std::uint32_t round = multisig_kex_msgs_sanitize_pubkeys(expanded_msgs, exclude_pubkeys, pubkey_origins_map);
  if (round != current_round)
    fail("Kex messages were for round [" + std::to_string(round) + "], but expected round is [" +
         std::to_string(current_round) + "]");

  remove_key_from_mapped_sets(base_pubkey, pubkey_origins_map);

  const std::size_t num_signers = signers.size();
  // A key of round r combines the base keys of r signers, and each of them recommends it. With N =
  // 4 in round 2, the key shared by B and C must reach A from both. With an incomplete signer set
  // one recommendation is enough.
  const std::size_t min_recommendations = incomplete_signer_set ? 1 : current_round;
  // The same relation turned round, from signer to recommended keys, so that the checks below can
  // count keys per signer.
  std::unordered_map<crypto::public_key, std::unordered_set<crypto::public_key>> origin_pubkeys_map;
  for (const auto &entry : pubkey_origins_map)
  {
    if (entry.second.size() < min_recommendations)
      fail("A pubkey recommended by multisig kex messages had an unexpected number of recommendations.");
    for (const crypto::public_key &origin : entry.second)
      origin_pubkeys_map[origin].insert(entry.first.key());
  }

  // A round-r key has r holders, so with r - 1 of the other signers absent at least one holder
  // still reports it. That leaves (N - 1) - (r - 1) = N - r required signers: for N = 4 in round
  // 2, 2 instead of 3.
  const std::int64_t required_other_signers =
      incomplete_signer_set ? std::int64_t(num_signers) - current_round : std::int64_t(num_signers) - 1;
  if (std::int64_t(origin_pubkeys_map.size()) < required_other_signers)
    fail("Number of unique other signers recommending pubkeys does not equal number of required other signers "
         "(kex round: " +
         std::to_string(current_round) + ", num signers found: " + std::to_string(origin_pubkeys_map.size()) +
         ", num signers required: " + std::to_string(required_other_signers) + ").");

  const std::int64_t n = std::int64_t(num_signers);
  const std::int64_t r = std::int64_t(current_round);
  std::uint64_t expected_other = 0;
  if (n - 2 >= r - 1)
  {
    // Another signer recommends C(N - 1, r - 1) keys, but those made together with the local
    // signer were excluded, which leaves C(N - 2, r - 1). For N = 4 in round 2 that is 3 keys less
    // 1 shared, so 2.
    expected_other = binomial(std::uint64_t(n - 2), std::uint64_t(r - 1));
    if (expected_other == binomial_too_large)
      expected_other = 0;
  }
  std::uint64_t expected_local = 0;
  // The local account's own count still includes the keys it shares with others: C(3, 1) = 3 for N
  // = 4 in round 2, and 1 in round 1, where it is just the base key.
  if (n - 1 >= r - 1)
    expected_local = binomial(std::uint64_t(n - 1), std::uint64_t(r - 1));
  // Zero also stands for a count that was too large or a round beyond N - 1, so such cases stop
  // here instead of being compared as real counts.
  if (n - 1 < r - 1 || expected_local == binomial_too_large || expected_local == 0 || expected_other == 0)
    fail("Bad num signers or round num (possibly numerical limits exceeded).");

  if (exclude_pubkeys.size() != expected_local)
    fail("Local account did not recommend expected number of multisig keys.");

  for (const auto &origin : origin_pubkeys_map)
  {
    if (origin.second.size() != expected_other)
      fail("A multisig signer recommended an unexpected number of pubkeys.");
    if (std::find(signers.begin(), signers.end(), origin.first) == signers.end())
      fail("Multisig kex message with unexpected signer encountered.");
  }
  return pubkey_origins_map;
}

multisig_keyset_map_memsafe_t evaluate_multisig_post_kex_round_msgs(const crypto::public_key &base_pubkey,
                                                                    std::uint32_t expected_round,
                                                                    const std::vector<crypto::public_key> &signers,
                                                                    const std::vector<multisig_kex_msg> &expanded_msgs,
                                                                    bool incomplete_signer_set)
{
  multisig_keyset_map_memsafe_t pubkey_origins_map;
  // Nothing is excluded in the confirming round, because the signers are expected to send the same
  // two keys, the local one included.
  const std::uint32_t round = multisig_kex_msgs_sanitize_pubkeys(expanded_msgs, {}, pubkey_origins_map);
  if (round != expected_round)
    fail("Kex messages were for round [" + std::to_string(round) + "], but expected round is [" +
         std::to_string(expected_round) + "]");
  if (pubkey_origins_map.size() != 2)
    fail("Multisig post-kex round messages from other signers did not all contain two pubkeys.");

  // The map holds exactly two entries at this point, which makes both dereferences valid.
  const std::unordered_set<crypto::public_key> &first = pubkey_origins_map.begin()->second;
  const std::unordered_set<crypto::public_key> &second = std::next(pubkey_origins_map.begin())->second;
  if (first.size() != second.size())
    fail("Multisig post-kex round messages from other signers did not all recommend the same pubkey pair.");
  // The sizes are already equal, so finding every member of the first set in the second proves the
  // two sets are the same.
  for (const crypto::public_key &origin : first)
    if (second.find(origin) == second.end())
      fail("Multisig post-kex round messages from other signers did not all recommend the same pubkey pair.");

  std::unordered_set<crypto::public_key> origins = first;
  // The local signer counts as confirming whether or not its own message is among the input, so
  // the full requirement is the whole signer list, not one less.
  origins.insert(base_pubkey);
  const std::size_t required = incomplete_signer_set ? 1 : signers.size();
  if (origins.size() < required)
    fail("Multisig post-kex round message origins don't line up with multisig signer set (num signers found: " +
         std::to_string(origins.size()) + ", num signers required: " + std::to_string(required) + ").");
  for (const crypto::public_key &origin : origins)
    if (std::find(signers.begin(), signers.end(), origin) == signers.end())
      fail("An unknown origin recommended a multisig post-kex verification messsage.");
  return pubkey_origins_map;
}

// One Diffie-Hellman step: each received key is multiplied by the base private key and then by 8,
// and the result inherits the received key's origins. If A receives B's base key b G in round 1,
// it gets 8ab G, and B reaches the same point from a G.
void multisig_kex_make_round_keys(const crypto::secret_key &base_privkey, multisig_keyset_map_memsafe_t pubkey_origins,
                                  multisig_keyset_map_memsafe_t &derivation_origins_map_out)
{
  derivation_origins_map_out.clear();
  rct::key derivation;
  const auto wipe = hoxa::misc_utils::create_scope_leave_handler(
      [&derivation] { memwipe(derivation.bytes, sizeof(derivation.bytes)); });
  for (auto &entry : pubkey_origins)
  {
    rct::scalarmultKey(derivation, rct::pk2rct(entry.first.key()), rct::sk2rct(base_privkey));
    // Multiplying by the cofactor 8 removes any small-order component, so the result lies in the
    // main subgroup.
    rct::scalarmultKey(derivation, derivation, rct::EIGHT);
    crypto::public_key_memsafe derived;
    std::memcpy(derived.data, derivation.bytes, sizeof(derived.data));
    derivation_origins_map_out[derived] = std::move(entry.second);
  }
}

// Turns a shared derivation into a private share by hashing its 32 bytes through
// get_multisig_blinded_secret_key. Signers holding the same derivation get the same share, and its
// public key is what they recommend in the last main round.
crypto::secret_key calculate_multisig_keypair_from_derivation(const crypto::public_key_memsafe &derivation,
                                                              crypto::public_key &derived_pubkey_out)
{
  crypto::secret_key as_secret;
  std::memcpy(as_secret.data, derivation.data, 32);
  crypto::secret_key share = get_multisig_blinded_secret_key(as_secret);
  if (!crypto::secret_key_to_public_key(share, derived_pubkey_out))
    fail("Failed to derive public key");
  return share;
}

namespace
{
rct::key aggregation_coefficient(const std::vector<crypto::public_key> &sorted_keys,
                                 const crypto::public_key &aggregation_key);
} // namespace

rct::key compute_multisig_aggregation_coefficient(const std::vector<crypto::public_key> &sorted_keys,
                                                  const crypto::public_key &aggregation_key)
{
  // With the arguments swapped, adjacent_find looks for a neighbour smaller than its predecessor.
  // Equal neighbours pass; generate_multisig_aggregate_key tests for duplicates itself. The order
  // must hold before the binary search below.
  if (std::adjacent_find(sorted_keys.begin(), sorted_keys.end(), [](const crypto::public_key &a,
                                                                    const crypto::public_key &b) {
        return less_bytes(b, a);
      }) != sorted_keys.end())
    fail("Keys for aggregation coefficient aren't sorted.");
  if (!std::binary_search(sorted_keys.begin(), sorted_keys.end(), aggregation_key, less_bytes))
    fail("Aggregation key expected to be in input keyset.");

  return aggregation_coefficient(sorted_keys, aggregation_key);
}

namespace
{
// Hs(K || keys || separator), fed without copying the list; the caller has
// checked the order and the membership.
rct::key aggregation_coefficient(const std::vector<crypto::public_key> &sorted_keys,
                                 const crypto::public_key &aggregation_key)
{
  keccak_context ctx;
  keccak_init(&ctx);
  // The key being weighted goes first and the full list after it, so each key gets its own weight
  // and a change to one key in the list changes the input of all the weights.
  keccak_update(&ctx, reinterpret_cast<const std::uint8_t *>(aggregation_key.data), 32);
  if (!sorted_keys.empty())
    keccak_update(&ctx, reinterpret_cast<const std::uint8_t *>(sorted_keys.data()), 32 * sorted_keys.size());
  keccak_update(&ctx, aggregation_separator(), 32);
  rct::key coefficient;
  keccak_finish(&ctx, coefficient.bytes);
  // The 32 hash bytes can exceed the group order, so they are reduced to a proper scalar before
  // being used as a factor.
  sc_reduce32(coefficient.bytes);
  return coefficient;
}
} // namespace

// Merges the local share keys with the keys learned from others, weights each by its coefficient c
// and sums them to the group key. The local private shares are replaced by c * k, so that they
// match the weighted terms of the sum. In 2-of-3, A holds the shares AB and AC and learns BC,
// which gives three terms. The shares are changed in place, so a second call on the same shares
// would weight them twice.
crypto::public_key generate_multisig_aggregate_key(std::vector<crypto::public_key> final_keys,
                                                   std::vector<crypto::secret_key> &privkeys_inout)
{
  std::unordered_map<crypto::public_key, std::size_t> own_keys;
  final_keys.reserve(final_keys.size() + privkeys_inout.size());
  for (std::size_t i = 0; i < privkeys_inout.size(); ++i)
  {
    crypto::public_key pub;
    if (!crypto::secret_key_to_public_key(privkeys_inout[i], pub))
      fail("Failed to derive public key");
    // Remembers which private share belongs to a public key, because the sort below loses the
    // order in which they were added.
    own_keys[pub] = i;
    final_keys.push_back(pub);
  }
  // The coefficients hash the list in this order, so the signers have to sort it alike to arrive
  // at the same group key.
  std::sort(final_keys.begin(), final_keys.end(), less_bytes);
  // This also catches a local share key that is present among the received keys; counted twice, it
  // would change the sum.
  if (std::adjacent_find(final_keys.begin(), final_keys.end()) != final_keys.end())
    fail("Unexpected duplicate found in input list.");

  // The weights and keys are public: one multi-exponentiation sums them.
  std::vector<rct::MultiexpData> terms;
  terms.reserve(final_keys.size());
  for (const crypto::public_key &key : final_keys)
  {
    const rct::key coefficient = aggregation_coefficient(final_keys, key);
    const auto own = own_keys.find(key);
    if (own != own_keys.end())
    {
      crypto::secret_key &share = privkeys_inout[own->second];
      sc_mul(reinterpret_cast<unsigned char *>(share.data), coefficient.bytes,
             reinterpret_cast<const unsigned char *>(share.data));
      if (is_null_secret(share))
        fail("Multisig privkey with aggregation coefficient unexpectedly null.");
    }
    terms.emplace_back(coefficient, rct::pk2rct(key));
  }
  // Reached only when both input lists are empty; the sum of no points is the identity.
  if (terms.empty())
    return rct::rct2pk(rct::identity());
  return rct::rct2pk(rct::pippenger(terms));
}

void multisig_account::initialize_kex_update(const std::vector<multisig_kex_msg> &expanded_msgs,
                                             std::uint32_t kex_rounds_required,
                                             std::vector<crypto::public_key> &exclude_pubkeys_out)
{
  if (m_kex_rounds_complete == 0)
  {
    std::vector<crypto::secret_key> contributions;
    contributions.reserve(expanded_msgs.size() + 1);
    // The local contribution is added from the member and the local signer's own message is
    // skipped below, so it counts once whether or not that message was passed in.
    contributions.push_back(m_base_common_privkey);
    for (const multisig_kex_msg &msg : expanded_msgs)
      if (msg.get_signing_pubkey() != m_base_pubkey)
        contributions.push_back(msg.get_msg_privkey());
    make_multisig_common_privkey(std::move(contributions), m_common_privkey);
    if (!crypto::secret_key_to_public_key(m_common_privkey, m_common_pubkey))
      fail("Failed to derive public key");
    // One main round means N-of-N. No Diffie-Hellman step takes place, so the base private key
    // itself serves as the only share, and finalize_kex_update weights this copy while
    // m_base_privkey stays unchanged.
    if (kex_rounds_required == 1)
    {
      m_multisig_privkeys.clear();
      m_multisig_privkeys.push_back(m_base_privkey);
    }
    exclude_pubkeys_out.push_back(m_base_pubkey);
  }
  else
  {
    // In later main rounds the map's keys are exactly those sent in the account's last message, so
    // they are the ones to exclude.
    exclude_pubkeys_out.reserve(m_kex_keys_to_origins_map.size());
    for (const auto &entry : m_kex_keys_to_origins_map)
      exclude_pubkeys_out.push_back(entry.first.key());
  }
}

// Closes the round according to how many were complete before it. With 2-of-4 there are 3 main
// rounds: at 0 the raw derivations are kept, at 1 they become private shares, at 2 the shares and
// received keys become the group key, and at 3 the other signers' confirmation is checked. Each
// case fills next_msg_keys for the following message.
void multisig_account::finalize_kex_update(std::uint32_t kex_rounds_required,
                                           multisig_keyset_map_memsafe_t result_keys_to_origins_map)
{
  const std::uint32_t done = m_kex_rounds_complete;
  std::vector<crypto::public_key> next_msg_keys;
  if (done == kex_rounds_required)
  {
    // evaluate_multisig_post_kex_round_msgs has limited the map to two keys, so finding both group
    // keys here shows that the senders computed the same pair.
    if (result_keys_to_origins_map.find(crypto::public_key_memsafe{m_multisig_pubkey}) ==
        result_keys_to_origins_map.end())
      fail("Multisig post-kex round: expected multisig pubkey wasn't found in input messages.");
    if (result_keys_to_origins_map.find(crypto::public_key_memsafe{m_common_pubkey}) ==
        result_keys_to_origins_map.end())
      fail("Multisig post-kex round: expected common pubkey wasn't found in input messages.");
    next_msg_keys = {m_multisig_pubkey, m_common_pubkey};
  }
  else if (done + 1 == kex_rounds_required)
  {
    std::vector<crypto::public_key> final_keys;
    final_keys.reserve(result_keys_to_origins_map.size());
    for (const auto &entry : result_keys_to_origins_map)
      final_keys.push_back(entry.first.key());
    m_multisig_pubkey = generate_multisig_aggregate_key(std::move(final_keys), m_multisig_privkeys);
    // The origins served to exclude keys in the main rounds, and none of those remain.
    m_kex_keys_to_origins_map.clear();
    next_msg_keys = {m_multisig_pubkey, m_common_pubkey};
  }
  else if (done + 2 == kex_rounds_required)
  {
    m_multisig_privkeys.clear();
    m_multisig_privkeys.reserve(result_keys_to_origins_map.size());
    m_kex_keys_to_origins_map.clear();
    next_msg_keys.reserve(result_keys_to_origins_map.size());
    for (const auto &entry : result_keys_to_origins_map)
    {
      crypto::public_key pub;
      m_multisig_privkeys.push_back(calculate_multisig_keypair_from_derivation(entry.first, pub));
      // The map is rebuilt with the public share keys in place of the derivations, since these are
      // the keys sent next and excluded in the coming round.
      m_kex_keys_to_origins_map[crypto::public_key_memsafe{pub}] = entry.second;
      next_msg_keys.push_back(pub);
    }
  }
  else
  {
    next_msg_keys.reserve(result_keys_to_origins_map.size());
    for (const auto &entry : result_keys_to_origins_map)
      next_msg_keys.push_back(entry.first.key());
    // Moved only after the loop has copied its keys into the message list.
    m_kex_keys_to_origins_map = std::move(result_keys_to_origins_map);
  }

  m_kex_rounds_complete = done + 1;
  // With 2 main rounds the next message is for round 2, then for round 3. After the confirming
  // round it stays at 3, so a finished account keeps offering its confirmation, just as the
  // restoring constructor does.
  const std::uint32_t next_round = kex_rounds_required >= done + 1 ? done + 2 : kex_rounds_required + 1;
  m_next_round_kex_message =
      multisig_kex_msg{next_round, m_base_privkey, std::move(next_msg_keys), crypto::null_skey}.get_msg();
}

void multisig_account::kex_update_impl(const std::vector<multisig_kex_msg> &expanded_msgs, bool incomplete_signer_set)
{
  const std::uint32_t current_round = m_kex_rounds_complete + 1;
  check_messages_round(expanded_msgs, current_round);

  const std::uint32_t num_signers = static_cast<std::uint32_t>(m_signers.size());
  const std::uint32_t kex_rounds_required = multisig_kex_rounds_required(num_signers, m_threshold);
  if (kex_rounds_required == 0)
    fail("Multisig kex rounds required unexpectedly 0.");
  if (m_kex_rounds_complete >= kex_rounds_required + 1)
    fail("Multisig kex has already completed all required rounds (including post-kex verification).");

  std::vector<crypto::public_key> exclude_pubkeys;
  // Must run before the messages are evaluated: it supplies the exclusion list and, in round 1,
  // derives the common key.
  initialize_kex_update(expanded_msgs, kex_rounds_required, exclude_pubkeys);

  check_multisig_config(current_round, m_threshold, num_signers);

  multisig_keyset_map_memsafe_t result;
  // Here the round number equals N, so each key would involve all the signers and nobody could
  // recommend one that is new to the local account. The expected count C(N - 2, N - 1) is 0 and
  // evaluation would refuse it, so the result stays empty and the group key comes from the local
  // share alone.
  if (m_threshold == 1 && current_round == kex_rounds_required)
  {
    // Every signer of a 1-of-N group already holds the one share.
  }
  else if (current_round > kex_rounds_required)
  {
    result = evaluate_multisig_post_kex_round_msgs(m_base_pubkey, current_round, m_signers, expanded_msgs,
                                                   incomplete_signer_set);
  }
  else
  {
    multisig_keyset_map_memsafe_t evaluated = evaluate_multisig_kex_round_msgs(
        m_base_pubkey, current_round, m_signers, expanded_msgs, exclude_pubkeys, incomplete_signer_set);
    // Before the last main round the received keys still need the local signer's factor. In the
    // last one they are finished share keys and go to the aggregation as they are.
    if (current_round < kex_rounds_required)
      multisig_kex_make_round_keys(m_base_privkey, std::move(evaluated), result);
    else
      result = std::move(evaluated);
  }
  finalize_kex_update(kex_rounds_required, std::move(result));
}

void multisig_account::initialize_kex(std::uint32_t threshold, std::vector<crypto::public_key> signers,
                                      const std::vector<multisig_kex_msg> &expanded_msgs_rnd1)
{
  if (m_kex_rounds_complete != 0)
    fail("multisig account: tried to initialize kex, but already initialized");
  // The round changes members step by step, for instance the common key before the messages are
  // fully checked. Working on a copy means that a failure midway leaves this account as it was.
  multisig_account working{*this};
  // The configuration must be in place first, because the round count and the signer checks are
  // read from these members.
  working.set_multisig_config(threshold, std::move(signers));
  working.kex_update_impl(expanded_msgs_rnd1, false);
  *this = std::move(working);
}

void multisig_account::kex_update(const std::vector<multisig_kex_msg> &expanded_msgs,
                                  bool force_update_use_with_caution)
{
  if (m_kex_rounds_complete == 0)
    fail("multisig account: tried to update kex, but kex isn't initialized yet.");
  // Ready means that the confirming round is complete too, so an account that has finished only
  // its main rounds still gets through to process that one.
  if (multisig_is_ready())
    fail("multisig account: tried to update kex, but kex is already complete.");
  multisig_account working{*this};
  working.kex_update_impl(expanded_msgs, force_update_use_with_caution);
  *this = std::move(working);
}
} // namespace multisig
