// Client request texts: their layout, the checker's refusals in order, and
// agreement with an outside implementation of the signature in Python.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

#include "common/log_capture.h"
#include "hoxa/hex.h"
#include "ringct/rctOps.h"
#include "rpc/rpc_payment_signature.h"

namespace
{
using cryptonote::make_rpc_payment_signature;
using cryptonote::verify_rpc_payment_signature;

// Checks the signed text a client puts in its requests: 64 hex digits of public key, 16 of time
// stamp and 128 of signature, 208 in all. Texts are made for a fixed moment and given to the
// checker with a chosen current time, so the edges of the time window can be hit exactly. The
// checker itself returns only true or false, so refusal reads the reason from its log. The last
// test trades texts with a Python script in both directions, so that both sides of the format are
// tested against other code.
constexpr std::uint64_t new_year_2024_us = 1704067200000000ull;
constexpr const char *category = "daemon.rpc.payment";

// A new random scalar each run, so no test may expect particular key digits.
crypto::secret_key fresh_key()
{
  crypto::secret_key key;
  rct::key k = rct::skGen();
  std::memcpy(key.data, k.bytes, sizeof(key.data));
  return key;
}

std::string key_hex(const crypto::secret_key &key)
{
  return hoxa::to_hex::string({reinterpret_cast<const std::uint8_t *>(&key), sizeof(key)});
}

// Runs the script with these arguments and returns what it prints on standard output, without the
// final line breaks. The shell splits args at spaces, so callers pass plain words and hex. An
// empty string means that the command could not be started or printed nothing.
std::string run_ref(const std::string &args)
{
  const std::string command = std::string(VORN_REF_PYTHON) + " " + SIG_REF_SCRIPT + " " + args;
  // The deleter calls pclose on every way out of the function.
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe)
    return {};
  std::string out;
  std::array<char, 512> buf;
  // fgets stops at a line end or a full buffer, so longer output is put together over several
  // rounds.
  while (fgets(buf.data(), buf.size(), pipe.get()))
    out += buf.data();
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
    out.pop_back();
  return out;
}

// The refusal the checker logs for a text, or "" when it accepts it.
std::string refusal(const std::string &text, std::uint64_t now)
{
  // Has to be in place before the checker runs, or its line would be missed.
  test::log_capture capture("*:DEBUG");
  crypto::public_key client;
  std::uint64_t stamp = 0;
  if (verify_rpc_payment_signature(text, client, stamp, now))
    return "";
  for (const char *line : {"Bad client id", "Bad signature", "signature does not verify", "bad timestamp",
                           "Timestamp is in the future", "Timestamp is too old"})
    if (capture.count(el::Level::Debug, category, line) == 1)
      return line;
  // The size message contains the length, so it is built from the text itself.
  for (std::size_t n : {text.size()})
    if (capture.count(el::Level::Debug, category, "Bad message size: " + std::to_string(n)) == 1)
      return "Bad message size: " + std::to_string(n);
  // Matches no expected value, so a refusal that logs none of the known lines fails the test.
  return "no line";
}

TEST(client_signature, LayoutAndStampOfAKnownMoment)
{
  const crypto::secret_key key = fresh_key();
  crypto::public_key pub;
  ASSERT_TRUE(crypto::secret_key_to_public_key(key, pub));
  const std::string text = make_rpc_payment_signature(key, new_year_2024_us);
  ASSERT_EQ(text.size(), 208u);
  EXPECT_EQ(text.substr(0, 64), hoxa::to_hex::string({reinterpret_cast<const std::uint8_t *>(&pub), 32}));
  // The stamp is written as 16 hex digits, highest first and padded with zeros: 1704067200000000
  // is 60dd710212000 in hex.
  EXPECT_EQ(text.substr(64, 16), "00060dd710212000");
  for (char c : text)
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f')) << text;

  crypto::public_key client;
  std::uint64_t stamp = 0;
  EXPECT_TRUE(verify_rpc_payment_signature(text, client, stamp, new_year_2024_us));
  EXPECT_EQ(stamp, new_year_2024_us);
  EXPECT_EQ(std::memcmp(&client, &pub, 32), 0);

  // The key and stamp, 64 + 16 = 80 digits, repeat for the same input. The signature does not, so
  // whole texts can't be compared.
  const std::string again = make_rpc_payment_signature(key, new_year_2024_us);
  EXPECT_EQ(again.substr(0, 80), text.substr(0, 80));
  EXPECT_NE(again.substr(80), text.substr(80));
}

