/*
 * Supplies miner tests with a handler that invents block templates, a hash callback metered by
 * tokens, a polling wait and a temporary folder. The miner's threads call the handler and the
 * probe while the test thread reads or steers them, so each guards its records with one mutex and
 * its getters return copies. A test typically sets a budget, waits until it is spent and the
 * threads are queued, then adds tokens or stops mining.
 */
#include "miner/miner_fixture.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "crypto/pow/rx_slow_hash.h"

namespace minertest
{
bool fake_handler::handle_block_found(cryptonote::block &b, cryptonote::block_verification_context &bvc)
{
  bvc = cryptonote::block_verification_context{};
  std::function<bool(cryptonote::block &, cryptonote::block_verification_context &)> answer;
  {
    // The callback is copied under the lock and called after it is released, so on_found may
    // itself call found() or addresses() without deadlock.
    std::lock_guard<std::mutex> g(m_lock);
    ++m_found;
    answer = on_found;
  }
  return answer ? answer(b, bvc) : false;
}

bool fake_handler::get_block_template(cryptonote::block &b, const cryptonote::account_public_address &adr,
                                      cryptonote::difficulty_type &diffic, std::uint64_t &height,
                                      std::uint64_t &expected_reward, const cryptonote::blobdata &ex_nonce,
                                      std::uint64_t &, crypto::hash &)
{
  std::lock_guard<std::mutex> g(m_lock);
  // Recorded before the refusal check, so refused requests show up too. A refusal leaves the
  // outputs untouched.
  m_addresses.push_back(adr);
  m_extra_nonces.push_back(ex_nonce);
  if (refuse_templates)
    return false;
  b.major_version = major_version;
  // Counts up from 1 so that successive templates differ.
  b.timestamp = ++m_templates;
  diffic = difficulty;
  height = 5;
  expected_reward = 1000;
  return true;
}

bool fake_handler::get_block_template(cryptonote::block &, const crypto::hash *,
                                      const cryptonote::account_public_address &, cryptonote::difficulty_type &,
                                      std::uint64_t &, std::uint64_t &, const cryptonote::blobdata &, std::uint64_t &,
                                      crypto::hash &)
{
  return false;
}

std::vector<cryptonote::account_public_address> fake_handler::addresses() const
{
  std::lock_guard<std::mutex> g(m_lock);
  return m_addresses;
}

std::vector<cryptonote::blobdata> fake_handler::extra_nonces() const
{
  std::lock_guard<std::mutex> g(m_lock);
  return m_extra_nonces;
}

std::size_t fake_handler::found() const
{
  std::lock_guard<std::mutex> g(m_lock);
  return m_found;
}

cryptonote::miner::get_block_hash_t hash_probe::fn()
{
  // Captures this, so the probe must outlive any miner that still holds the callback.
  return [this](const cryptonote::block &b, std::uint64_t, const crypto::hash *, unsigned, crypto::hash &out) {
    return hash(b, out);
  };
}

bool hash_probe::hash(const cryptonote::block &b, crypto::hash &out)
{
  std::unique_lock<std::mutex> g(m_lock);
  // Noted before the wait for a token, so nonces() can already hold a hash that calls() does not
  // count yet.
  m_nonces[std::this_thread::get_id()].push_back(b.nonce);
  m_rx_numbers[std::this_thread::get_id()] = rx_get_miner_thread();
  if (m_tokens)
  {
    ++m_waiting;
    m_cv.notify_all();
    // Polled: the miner's stop signal wakes nobody.
    while (*m_tokens == 0 && m_miner && m_miner->is_mining())
      m_cv.wait_for(g, std::chrono::milliseconds(1));
    // A thread released by the stop spends no token but still counts as a call below. With one
    // thread waiting at zero tokens, stopping raises calls() by one.
    --m_waiting;
    if (*m_tokens > 0)
      --*m_tokens;
    else if (m_stopped_hook)
    {
      // Copied and run unlocked, so the hook may block or use the probe while other threads carry
      // on.
      const std::function<void()> hook = m_stopped_hook;
      g.unlock();
      hook();
      g.lock();
    }
  }
  ++m_calls;
  m_cv.notify_all();
  // Read after the wait, so a waiting hash returns the latest set_result() value.
  out = m_result;
  return true;
}

void hash_probe::on_stopped_waiting(std::function<void()> hook)
{
  std::lock_guard<std::mutex> g(m_lock);
  m_stopped_hook = std::move(hook);
}

void hash_probe::set_result(const crypto::hash &h)
{
  std::lock_guard<std::mutex> g(m_lock);
  m_result = h;
}

void hash_probe::set_budget(std::optional<std::uint64_t> tokens)
{
  std::lock_guard<std::mutex> g(m_lock);
  m_tokens = tokens;
  m_cv.notify_all();
}

void hash_probe::add_tokens(std::uint64_t tokens)
{
  std::lock_guard<std::mutex> g(m_lock);
  // Adding to no budget starts one: after add_tokens(5), five hashes pass and the sixth waits.
  m_tokens = m_tokens.value_or(0) + tokens;
  m_cv.notify_all();
}

bool hash_probe::wait_spent(std::size_t waiting_threads, std::chrono::milliseconds timeout)
{
  std::unique_lock<std::mutex> g(m_lock);
  // Zero tokens alone is not enough, as the thread that took the last one may still be working.
  // With two threads and one token, a wait for 2 succeeds only once that thread is back for
  // another hash. Returns false on timeout.
  return m_cv.wait_for(g, timeout, [&] { return m_tokens && *m_tokens == 0 && m_waiting == waiting_threads; });
}

std::uint64_t hash_probe::calls() const
{
  std::lock_guard<std::mutex> g(m_lock);
  return m_calls;
}

std::map<std::thread::id, std::vector<std::uint32_t>> hash_probe::nonces() const
{
  std::lock_guard<std::mutex> g(m_lock);
  return m_nonces;
}

std::map<std::thread::id, std::uint32_t> hash_probe::rx_numbers() const
{
  std::lock_guard<std::mutex> g(m_lock);
  return m_rx_numbers;
}

bool wait_until(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
  const auto until = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the clock, so it runs at least once even with a zero timeout.
  while (!done())
  {
    if (std::chrono::steady_clock::now() > until)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

scratch::scratch()
{
  // A writable array, because mkdtemp replaces the X characters in place.
  char name[] = "/tmp/vorn-miner-XXXXXX";
  m_dir = ::mkdtemp(name);
}

scratch::~scratch()
{
  // With an error code remove_all reports failure instead of throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(m_dir, ec);
}

void scratch::write(const std::string &name, const std::string &text) const
{
  const std::filesystem::path p(path(name));
  // Lets names such as "power/AC/type" create their folders on first use.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string scratch::read(const std::string &name) const
{
  std::ifstream in(path(name), std::ios::binary);
  std::ostringstream text;
  // A file that can't be opened reads as empty text, the same as an empty file.
  text << in.rdbuf();
  return text.str();
}
} // namespace minertest
