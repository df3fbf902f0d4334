/*
 * Provides the fixtures of the node tests: a chain with valid unmined spends, a core over a
 * scratch folder, and a protocol double that keeps what the core sends. The spend chain is built
 * once per process and stored on disk; a node copies it, or the common test chain, into its own
 * folder before init, so tests write to their copies only. The core calls the double through a
 * pointer, possibly from its own threads, so the recorded lists are locked and handed out as
 * copies.
 */
#include "node_core/node_env.h"

#include <boost/uuid/nil_generator.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace nodetest
{
bool recording_protocol::relay_block(cryptonote::NOTIFY_NEW_FLUFFY_BLOCK::request &arg,
                                     cryptonote::cryptonote_connection_context &exclude_context)
{
  std::lock_guard<std::mutex> lock(m_lock);
  m_blocks.push_back({arg.b, arg.current_blockchain_height,
                      exclude_context.remote_address.empty() && exclude_context.connection_id.is_nil()});
  return true;
}

bool recording_protocol::relay_transactions(cryptonote::NOTIFY_NEW_TRANSACTIONS::request &arg,
                                            const boost::uuids::uuid &source, hoxa::net_utils::zone zone,
                                            cryptonote::relay_method tx_relay)
{
  std::lock_guard<std::mutex> lock(m_lock);
  m_relays.push_back({arg.txs, arg.padding, arg.fluff, source.is_nil(), zone, tx_relay});
  return true;
}

std::vector<relay_call> recording_protocol::relays() const
{
  std::lock_guard<std::mutex> lock(m_lock);
  return m_relays;
}

std::vector<block_call> recording_protocol::blocks() const
{
  std::lock_guard<std::mutex> lock(m_lock);
  return m_blocks;
}

const spend_env &spend_env::get()
{
  static const spend_env env;
  return env;
}

spend_env::spend_env()
{
  alice.generate();
  const cryptonote::account_keys &keys = alice.get_keys();
  builder.add_blocks(2, keys.m_account_address);
  builder.add_blocks(68, testnode::throwaway_address());
  // The hundredth that no output claims is the fee. With 1200 mined, pay(3) sends 400, returns
  // 1200 - 400 - 12 = 788 and leaves 12; pay(4) sends 300 and returns 888.
  const std::uint64_t mined = builder.block_at(2).blk.miner_tx.vout[0].amount;
  const auto pay = [&](std::uint64_t part) {
    return builder
        .transfer(keys, 2, 0,
                  {testnode::to(testnode::throwaway_address(), mined / part),
                   testnode::to(keys.m_account_address, mined - mined / part - mined / 100)},
                  keys.m_account_address)
        .tx;
  };
  spend_a = pay(3);
  spend_b = pay(4);
  builder.add_blocks(61, testnode::throwaway_address());
  const auto store = chaintest::open_store(dir.path());
  chaintest::write_blocks(*store, builder, 0, builder.height(), chaintest::unit_difficulties(builder.height()));
  // Closed before anyone calls copy_to, which copies the database files as they lie on disk.
  store->close();
}

void spend_env::copy_to(const std::string &to) const
{
  for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
    std::filesystem::copy_file(entry.path(), std::filesystem::path(to) / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
}

// The core keeps a pointer to protocol, so protocol is declared before core and is destroyed after
// it.
node::node() : core(std::make_unique<cryptonote::core>(&protocol)) {}

node::~node()
{
  // A refused or throwing init leaves started false, and the core is then neither stopped nor
  // deinitialised.
  if (started)
  {
    core->stop();
    core->deinit();
  }
}

std::string node::store_dir(const std::string &network) const
{
  std::filesystem::path p(dir.path());
  if (!network.empty())
    p /= network;
  return (p / "lmdb").string();
}

void node::copy_chain(bool spends)
{
  std::filesystem::create_directories(store_dir("testnet"));
  if (spends)
    spend_env::get().copy_to(store_dir("testnet"));
  else
    chaintest::chain_env::get().copy_to(store_dir("testnet"));
}

bool node::start(std::vector<std::string> args, bool allow_dns)
{
  args.insert(args.begin(), {"--data-dir", dir.path()});
  started = core->init(parse(args), nullptr, nullptr, allow_dns);
  return started;
}

bool node::start_testnet(std::vector<std::string> extra, bool spends)
{
  copy_chain(spends);
  std::vector<std::string> args = {"--testnet", "--fixed-difficulty", "1", "--check-updates", "disabled"};
  args.insert(args.end(), extra.begin(), extra.end());
  return start(args);
}

std::optional<std::string> python(const std::string &script)
{
  chaintest::temp_dir d;
  const std::string path = d.file("script.py");
  // The temporary stream closes at the end of this statement, so the script is fully written
  // before python opens it.
  std::ofstream(path) << script;
  const std::string command = std::string(VORN_PYTHON) + " " + path;
  FILE *pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return std::nullopt;
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
    out.append(buffer, n);
  // A non-zero exit discards the output, even when the script printed some before it failed.
  if (::pclose(pipe) != 0)
    return std::nullopt;
  return out;
}
} // namespace nodetest
