// The multisig RingCT transaction builder. The creator builds the unsigned
// transaction with fresh randomness and signs first; every further signer
// rebuilds the same transaction from the creator's entropy and payee order,
// checks what it cannot rebuild, and adds its partial responses.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "multisig/multisig_clsag_context.h"
#include "ringct/rctTypes.h"

namespace multisig
{
namespace signing
{
// Outputs carry view tags from Bulletproof version 4 on.
bool view_tag_required(int bp_version);

class tx_builder_ringct_t
{
public:
  tx_builder_ringct_t();
  ~tx_builder_ringct_t();
  tx_builder_ringct_t(const tx_builder_ringct_t &) = delete;
  tx_builder_ringct_t &operator=(const tx_builder_ringct_t &) = delete;

  // Builds (reconstruction false) or rebuilds and checks (true) the
  // transaction; false when anything fails, the builder then not ready.
  bool init(const cryptonote::account_keys &account_keys, const std::vector<std::uint8_t> &extra,
            std::uint32_t subaddr_account, const std::set<std::uint32_t> &subaddr_minor_indices,
            std::vector<cryptonote::tx_source_entry> &sources,
            std::vector<cryptonote::tx_destination_entry> &destinations,
            const cryptonote::tx_destination_entry &change, const rct::RCTConfig &rct_config, bool use_rct,
            bool reconstruction, crypto::secret_key &tx_secret_key,
            std::vector<crypto::secret_key> &tx_aux_secret_keys, crypto::secret_key &tx_secret_key_entropy,
            cryptonote::transaction &unsigned_tx);

  // The creator's partial response for one input.
  bool first_partial_sign(std::size_t source, const rct::keyV &total_alpha_G, const rct::keyV &total_alpha_H,
                          const rct::keyV &alpha, rct::key &c_0, rct::key &s);
  // A further signer's partial responses for every input, added to s; all
  // inputs or none are written.
  bool next_partial_sign(const rct::keyM &total_alpha_G, const rct::keyM &total_alpha_H, const rct::keyM &alpha,
                         const rct::key &x, rct::keyV &c_0, rct::keyV &s);
  // Writes the combined first challenges and real responses.
  static bool finalize_tx(const std::vector<cryptonote::tx_source_entry> &sources, const rct::keyV &c_0,
                          const rct::keyV &s, cryptonote::transaction &unsigned_tx);

private:
  bool ready = false;
  bool reconstructing = false;
  rct::keyV weighted_secrets;
  std::vector<CLSAG_context_t> clsag_contexts;
};
} // namespace signing
} // namespace multisig
