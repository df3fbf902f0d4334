// This program's own copy of the digest entry points: the linker takes these
// instead of the crypto library's, so every hash of the proofs passes here.
#include "hash_seam.h"

#include <cstring>
#include <mutex>

#include "crypto/hash-ops.h"
#include "crypto/keccak.h"

namespace
{
std::mutex g_lock;
bool g_recording = false;
std::vector<std::string> *g_seen = new std::vector<std::string>();
}  // namespace

extern "C" void hash_permutation(union hash_state *state) { keccakf(state->w, KECCAK_ROUNDS); }

extern "C" void hash_process(union hash_state *state, const uint8_t *buf, size_t count)
{
  keccak1600(buf, count, state->b);
}

extern "C" void cn_fast_hash(const void *data, size_t length, char *hash)
{
  {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_recording)
      g_seen->emplace_back(static_cast<const char *>(data), length);
  }
  uint8_t state[KECCAK_STATE_BYTES];
  keccak1600(static_cast<const uint8_t *>(data), length, state);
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

std::vector<std::string> stop()
{
  std::lock_guard<std::mutex> guard(g_lock);
  g_recording = false;
  return *g_seen;
}
}  // namespace hash_seam
