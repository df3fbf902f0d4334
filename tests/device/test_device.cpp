/*
 * Puts a layer over the software device that records calls and injects faults. Each override first
 * gives its name to step(), which counts the call, adds it to the journal and looks up a plan for
 * that name. If the call may pass, the base as a rule does the work; otherwise step_ok returns
 * false or throws, and step_or_throw throws. Composites in the base call back into these
 * overrides, so one outside call can record several steps. Counts, journal and plans share m_lock,
 * which is released before the base runs.
 */
#include "test_device.h"

#include <stdexcept>

namespace hwtest
{
using base = hw::core::device_default;

// Sets the plan for one operation, replacing an earlier one of the same name. The name must equal
// the string the override passes to step(), such as "operator bool", or the plan is not found.
// Counts stay as they are, and skip is measured from the last reset_counts, not from this call: if
// the operation has already run 3 times, a plan with skip 2 and times 1 does nothing until a
// reset.
void test_device::script(const std::string &operation, action what, std::size_t skip, std::size_t times)
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_scripts[operation] = {what, skip, times};
}

// Drops the plans but keeps counts and journal, so a test can go on counting after a fault.
void test_device::clear_scripts()
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_scripts.clear();
}

// Refused and throwing calls are included, since step() counts before it reads the plan. The
// lookup uses find because operator[] would add an entry and cannot be used on a const map.
std::size_t test_device::calls(const std::string &operation) const
{
  std::lock_guard<std::mutex> guard(m_lock);
  const auto found = m_calls.find(operation);
  return found == m_calls.end() ? 0 : found->second;
}

// Returns a copy made under the lock, so the caller can walk it while other threads add steps.
std::vector<std::string> test_device::journal() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_journal;
}

// Clears counts and journal together so that they agree, and leaves the plans in place. As step()
// measures skip and times from the count, this also starts the window of each plan afresh.
void test_device::reset_counts()
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_calls.clear();
  m_journal.clear();
}

// Records one call and decides its fate under a single lock, so with several threads each call
// gets its own number and the journal keeps the order of those numbers. The lock is gone on
// return; the base may therefore call another override, which comes back here, without blocking on
// m_lock.
test_device::action test_device::step(const char *operation) const
{
  std::lock_guard<std::mutex> guard(m_lock);
  // The increment yields the old value, so seen is the number of earlier calls, 0 for the first.
  const std::size_t seen = m_calls[operation]++;
  m_journal.emplace_back(operation);
  const auto found = m_scripts.find(operation);
  if (found == m_scripts.end())
    return action::pass;
  const plan &p = found->second;
  // The plan acts while seen is in [skip, skip + times). With skip 2 and times 1, the first two
  // calls pass, the third acts and the fourth passes again. With times 0 the window has no end.
  if (seen < p.skip || (p.times != 0 && seen >= p.skip + p.times))
    return action::pass;
  return p.what;
}

// For operations that cannot report a refusal by their return value: refuse and raise both end in
// the same exception here.
void test_device::step_or_throw(const char *operation) const
{
  if (step(operation) != action::pass)
    throw std::runtime_error(std::string("test device: ") + operation + " failed");
}

// For operations whose false means failure: refuse gives false, and raise leaves the switch for
// the throw below it. The message names the step, as in "test device: open_tx failed".
bool test_device::step_ok(const char *operation) const
{
  switch (step(operation))
  {
  case action::pass:
    return true;
  case action::refuse:
    return false;
  case action::raise:
    break;
  }
  throw std::runtime_error(std::string("test device: ") + operation + " failed");
}

