// Digest responses computed by Python's hashlib (digest_ref.py), so a mistake
// made alike in the server and in a test's expectation cannot hide.
#pragma once

#include <string>

namespace digest_ref
{
struct input
{
  std::string user = "user";
  std::string password = "pass";
  std::string realm = "ostrel-rpc";
  std::string method = "POST";
  std::string uri = "/json_rpc";
  std::string nonce;
  std::string nc;
  std::string cnonce;
  std::string qop;
  std::string algorithm;
};

std::string response(const input &in);

// A full Authorization value with the reference response in it.
std::string authorization(const input &in);
}  // namespace digest_ref
