// The wallet's side of the shared ring database. Until the database opens,
// every forwarder answers false.
#include "wallet/wallet2.h"

namespace tools
{
// Both forms answer false without reading the transaction prefix, so a caller must take the result
// as nothing recorded.
bool wallet2::add_rings(const crypto::chacha_key &, const cryptonote::transaction_prefix &) { return false; }
bool wallet2::add_rings(const cryptonote::transaction_prefix &) { return false; }
// The vector is left as the caller passed it. With a false result its contents are whatever was
// there before, not a ring.
bool wallet2::get_ring(const crypto::chacha_key &, const crypto::key_image &, std::vector<std::uint64_t> &)
{
  return false;
}
bool wallet2::get_ring(const crypto::key_image &, std::vector<std::uint64_t> &) { return false; }
// The same holds for a batch: the outer vector is neither cleared nor resized, so it need not
// match the number of key images.
bool wallet2::get_rings(const crypto::chacha_key &, const std::vector<crypto::key_image> &,
                        std::vector<std::vector<std::uint64_t>> &)
{
  return false;
}
// This overload takes a hash instead of key images, and its list of pairs is likewise untouched.
bool wallet2::get_rings(const crypto::hash &, std::vector<std::pair<crypto::key_image, std::vector<std::uint64_t>>> &)
{
  return false;
}
bool wallet2::remove_rings(const cryptonote::transaction_prefix &) { return false; }
bool wallet2::set_ring(const crypto::key_image &, const std::vector<std::uint64_t> &, bool) { return false; }
bool wallet2::set_rings(const std::vector<std::pair<crypto::key_image, std::vector<std::uint64_t>>> &, bool)
{
  return false;
}
bool wallet2::unset_ring(const std::vector<crypto::key_image> &) { return false; }
bool wallet2::blackball_output(const std::pair<std::uint64_t, std::uint64_t> &) { return false; }
bool wallet2::set_blackballed_outputs(const std::vector<std::pair<std::uint64_t, std::uint64_t>> &, bool)
{
  return false;
}
bool wallet2::unblackball_output(const std::pair<std::uint64_t, std::uint64_t> &) { return false; }
// Here false is also an ordinary answer, so a caller cannot tell a failure from an output that is
// not marked.
bool wallet2::is_output_blackballed(const std::pair<std::uint64_t, std::uint64_t> &) const { return false; }
bool wallet2::find_and_save_rings(bool) { return false; }
} // namespace tools
