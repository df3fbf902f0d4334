// The message store's file reader over arbitrary bytes. The first byte picks
// the form: bit 0 set, the rest is the store archive, put in a current outer
// record under member 0's key; clear, the rest is the whole file. Bit 1 allows
// the older form. Whatever reads must write and read back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>

#include <unistd.h>

#include "crypto/chacha.h"
#include "crypto/pow/slow_hash.h"
#include "mms_fuzz_support.h"

namespace
{
// Empty until dir() is first called, then the one folder used by all inputs of this process.
std::string g_dir;

// rmdir removes only an empty folder, so a file written under a further name must be added to this
// list or the folder stays behind.
void remove_dir()
{
  for (const char *name : {"/in.mms", "/out.mms", "/out.mms.new"})
    std::remove((g_dir + name).c_str());
  rmdir(g_dir.c_str());
}

// Creates the folder on first use and registers its removal at exit. Later inputs reuse it and
// overwrite the same files.
const std::string &dir()
{
  if (g_dir.empty())
  {
    mms_fuzz::quiet_logs();
    char templ[] = "/tmp/mms-fuzz-XXXXXX";
    if (!mkdtemp(templ))
      std::abort();
    g_dir = templ;
    std::atexit(remove_dir);
  }
  return g_dir;
}

void write(const std::string &path, const std::string &bytes)
{
  // Truncation matters because the path is reused: a short input must not keep the tail of a
  // longer one before it.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Builds the outer record around an archive: an 8-byte head, 8 zero bytes matching the zeroed iv,
// the length as a varint, then the chacha20 ciphertext. This lets the fuzzer reach the archive
// reader without having to guess the encryption.
std::string sealed(const crypto::secret_key &view, const std::string &plain)
{
  crypto::chacha_key key;
  // The key must come out as the store derives it, or the archive would decrypt to noise.
  cn_slow_hash(&view, sizeof(view), reinterpret_cast<char *>(key.data()), 0, 0, 0);
  crypto::chacha_iv iv{};
  std::string out("\x03MMS\0\0\0\0", 8);
  out.append(8, '\0');
  // Seven bits go into each byte, lowest first, with the top bit set while more follow. A length
  // of 300 gives 0xAC 0x02, and a length of 0 still writes one zero byte.
  for (std::uint64_t n = plain.size();; n >>= 7)
  {
    out.push_back(char((n & 0x7f) | (n >= 0x80 ? 0x80 : 0)));
    if (n < 0x80)
      break;
  }
  const std::size_t head = out.size();
  out.resize(head + plain.size());
  crypto::chacha20(plain.data(), plain.size(), key, iv, &out[head]);
  return out;
}

// Unlike assert, this also stops the run in builds with NDEBUG defined.
void check(bool ok)
{
  if (!ok)
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  // The first byte selects the form, so an empty input has nothing to select with.
  if (size == 0)
    return 0;
  const std::string in_path = dir() + "/in.mms";
  const std::string out_path = dir() + "/out.mms";
  const mms::multisig_wallet_state state = mms_fuzz::member_state(0);
  const std::string rest(reinterpret_cast<const char *>(data) + 1, size - 1);
  // A first byte of 3, for example, seals the rest and also allows the older form below.
  write(in_path, (data[0] & 1) ? sealed(state.view_secret_key, rest) : rest);

  auto store = mms_fuzz::new_store();
  try
  {
    store->read_from_file(state, in_path, (data[0] & 2) != 0);
  }
  catch (const std::exception &)
  {
    // A refused file must leave the store as new: inactive, with no signers and no messages.
    check(!store->get_active() && store->get_all_signers().empty() && store->get_all_messages().empty());
    return 0;
  }

  store->write_to_file(state, out_path);
  auto back = mms_fuzz::new_store();
  // The older form is not allowed here, so the writer has to produce the current one. This read is
  // outside the try block, so an exception from it ends the run as a failure.
  back->read_from_file(state, out_path, false);
  check(back->get_active() == store->get_active() && back->get_auto_send() == store->get_auto_send());
  check(back->get_num_authorized_signers() == store->get_num_authorized_signers());
  check(back->get_num_required_signers() == store->get_num_required_signers());
  check(back->get_all_signers().size() == store->get_all_signers().size());
  // The sizes were compared just before, so the same index is valid in both stores.
  for (std::size_t i = 0; i < store->get_all_signers().size(); ++i)
  {
    const mms::authorized_signer &a = store->get_all_signers()[i];
    const mms::authorized_signer &b = back->get_all_signers()[i];
    check(a.label == b.label && a.transport_address == b.transport_address && a.index == b.index &&
          a.auto_config_token == b.auto_config_token && a.me == b.me &&
          std::memcmp(&a.auto_config_secret_key, &b.auto_config_secret_key, sizeof(crypto::secret_key)) == 0);
  }
  check(back->get_all_messages().size() == store->get_all_messages().size());
  for (std::size_t i = 0; i < store->get_all_messages().size(); ++i)
  {
    const mms::message &a = store->get_all_messages()[i];
    const mms::message &b = back->get_all_messages()[i];
    check(a.id == b.id && a.type == b.type && a.content == b.content && a.sent == b.sent &&
          a.signer_index == b.signer_index && a.state == b.state && a.transport_id == b.transport_id);
  }
  return 0;
}
