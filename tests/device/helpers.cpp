#include "helpers.h"

#include <cstring>
#include <sstream>
#include <stdexcept>

#include "crypto/pyref.h"
#include "ringct/rctTypes.h"

namespace devtest
{
keypair make_keys(unsigned seed)
{
  crypto::secret_key recovery;
  const std::vector<uint8_t> bytes = testref::pattern(32, seed);
  std::memcpy(recovery.data, bytes.data(), 32);
  keypair k;
  crypto::generate_keys(k.pub, k.sec, recovery, true);
  return k;
}

cryptonote::account_keys make_account(unsigned seed, hw::device &dev)
{
  cryptonote::account_keys keys;
  const keypair view = make_keys(seed);
  const keypair spend = make_keys(seed + 1000);
  keys.m_view_secret_key = view.sec;
  keys.m_spend_secret_key = spend.sec;
  keys.m_account_address = {spend.pub, view.pub};
  keys.set_device(dev);
  return keys;
}

rct::key make_scalar(unsigned seed)
{
  const keypair k = make_keys(seed + 5000);
  rct::key s;
  std::memcpy(s.bytes, k.sec.data, 32);
  return s;
}

std::string hex(const void *data, std::size_t len) { return testref::hex(data, len); }

template <class T> T from_hex(const std::string &text)
{
  const std::vector<uint8_t> bytes = testref::unhex(text);
  if (bytes.size() != sizeof(T) || text.size() != 2 * sizeof(T))
    throw std::runtime_error("wrong size of hex text: " + text);
  T v;
  std::memcpy(static_cast<void *>(&v), bytes.data(), sizeof(T));
  return v;
}
template crypto::public_key from_hex<crypto::public_key>(const std::string &);
template crypto::key_derivation from_hex<crypto::key_derivation>(const std::string &);
template crypto::ec_scalar from_hex<crypto::ec_scalar>(const std::string &);
template crypto::hash8 from_hex<crypto::hash8>(const std::string &);
template rct::key from_hex<rct::key>(const std::string &);

std::vector<std::string> messages(const std::string &captured, const std::string &category)
{
  std::vector<std::string> out;
  std::istringstream in(captured);
  std::string line;
  while (std::getline(in, line))
  {
    // Fields: time, thread, level, category, location, message.
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (int f = 0; f < 5; ++f)
    {
      const std::size_t tab = line.find('\t', start);
      if (tab == std::string::npos)
        break;
      fields.push_back(line.substr(start, tab - start));
      start = tab + 1;
    }
    if (fields.size() == 5 && fields[3] == category)
      out.push_back(line.substr(start));
  }
  return out;
}

std::vector<std::string> words(const std::string &line)
{
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w)
    out.push_back(w);
  return out;
}
}  // namespace devtest
