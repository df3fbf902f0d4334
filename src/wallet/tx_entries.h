// One input being spent (with its ring) and one payee of a transaction under
// construction.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cryptonote_basic/account_address.h"
#include "ringct/rctTypes.h"

namespace cryptonote
{
// Plain records that carry one input with its ring, or one payee, into transaction construction
// and through serialization.
struct tx_source_entry
{
  using output_entry = std::pair<std::uint64_t, rct::ctkey>;

  std::vector<output_entry> outputs;
  std::uint64_t real_output = 0;
  crypto::public_key real_out_tx_key{};
  std::vector<crypto::public_key> real_out_additional_tx_keys;
  std::uint64_t real_output_in_tx_index = 0;
  std::uint64_t amount = 0;
  bool rct = false;
  rct::key mask{};
  rct::multisig_kLRki multisig_kLRki{};

  // Declaring the copy and move constructors removes the implicit default one, so it is asked for
  // here.
  tx_source_entry() = default;
  tx_source_entry(const tx_source_entry &) = default;
  // A user-declared destructor suppresses the implicit moves; without these two lines moving an
  // entry would quietly copy it.
  tx_source_entry(tx_source_entry &&) = default;
  tx_source_entry &operator=(const tx_source_entry &) = default;
  tx_source_entry &operator=(tx_source_entry &&) = default;
  // The multisig nonce is secret.
  ~tx_source_entry();

  template <class Archive> bool do_serialize_object(Archive &ar);
};

struct tx_destination_entry
{
  std::string original;
  // The defaults make a fresh entry a zero payment to a plain address.
  std::uint64_t amount = 0;
  account_public_address addr{};
  bool is_subaddress = false;
  bool is_integrated = false;

  template <class Archive> bool do_serialize_object(Archive &ar);
};
} // namespace cryptonote
