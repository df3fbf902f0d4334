// A chain store built once for every process of a test program (CTest runs
// each test in a process of its own): the first process to ask builds it
// under a lock, the others open copies of it. Beside the store, the builder
// keeps what its fixture knows of it (keys, built transfers) as text.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "cryptonote_basic/account.h"
#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "support/chain_builder.h"
#include "support/core_chain.h"

namespace testnode
{
struct built_store
{
  std::string dir;    // for core_chain_options::copy_from
  std::string state;  // what the builder answered
};

// Named by the key and the program's own file and time: a new build of the
// program builds anew. Kept with their locks in "built-once" beside the
// program, in its build folder. `build` copies a store into the folder it is given
// and answers the state.
built_store built_once(const std::string &key, const std::function<std::string(const std::string &dir)> &build);

// A fixture built once from the arguments: its `chain` is stored, its
// `state()` kept for the copies to read back.
template <class Fixture, class... Args> built_store built_fixture(const std::string &key, Args... args)
{
  return built_once(key, [args...](const std::string &dir) {
    // On the heap: the thread sanitizer forgets a lock only when its memory
    // is freed, so the locks of a fixture built on the stack would be taken
    // for those of whatever later lives at the same place.
    const auto built = std::make_unique<Fixture>(args...);
    built->chain.copy_store_to(dir);
    return built->state();
  });
}

// Opens a copy of the built store in the mode it was built in, its clock
// going on from the built top.
core_chain_options copy_of(const built_store &built);

// The state as lines of hex, after the built chain's mode and next block's
// time that copy_of reads.
class state_writer
{
public:
  explicit state_writer(const core_chain &built) { pod(built.mode()).pod(built.next_time()); }
  template <class T> state_writer &pod(const T &v)
  {
    return bytes(std::string(reinterpret_cast<const char *>(&v), sizeof(v)));
  }
  state_writer &bytes(const std::string &b)
  {
    m_out << (b.empty() ? "-" : hoxa::to_hex::string(hoxa::to_byte_span(b))) << '\n';
    return *this;
  }
  state_writer &account(const cryptonote::account_base &a)
  {
    const cryptonote::account_keys &k = a.get_keys();
    return pod(k.m_account_address).pod(k.m_spend_secret_key).pod(k.m_view_secret_key);
  }
  state_writer &tx(const cryptonote::transaction &t) { return bytes(cryptonote::tx_to_blob(t)); }
  state_writer &transfer(const built_transfer &t)
  {
    tx(t.tx).pod(t.tx_key).pod(t.additional_keys.size());
    for (const crypto::secret_key &k : t.additional_keys)
      pod(k);
    return *this;
  }
  std::string str() const { return m_out.str(); }

private:
  std::ostringstream m_out;
};

class state_reader
{
public:
  // What the builder wrote after the chain's mode and time.
  explicit state_reader(const built_store &built) : m_in(built.state)
  {
    pod<core_mode>();
    pod<std::uint64_t>();
  }
  explicit state_reader(const std::string &text) : m_in(text) {}
  template <class T> T pod()
  {
    const std::string b = bytes();
    if (b.size() != sizeof(T))
      throw std::runtime_error("the built state does not read back");
    T v;
    std::memcpy(static_cast<void *>(&v), b.data(), sizeof(T));
    return v;
  }
  std::string bytes()
  {
    std::string line, b;
    if (!std::getline(m_in, line) || (line != "-" && !hoxa::from_hex::to_string(b, line)))
      throw std::runtime_error("the built state ends early");
    return b;
  }
  cryptonote::account_base account()
  {
    const auto address = pod<cryptonote::account_public_address>();
    const auto spend = pod<crypto::secret_key>();
    const auto view = pod<crypto::secret_key>();
    cryptonote::account_base a;
    a.create_from_keys(address, spend, view);
    return a;
  }
  cryptonote::transaction tx()
  {
    cryptonote::transaction t;
    if (!cryptonote::parse_and_validate_tx_from_blob(bytes(), t))
      throw std::runtime_error("a built transaction does not parse");
    return t;
  }
  built_transfer transfer()
  {
    built_transfer t;
    t.tx = tx();
    t.tx_key = pod<crypto::secret_key>();
    for (std::size_t n = pod<std::size_t>(); n > 0; --n)
      t.additional_keys.push_back(pod<crypto::secret_key>());
    return t;
  }

private:
  std::istringstream m_in;
};
}  // namespace testnode
