/*
 * Gives the device tests repeatable keys, hex conversion and a view of the log. Key material is
 * derived from small seeds, so a failing test sees the same values on the next run. captured_log
 * redirects nothing: it notes how long the shared log file is and later reads what was added,
 * which needs records to be flushed as they are written.
 */
#include "helpers.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "crypto/pyref.h"
#include "ringct/rctTypes.h"

namespace devtest
{
// The seed's byte pattern goes in as a recovery key, which makes generate_keys deterministic.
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
  // The offset keeps the spend key apart from the view key; make_account(1) uses seeds 1 and 1001.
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
  // The text length is checked as well as the byte count, so the input must be exactly two digits
  // per byte.
  if (bytes.size() != sizeof(T) || text.size() != 2 * sizeof(T))
    throw std::runtime_error("wrong size of hex text: " + text);
  T v;
  std::memcpy(static_cast<void *>(&v), bytes.data(), sizeof(T));
  return v;
}
// The template body lives in this source file, so a further type needs its own line here to link.
template crypto::public_key from_hex<crypto::public_key>(const std::string &);
template crypto::key_derivation from_hex<crypto::key_derivation>(const std::string &);
template crypto::ec_scalar from_hex<crypto::ec_scalar>(const std::string &);
template crypto::hash8 from_hex<crypto::hash8>(const std::string &);
template rct::key from_hex<rct::key>(const std::string &);

namespace
{
std::string log_file()
{
  std::ifstream in(log_path(), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}
}  // namespace

captured_log::captured_log() : m_start(log_file().size()) {}

std::string captured_log::text() const
{
  const std::string all = log_file();
  // A log shorter than at the start gives empty text, where substr would throw.
  return all.size() > m_start ? all.substr(m_start) : std::string();
}

std::vector<std::string> captured_log::messages(const std::string &category) const
{
  // Lines: level, category, message.
  std::vector<std::string> out;
  std::istringstream in(text());
  std::string line;
  while (std::getline(in, line))
  {
    const std::size_t first = line.find('\t');
    // A line with fewer than two tabs is skipped; later tabs stay in the message.
    const std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second != std::string::npos && line.compare(first + 1, second - first - 1, category) == 0)
      out.push_back(line.substr(second + 1));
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