test_device::operator bool() const
{
  // A planned failure throws even for refuse, so it cannot be mistaken for a plain false from the
  // base.
  step_or_throw("operator bool");
  // The base:: prefix turns off virtual dispatch for this one call; without it the override would
  // call itself without end. Calls made inside the base's own body are still virtual.
  return base::operator bool();
}
bool test_device::set_name(const std::string &name)
{
  // && stops at a refusal, so the base is not called and its state does not change. A false can
  // therefore come from the plan or from the base; the count is the same in both cases.
  return step_ok("set_name") && base::set_name(name);
}
std::string test_device::get_name() const
{
  step_or_throw("get_name");
  return base::get_name();
}
bool test_device::init() { return step_ok("init") && base::init(); }
bool test_device::release() { return step_ok("release") && base::release(); }
bool test_device::connect() { return step_ok("connect") && base::connect(); }
bool test_device::disconnect() { return step_ok("disconnect") && base::disconnect(); }
bool test_device::set_mode(device_mode m) { return step_ok("set_mode") && base::set_mode(m); }
test_device::device_mode test_device::get_mode() const
{
  step_or_throw("get_mode");
  // A reported mode, once set, hides the base's mode from callers. set_mode still reaches the
  // base, so the two can differ.
  return m_reported_mode ? *m_reported_mode : base::get_mode();
}
test_device::device_type test_device::get_type() const
{
  step_or_throw("get_type");
  // Answered from a field without asking the base, so the device can pass for another type while
  // it computes as the software one.
  return m_type;
}
test_device::device_protocol_kind test_device::device_protocol() const
{
  step_or_throw("device_protocol");
  // Also a field; test_cold_device uses this to present itself as a cold device.
  return m_protocol;
}
void test_device::set_callback(hw::i_device_callback *callback)
{
  step_or_throw("set_callback");
  base::set_callback(callback);
}
void test_device::set_derivation_path(const std::string &derivation_path)
{
  step_or_throw("set_derivation_path");
  base::set_derivation_path(derivation_path);
}
void test_device::set_pin(const hoxa::wipeable_string &pin)
{
  step_or_throw("set_pin");
  base::set_pin(pin);
}
void test_device::set_passphrase(const hoxa::wipeable_string &passphrase)
{
  step_or_throw("set_passphrase");
  base::set_passphrase(passphrase);
}
void test_device::lock()
{
  // This is the device's own lock, not m_lock. A thread waiting in base::lock() holds no m_lock,
  // so other threads can still record steps.
  step_or_throw("lock");
  base::lock();
}
void test_device::unlock()
{
  // A planned failure throws before base::unlock(), so the device stays locked. If the unlock
  // comes from a guard's destructor, the exception ends the program.
  step_or_throw("unlock");
  base::unlock();
}
// A refusal looks to the caller just like a lock held by someone else.
bool test_device::try_lock() { return step_ok("try_lock") && base::try_lock(); }

