// The texts that come back from an offline or co-signing machine, past their
// decryption: byte 0 picks the reader (see cold_fuzz::reader), the rest is
// the plaintext, sealed here under Alice's view key with the reader's magic
// in front. A raw side file is read as a file, armour included, and its hex
// as a transaction.
#include <cstdint>
#include <cstdio>
#include <unistd.h>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "tx_sets_world.h"

namespace
{

// The scratch file of this process, removed at exit.
struct scratch_file
{
  const std::string path = "/tmp/tx_sets_fuzz_" + std::to_string(::getpid());
  ~scratch_file() { std::remove(path.c_str()); }
};

const std::string &scratch_path()
{
  static const scratch_file file;
  return file.path;
}

void write_scratch(const std::string &bytes)
{
  std::FILE *f = std::fopen(scratch_path().c_str(), "wb");
  if (!f)
    return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void read_raw_file(const std::string &bytes)
{
  write_scratch(bytes);
  std::string text;
  if (!tools::wallet2::load_from_file(scratch_path(), text))
    return;
  std::string blob;
  if (!hoxa::from_hex::to_string(blob, text))
    return;
  cryptonote::transaction tx;
  crypto::hash id, prefix;
  cryptonote::parse_and_validate_tx_from_blob(blob, tx, id, prefix);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  if (size < 1 || data[0] >= static_cast<std::uint8_t>(cold_fuzz::reader::count))
    return 0;
  cold_fuzz::world &w = fuzz_support::world_once<cold_fuzz::world>();
  const std::string body(reinterpret_cast<const char *>(data) + 1, size - 1);
  try
  {
    switch (static_cast<cold_fuzz::reader>(data[0]))
    {
    case cold_fuzz::reader::unsigned_set:
    {
      tools::wallet2::unsigned_tx_set set;
      w.cold->wallet.parse_unsigned_tx_from_str(std::string("Ostrel unsigned tx set\x05") + w.sealed(body), set);
      break;
    }
    case cold_fuzz::reader::signed_set:
    {
      std::vector<tools::wallet2::pending_tx> ptx;
      w.watch->wallet.parse_tx_from_str(std::string("Ostrel signed tx set\x05") + w.sealed(body), ptx, nullptr);
      break;
    }
    case cold_fuzz::reader::multisig_set:
    {
      tools::wallet2::multisig_tx_set set;
      w.hot->wallet.parse_multisig_tx_from_str(std::string("Ostrel multisig unsigned tx set\x01") + w.sealed(body),
                                               set);
      break;
    }
    case cold_fuzz::reader::outputs:
      w.cold->wallet.import_outputs_from_str(std::string("Ostrel output export\x04") + w.sealed(body));
      break;
    case cold_fuzz::reader::key_images:
    {
      write_scratch(std::string("Ostrel key image export\x03") + w.sealed(body));
      std::uint64_t spent = 0, unspent = 0;
      w.watch->wallet.import_key_images(scratch_path(), spent, unspent);
      break;
    }
    case cold_fuzz::reader::raw_file:
      read_raw_file(body);
      break;
    case cold_fuzz::reader::count:
      break;
    }
  }
  catch (const std::exception &)
  {
  }
  return 0;
}
