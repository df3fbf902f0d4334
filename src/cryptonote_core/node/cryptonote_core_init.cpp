// The node core's initialisation, from the command line to a running chain
// object, pool and miner, and its shutdown.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>

#include "blockchain_db/blockchain_db.h"
#include "blockchain_db/lmdb/db_lmdb.h"
#include "common/command_line.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/node/cryptonote_core.h"
#include "cryptonote_core/node/cryptonote_core_args.h"
#include "cryptonote_core/node/cryptonote_core_init.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "hoxa/hex.h"
#include "logging/log.h"

namespace cryptonote
{
using namespace core_args;

namespace
{
// The fork table of the regression-test network.
const std::pair<std::uint8_t, std::uint64_t> staking_forks[] = {{1, 0}, {16, 1}, {17, 61}, {0, 0}};
const test_options regtest_options = {staking_forks, 0, 3};

// Runs a block notification command once per block, "%s" its id.
class hash_notify
{
public:
  explicit hash_notify(const std::string &spec) : cmdline(spec.c_str()) {}

  void operator()(std::uint64_t, hoxa::span<const block> blocks) const
  {
    for (const block &bl : blocks)
    {
      const std::string id = hoxa::to_hex::string(hoxa::as_byte_span(get_block_hash(bl)));
      cmdline.notify("%s", id.c_str(), nullptr);
    }
  }

private:
  tools::Notify cmdline;
};

// Whether the store in the folder holds this network's genesis block.
bool check_network_ownership(const std::string &filename, network_type nettype)
{
  std::unique_ptr<BlockchainDB> inspect(new_db());
  if (inspect)
    inspect->open(filename, db_open_read_only);
  if (!inspect || !inspect->is_open())
  {
    MLOG_ERROR("cn", "Could not inspect the existing VORN test database");
    return false;
  }
  struct rtxn_scope
  {
    BlockchainDB &db;
    bool started;
    ~rtxn_scope()
    {
      if (started)
        db.block_rtxn_stop();
    }
  } rtxn{*inspect, inspect->block_rtxn_start()};

  if (inspect->height() == 0)
    return true;
  const network_config &config = get_config(nettype);
  block genesis;
  if (!generate_genesis_block(genesis, config.GENESIS_TX, config.GENESIS_NONCE) ||
      inspect->get_block_hash_from_height(0) != get_block_hash(genesis))
  {
    MLOG_ERROR("cn", "This data directory does not belong to the configured VORN HTP network");
    return false;
  }
  return true;
}
} // namespace

bool parse_db_sync_mode(const std::string &text, bool given, db_sync_settings &out, std::string &bad_word)
{
  out = db_sync_settings{};
  std::vector<std::string> options;
  const std::string trimmed = boost::algorithm::trim_copy(text);
  boost::split(options, trimmed, boost::is_any_of(" :"));
  for (const std::string &option : options)
    MLOG_DEBUG("cn", "option: " << option);

  if (!options.empty())
  {
    if (options[0] == "safe")
    {
      out.db_flags = db_open_safe;
      out.sync_mode = db_nosync;
      out.sync_on_blocks = true;
      out.sync_threshold = 1;
      if (!given)
        out.sync_mode = db_defaultsync;
      return true;
    }
    if (options[0] == "fast")
    {
      out.db_flags = db_open_fast;
      out.sync_mode = db_async;
    }
    else if (options[0] == "fastest")
    {
      out.db_flags = db_open_fastest;
      out.sync_mode = db_async;
      out.sync_threshold = 1000;
    }
    else
    {
      out.db_flags = db_open_fast;
      out.sync_mode = db_defaultsync;
    }
  }

  if (options.size() >= 2)
  {
    if (options[1] == "sync")
      out.sync_mode = db_sync;
    else if (options[1] == "async")
      out.sync_mode = db_async;
  }

  if (options.size() >= 3)
  {
    // The unit comes off first: read as one number, "0x10bytes" would be
    // 0x10b followed by "ytes".
    std::string number = options[2];
    bool on_blocks = true;
    for (const char *suffix : {"blocks", "bytes"})
    {
      const std::size_t n = std::strlen(suffix);
      if (number.size() >= n && number.compare(number.size() - n, n, suffix) == 0)
      {
        number.resize(number.size() - n);
        on_blocks = suffix[1] == 'l';
        break;
      }
    }
    char *end = nullptr;
    const std::uint64_t threshold = std::strtoull(number.c_str(), &end, 0);
    if (*end != '\0')
    {
      bad_word = options[2];
      return false;
    }
    out.sync_on_blocks = on_blocks;
    out.sync_threshold = threshold;
  }

  if (!given)
    out.sync_mode = db_defaultsync;
  return true;
}

bool core::init(const boost::program_options::variables_map &vm, const test_options *test_options,
                const GetCheckpointsCallback &get_checkpoints, bool allow_dns)
{
  m_start_time = std::time(nullptr);

  const bool regtest = command_line::get_arg(vm, arg_regtest_on);
  // The regression-test network beside another network switch would put a
  // fake-chain store in that network's folder.
  if (regtest)
    get_network_type_from_args(vm);
  if (test_options != nullptr || regtest)
    m_nettype = FAKECHAIN;

  handle_command_line(vm);

  const std::string db_sync_mode = command_line::get_arg(vm, arg_db_sync_mode);
  const bool db_salvage = command_line::get_arg(vm, arg_db_salvage);
  const bool fast_sync = command_line::get_arg(vm, arg_fast_block_sync) != 0;
  const std::uint64_t blocks_threads = command_line::get_arg(vm, arg_prep_blocks_threads);
  const std::string check_updates_string = command_line::get_arg(vm, arg_check_updates);
  const std::size_t max_txpool_weight = command_line::get_arg(vm, arg_max_txpool_weight);
  const bool prune_blockchain = command_line::get_arg(vm, arg_prune_blockchain);
  const bool keep_alt_blocks = command_line::get_arg(vm, arg_keep_alt_blocks);

  std::filesystem::path folder(m_config_folder);
  if (m_nettype == FAKECHAIN && !regtest)
    folder /= "fake";

  if (!std::filesystem::exists(folder) && !std::filesystem::create_directories(folder))
  {
    MLOG_ERROR("cn", "Failed to create directory " << folder.string());
    return false;
  }

  try
  {
    if (std::filesystem::exists(folder / "blockchain.bin"))
    {
      MLOG_WARNING("cn", "Found old-style blockchain.bin in " << folder.string());
      MLOG_WARNING("cn", "Ostrel now uses a new format. You can either remove blockchain.bin to start syncing");
      MLOG_WARNING("cn", "the blockchain anew, or use ostrel-blockchain-export and ostrel-blockchain-import to");
      MLOG_WARNING("cn", "convert your existing blockchain.bin to the new format. See README.md for instructions.");
      return false;
    }
  }
  catch (...)
  {
  }

  std::unique_ptr<BlockchainDB> db(new_db());
  if (!db)
  {
    MLOG_ERROR("cn", "Failed to initialize a database");
    return false;
  }

  folder /= db->get_db_name();
  MLOG_INFO("global", "Loading blockchain from folder " << folder.string() << " ...");
  const std::string filename = folder.string();

  db_sync_settings sync;
  try
  {
    std::string bad_word;
    if (!parse_db_sync_mode(db_sync_mode, !command_line::is_arg_defaulted(vm, arg_db_sync_mode), sync, bad_word))
    {
      MLOG_ERROR("cn", "Invalid db sync mode: " << bad_word);
      return false;
    }

    if ((m_nettype == MAINNET || m_nettype == FAKECHAIN) && std::filesystem::exists(folder / "data.mdb") &&
        !check_network_ownership(filename, m_nettype))
      return false;

    db->open(filename, sync.db_flags | (db_salvage ? db_open_salvage : 0));
    if (!db->is_open())
      return false;
  }
  catch (const DB_ERROR &e)
  {
    MLOG_ERROR("cn", "Error opening database: " << e.what());
    return false;
  }

  m_blockchain_storage.set_user_options(blocks_threads, sync.sync_on_blocks, sync.sync_threshold, sync.sync_mode,
                                        fast_sync);

  try
  {
    if (!command_line::is_arg_defaulted(vm, arg_block_notify))
      m_blockchain_storage.add_block_notify(hash_notify(command_line::get_arg(vm, arg_block_notify)));
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR("cn", "Failed to parse block notify spec: " << e.what());
  }

  try
  {
    if (!command_line::is_arg_defaulted(vm, arg_reorg_notify))
      m_blockchain_storage.set_reorg_notify(
          std::make_shared<tools::Notify>(command_line::get_arg(vm, arg_reorg_notify).c_str()));
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR("cn", "Failed to parse reorg notify spec: " << e.what());
  }

  try
  {
    if (!command_line::is_arg_defaulted(vm, arg_block_rate_notify))
      m_block_rate_notify = std::make_shared<tools::Notify>(command_line::get_arg(vm, arg_block_rate_notify).c_str());
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR("cn", "Failed to parse block rate notify spec: " << e.what());
  }

  const cryptonote::test_options *chain_test_options = regtest ? &regtest_options : test_options;
  const difficulty_type fixed_difficulty = command_line::get_arg(vm, arg_fixed_difficulty);
  if (!m_blockchain_storage.init(db.release(), m_nettype, m_offline, chain_test_options, fixed_difficulty,
                                 get_checkpoints))
  {
    MLOG_ERROR("cn", "Failed to initialize blockchain storage");
    return false;
  }

  if (!m_mempool.init(max_txpool_weight, m_nettype == FAKECHAIN))
  {
    MLOG_ERROR("cn", "Failed to initialize memory pool");
    return false;
  }
  m_mempool.validate(m_blockchain_storage.get_hard_fork()->get_current_version());

  m_blockchain_storage.set_show_time_stats(command_line::get_arg(vm, arg_show_time_stats) != 0);

  m_block_sync_size = command_line::get_arg(vm, arg_block_sync_size);
  if (m_block_sync_size > block_sync_size_limit)
    MLOG_ERROR("cn", "Error --block-sync-size cannot be greater than " << block_sync_size_limit);

  MLOG_INFO("global", "Loading checkpoints");

  if (check_updates_string == "disabled" || !allow_dns)
    check_updates_level = UPDATES_DISABLED;
  else if (check_updates_string == "notify")
    check_updates_level = UPDATES_NOTIFY;
  else if (check_updates_string == "download")
    check_updates_level = UPDATES_DOWNLOAD;
  else if (check_updates_string == "update")
    check_updates_level = UPDATES_UPDATE;
  else
  {
    MLOG_ERROR("cn", "Invalid argument to --check-updates: " << check_updates_string);
    return false;
  }

  if (!m_miner.init(vm, m_nettype))
  {
    MLOG_ERROR("cn", "Failed to initialize miner instance");
    return false;
  }

  if (!keep_alt_blocks && !m_blockchain_storage.get_db().is_read_only())
    m_blockchain_storage.get_db().drop_alt_blocks();

  if (prune_blockchain)
  {
    if (m_blockchain_storage.get_db().get_blockchain_pruning_seed() == 0)
    {
      MLOG_INFO("global", "Pruning blockchain...");
      if (!m_blockchain_storage.prune_blockchain(0))
      {
        MLOG_ERROR("cn", "Failed to prune blockchain");
        return false;
      }
    }
    else if (!m_blockchain_storage.update_blockchain_pruning())
    {
      MLOG_ERROR("cn", "Failed to update blockchain pruning");
      return false;
    }
  }

  return true;
}

bool core::deinit()
{
  m_miner.stop();
  m_mempool.deinit();
  m_blockchain_storage.deinit();
  return true;
}

void core::stop()
{
  m_miner.stop();
  m_blockchain_storage.cancel();

  tools::download_async_handle handle;
  {
    std::lock_guard<std::mutex> lock(m_update_mutex);
    handle = std::move(m_update_download);
    m_update_download.reset();
    m_update_stop_requested = true;
  }
  if (handle)
    tools::download_cancel(handle);
}
} // namespace cryptonote
