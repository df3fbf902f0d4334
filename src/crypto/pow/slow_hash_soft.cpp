// The slow hash with table-driven AES rounds.
#include "crypto/fatal.h"
#include "crypto/pow/aesb.h"
#include "crypto/pow/oaes_lib.h"
#include "crypto/pow/slow_hash_core.h"

namespace crypto_pow
{
namespace
{
class SoftwareAes
{
public:
  SoftwareAes() : ctx_(oaes_alloc())
  {
    if (!ctx_)
      crypto_fatal("Couldn't allocate the AES context of the slow hash");
  }
  ~SoftwareAes() { wipe(); }
  SoftwareAes(const SoftwareAes &) = delete;
  SoftwareAes &operator=(const SoftwareAes &) = delete;

  void set_key(const uint8_t *key)
  {
    if (oaes_key_import_data(ctx_, key, 32) != OAES_RET_SUCCESS)
      crypto_fatal("Couldn't expand the AES key of the slow hash");
  }

  void pseudo_rounds(uint8_t *text) const
  {
    for (size_t k = 0; k < 128; k += 16)
      aesb_pseudo_round(text + k, text + k, ctx_->key->exp_data);
  }

  static void round(const uint8_t *in, uint8_t *out, const uint8_t *key) { aesb_single_round(in, out, key); }

  // oaes_free wipes the schedule and the key copy before freeing them.
  void wipe() { oaes_free(&ctx_); }

private:
  oaes_context *ctx_;
};
}  // namespace

void cn_slow_hash_software(const void *data, size_t length, char *hash, int variant, int prehashed,
                           uint64_t height, const HashMemory &mem)
{
  cn_core<SoftwareAes>(data, length, hash, variant, prehashed, height, mem);
}
}  // namespace crypto_pow
