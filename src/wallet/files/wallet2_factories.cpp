// A new wallet from a JSON description: a file naming the wallet and
// carrying a seed, keys or an address. Every check on the description runs
// before a wallet object exists, so a refused description creates nothing.
#include <cstdio>
#include <string_view>

#include <rapidjson/document.h>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "hoxa/file_io_utils.h"
#include "hoxa/hex.h"
#include "hoxa/memwipe.h"
#include "hoxa/misc_utils.h"
#include "logging/log.h"
#include "mnemonics/electrum_words.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// Wipes the description's text, which the in-place parse also keeps the
// member strings in, on every way out.
struct wiped_text
{
  // Only the bytes within size() at the current address get wiped, so the text must not be
  // shortened or reallocated once it is loaded.
  std::string text;
  ~wiped_text()
  {
    // An empty text has nothing to wipe.
    if (!text.empty())
      memwipe(&text[0], text.size());
  }
};

const rapidjson::Value *find(const rapidjson::Value &root, const char *key)
{
  // The root must be an object, which the caller tests first. When a key is repeated, the first
  // one counts. A member whose value is null is still found, so it fails the type test instead of
  // passing as absent.
  const auto it = root.FindMember(key);
  return it == root.MemberEnd() ? nullptr : &it->value;
}

bool missing(const char *key)
{
  // Returns false so that a caller can log and leave in one statement. Only the field's name is
  // logged, here and in wrong_type, never its value, which may be a key or a password.
  MLOG_ERROR(category, "Field " << key << " not found in JSON");
  return false;
}

bool wrong_type(const char *key, const char *type)
{
  MLOG_ERROR(category, "Field " << key << " found in JSON, but not " << type);
  return false;
}

// Takes the stored length, so a NUL inside the string does not cut it short. The view points into
// the parsed document and must not outlive it.
std::string_view text_of(const rapidjson::Value &v) { return {v.GetString(), v.GetStringLength()}; }

bool all_zero(const crypto::secret_key &key)
{
  // Every byte is folded in with no early exit; a single set bit anywhere leaves acc nonzero.
  unsigned char acc = 0;
  for (unsigned char byte : key.data)
    acc |= byte;
  return acc == 0;
}

// The hex text of a secret key, with the refusal texts of its kind.
void parse_secret_key(const rapidjson::Value &v, const char *parse_failed, const char *all_zeroes,
                      const char *verify_failed, crypto::secret_key &key, crypto::public_key &pub)
{
  if (!hoxa::from_hex::to_buffer(hoxa::span<std::uint8_t>(reinterpret_cast<std::uint8_t *>(key.data), 32), text_of(v)))
    THROW_WALLET_EXCEPTION(error::wallet_internal_error, wallet2::tr(parse_failed));
  // Zero lies below the group order, so a range check alone would let it through; it gets its own
  // test and its own text.
  if (all_zero(key))
    THROW_WALLET_EXCEPTION(error::wallet_internal_error, wallet2::tr(all_zeroes));
  // Fills pub, which is later compared with the address and, for a wallet made from keys, becomes
  // part of its address.
  if (!crypto::secret_key_to_public_key(key, pub))
    THROW_WALLET_EXCEPTION(error::wallet_internal_error, wallet2::tr(verify_failed));
}
} // namespace