TEST(client_signature, SystemClockTextIsAcceptedNow)
{
  const std::string text = make_rpc_payment_signature(fresh_key());
  crypto::public_key client;
  std::uint64_t stamp = 0;
  // Neither call is given a time, so making and checking both use the current one.
  EXPECT_TRUE(verify_rpc_payment_signature(text, client, stamp));
}

TEST(client_signature, RefusalsInTheirOrder)
{
  const std::uint64_t t = new_year_2024_us;
  const std::string good = make_rpc_payment_signature(fresh_key(), t);
  std::string upper = good;
  // Positions in the key and in the signature; toupper leaves decimal digits as they are.
  for (std::size_t i : {0u, 1u, 2u, 100u, 207u})
    upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
  std::string stamp_changed = good;
  // Position 79 is the last digit of the stamp. The text stays valid hex, so only the signature
  // check can notice the change.
  stamp_changed[79] = stamp_changed[79] == '0' ? '1' : '0';
  std::string key_bad = good;
  key_bad[5] = 'g';
  key_bad[70] = 'z'; // the stamp too: the key is judged first
  std::string sig_bad = good;
  // Position 150 lies in the signature, which takes up 80 to 207.
  sig_bad[150] = 'x';

  // The window is 60000000 microseconds, or 60 s, on both sides, and its edges are accepted. The
  // changed stamp is checked 1000000 s later and must still be refused for its signature, which
  // shows that the signature is judged before the time.
  struct
  {
    const char *name;
    std::string text;
    std::uint64_t now;
    std::string expected;
  } cases[] = {
      {"accepted", good, t, ""},
      {"207 characters", good.substr(0, 207), t, "Bad message size: 207"},
      {"209 characters", good + "0", t, "Bad message size: 209"},
      {"upper-case hex", upper, t, ""},
      {"non-hex key", key_bad, t, "Bad client id"},
      {"non-hex signature", sig_bad, t, "Bad signature"},
      {"changed stamp, far outside the window", stamp_changed, t + 1000000000000ull,
       "signature does not verify"},
      {"future edge", good, t - 60000000, ""},
      {"one past the future edge", good, t - 60000001, "Timestamp is in the future"},
      {"old edge", good, t + 60000000, ""},
      {"one past the old edge", good, t + 60000001, "Timestamp is too old"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(refusal(c.text, c.now), c.expected) << c.name;
}

TEST(client_signature, AgreesWithOutsideImplementation)
{
  const crypto::secret_key key = fresh_key();
  const std::string ours = make_rpc_payment_signature(key, new_year_2024_us);
  EXPECT_EQ(run_ref("verify " + ours), "ok");
  // A script that answered "ok" to everything would pass the check above but not this one.
  std::string tampered = ours;
  tampered[79] = tampered[79] == '0' ? '1' : '0';
  EXPECT_EQ(run_ref("verify " + tampered), "bad");

  const std::string theirs = run_ref("sign " + key_hex(key) + " 00060dd710212000");
  ASSERT_EQ(theirs.size(), 208u) << theirs;
  // The same secret key must give the same public key on both sides; the signatures are left to
  // the checker below.
  EXPECT_EQ(theirs.substr(0, 64), ours.substr(0, 64));
  EXPECT_EQ(refusal(theirs, new_year_2024_us), "");
}
} // namespace