bool test_device::get_public_address(cryptonote::account_public_address &pubkey)
{
  // After a refusal pubkey keeps what the caller had in it; the same holds for the output
  // arguments of the other overrides built this way.
  return step_ok("get_public_address") && base::get_public_address(pubkey);
}
bool test_device::get_secret_keys(crypto::secret_key &viewkey, crypto::secret_key &spendkey)
{
  return step_ok("get_secret_keys") && base::get_secret_keys(viewkey, spendkey);
}
bool test_device::generate_chacha_key(const cryptonote::account_keys &keys, crypto::chacha_key &key,
                                      std::uint64_t kdf_rounds)
{
  return step_ok("generate_chacha_key") && base::generate_chacha_key(keys, key, kdf_rounds);
}
bool test_device::derive_subaddress_public_key(const crypto::public_key &pub, const crypto::key_derivation &derivation,
                                               std::size_t output_index, crypto::public_key &derived_pub)
{
  return step_ok("derive_subaddress_public_key") &&
         base::derive_subaddress_public_key(pub, derivation, output_index, derived_pub);
}
crypto::public_key test_device::get_subaddress_spend_public_key(const cryptonote::account_keys &keys,
                                                                const cryptonote::subaddress_index &index)
{
  step_or_throw("get_subaddress_spend_public_key");
  return base::get_subaddress_spend_public_key(keys, index);
}
std::vector<crypto::public_key> test_device::get_subaddress_spend_public_keys(const cryptonote::account_keys &keys,
                                                                              std::uint32_t account,
                                                                              std::uint32_t begin, std::uint32_t end)
{
  // Counts once however long the run is. The keys inside show up as get_subaddress_secret_key
  // steps: minors 0 to 4 of account 0 give four, as 0/0 is not derived.
  step_or_throw("get_subaddress_spend_public_keys");
  return base::get_subaddress_spend_public_keys(keys, account, begin, end);
}
cryptonote::account_public_address test_device::get_subaddress(const cryptonote::account_keys &keys,
                                                              const cryptonote::subaddress_index &index)
{
  // The step is taken before the base runs, so the journal shows the composite first and the steps
  // it calls after it.
  step_or_throw("get_subaddress");
  return base::get_subaddress(keys, index);
}
crypto::secret_key test_device::get_subaddress_secret_key(const crypto::secret_key &sec,
                                                          const cryptonote::subaddress_index &index)
{
  // Single subaddresses and runs both come through here, so one plan on this name reaches them
  // all, except for index 0/0, which needs no secret.
  step_or_throw("get_subaddress_secret_key");
  return base::get_subaddress_secret_key(sec, index);
}
bool test_device::verify_keys(const crypto::secret_key &secret_key, const crypto::public_key &public_key)
{
  return step_ok("verify_keys") && base::verify_keys(secret_key, public_key);
}
bool test_device::scalarmultKey(rct::key &aP, const rct::key &P, const rct::key &a)
{
  return step_ok("scalarmultKey") && base::scalarmultKey(aP, P, a);
}
bool test_device::scalarmultBase(rct::key &aG, const rct::key &a)
{
  return step_ok("scalarmultBase") && base::scalarmultBase(aG, a);
}
bool test_device::sc_secret_add(crypto::secret_key &r, const crypto::secret_key &a, const crypto::secret_key &b)
{
  return step_ok("sc_secret_add") && base::sc_secret_add(r, a, b);
}
crypto::secret_key test_device::generate_keys(crypto::public_key &pub, crypto::secret_key &sec,
                                              const crypto::secret_key &recovery_key, bool recover)
{
  // The return value is a key, with no room for a failure, so a refusal has to throw.
  step_or_throw("generate_keys");
  return base::generate_keys(pub, sec, recovery_key, recover);
}
bool test_device::generate_key_derivation(const crypto::public_key &pub, const crypto::secret_key &sec,
                                          crypto::key_derivation &derivation)
{
  // encrypt_payment_id relies on this step: a refusal here makes it return false and leave the id
  // unchanged.
  return step_ok("generate_key_derivation") && base::generate_key_derivation(pub, sec, derivation);
}
bool test_device::conceal_derivation(crypto::key_derivation &derivation, const crypto::public_key &tx_pub_key,
                                     const std::vector<crypto::public_key> &additional_tx_pub_keys,
                                     const crypto::key_derivation &main_derivation,
                                     const std::vector<crypto::key_derivation> &additional_derivations)
{
  return step_ok("conceal_derivation") &&
         base::conceal_derivation(derivation, tx_pub_key, additional_tx_pub_keys, main_derivation,
                                  additional_derivations);
}
bool test_device::derivation_to_scalar(const crypto::key_derivation &derivation, std::size_t output_index,
                                       crypto::ec_scalar &res)
{
  return step_ok("derivation_to_scalar") && base::derivation_to_scalar(derivation, output_index, res);
}
bool test_device::derive_secret_key(const crypto::key_derivation &derivation, std::size_t output_index,
                                    const crypto::secret_key &sec, crypto::secret_key &derived_sec)
{
  return step_ok("derive_secret_key") && base::derive_secret_key(derivation, output_index, sec, derived_sec);
}
bool test_device::derive_public_key(const crypto::key_derivation &derivation, std::size_t output_index,
                                    const crypto::public_key &pub, crypto::public_key &derived_pub)
{
  return step_ok("derive_public_key") && base::derive_public_key(derivation, output_index, pub, derived_pub);
}
bool test_device::secret_key_to_public_key(const crypto::secret_key &sec, crypto::public_key &pub)
{
  return step_ok("secret_key_to_public_key") && base::secret_key_to_public_key(sec, pub);
}
bool test_device::generate_key_image(const crypto::public_key &pub, const crypto::secret_key &sec,
                                     crypto::key_image &image)
{
  return step_ok("generate_key_image") && base::generate_key_image(pub, sec, image);
}
bool test_device::derive_view_tag(const crypto::key_derivation &derivation, std::size_t output_index,
                                  crypto::view_tag &view_tag)
{
  return step_ok("derive_view_tag") && base::derive_view_tag(derivation, output_index, view_tag);
}
void test_device::generate_tx_proof(const crypto::hash &prefix_hash, const crypto::public_key &R,
                                    const crypto::public_key &A, const std::optional<crypto::public_key> &B,
                                    const crypto::public_key &D, const crypto::secret_key &r, crypto::signature &sig)
{
  // The base throws std::runtime_error as well when R is not a point, so only the message tells a
  // planned failure from a real one.
  step_or_throw("generate_tx_proof");
  base::generate_tx_proof(prefix_hash, R, A, B, D, r, sig);
}
bool test_device::open_tx(crypto::secret_key &tx_key) { return step_ok("open_tx") && base::open_tx(tx_key); }
void test_device::get_transaction_prefix_hash(const cryptonote::transaction_prefix &tx, crypto::hash &h)
{
  step_or_throw("get_transaction_prefix_hash");
  base::get_transaction_prefix_hash(tx, h);
}
bool test_device::encrypt_payment_id(crypto::hash8 &payment_id, const crypto::public_key &public_key,
                                     const crypto::secret_key &secret_key)
{
  // A call that passes records two steps, this one and then generate_key_derivation. A plan on
  // this name stops it before the derivation, so the second is not recorded.
  return step_ok("encrypt_payment_id") && base::encrypt_payment_id(payment_id, public_key, secret_key);
}
rct::key test_device::genCommitmentMask(const rct::key &amount_key)
{
  // Returns a key, so a refusal throws here, while the two ecdh calls below can return false.
  step_or_throw("genCommitmentMask");
  return base::genCommitmentMask(amount_key);
}
bool test_device::ecdhEncode(rct::ecdhTuple &unmasked, const rct::key &sharedSec, bool short_amount)
{
  return step_ok("ecdhEncode") && base::ecdhEncode(unmasked, sharedSec, short_amount);
}
bool test_device::ecdhDecode(rct::ecdhTuple &masked, const rct::key &sharedSec, bool short_amount)
{
  return step_ok("ecdhDecode") && base::ecdhDecode(masked, sharedSec, short_amount);
}
bool test_device::generate_output_ephemeral_keys(
    std::size_t tx_version, const cryptonote::account_keys &sender_account_keys, const crypto::public_key &txkey_pub,
    const crypto::secret_key &tx_key, const cryptonote::tx_destination_entry &dst_entr,
    const std::optional<cryptonote::account_public_address> &change_addr, std::size_t output_index,
    bool need_additional_txkeys, const std::vector<crypto::secret_key> &additional_tx_keys,
    std::vector<crypto::public_key> &additional_tx_public_keys, std::vector<rct::key> &amount_keys,
    crypto::public_key &out_eph_public_key, bool use_view_tags, crypto::view_tag &view_tag)
{
  // A refusal comes before the base runs, so neither additional_tx_public_keys nor amount_keys
  // gains an entry for this output.
  return step_ok("generate_output_ephemeral_keys") &&
         base::generate_output_ephemeral_keys(tx_version, sender_account_keys, txkey_pub, tx_key, dst_entr,
                                              change_addr, output_index, need_additional_txkeys, additional_tx_keys,
                                              additional_tx_public_keys, amount_keys, out_eph_public_key,
                                              use_view_tags, view_tag);
}
bool test_device::mlsag_prehash(const std::string &blob, std::size_t inputs_size, std::size_t outputs_size,
                                const rct::keyV &hashes, const rct::ctkeyV &outPk, rct::key &prehash)
{
  return step_ok("mlsag_prehash") && base::mlsag_prehash(blob, inputs_size, outputs_size, hashes, outPk, prehash);
}
bool test_device::mlsag_prepare(const rct::key &H, const rct::key &xx, rct::key &a, rct::key &aG, rct::key &aHP,
                                rct::key &rvII)
{
  // Both overloads use the name "mlsag_prepare" and so share one count and one plan. With skip 1,
  // a call to this form followed by one to the shorter form makes the shorter one fail.
  return step_ok("mlsag_prepare") && base::mlsag_prepare(H, xx, a, aG, aHP, rvII);
}
bool test_device::mlsag_prepare(rct::key &a, rct::key &aG)
{
  return step_ok("mlsag_prepare") && base::mlsag_prepare(a, aG);
}
bool test_device::mlsag_hash(const rct::keyV &long_message, rct::key &c)
{
  return step_ok("mlsag_hash") && base::mlsag_hash(long_message, c);
}
bool test_device::mlsag_sign(const rct::key &c, const rct::keyV &xx, const rct::keyV &alpha, std::size_t rows,
                             std::size_t dsRows, rct::keyV &ss)
{
  return step_ok("mlsag_sign") && base::mlsag_sign(c, xx, alpha, rows, dsRows, ss);
}
bool test_device::clsag_prepare(const rct::key &p, const rct::key &z, rct::key &I, rct::key &D, const rct::key &H,
                                rct::key &a, rct::key &aG, rct::key &aH)
{
  // A refusal leaves I, D, a, aG and aH unwritten, so a caller must check the result before using
  // them.
  return step_ok("clsag_prepare") && base::clsag_prepare(p, z, I, D, H, a, aG, aH);
}
bool test_device::clsag_hash(const rct::keyV &data, rct::key &hash)
{
  return step_ok("clsag_hash") && base::clsag_hash(data, hash);
}
bool test_device::clsag_sign(const rct::key &c, const rct::key &a, const rct::key &p, const rct::key &z,
                             const rct::key &mu_P, const rct::key &mu_C, rct::key &s)
{
  return step_ok("clsag_sign") && base::clsag_sign(c, a, p, z, mu_P, mu_C, s);
}
bool test_device::close_tx() { return step_ok("close_tx") && base::close_tx(); }
// test_cold_device overrides this and has_tx_cold_sign without calling step(), so on that class
// neither is counted and plans for them have no effect.
bool test_device::has_ki_cold_sync() const { return step_ok("has_ki_cold_sync") && base::has_ki_cold_sync(); }
bool test_device::has_tx_cold_sign() const { return step_ok("has_tx_cold_sign") && base::has_tx_cold_sign(); }
bool test_device::has_ki_live_refresh() const
{
  return step_ok("has_ki_live_refresh") && base::has_ki_live_refresh();
}
bool test_device::compute_key_image(const cryptonote::account_keys &ack, const crypto::public_key &out_key,
                                    const crypto::key_derivation &recv_derivation, std::size_t real_output_index,
                                    const cryptonote::subaddress_index &received_index,
                                    cryptonote::keypair &in_ephemeral, crypto::key_image &ki)
{
  return step_ok("compute_key_image") && base::compute_key_image(ack, out_key, recv_derivation, real_output_index,
                                                                 received_index, in_ephemeral, ki);
}
void test_device::computing_key_images(bool started)
{
  // Start and end are the same step, so a matching pair counts as 2. A plan with skip 1 and times
  // 1 lets the start pass and fails the end.
  step_or_throw("computing_key_images");
  base::computing_key_images(started);
}
void test_device::set_network_type(cryptonote::network_type nettype)
{
  step_or_throw("set_network_type");
  base::set_network_type(nettype);
}
void test_device::display_address(const cryptonote::subaddress_index &index,
                                  const std::optional<crypto::hash8> &payment_id)
{
  // With no return value, a throw is the one way a test can make the display fail.
  step_or_throw("display_address");
  base::display_address(index, payment_id);
}
}  // namespace hwtest
