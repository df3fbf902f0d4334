// Secret intermediates must not outlive the call on the stack, even when the
// optimiser sees the buffers as dead.
#include <gtest/gtest.h>
#include <ucontext.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "crypto/crypto-ops.h"

namespace
{
using bytes32 = std::array<unsigned char, 32>;

std::function<void()> *g_job;
ucontext_t g_caller, g_worker;

void run_job() { (*g_job)(); }

// Runs fn on a zeroed stack of our own and returns that stack afterwards.
std::vector<unsigned char> stack_after(std::function<void()> fn)
{
  std::vector<unsigned char> stack(256 * 1024, 0);
  g_job = &fn;
  getcontext(&g_worker);
  g_worker.uc_stack.ss_sp = stack.data();
  g_worker.uc_stack.ss_size = stack.size();
  g_worker.uc_link = &g_caller;
  makecontext(&g_worker, run_job, 0);
  swapcontext(&g_caller, &g_worker);
  return stack;
}

bool holds(const std::vector<unsigned char> &stack, const void *pattern, size_t n)
{
  const auto *p = static_cast<const unsigned char *>(pattern);
  return std::search(stack.begin(), stack.end(), p, p + n) != stack.end();
}

// A scalar below 2^252 whose every byte and nibble is busy.
bytes32 secret_scalar(unsigned char seed)
{
  bytes32 s;
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<unsigned char>(seed * 37 + i * 101 + 29);
  s[31] &= 0x0f;
  return s;
}

// The signed radix-16 digits the fixed-base multiplication works on.
std::array<signed char, 64> base_digits(const bytes32 &a)
{
  std::array<signed char, 64> e;
  for (int i = 0; i < 32; ++i)
  {
    e[2 * i] = static_cast<signed char>(a[i] & 15);
    e[2 * i + 1] = static_cast<signed char>(a[i] >> 4);
  }
  int carry = 0;
  for (int i = 0; i < 63; ++i)
  {
    int v = e[i] + carry;
    carry = (v + 8) >> 4;
    e[i] = static_cast<signed char>(v - carry * 16);
  }
  e[63] = static_cast<signed char>(e[63] + carry);
  return e;
}

// The signed radix-16 digits of the constant-time variable-base multiplication.
std::array<signed char, 64> variable_digits(const bytes32 &a)
{
  std::array<signed char, 64> e;
  int c = 0;
  for (int i = 0; i < 31; ++i)
  {
    c += a[i];
    const int c2 = (c + 8) >> 4;
    e[2 * i] = static_cast<signed char>(c - 16 * c2);
    c = (c2 + 8) >> 4;
    e[2 * i + 1] = static_cast<signed char>(c2 - 16 * c);
  }
  c += a[31];
  const int c2 = (c + 8) >> 4;
  e[62] = static_cast<signed char>(c - 16 * c2);
  e[63] = static_cast<signed char>(c2);
  return e;
}

// The 21-bit limbs (the last one 25 bits) scalar arithmetic loads a value into.
std::array<int64_t, 12> scalar_limbs(const bytes32 &a)
{
  std::array<int64_t, 12> out{};
  for (int bit = 0; bit < 256; ++bit)
  {
    const int limb = std::min(bit / 21, 11);
    if ((a[bit / 8] >> (bit % 8)) & 1)
      out[limb] |= int64_t{1} << (bit - 21 * limb);
  }
  return out;
}

TEST(Wipes, MultiplicationDigitsOfTheSecretScalarLeaveNoTrace)
{
  const bytes32 k = secret_scalar(1);
  ge_p3 A;
  ge_scalarmult_base(&A, secret_scalar(2).data());

  const auto base = base_digits(k);
  auto stack = stack_after([&] {
    ge_p3 r;
    ge_scalarmult_base(&r, k.data());
  });
  EXPECT_FALSE(holds(stack, base.data(), base.size())) << "fixed-base digits";

  const auto var = variable_digits(k);
  stack = stack_after([&] {
    ge_p2 r;
    ge_scalarmult(&r, k.data(), &A);
  });
  EXPECT_FALSE(holds(stack, var.data(), var.size())) << "variable-base digits";
  stack = stack_after([&] {
    ge_p3 r;
    ge_scalarmult_p3(&r, k.data(), &A);
  });
  EXPECT_FALSE(holds(stack, var.data(), var.size())) << "variable-base digits, extended form";
}

TEST(Wipes, ScalarArithmeticLeavesNoLimbsOfItsInputs)
{
  // As a signature computes r = k - c·x: x and k are the secrets.
  const bytes32 c = secret_scalar(3), x = secret_scalar(4), k = secret_scalar(5);
  const auto x_limbs = scalar_limbs(x), k_limbs = scalar_limbs(k);
  const auto stack = stack_after([&] {
    unsigned char r[32];
    sc_mulsub(r, c.data(), x.data(), k.data());
  });
  EXPECT_FALSE(holds(stack, x_limbs.data(), sizeof(x_limbs))) << "limbs of x";
  EXPECT_FALSE(holds(stack, k_limbs.data(), sizeof(k_limbs))) << "limbs of k";
}
} // namespace
