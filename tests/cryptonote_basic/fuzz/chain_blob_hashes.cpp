// Transaction and block blobs from a peer, differentially: what parses writes
// back, parses again to the same bytes, and a fresh object computes the same
// hashes as the ones read along with the blob. The prunable hash taken from
// the blob's tail equals the one of the re-serialised signatures. A blob that
// does not parse may throw (a commitment that is not a point does) but never
// crashes. The first byte picks a block (odd) or a transaction (even).
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "logging/loggers.h"

namespace
{
void check(bool condition)
{
  if (!condition)
    std::abort();
}

template <class Parse> bool parsed(Parse parse)
{
  try
  {
    return parse();
  }
  catch (const std::exception &)
  {
    return false;
  }
}

void transaction_blob(const std::string &input)
{
  cryptonote::transaction tx;
  crypto::hash hash{}, prefix{};
  if (!parsed([&] { return cryptonote::parse_and_validate_tx_from_blob(input, tx, hash, prefix); }))
    return;
  cryptonote::blobdata blob;
  check(cryptonote::tx_to_blob(tx, blob));
  cryptonote::transaction again;
  crypto::hash again_hash{}, again_prefix{};
  check(cryptonote::parse_and_validate_tx_from_blob(blob, again, again_hash, again_prefix));
  check(cryptonote::tx_to_blob(again) == blob);
  if (blob == input)
    check(hash == again_hash && prefix == again_prefix);

  cryptonote::transaction fresh(again);
  fresh.invalidate_hashes();
  check(cryptonote::get_transaction_hash(fresh) == again_hash);
  check(cryptonote::get_transaction_prefix_hash(fresh) == again_prefix);

  if (again.version >= 2 && !again.pruned)
  {
    crypto::hash from_tail{}, rewritten{};
    check(again.unprunable_size != 0);
    check(cryptonote::calculate_transaction_prunable_hash(again, nullptr, rewritten));
    const cryptonote::blobdata_ref ref(blob);
    check(cryptonote::calculate_transaction_prunable_hash(again, &ref, from_tail));
    check(from_tail == rewritten);
  }
}

void block_blob(const std::string &input)
{
  cryptonote::block b;
  crypto::hash hash{};
  if (!parsed([&] { return cryptonote::parse_and_validate_block_from_blob(input, b, hash); }))
    return;
  cryptonote::blobdata blob;
  check(cryptonote::block_to_blob(b, blob));
  cryptonote::block again;
  crypto::hash again_hash{};
  check(cryptonote::parse_and_validate_block_from_blob(blob, again, again_hash));
  check(cryptonote::block_to_blob(again) == blob);
  if (blob == input)
    check(hash == again_hash);
  cryptonote::block fresh(again);
  fresh.invalidate_hashes();
  check(cryptonote::get_block_hash(fresh) == again_hash);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const bool quiet = (el::Loggers::setCategories("*:FATAL"), true);
  (void)quiet;
  if (size == 0)
    return 0;
  const std::string input(reinterpret_cast<const char *>(data + 1), size - 1);
  if (data[0] & 1)
    block_blob(input);
  else
    transaction_blob(input);
  return 0;
}
