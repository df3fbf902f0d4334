// This program's own copy of the digest entry points: the linker takes these
// instead of the crypto library's, so every hash of the proofs passes here.
#include "hash_seam.h"

#include <cstdint>
#include <cstring>
#include <mutex>

#include "crypto/hash-ops.h"
#include "crypto/keccak.h"

namespace
{
std::mutex g_lock;
bool g_recording = false;
std::size_t g_zero_at = SIZE_MAX;
std::vector<std::string> *g_seen = new std::vector<std::string>();
}  // namespace

extern "C" void hash_permutation(union hash_state *state) { keccakf(state->w, KECCAK_ROUNDS); }

extern "C" void hash_process(union hash_state *state, const uint8_t *buf, size_t count)
{
  keccak1600(buf, count, state->b);
}

extern "C" void cn_fast_hash(const void *data, size_t length, char *hash)
{
  bool zero = false;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_recording)
    {
      zero = g_seen->size() == g_zero_at;
      g_seen->emplace_back(static_cast<const char *>(data), length);
    }
  }
  uint8_t state[KECCAK_STATE_BYTES];
  keccak1600(static_cast<const uint8_t *>(data), length, state);
  if (zero)
    std::memset(state, 0, HASH_SIZE);
  std::memcpy(hash, state, HASH_SIZE);
}

namespace hash_seam
{
void start()
{
  std::lock_guard<std::mutex> guard(g_lock);
  g_seen->clear();
  g_recording = true;
}

void zero_digest_at(std::size_t call)
{
  std::lock_guard<std::mutex> guard(g_lock);
  g_zero_at = call;
}

std::vector<std::string> stop()
{
  std::lock_guard<std::mutex> guard(g_lock);
  g_recording = false;
  g_zero_at = SIZE_MAX;
  return *g_seen;
}
}  // namespace hash_seam
