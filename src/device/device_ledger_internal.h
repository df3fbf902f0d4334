// Helpers shared by the files of the Ledger device, not part of its interface.
#pragma once

#include <boost/thread/lock_algorithms.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <cstring>
#include <string>

namespace hw
{
namespace ledger
{
constexpr const char *category = "device.ledger";

// Error record on "device.ledger", then std::runtime_error with the text.
[[noreturn]] void fail(const std::string &text);

// The device lock and the command lock, taken together without deadlock
// and given back command lock first.
class command_pair
{
public:
  command_pair(boost::recursive_mutex &device, boost::mutex &command) : device_mutex(device), command_mutex(command)
  {
    boost::lock(device_mutex, command_mutex);
  }
  ~command_pair()
  {
    command_mutex.unlock();
    device_mutex.unlock();
  }
  command_pair(const command_pair &) = delete;
  command_pair &operator=(const command_pair &) = delete;

private:
  boost::recursive_mutex &device_mutex;
  boost::mutex &command_mutex;
};

// Inside a member of device_ledger: holds the command pair to the end of scope.
#define LEDGER_COMMAND_LOCK() ::hw::ledger::command_pair command_lock_(device_mutex, command_mutex)

// Appends bytes to the command being built at offset.
#define PUT_BYTES(src, len)                            \
  do                                                   \
  {                                                    \
    std::memcpy(send_buffer + offset, (src), (len));   \
    offset += (len);                                   \
  } while (0)

#define FINISH_COMMAND()                                             \
  do                                                                 \
  {                                                                  \
    send_buffer[4] = static_cast<unsigned char>(offset - 5);         \
    send_length = static_cast<unsigned int>(offset);                 \
  } while (0)

// Instruction codes.
enum : unsigned char
{
  INS_RESET = 0x02,
  INS_GET_KEY = 0x20,
  INS_DISPLAY_ADDRESS = 0x21,
  INS_GET_CHACHA8_PREKEY = 0x24,
  INS_VERIFY_KEY = 0x26,
  INS_SECRET_KEY_TO_PUBLIC_KEY = 0x30,
  INS_GEN_KEY_DERIVATION = 0x32,
  INS_DERIVATION_TO_SCALAR = 0x34,
  INS_DERIVE_PUBLIC_KEY = 0x36,
  INS_DERIVE_SECRET_KEY = 0x38,
  INS_GEN_KEY_IMAGE = 0x3A,
  INS_DERIVE_VIEW_TAG = 0x3B,
  INS_SECRET_KEY_ADD = 0x3C,
  INS_GENERATE_KEYPAIR = 0x40,
  INS_SECRET_SCAL_MUL_KEY = 0x42,
  INS_SECRET_SCAL_MUL_BASE = 0x44,
  INS_DERIVE_SUBADDRESS_PUBLIC_KEY = 0x46,
  INS_GET_SUBADDRESS = 0x48,
  INS_GET_SUBADDRESS_SPEND_PUBLIC_KEY = 0x4A,
  INS_GET_SUBADDRESS_SECRET_KEY = 0x4C,
  INS_OPEN_TX = 0x70,
  INS_SET_SIGNATURE_MODE = 0x72,
  INS_GET_ADDITIONAL_KEY = 0x74,
  INS_STEALTH = 0x76,
  INS_GEN_COMMITMENT_MASK = 0x77,
  INS_BLIND = 0x78,
  INS_UNBLIND = 0x7A,
  INS_GEN_TXOUT_KEYS = 0x7B,
  INS_VALIDATE = 0x7C,
  INS_PREFIX_HASH = 0x7D,
  INS_MLSAG = 0x7E,
  INS_CLSAG = 0x7F,
  INS_CLOSE_TX = 0x80,
  INS_GET_TX_PROOF = 0xA0,
};

constexpr unsigned int SW_OK = 0x9000;
constexpr unsigned int SW_DENY = 0x6982;
}  // namespace ledger
}  // namespace hw
