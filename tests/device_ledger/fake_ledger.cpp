/*
 * Answers hardware wallet commands in process, computing the results with the software device and
 * the crypto functions. Once plug() has registered the responder, each command enters answer(),
 * which can inject a status or shorten a reply, and goes on to answer_ins(), which selects the
 * work by instruction byte. Secret values leave through put_secret() and come back through
 * take_secret(), and both change format while a transaction is open. Commands also share state:
 * the pre-hash blob, the transaction prefix and the last challenge build up over several calls, so
 * multi-step operations depend on their order.
 */
#include "fake_ledger.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>

#include "crypto/crypto-ops.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "ringct/rctOps.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"

namespace fake
{
namespace
{
constexpr unsigned int SW_OK = 0x9000;
constexpr unsigned int SW_DENY = 0x6982;
constexpr unsigned int SW_HMAC = 0x6917;
constexpr unsigned int SW_WRONG_DATA = 0x6984;

// Both byte orders occur in the protocol: output indices are big-endian, so 00 00 00 05 is 5,
// while subaddress indices go through le32, where 05 00 00 00 is 5.
std::uint32_t be32(const unsigned char *p) { return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
std::uint32_t le32(const unsigned char *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }

void put(bytes &out, const void *p, std::size_t n)
{
  const auto *b = static_cast<const unsigned char *>(p);
  out.insert(out.end(), b, b + n);
}

// Copies instead of casting the pointer, because fields sit at arbitrary offsets that need not be
// aligned for T. The caller must make sure that sizeof(T) bytes are there.
template <class T> T read_as(const unsigned char *p)
{
  T t;
  std::memcpy(&t, p, sizeof(T));
  return t;
}
}  // namespace

// The status word follows the data, high byte first: 0x9000 is sent as 90 00.
bytes with_status(bytes data, unsigned int sw)
{
  data.push_back(sw >> 8);
  data.push_back(sw & 0xff);
  return data;
}

ledger_app::ledger_app(const crypto::secret_key &view, const crypto::secret_key &spend)
{
  keys.m_view_secret_key = view;
  keys.m_spend_secret_key = spend;
  crypto::secret_key_to_public_key(view, keys.m_account_address.m_view_public_key);
  crypto::secret_key_to_public_key(spend, keys.m_account_address.m_spend_public_key);
  // Fixed patterns, so a given secret wraps to the same bytes in every run. The first two bytes of
  // wrap_key are A5 and A2.
  for (int i = 0; i < 32; ++i)
  {
    wrap_key[i] = static_cast<unsigned char>(0xA5 ^ (i * 7));
    hmac_key[i] = static_cast<unsigned char>(0x3C + i);
  }
}

void ledger_app::plug()
{
  auto &s = standin::state();
  s.devices.push_back({{0x2c97, 0x0001}, {{std::string("/dev/hidraw-ledger"), 0, 0xffa0}}});
  // The responder keeps a pointer to this object, so the object must stay in place and alive as
  // long as commands can arrive.
  s.responder = [this](const bytes &apdu) { return answer(apdu); };
}

// XOR with a fixed key is its own inverse, so take_secret() uses the same function to unwrap: a
// first byte 01 becomes A4, and A4 becomes 01 again.
bytes ledger_app::wrap(const unsigned char *value) const
{
  bytes out(32);
  for (int i = 0; i < 32; ++i)
    out[i] = value[i] ^ wrap_key[i];
  return out;
}

// Computed over the wrapped bytes, so it can be checked before anything is unwrapped.
bytes ledger_app::mac(const unsigned char *wrapped) const
{
  bytes out(32);
  unsigned int len = 32;
  HMAC(EVP_sha256(), hmac_key, sizeof(hmac_key), wrapped, 32, out.data(), &len);
  return out;
}

// Writes 32 bytes outside a transaction and 64 inside, the wrapped value followed by its MAC.
// take_secret() expects the same two layouts.
void ledger_app::put_secret(bytes &out, const unsigned char *value) const
{
  const bytes w = wrap(value);
  put(out, w.data(), 32);
  if (tx_open)
  {
    const bytes m = mac(w.data());
    put(out, m.data(), 32);
  }
}

// Reads one secret at pos and moves pos behind it. If the command is too short, pos stays where it
// was; if the MAC is wrong, it has already moved.
bool ledger_app::take_secret(const bytes &apdu, std::size_t &pos, unsigned char out[32])
{
  const unsigned char *field = apdu.data() + pos;
  const std::size_t size = tx_open ? 64 : 32;
  if (pos + size > apdu.size())
    return false;
  pos += size;
  const bytes zeros(32, 0x00), ones(32, 0xFF);
  // Two reserved patterns stand for keys the host does not hold: all 00 is the view key, all FF
  // the spend key. They are matched before the MAC check, so their MAC half is skipped without
  // being compared.
  if (std::memcmp(field, zeros.data(), 32) == 0)
  {
    std::memcpy(out, keys.m_view_secret_key.data, 32);
    return true;
  }
  if (std::memcmp(field, ones.data(), 32) == 0)
  {
    std::memcpy(out, keys.m_spend_secret_key.data, 32);
    return true;
  }
  if (tx_open && std::memcmp(mac(field).data(), field + 32, 32) != 0)
    return false;
  const bytes plain = wrap(field);
  std::memcpy(out, plain.data(), 32);
  return true;
}

bytes ledger_app::answer(const bytes &apdu)
{
  // Instruction, parameters and the option byte at offset 5 are read without further checks, so
  // six bytes is the least a command may have.
  if (apdu.size() < 6)
    return with_status({}, 0x6700);
  const unsigned char ins = apdu[1];
  // Applies once, and an inject_for_ins of 0 matches every instruction. The command itself is not
  // carried out, so the state of the app does not change.
  if (inject_status && (inject_for_ins == 0 || inject_for_ins == ins))
  {
    const unsigned int sw = *inject_status;
    inject_status.reset();
    return with_status({}, sw);
  }
  unsigned int sw = SW_OK;
  bytes data = answer_ins(apdu, sw);
  // Unlike an injected status, this comes after the command has run, so its effects remain. Only
  // the data is cut: a limit of 10 turns a 64-byte answer into 10 bytes plus the status word.
  if (short_answer && (short_for_ins == 0 || short_for_ins == ins))
  {
    data.resize(std::min(data.size(), *short_answer));
    short_answer.reset();
  }
  return with_status(data, sw);
}

// d stays at the start of the data, while pos is the read position that the secrets advance. A
// case with plain fields before its first secret has to move pos over them by hand, and whatever
// follows a secret must be read through pos, since a secret takes 32 or 64 bytes.
bytes ledger_app::answer_ins(const bytes &apdu, unsigned int &sw)
{
  const unsigned char ins = apdu[1], p1 = apdu[2], p2 = apdu[3], opt = apdu[5];
  const unsigned char *d = apdu.data() + 6;
  std::size_t pos = 6;
  bytes out;
  unsigned char s1[32], s2[32];
  // On failure it sets the status, and the caller returns at once with out still empty. The status
  // depends on whether a MAC was expected.
  auto secret = [&](unsigned char *v)
  {
    if (!take_secret(apdu, pos, v))
    {
      sw = tx_open ? SW_HMAC : SW_WRONG_DATA;
      return false;
    }
    return true;
  };
  switch (ins)
  {
  case 0x02:
    return {1, 8, 0};
  case 0x20:
    // P1 1 gives the two public keys. Otherwise the view key is asked for and goes out unwrapped;
    // a denial takes precedence over the all-zero key.
    if (p1 == 1)
    {
      put(out, &keys.m_account_address.m_view_public_key, 32);
      put(out, &keys.m_account_address.m_spend_public_key, 32);
    }
    else if (deny_key_export)
      sw = SW_DENY;
    else if (null_view_key)
      out.assign(32, 0);
    else
      put(out, keys.m_view_secret_key.data, 32);
    return out;
  case 0x21:
    if (deny_display)
      sw = SW_DENY;
    return out;
  case 0x24:
    // Depends only on the two keys and the position, so the same account gives the same 200 bytes
    // each time.
    for (int i = 0; i < 200; ++i)
      out.push_back(static_cast<unsigned char>(keys.m_view_secret_key.data[i % 32] ^ keys.m_spend_secret_key.data[(i * 3) % 32] ^ i));
    return out;
  case 0x26:
  {
    crypto::secret_key sec;
    if (!secret(reinterpret_cast<unsigned char *>(sec.data)))
      return out;
    crypto::public_key pub, given = read_as<crypto::public_key>(apdu.data() + pos);
    crypto::secret_key_to_public_key(sec, pub);
    // The verdict is a 4-byte big-endian number, 1 for a matching pair and 0 otherwise.
    out = {0, 0, 0, static_cast<unsigned char>(pub == given ? 1 : 0)};
    return out;
  }
  case 0x30:
  {
    crypto::secret_key sec;
    if (!secret(reinterpret_cast<unsigned char *>(sec.data)))
      return out;
    crypto::public_key pub;
    crypto::secret_key_to_public_key(sec, pub);
    put(out, &pub, 32);
    return out;
  }
  case 0x32:
  {
    const auto pub = read_as<crypto::public_key>(d);
    // The public key comes first here, so pos must skip it before the secret is read.
    pos += 32;
    crypto::secret_key sec;
    if (!secret(reinterpret_cast<unsigned char *>(sec.data)))
      return out;
    crypto::key_derivation der;
    crypto::generate_key_derivation(pub, sec, der);
    put_secret(out, reinterpret_cast<unsigned char *>(&der));
    return out;
  }
  case 0x34:
  case 0x36:
  case 0x38:
  // These four share the start of their data, a wrapped derivation and a big-endian output index;
  // only what follows differs.
  case 0x3B:
  {
    if (!secret(s1))
      return out;
    const auto der = read_as<crypto::key_derivation>(s1);
    const std::uint32_t index = be32(apdu.data() + pos);
    pos += 4;
    if (ins == 0x34)
    {
      crypto::ec_scalar scalar;
      crypto::derivation_to_scalar(der, index, scalar);
      put_secret(out, reinterpret_cast<unsigned char *>(&scalar));
    }
    else if (ins == 0x36)
    {
      crypto::public_key derived;
      crypto::derive_public_key(der, index, read_as<crypto::public_key>(apdu.data() + pos), derived);
      put(out, &derived, 32);
    }
    else if (ins == 0x38)
    {
      crypto::secret_key base, derived;
      // The second secret lies behind the index, which is why pos was moved by 4 above.
      if (!secret(reinterpret_cast<unsigned char *>(base.data)))
        return out;
      crypto::derive_secret_key(der, index, base, derived);
      put_secret(out, reinterpret_cast<unsigned char *>(derived.data));
    }
    else
    {
      crypto::view_tag tag;
      crypto::derive_view_tag(der, index, tag);
      out.push_back(static_cast<unsigned char>(tag.data));
    }
    return out;
  }
  case 0x3A:
  {
    const auto pub = read_as<crypto::public_key>(d);
    pos += 32;
    crypto::secret_key sec;
    if (!secret(reinterpret_cast<unsigned char *>(sec.data)))
      return out;
    crypto::key_image image;
    crypto::generate_key_image(pub, sec, image);
    put(out, &image, 32);
    return out;
  }
  case 0x3C:
  {
    if (!secret(s1) || !secret(s2))
      return out;
    unsigned char r[32];
    sc_add(r, s1, s2);
    put_secret(out, r);
    return out;
  }
  case 0x40:
  {
    crypto::public_key pub;
    crypto::secret_key sec;
    crypto::generate_keys(pub, sec);
    put(out, &pub, 32);
    put_secret(out, reinterpret_cast<unsigned char *>(sec.data));
    return out;
  }
  case 0x42:
  {
    const auto P = read_as<rct::key>(d);
    pos += 32;
    rct::key a;
    if (!secret(a.bytes))
      return out;
    const rct::key aP = rct::scalarmultKey(P, a);
    put(out, aP.bytes, 32);
    return out;
  }
  case 0x44:
  {
    rct::key a;
    if (!secret(a.bytes))
      return out;
    const rct::key aG = rct::scalarmultBase(a);
    put(out, aG.bytes, 32);
    return out;
  }
  case 0x46:
  {
    const auto pub = read_as<crypto::public_key>(d);
    pos += 32;
    if (!secret(s1))
      return out;
    const std::uint32_t index = be32(apdu.data() + pos);
    crypto::public_key derived;
    crypto::derive_subaddress_public_key(pub, read_as<crypto::key_derivation>(s1), index, derived);
    put(out, &derived, 32);
    return out;
  }
  // Both read the major and then the minor index. 0x48 answers with view and spend key, 64 bytes,
  // and 0x4A with the spend key alone.
  case 0x48:
  case 0x4A:
  {
    const cryptonote::subaddress_index index{le32(d), le32(d + 4)};
    const auto address = software.get_subaddress(keys, index);
    if (ins == 0x48)
      put(out, &address.m_view_public_key, 32);
    put(out, &address.m_spend_public_key, 32);
    return out;
  }
  case 0x4C:
  {
    crypto::secret_key sec;
    if (!secret(reinterpret_cast<unsigned char *>(sec.data)))
      return out;
    const cryptonote::subaddress_index index{le32(apdu.data() + pos), le32(apdu.data() + pos + 4)};
    const crypto::secret_key sub = software.get_subaddress_secret_key(sec, index);
    put_secret(out, reinterpret_cast<const unsigned char *>(sub.data));
    return out;
  }
  case 0x72:
    mode = d[0];
    return out;
  case 0xA0:
  {
    const auto prefix_hash = read_as<crypto::hash>(d);
    const auto R = read_as<crypto::public_key>(d + 32);
    const auto A = read_as<crypto::public_key>(d + 64);
    const auto B = read_as<crypto::public_key>(d + 96);
    const auto D = read_as<crypto::public_key>(d + 128);
    // Five plain fields of 32 bytes come before the secret.
    pos += 160;
    crypto::secret_key r;
    if (!secret(reinterpret_cast<unsigned char *>(r.data)))
      return out;
    crypto::signature sig;
    std::optional<crypto::public_key> b;
    // The bytes of B are always in the command; the option bit decides whether they count.
    if (opt & 1)
      b = B;
    software.generate_tx_proof(prefix_hash, R, A, b, D, r, sig);
    put(out, &sig, 64);
    return out;
  }
  case 0x70:
  {
    // Set before the answer is built, so the secrets in this very answer already carry a MAC: 32
    // bytes for R and three times 64, 224 in all.
    tx_open = true;
    crypto::public_key R;
    crypto::generate_keys(R, tx_key);
    put(out, &R, 32);
    put_secret(out, reinterpret_cast<unsigned char *>(tx_key.data));
    crypto::public_key extra_pub;
    crypto::secret_key extra;
    crypto::generate_keys(extra_pub, extra);
    put_secret(out, reinterpret_cast<unsigned char *>(extra.data));
    put_secret(out, reinterpret_cast<unsigned char *>(extra.data));
    return out;
  }
  case 0x80:
    // From here on secrets are 32 bytes again, without a MAC.
    tx_open = false;
    return out;
  case 0x7D:
    // P1 1 starts a new prefix and any other value appends. The hash is returned only for P1 2
    // with option bit 0x80 clear, which marks the last piece.
    if (p1 == 1)
      prefix.assign(d, apdu.data() + apdu.size());
    else
      prefix.insert(prefix.end(), d, apdu.data() + apdu.size());
    prefix_stream.push_back(apdu);
    if (p1 == 2 && !(opt & 0x80))
    {
      crypto::hash h;
      crypto::cn_fast_hash(prefix.data(), prefix.size(), h);
      put(out, &h, 32);
    }
    return out;
  case 0x76:
  {
    const auto pub = read_as<crypto::public_key>(d);
    pos += 32;
    crypto::secret_key sec;
    if (!secret(reinterpret_cast<unsigned char *>(sec.data)))
      return out;
    auto pid = read_as<crypto::hash8>(apdu.data() + pos);
    software.encrypt_payment_id(pid, pub, sec);
    put(out, &pid, 8);
    return out;
  }
  case 0x77:
  {
    rct::key amount_key;
    if (!secret(amount_key.bytes))
      return out;
    const rct::key mask = software.genCommitmentMask(amount_key);
    put(out, mask.bytes, 32);
    return out;
  }
  case 0x78:
  case 0x7A:
  {
    rct::key amount_key;
    if (!secret(amount_key.bytes))
      return out;
    rct::ecdhTuple t;
    // The command carries the mask before the amount, but the answer below returns the amount
    // first.
    std::memcpy(t.mask.bytes, apdu.data() + pos, 32);
    std::memcpy(t.amount.bytes, apdu.data() + pos + 32, 32);
    if (ins == 0x78)
      software.ecdhEncode(t, amount_key, opt & 0x02);
    else
      software.ecdhDecode(t, amount_key, opt & 0x02);
    put(out, t.amount.bytes, 32);
    put(out, t.mask.bytes, 32);
    return out;
  }
  case 0x7B:
  {
    const std::uint32_t version = be32(d);
    pos += 4;
    crypto::secret_key txk;
    if (!secret(reinterpret_cast<unsigned char *>(txk.data)))
      return out;
    const auto txpub = read_as<crypto::public_key>(apdu.data() + pos);
    cryptonote::tx_destination_entry dst;
    dst.addr.m_view_public_key = read_as<crypto::public_key>(apdu.data() + pos + 32);
    dst.addr.m_spend_public_key = read_as<crypto::public_key>(apdu.data() + pos + 64);
    const std::uint32_t index = be32(apdu.data() + pos + 96);
    pos += 100;
    const bool is_change = apdu[pos++];
    dst.is_subaddress = apdu[pos++];
    const bool need_additional = apdu[pos++];
    // Long enough for additional[index] to exist: index 3 gives four entries, of which only the
    // last can be filled.
    std::vector<crypto::secret_key> additional(index + 1);
    if (need_additional)
    {
      if (!secret(reinterpret_cast<unsigned char *>(additional[index].data)))
        return out;
    }
    else
    {
      // Without an additional key the field is 32 plain bytes even while a transaction is open,
      // not the 64 of a wrapped secret.
      pos += 32;
    }
    const bool use_view_tags = apdu[pos];
    (void)is_change;
    std::vector<crypto::public_key> additional_pubs;
    std::vector<rct::key> amount_keys;
    crypto::public_key out_key;
    crypto::view_tag tag{};
    software.generate_output_ephemeral_keys(version, keys, txpub, txk, dst, std::nullopt, index, need_additional,
                                            additional, additional_pubs, amount_keys, out_key, use_view_tags, tag);
    // The length of the answer depends on the flags in the command. Inside a transaction with both
    // flags set it is 64 + 32 + 32 + 1 = 129 bytes.
    put_secret(out, amount_keys.back().bytes);
    put(out, &out_key, 32);
    if (need_additional)
      put(out, &additional_pubs.back(), 32);
    if (use_view_tags)
      out.push_back(static_cast<unsigned char>(tag.data));
    return out;
  }
  case 0x7C:
    // Counts every command of this kind, the denied ones too.
    ++prehash_commands;
    if (p1 == 1 && p2 == 1)
    {
      if (deny_fee)
      {
        sw = SW_DENY;
        return out;
      }
      // The first command replaces the blob and later ones append, so the order in which the
      // commands arrive is the order of the hashed bytes.
      base_blob.assign(d, apdu.data() + apdu.size());
      blob_type = d[0];
    }
    else if (p1 == 1)
    {
      base_blob.insert(base_blob.end(), d, d + 32);
    }
    else if (p1 == 2)
    {
      if (deny_outputs)
      {
        sw = SW_DENY;
        return out;
      }
      // Skips the 6-byte header, two more bytes and 64 bytes of keys, so the wrapped amount key is
      // read at offset 72.
      pos = 6 + 2 + 64;
      rct::key amount_key;
      if (!secret(amount_key.bytes))
        return out;
      pos += 32;  // commitment, sent again with P1 3
      // With the option bit only 8 bytes of the amount enter the blob, taken from behind the
      // 32-byte mask; otherwise mask and amount go in whole, 64 bytes.
      if (opt & 0x02)
        base_blob.insert(base_blob.end(), apdu.data() + pos + 32, apdu.data() + pos + 40);
      else
        base_blob.insert(base_blob.end(), apdu.data() + pos, apdu.data() + pos + 64);
    }
    else if (p1 == 3 && (opt & 0x80))
    {
      base_blob.insert(base_blob.end(), d, d + 32);
    }
    else
    {
      // The pre-hash is the hash of three hashes: the first field, the digest of the collected
      // blob and the second field.
      rct::keyV hashes(3);
      std::memcpy(hashes[0].bytes, d, 32);
      rct::cn_fast_hash(hashes[1], base_blob.data(), base_blob.size());
      std::memcpy(hashes[2].bytes, d + 32, 32);
      const rct::key prehash = rct::cn_fast_hash(hashes);
      put(out, prehash.bytes, 32);
    }
    return out;
  case 0x7E:
  case 0x7F:
    if (p1 == 1)
    {
      rct::key a, aG;
      rct::skpkGen(a, aG);
      // A bare 6-byte command asks only for a nonce and its public point; with data, the key image
      // parts are computed too.
      if (ins == 0x7E && apdu.size() == 6)
      {
        put_secret(out, a.bytes);
        put(out, aG.bytes, 32);
        return out;
      }
      rct::key H, xx, z{};
      if (ins == 0x7E)
      {
        std::memcpy(H.bytes, d, 32);
        pos += 32;
        if (!secret(xx.bytes))
          return out;
        put_secret(out, a.bytes);
        put(out, aG.bytes, 32);
        put(out, rct::scalarmultKey(H, a).bytes, 32);
        put(out, rct::scalarmultKey(H, xx).bytes, 32);
        return out;
      }
      // The field order differs from 0x7E: here the secret comes first, followed by z in the clear
      // and then H.
      if (!secret(xx.bytes))
        return out;
      std::memcpy(z.bytes, apdu.data() + pos, 32);
      std::memcpy(H.bytes, apdu.data() + pos + 32, 32);
      put_secret(out, a.bytes);
      put(out, aG.bytes, 32);
      put(out, rct::scalarmultKey(H, a).bytes, 32);
      put(out, rct::scalarmultKey(H, xx).bytes, 32);
      put(out, rct::scalarmultKey(H, z).bytes, 32);
      return out;
    }
    if (p1 == 2)
    {
      // A stream starts after the last key of the previous one; P2 wraps.
      if (!hash_streaming)
        hash_keys.clear();
      // Updated after the check above, so the keys of a stream with option bits 80, 80, 00 gather
      // in one list, and the command after the last one starts a new list.
      hash_streaming = opt & 0x80;
      rct::key k;
      std::memcpy(k.bytes, d, 32);
      hash_keys.push_back(k);
      if (!(opt & 0x80))
      {
        // Kept for the signing commands, which do not carry the challenge themselves; a hash
        // stream must therefore be finished before signing.
        last_c = rct::hash_to_scalar(hash_keys);
        put(out, last_c.bytes, 32);
      }
      return out;
    }
    {
      rct::key a, p;
      if (!secret(a.bytes) || !secret(p.bytes))
        return out;
      rct::key s;
      if (ins == 0x7E)
      {
        // sc_mulsub gives the last argument minus the product of the two before it, so s = p -
        // last_c * a. The second secret is the nonce here, while for 0x7F the first one is.
        sc_mulsub(s.bytes, last_c.bytes, a.bytes, p.bytes);
      }
      else
      {
        rct::key z, mu_P, mu_C;
        std::memcpy(z.bytes, apdu.data() + pos, 32);
        std::memcpy(mu_P.bytes, apdu.data() + pos + 32, 32);
        std::memcpy(mu_C.bytes, apdu.data() + pos + 64, 32);
        software.clsag_sign(last_c, a, p, z, mu_P, mu_C, s);
      }
      put(out, s.bytes, 32);
      return out;
    }
  default:
    // An unknown instruction gets a status of its own and no data.
    sw = 0x6d00;
    return out;
  }
}
}  // namespace fake
