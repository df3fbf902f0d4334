/*
 * Replaces the nonce counter and thread count of credit mining with variables a test can set, and
 * passes hashing on to the library unless told to fail. The linker routes the library's calls here
 * by mangled name.
 */
#include "mining_seam.h"

#include <stdexcept>
#include <string>

#include "crypto/hash.h"

namespace mining_seam
{
std::atomic<std::uint32_t> counter{0};
unsigned hardware = 4;
// Stays in force until a test clears it, failing every hash meanwhile.
std::atomic<bool> fail_jobs{false};
} // namespace mining_seam

#define HASH_BLOB "_ZN5tools10rpc_mining9hash_blobERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERKN6crypto4hashEmRSA_"

std::atomic<std::uint32_t> &wrapped_counter() asm("__wrap__ZN5tools10rpc_mining13nonce_counterEv");
unsigned wrapped_hardware() asm("__wrap__ZN5tools10rpc_mining16hardware_threadsEv");
void real_hash(const std::string &, const crypto::hash &, std::uint64_t, crypto::hash &) asm("__real_" HASH_BLOB);
void wrapped_hash(const std::string &, const crypto::hash &, std::uint64_t, crypto::hash &) asm("__wrap_" HASH_BLOB);

std::atomic<std::uint32_t> &wrapped_counter() { return mining_seam::counter; }
unsigned wrapped_hardware() { return mining_seam::hardware; }
void wrapped_hash(const std::string &blob, const crypto::hash &seed, std::uint64_t height, crypto::hash &out)
{
  // Thrown before the real hash runs, so out is left untouched.
  if (mining_seam::fail_jobs)
    throw std::runtime_error("hashing job failed");
  real_hash(blob, seed, height, out);
}
