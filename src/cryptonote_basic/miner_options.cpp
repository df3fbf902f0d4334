#include <filesystem>

#include "common/command_line.h"
#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "cryptonote_basic/miner.h"
#include "cryptonote_basic/miner_internal.h"
#include "hoxa/base64.h"
#include "hoxa/file_io_utils.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr const char *log_cat = "miner";

bool is_space(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trimmed(std::string_view line)
{
  while (!line.empty() && is_space(line.front()))
    line.remove_prefix(1);
  while (!line.empty() && is_space(line.back()))
    line.remove_suffix(1);
  return line;
}

// One slot per line; an empty line or one that decodes to "0" leaves its slot empty.
std::vector<blobdata> parse_extra_messages(std::string_view text)
{
  std::vector<std::string_view> lines;
  for (;;)
  {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + 1);
  }
  std::vector<blobdata> slots(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
  {
    const std::string_view line = trimmed(lines[i]);
    if (line.empty())
      continue;
    std::string decoded = hoxa::string_encoding::base64_decode(line);
    if (decoded != "0")
      slots[i] = std::move(decoded);
  }
  return slots;
}

template <class T>
bool given(const boost::program_options::variables_map &vm, const command_line::arg_descriptor<T> &arg)
{
  return command_line::has_arg(vm, arg);
}

bool switch_on(const boost::program_options::variables_map &vm, const command_line::arg_descriptor<bool> &arg)
{
  const auto found = vm.find(arg.name);
  return found != vm.end() && !found->second.empty() && found->second.as<bool>();
}
} // namespace

const command_line::arg_descriptor<std::string> arg_extra_messages = {
    "extra-messages-file", "Specify file for extra messages to include into coinbase transactions", "", true};
const command_line::arg_descriptor<std::string> arg_start_mining = {
    "start-mining", "Specify wallet address to mining for", "", true};
const command_line::arg_descriptor<std::uint32_t> arg_mining_threads = {
    "mining-threads", "Specify mining threads count", 0, true};
const command_line::arg_descriptor<bool> arg_bg_mining_enable = {"bg-mining-enable", "enable background mining",
                                                                 false, true};
const command_line::arg_descriptor<bool> arg_bg_mining_ignore_battery = {
    "bg-mining-ignore-battery", "if true, assumes plugged in when unable to query system power status", false, true};
const command_line::arg_descriptor<std::uint64_t> arg_bg_mining_min_idle_interval_seconds = {
    "bg-mining-min-idle-interval", "Specify min lookback interval in seconds for determining idle state", 10, true};
const command_line::arg_descriptor<std::uint16_t> arg_bg_mining_idle_threshold_percentage = {
    "bg-mining-idle-threshold", "Specify minimum avg idle percentage over lookback interval", 90, true};
const command_line::arg_descriptor<std::uint16_t> arg_bg_mining_miner_target_percentage = {
    "bg-mining-miner-target", "Specify maximum percentage cpu use by miner(s)", 40, true};

void miner::init_options(boost::program_options::options_description &desc)
{
  command_line::add_arg(desc, arg_extra_messages);
  command_line::add_arg(desc, arg_start_mining);
  command_line::add_arg(desc, arg_mining_threads);
  command_line::add_arg(desc, arg_bg_mining_enable);
  command_line::add_arg(desc, arg_bg_mining_ignore_battery);
  command_line::add_arg(desc, arg_bg_mining_min_idle_interval_seconds);
  command_line::add_arg(desc, arg_bg_mining_idle_threshold_percentage);
  command_line::add_arg(desc, arg_bg_mining_miner_target_percentage);
}

bool miner::init(const boost::program_options::variables_map &vm, network_type nettype)
{
  if (given(vm, arg_extra_messages))
  {
    const std::string path = command_line::get_arg(vm, arg_extra_messages);
    std::string text;
    if (!hoxa::file_io_utils::load_file_to_string(path, text))
    {
      MLOG_ERROR(log_cat, "Failed to load file with extra messages: " << path);
      return false;
    }
    m_extra_messages = parse_extra_messages(text);
    // The configuration lies beside the messages; a bare file name means the
    // current folder, so that reading and writing it agree.
    m_config_dir = std::filesystem::path(path).parent_path().string();
    if (m_config_dir.empty())
      m_config_dir = ".";
    m_config.current_extra_message_index = 0;
    const std::string conf_path = m_config_dir + "/" + miner_detail::config_file_name;
    if (!miner_detail::load_config(m_config, conf_path))
    {
      MLOG_ERROR(log_cat, "Failed to load data from " << conf_path);
      return false;
    }
    MLOG_INFO(log_cat, "Loaded " << m_extra_messages.size() << " extra messages, current index "
                                 << m_config.current_extra_message_index.load());
  }

  if (given(vm, arg_start_mining))
  {
    const std::string text = command_line::get_arg(vm, arg_start_mining);
    address_parse_info info{};
    if (!get_account_address_from_str(info, nettype, text) || info.is_subaddress)
    {
      MLOG_ERROR(log_cat, "Target account address " << text << " has wrong format, starting daemon canceled");
      return false;
    }
    m_mining_address = info.address;
    m_threads_count = 1;
    m_mine_on_sync = true;
    if (given(vm, arg_mining_threads))
      m_threads_count = command_line::get_arg(vm, arg_mining_threads);
  }

  if (switch_on(vm, arg_bg_mining_enable))
    m_background_mining_enabled = true;
  if (switch_on(vm, arg_bg_mining_ignore_battery))
    m_ignore_battery = true;
  if (given(vm, arg_bg_mining_min_idle_interval_seconds))
    set_min_idle_seconds(command_line::get_arg(vm, arg_bg_mining_min_idle_interval_seconds));
  if (given(vm, arg_bg_mining_idle_threshold_percentage))
  {
    const std::uint16_t v = command_line::get_arg(vm, arg_bg_mining_idle_threshold_percentage);
    if (v <= 99)
      m_idle_threshold = std::uint8_t(v);
  }
  if (given(vm, arg_bg_mining_miner_target_percentage))
  {
    const std::uint16_t v = command_line::get_arg(vm, arg_bg_mining_miner_target_percentage);
    if (v >= 1 && v <= 100)
      m_mining_target = std::uint8_t(v);
  }
  return true;
}
} // namespace cryptonote