bool wallet2::generate_from_json(const std::string &json_file, cryptonote::network_type nettype,
                                 const std::function<std::unique_ptr<wallet2>()> &make_wallet,
                                 std::unique_ptr<wallet2> &wallet, hoxa::wipeable_string &password)
{
  // Declared before the document, whose strings point into this text: locals are destroyed in
  // reverse order, so the document goes first and the wipe comes last.
  wiped_text buf;
  if (!hoxa::file_io_utils::load_file_to_string(json_file, buf.text, 1000000000))
    THROW_WALLET_EXCEPTION(error::wallet_internal_error, std::string(tr("Failed to load file ")) + json_file);

  rapidjson::Document json;
  // The string's own terminator ends the text: appending one could move the
  // text and leave an unwiped copy behind.
  if (json.ParseInsitu(&buf.text[0]).HasParseError())
    THROW_WALLET_EXCEPTION(error::wallet_internal_error, tr("Failed to parse JSON"));
  // Only an object has members; anything else lacks the first one.
  if (!json.IsObject())
    return missing("version");

  // From here on, a missing required field or a wrong type is logged and returns false, while a
  // value of the right type that cannot be used throws. Callers have to handle both.
  const rapidjson::Value *v = find(json, "version");
  if (!v)
    return missing("version");
  if (!v->IsUint())
    return wrong_type("version", "Uint");
  // Versions 0 and 1 pass, while 2 throws "Version 2 too new, we can only grok up to 1". A
  // negative or fractional number has already failed IsUint.
  const unsigned int field_version = v->GetUint();
  const unsigned int current_version = 1;
  if (field_version > current_version)
  {
    char message[160];
    // The format is a translated string of unknown length; snprintf cuts it at 159 characters
    // instead of running past the buffer.
    std::snprintf(message, sizeof(message), tr("Version %u too new, we can only grok up to %u"), field_version,
                  current_version);
    THROW_WALLET_EXCEPTION_IF(field_version > current_version, error::wallet_internal_error, message);
  }

  v = find(json, "filename");
  if (!v)
    return missing("filename");
  if (!v->IsString())
    return wrong_type("filename", "String");
  const std::string filename(text_of(*v));

  std::uint64_t scan_from_height = 0;
  if ((v = find(json, "scan_from_height")))
  {
    if (!v->IsUint64())
      return wrong_type("scan_from_height", "Uint64");
    scan_from_height = v->GetUint64();
  }

  // Stays empty when the description has no password. The caller's own password is not touched
  // until the wallet has been made.
  hoxa::wipeable_string wallet_password;
  if ((v = find(json, "password")))
  {
    if (!v->IsString())
      return wrong_type("password", "String");
    wallet_password = hoxa::wipeable_string(v->GetString(), v->GetStringLength());
  }

  // The has_ flags, not the contents, tell whether a key was given.
  crypto::secret_key viewkey, spendkey;
  crypto::public_key viewkey_pub{}, spendkey_pub{};
  bool has_viewkey = false, has_spendkey = false;
  if ((v = find(json, "viewkey")))
  {
    if (!v->IsString())
      return wrong_type("viewkey", "String");
    parse_secret_key(*v, "failed to parse view key secret key", "view secret key may not be all zeroes",
                     "failed to verify view key secret key", viewkey, viewkey_pub);
    has_viewkey = true;
  }
  if ((v = find(json, "spendkey")))
  {
    if (!v->IsString())
      return wrong_type("spendkey", "String");
    parse_secret_key(*v, "failed to parse spend key secret key", "spend secret key may not be all zeroes",
                     "failed to verify spend key secret key", spendkey, spendkey_pub);
    has_spendkey = true;
  }

  crypto::secret_key recovery_key;
  hoxa::wipeable_string seed_words;
  std::string seed_language;
  bool has_seed = false;
  if ((v = find(json, "seed")))
  {
    if (!v->IsString())
      return wrong_type("seed", "String");
    seed_words = hoxa::wipeable_string(v->GetString(), v->GetStringLength());
    // Stays false both when the phrase is refused and when decoding throws, so the two end in the
    // same error below.
    bool decoded = false;
    try
    {
      decoded = crypto::ElectrumWords::words_to_bytes(seed_words, recovery_key, seed_language);
    }
    catch (const std::exception &)
    {
      // A word that is not UTF-8 throws: it fails like any other phrase.
    }
    if (!decoded)
      THROW_WALLET_EXCEPTION(error::wallet_internal_error, tr("Electrum-style word list failed verification"));
    has_seed = true;

    // Looked up only beside a seed, so a passphrase without one is ignored. An empty passphrase
    // leaves the key as decoded; any other turns it into a different key.
    if ((v = find(json, "seed_passphrase")))
    {
      if (!v->IsString())
        return wrong_type("seed_passphrase", "String");
      const hoxa::wipeable_string passphrase(v->GetString(), v->GetStringLength());
      if (!passphrase.empty())
        recovery_key = cryptonote::decrypt_key(recovery_key, passphrase);
    }
  }

  std::string address;
  bool has_address = false;
  if ((v = find(json, "address")))
  {
    if (!v->IsString())
      return wrong_type("address", "String");
    address = std::string(text_of(*v));
    has_address = true;
  }

  bool create_address_file = false;
  if ((v = find(json, "create_address_file")))
  {
    if (!v->IsInt())
      return wrong_type("create_address_file", "Int");
    // Any nonzero integer asks for the file. JSON true and false are not integers and were refused
    // above.
    create_address_file = v->GetInt() != 0;
  }

  // Together with the next test this leaves four cases: a seed, both keys, the view key alone or
  // the spend key alone.
  if (has_seed && (has_viewkey || has_spendkey))
    THROW_WALLET_EXCEPTION(error::wallet_internal_error, tr("Both Electrum-style word list and private key(s) specified"));
  if (!has_seed && !has_viewkey && !has_spendkey)
    THROW_WALLET_EXCEPTION(error::wallet_internal_error,
                           tr("At least one of either an Electrum-style word list, private view key, or private "
                              "spend key must be specified"));

  cryptonote::address_parse_info info{};
  if (has_address)
  {
    // The text is parsed for the given network. Each secret key supplied must then produce the
    // matching half of the address.
    if (!cryptonote::get_account_address_from_str(info, nettype, address))
      THROW_WALLET_EXCEPTION(error::wallet_internal_error, tr("invalid address"));
    if (has_viewkey && viewkey_pub != info.address.m_view_public_key)
      THROW_WALLET_EXCEPTION(error::wallet_internal_error, tr("view key does not match standard address"));
    if (has_spendkey && spendkey_pub != info.address.m_spend_public_key)
      THROW_WALLET_EXCEPTION(error::wallet_internal_error, tr("spend key does not match standard address"));
  }

  if (has_seed)
  {
    // Either sign is enough: the language the decoder reported, or the style of the words
    // themselves.
    const bool deprecated_wallet = seed_language == crypto::ElectrumWords::old_language_name ||
                                   crypto::ElectrumWords::get_is_old_style_seed(seed_words);
    THROW_WALLET_EXCEPTION_IF(deprecated_wallet, error::wallet_internal_error,
                              tr("Cannot generate deprecated wallets from JSON"));
  }

  // Replaces whatever the caller's pointer held. If a later step throws, the pointer keeps the new
  // object, so only a true result means a finished wallet.
  wallet = make_wallet();
  if (!wallet)
  {
    MLOG_ERROR(category, "Failed to create wallet object for the JSON description");
    return false;
  }

  // The seed and spend key calls below pass recover as true, so generate does not replace a height
  // of 0 with its estimate for new wallets.
  wallet->m_refresh_from_block_height = scan_from_height;
  if (has_seed)
    wallet->set_seed_language(seed_language);

  // Whatever fails inside, such as a file name already taken, reaches the caller as
  // wallet_internal_error with the first message kept in the text. Callers cannot tell the causes
  // apart by type.
  try
  {
    if (has_seed)
      wallet->generate(filename, wallet_password, recovery_key, true, false, create_address_file);
    else if (has_viewkey)
    {
      cryptonote::account_public_address keys_address{};
      keys_address.m_view_public_key = viewkey_pub;
      if (has_spendkey)
      {
        // Both halves come from the secret keys, not from the address text; where an address was
        // given, they have already been found equal to it.
        keys_address.m_spend_public_key = spendkey_pub;
        wallet->generate(filename, wallet_password, keys_address, spendkey, viewkey, create_address_file);
      }
      else
      {
        if (!has_address)
          THROW_WALLET_EXCEPTION(error::wallet_internal_error,
                                 tr("Address must be specified in order to create watch-only wallet"));
        // A view key says nothing about the spend key, so that half has to come from the address.
        // The view key was matched against the same address above.
        keys_address.m_spend_public_key = info.address.m_spend_public_key;
        wallet->generate(filename, wallet_password, keys_address, viewkey, create_address_file);
      }
    }
    else
      wallet->generate(filename, wallet_password, spendkey, true, false, create_address_file);
  }
  catch (const std::exception &e)
  {
    THROW_WALLET_EXCEPTION(error::wallet_internal_error, std::string(tr("failed to generate new wallet: ")) + e.what());
  }

  // Handed over last, so a refused or failed description leaves the caller's password as it was.
  password = wallet_password;
  return true;
}
} // namespace tools
