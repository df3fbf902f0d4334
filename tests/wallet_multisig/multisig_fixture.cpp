/*
 * Builds groups of multisig wallets in one process, gives them made-up outputs, and opens or
 * reseals their info exports, so tests can compare results with two reference scripts. A group
 * generates its wallets, records their secrets for the model, then passes messages between them
 * until no round is left. Payments come after that, as they are made out to the shared address.
 * The export helpers rely on one layout: a plain magic, then a payload under the group's view key
 * with a 96-byte header before the records.
 */
#include "multisig_fixture.h"

#include <cstring>

#include "crypto/pyref.h"
#include "cryptonote_basic/tx_extra.h"
#include "hoxa/hex.h"
#include "multisig/multisig.h"
#include "net/http.h"
#include "serialization/containers.h"
#include "serialization/crypto.h"

namespace mstest
{
namespace
{
const std::string multisig_ref_script = std::string(VORN_SOURCE_DIR) + "/tests/multisig/multisig_ref.py";
const std::string wallet_ref_script = std::string(VORN_SOURCE_DIR) + "/tests/wallet_multisig/msig_wallet_ref.py";
// 22 characters of text and the closing \001 byte.
constexpr std::size_t export_magic_len = 23;
} // namespace

std::string hex(const void *data, std::size_t n)
{
  return hoxa::to_hex::string(hoxa::span<const std::uint8_t>(static_cast<const std::uint8_t *>(data), n));
}

std::vector<std::string> wallet_ref(const std::string &command, const std::string &input)
{
  return testref::run_script(wallet_ref_script, command, input);
}

std::vector<std::string> multisig_ref(const std::string &command, const std::string &input)
{
  return testref::run_script(multisig_ref_script, command, input);
}

// Gives an empty string when nothing is thrown. Exceptions not derived from std::exception pass
// through.
std::string thrown(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const std::exception &e)
  {
    return e.what();
  }
  return "";
}

std::unique_ptr<wallet2> new_wallet(bool unattended)
{
  auto w = std::make_unique<wallet2>(cryptonote::TESTNET, 1, unattended, std::make_unique<net::http::client_factory>());
  w->set_offline(true);
  // make and exchange must pass this same password.
  w->generate("", "pw");
  return w;
}

group::group(std::uint32_t threshold_, std::uint32_t total, bool finish) : threshold(threshold_)
{
  // The model wants the total first, so group(2, 3) starts with "3 2". The secrets are read here,
  // before make() turns the wallets into multisig ones.
  model_input = std::to_string(total) + " " + std::to_string(threshold) + "\n";
  for (std::uint32_t i = 0; i < total; ++i)
  {
    wallets.push_back(new_wallet());
    const auto &keys = wallets.back()->get_account().get_keys();
    model_input += hex(multisig::get_multisig_blinded_secret_key(keys.m_spend_secret_key)) + " " +
                   hex(multisig::get_multisig_blinded_secret_key(keys.m_view_secret_key)) + "\n";
  }
  if (!finish)
    return;
  make();
  while (rounds_left() > 0)
    exchange();
}

void group::make()
{
  // Collects every first message before any wallet is converted, so all of them come from the same
  // stage.
  std::vector<std::string> firsts;
  for (const auto &w : wallets)
    firsts.push_back(w->get_multisig_first_kex_msg());
  messages.clear();
  for (std::size_t i = 0; i < wallets.size(); ++i)
  {
    std::vector<std::string> others;
    for (std::size_t j = 0; j < wallets.size(); ++j)
      if (j != i)
        others.push_back(firsts[j]);
    messages.push_back(wallets[i]->make_multisig("pw", others, threshold));
  }
}

void group::exchange()
{
  // New messages wait in next until the loop ends; written straight into messages, they would give
  // later wallets a mix of two rounds.
  std::vector<std::string> next;
  for (std::size_t i = 0; i < wallets.size(); ++i)
  {
    std::vector<std::string> others;
    for (std::size_t j = 0; j < wallets.size(); ++j)
      if (j != i)
        others.push_back(messages[j]);
    next.push_back(wallets[i]->exchange_multisig_keys("pw", others));
  }
  messages = next;
}

std::uint32_t group::rounds_left() const
{
  // Wallet 0 speaks for the group, since make and exchange move all wallets on together.
  wallet2 &w = *wallets[0];
  const std::uint32_t need = multisig::multisig_setup_rounds_required(static_cast<std::uint32_t>(wallets.size()), threshold);
  return need - access::rounds(w);
}

owned_output pay_group(group &g, std::size_t out_index, bool partial)
{
  const cryptonote::account_public_address address = g.wallets[0]->get_account().get_keys().m_account_address;
  cryptonote::keypair tx_keys;
  crypto::generate_keys(tx_keys.pub, tx_keys.sec);
  cryptonote::transaction_prefix tx;
  tx.version = 2;
  cryptonote::add_tx_pub_key_to_extra(tx, tx_keys.pub);
  owned_output out;
  out.tx_pub = tx_keys.pub;
  out.index = out_index;
  crypto::key_derivation derivation;
  // The sender's side of the derivation: the address's view key with the transaction secret. The
  // owner reaches the same value from the view secret and tx_pub.
  EXPECT_TRUE(crypto::generate_key_derivation(address.m_view_public_key, tx_keys.sec, derivation));
  EXPECT_TRUE(crypto::derive_public_key(derivation, out_index, address.m_spend_public_key, out.out_key));
  // Fills the places before out_index with random keys so the real output lands at its index: for
  // 2, outputs 0 and 1 are fillers.
  for (std::size_t i = 0; i <= out_index; ++i)
  {
    cryptonote::tx_out o;
    o.amount = 0;
    crypto::public_key key = out.out_key;
    crypto::secret_key unused;
    if (i != out_index)
      crypto::generate_keys(key, unused);
    o.target = cryptonote::txout_to_key{key};
    tx.vout.push_back(o);
  }
  for (auto &w : g.wallets)
  {
    wallet2::transfer_details td;
    td.m_tx = tx;
    td.m_internal_output_index = out_index;
    td.m_block_height = 1;
    td.m_amount = 1000;
    td.m_rct = true;
    td.m_key_image_partial = partial;
    td.m_key_image_known = false;
    crypto::secret_key unused;
    crypto::public_key placeholder;
    // A random point stands in for the key image, so a test can see whether an import replaced it.
    crypto::generate_keys(placeholder, unused);
    std::memcpy(&td.m_key_image, &placeholder, sizeof(placeholder));
    access::transfers(*w).push_back(td);
  }
  return out;
}

std::string open_export(const wallet2 &w, const std::string &text)
{
  // Skips the magic without comparing it; text shorter than 23 bytes makes substr throw.
  return w.decrypt<std::string>(text.substr(export_magic_len), w.get_account().get_keys().m_view_secret_key, true);
}

std::string seal_export(const wallet2 &w, const std::string &payload)
{
  return std::string("Ostrel multisig export\001", export_magic_len) + w.encrypt_with_view_secret_key(payload, true);
}

std::vector<wallet2::multisig_info> export_records(const wallet2 &w, const std::string &text)
{
  const std::string payload = open_export(w, text);
  std::vector<wallet2::multisig_info> records;
  // The records start after the three 32-byte keys of the header.
  EXPECT_TRUE(serialization::parse_binary(payload.substr(96), records));
  return records;
}

std::string with_records(const wallet2 &w, const std::string &text, std::vector<wallet2::multisig_info> records)
{
  // Keeps the original header, so the new records are still presented under the same account and
  // signer.
  std::string payload = open_export(w, text).substr(0, 96);
  std::string list;
  EXPECT_TRUE(serialization::dump_binary(records, list));
  return seal_export(w, payload + list);
}
} // namespace mstest
