// The Ledger device object: registration, connection, the APDU exchange with
// its status words, the locks, the trace, and secrets on the wire.
#include "device/device_ledger.h"

#include <sodium/utils.h>
#include <sodium/crypto_verify_32.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "device/device_ledger_internal.h"
#include "device/device_trace.h"
#include "hoxa/memwipe.h"
#include "logging/log.h"

namespace hw
{
namespace ledger
{
const char *const OSTREL_VERSION = "0.18.5.1";

namespace
{
// Shared by all instances; the APDU trace is on until set_apdu_verbose() turns it off.
bool apdu_verbose = true;
unsigned int device_id = 0;
// Does not own the device: the registry does. The destructor resets it, after which register_all()
// can add a new one.
device_ledger *legder_device = nullptr;

// The oldest device application this client works with.
constexpr unsigned int MINIMAL_APP_VERSION_MAJOR = 1;
constexpr unsigned int MINIMAL_APP_VERSION_MINOR = 8;
constexpr unsigned int MINIMAL_APP_VERSION_MICRO = 0;

// Tried from first to last by connect(). Each entry gives vendor id, product id, interface number
// and usage page, and either of the last two is enough to match.
const std::vector<io::hid_conn_params> known_devices = {
    {0x2c97, 0x0001, 0, 0xffa0}, {0x2c97, 0x0004, 0, 0xffa0}, {0x2c97, 0x0005, 0, 0xffa0},
    {0x2c97, 0x0006, 0, 0xffa0}, {0x2c97, 0x0007, 0, 0xffa0}, {0x2c97, 0x0008, 0, 0xffa0},
};

struct status_code
{
  unsigned int code;
  const char *name;
};

// Must stay sorted by ascending code, because Status::to_string() searches it by bisection.
const status_code status_codes[] = {
    {0x6700, "SW_WRONG_LENGTH"},
    {0x6910, "SW_SECURITY_PIN_LOCKED"},
    {0x6911, "SW_SECURITY_LOAD_KEY"},
    {0x6912, "SW_SECURITY_COMMITMENT_CONTROL"},
    {0x6913, "SW_SECURITY_AMOUNT_CHAIN_CONTROL"},
    {0x6914, "SW_SECURITY_COMMITMENT_CHAIN_CONTROL"},
    {0x6915, "SW_SECURITY_OUTKEYS_CHAIN_CONTROL"},
    {0x6916, "SW_SECURITY_MAXOUTPUT_REACHED"},
    {0x6917, "SW_SECURITY_HMAC"},
    {0x6918, "SW_SECURITY_RANGE_VALUE"},
    {0x6919, "SW_SECURITY_INTERNAL"},
    {0x691a, "SW_SECURITY_MAX_SIGNATURE_REACHED"},
    {0x691b, "SW_SECURITY_PREFIX_HASH"},
    {0x6980, "SW_COMMAND_NOT_ALLOWED"},
    {0x6981, "SW_SUBCOMMAND_NOT_ALLOWED"},
    {0x6982, "SW_DENY"},
    {0x6983, "SW_KEY_NOT_SET"},
    {0x6984, "SW_WRONG_DATA"},
    {0x6985, "SW_WRONG_DATA_RANGE"},
    {0x6986, "SW_IO_FULL"},
    {0x69ee, "SW_SECURITY_LOCKED"},
    {0x6a30, "SW_CLIENT_NOT_SUPPORTED"},
    {0x6b00, "SW_WRONG_P1P2"},
    {0x6d00, "SW_INS_NOT_SUPPORTED"},
    {0x6e00, "SW_PROTOCOL_NOT_SUPPORTED"},
    {0x6f00, "SW_UNKNOWN"},
    {0x9000, "SW_OK"},
};

std::string hex_number(unsigned int value)
{
  std::ostringstream out;
  out << std::hex << value;
  return out.str();
}

std::string status_message(unsigned int sw, unsigned int ok, unsigned int mask)
{
  return "Wrong Device Status: 0x" + hex_number(sw) + " (" + Status::to_string(sw) + "), EXPECTED 0x" +
         hex_number(ok) + " (" + Status::to_string(ok) + "), MASK 0x" + hex_number(mask);
}

// Answers that carry secrets in the clear are traced by status word only.
bool secret_answer(const unsigned char *cmd)
{
  // Judges by the command, whose byte 1 is the instruction and byte 2 the first parameter. The
  // command must therefore still be in send_buffer when its answer is logged.
  const unsigned char ins = cmd[1];
  return (ins == INS_GET_KEY && cmd[2] == 0x02) || ins == INS_GET_CHACHA8_PREKEY || ins == INS_GEN_COMMITMENT_MASK ||
         ins == INS_BLIND || ins == INS_UNBLIND;
}

// Commands that carry masks, amounts or the CLSAG mask difference in the clear.
bool secret_command(const unsigned char *cmd)
{
  const unsigned char ins = cmd[1];
  return ins == INS_BLIND || ins == INS_UNBLIND || ins == INS_CLSAG;
}

bool is_placeholder(const unsigned char *value)
{
  static const unsigned char view[32] = {};
  static const unsigned char spend[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  return std::memcmp(value, view, 32) == 0 || std::memcmp(value, spend, 32) == 0;
}

std::string this_thread_id()
{
  std::ostringstream out;
  out << std::this_thread::get_id();
  return out.str();
}
}  // namespace

void fail(const std::string &text)
{
  MLOG_ERROR(category, text);
  throw std::runtime_error(text);
}

// lower_bound stops at the first code not below the one sought, so equality has to be tested as
// well: 0x6920 lands on 0x6980 and gives "UNKNOWN".
const char *Status::to_string(unsigned int code)
{
  const auto end = std::end(status_codes);
  const auto found = std::lower_bound(std::begin(status_codes), end, code,
                                      [](const status_code &entry, unsigned int c) { return entry.code < c; });
  return (found != end && found->code == code) ? found->name : "UNKNOWN";
}

void set_apdu_verbose(bool verbose) { apdu_verbose = verbose; }

void register_all(device_map &registry)
{
  // Does nothing while a registered device is alive, even for another map, or when the name is
  // already taken.
  if (legder_device || registry.count("Ledger"))
    return;
  auto fresh = std::make_unique<device_ledger>();
  fresh->set_name("Ledger");
  // The raw pointer is taken before ownership moves into the registry.
  legder_device = fresh.get();
  registry.emplace("Ledger", std::move(fresh));
}

// The transport gets channel 0x0101, tag 0x05, 64-byte packets and a timeout of 2000 milliseconds.
// No device is opened until connect().
device_ledger::device_ledger() : transport(0x0101, 0x05, 64, 2000)
{
  std::memset(view_key.data, 0, sizeof(view_key.data));
  view_key_known = false;
  instance_id = device_id++;
  reset_buffer();
  mode = MODE_NONE;
  transaction_open = false;
  MLOG_DEBUG(category, "Device " << instance_id << " Created");
}

device_ledger::~device_ledger()
{
  transport.disconnect();
  transport.release();
  // Destroying an instance that was not registered must leave the registered one's pointer alone.
  if (legder_device == this)
    legder_device = nullptr;
  MLOG_DEBUG(category, "Device " << instance_id << " Destroyed");
}

bool device_ledger::set_name(const std::string &new_name)
{
  name = new_name;
  return true;
}

std::string device_ledger::get_name() const
{
  if (!transport.connected())
    return "<disconnected:" + name + ">";
  return name;
}

// Sets software_device before anything else and drops any open connection, so a repeated call
// starts from a closed transport.
bool device_ledger::init()
{
  software_device = &hw::get_device("default");
  release();
  transport.init();
  MLOG_DEBUG(category, "Device " << instance_id << " HIDUSB inited");
  return true;
}

bool device_ledger::release()
{
  disconnect();
  transport.release();
  return true;
}

bool device_ledger::connect()
{
  disconnect();
  transport.connect(known_devices);
  // Comes before any other command: it sends the client version, so an application that rejects it
  // stops the connection here with a clear message.
  reset();
  crypto::secret_key view;
  crypto::secret_key spend;
  // The temporaries are locked in RAM and wiped by their own destructors,
  // whichever way this is left.
  get_secret_keys(view, spend);
  return true;
}

bool device_ledger::disconnect()
{
  transport.disconnect();
  return true;
}

// The mutex is recursive: the owning thread may lock again, and must unlock as many times as it
// locked before another thread gets in.
void device_ledger::lock()
{
  MLOG_DEBUG(category, "Ask for LOCKING for device " << name << " in thread " << this_thread_id());
  device_mutex.lock();
  MLOG_DEBUG(category, "Device " << name << " LOCKed");
}

// Fails at once if another thread holds the lock, but succeeds for the thread that already owns
// it; each success needs its own unlock().
bool device_ledger::try_lock()
{
  MLOG_DEBUG(category, "Ask for LOCKING(try) for device " << name << " in thread " << this_thread_id());
  if (device_mutex.try_lock())
  {
    MLOG_DEBUG(category, "Device " << name << " LOCKed(try)");
    return true;
  }
  MLOG_DEBUG(category, "Device " << name << " not LOCKed(try)");
  return false;
}

void device_ledger::unlock()
{
  MLOG_DEBUG(category, "Ask for UNLOCKING for device " << name << " in thread " << this_thread_id());
  device_mutex.unlock();
  MLOG_DEBUG(category, "Device " << name << " UNLOCKed");
}

// Clears both directions, so bytes of an earlier command can neither be sent again nor read as a
// new answer. The constructor relies on it too, since the arrays have no initialiser.
void device_ledger::reset_buffer()
{
  send_length = 0;
  receive_length = 0;
  std::memset(send_buffer, 0, sizeof(send_buffer));
  std::memset(receive_buffer, 0, sizeof(receive_buffer));
}

// Starts a command and returns 5, the offset of the first data byte. Both byte 4, the data length,
// and send_length are left at 0, so the caller must fill them in before the exchange.
int device_ledger::set_command_header(unsigned char ins, unsigned char p1, unsigned char p2)
{
  reset_buffer();
  send_buffer[0] = 0x04;
  send_buffer[1] = ins;
  send_buffer[2] = p1;
  send_buffer[3] = p2;
  send_buffer[4] = 0x00;
  return 5;
}

// Adds an option byte of 0 as the first data byte. The length byte is therefore already 1, and the
// returned offset is 6; a caller that appends data must update the length.
int device_ledger::set_command_header_noopt(unsigned char ins, unsigned char p1, unsigned char p2)
{
  const int offset = set_command_header(ins, p1, p2);
  send_buffer[4] = 0x01;
  send_buffer[offset] = 0x00;
  return offset + 1;
}

// Sends a complete command that has no data beyond the option byte. Key export alone waits for the
// user's decision, and a refusal, reported as 1, is turned into an exception.
void device_ledger::send_simple(unsigned char ins, unsigned char p1)
{
  reset_buffer();
  send_buffer[0] = 0x04;
  send_buffer[1] = ins;
  send_buffer[2] = p1;
  send_buffer[3] = 0x00;
  send_buffer[4] = 0x01;
  send_buffer[5] = 0x00;
  send_length = 6;
  if (ins == INS_GET_KEY && p1 == 0x02)
  {
    if (exchange_wait_on_input())
      fail("Key export rejected on device.");
  }
  else
  {
    exchange();
  }
}

bool device_ledger::reset()
{
  const int offset = set_command_header_noopt(INS_RESET);
  const std::size_t len = std::strlen(OSTREL_VERSION);
  if (len + offset > BUFFER_SIZE)
    fail("OSTREL_VERSION is too long");
  std::memcpy(send_buffer + offset, OSTREL_VERSION, len);
  send_length = static_cast<unsigned int>(offset + len);
  // The length byte excludes the five header bytes. The 8-character version after offset 6 gives a
  // send_length of 14 and a length byte of 9: the option byte and the text.
  send_buffer[4] = static_cast<unsigned char>(send_length - 5);
  exchange();
  // The status word is already taken off, so this asks for three bytes of actual data.
  if (receive_length < 3)
    fail("Communication error, less than three bytes received. Check your application version.");
  return true;
}

// Sends send_buffer and returns the status word; an unexpected status throws, so callers may
// ignore the result. Only the bits in mask are compared: ok 0x9000 with mask 0xff00 would accept
// any 0x90xx, whereas the default mask demands an exact match.
unsigned int device_ledger::exchange(unsigned int ok, unsigned int mask)
{
  logCMD();
  receive_length =
      static_cast<unsigned int>(transport.exchange(send_buffer, send_length, receive_buffer, BUFFER_SIZE, false));
  if (receive_length < 2)
    fail("Communication error, less than tow bytes received");
  // The last two bytes are the status word, high byte first. From here on receive_length counts
  // data only: an answer of 34 bytes leaves 32.
  receive_length -= 2;
  status_word = (receive_buffer[receive_length] << 8) | receive_buffer[receive_length + 1];
  // Traced before the checks, so a rejected status still shows up in the log.
  logRESP();
  MLOG_DEBUG(category, "Device " << instance_id << " exchange: sw: " << status_word << " expected: " << ok);
  // This status and 0x6e00 get their own messages, whatever ok and mask allow.
  if (status_word == 0x6a30)
  {
    std::ostringstream text;
    text << "Ostrel Ledger App doesn't support current ostrel version. Try to update the Ostrel Ledger App, at least "
         << MINIMAL_APP_VERSION_MAJOR << "." << MINIMAL_APP_VERSION_MINOR << "." << MINIMAL_APP_VERSION_MICRO
         << " is required.";
    fail(text.str());
  }
  if (status_word == 0x6e00)
    fail("Make sure no other program is communicating with the Ledger.");
  if ((status_word & mask) != ok)
    fail(status_message(status_word, ok, mask));
  return status_word;
}

// Differs from exchange() in two ways: the first read has no time limit, and a refusal on the
// device is returned as 1 instead of thrown. Callers must test the result, since 0 alone means
// approval.
unsigned int device_ledger::exchange_wait_on_input(unsigned int ok, unsigned int mask)
{
  logCMD();
  receive_length =
      static_cast<unsigned int>(transport.exchange(send_buffer, send_length, receive_buffer, BUFFER_SIZE, true));
  if (receive_length < 2)
    fail("Communication error, less than two bytes received");
  receive_length -= 2;
  status_word = (receive_buffer[receive_length] << 8) | receive_buffer[receive_length + 1];
  unsigned int deny = 0;
  if (status_word == SW_DENY)
    deny = 1;
  else if ((status_word & mask) != ok)
    fail(status_message(status_word, ok, mask));
  logRESP();
  return deny;
}

void device_ledger::logCMD()
{
  if (!apdu_verbose)
    return;
  char strbuffer[1024];
  std::snprintf(strbuffer, sizeof(strbuffer), "%.02x %.02x %.02x %.02x %.02x ", send_buffer[0], send_buffer[1],
                send_buffer[2], send_buffer[3], send_buffer[4]);
  const std::size_t len = std::strlen(strbuffer);
  // Only the option byte of commands whose data carries secrets in the clear.
  const std::size_t shown = secret_command(send_buffer) ? std::min<std::size_t>(send_length, 6) : send_length;
  if (shown > 5)
    hw::buffer_to_str(strbuffer + len, sizeof(strbuffer) - len, reinterpret_cast<const char *>(send_buffer + 5),
                      shown - 5);
  MLOG_DEBUG(category, "CMD  : " << strbuffer);
}

// Reads send_buffer to decide whether the data may be shown, so it has to run before the next
// command is built, and after receive_length has lost the status word.
void device_ledger::logRESP()
{
  if (!apdu_verbose)
    return;
  char strbuffer[1024];
  std::snprintf(strbuffer, sizeof(strbuffer), "%.04x ", status_word);
  const std::size_t len = std::strlen(strbuffer);
  if (!secret_answer(send_buffer))
    hw::buffer_to_str(strbuffer + len, sizeof(strbuffer) - len, reinterpret_cast<const char *>(receive_buffer),
                      receive_length);
  MLOG_DEBUG(category, "RESP : " << strbuffer);
}

// The length counts data without the status word: a command reading two plain 32-byte fields asks
// for 64.
void device_ledger::require_answer(unsigned int length)
{
  if (receive_length < length)
    fail("Not enough data from device");
}

// Appends a secret and moves offset past it, by 32 bytes outside a transaction and by 64 inside
// one, where the HMAC follows. Inside a transaction the last offset that fits is 198, as 198 + 64
// = 262.
void device_ledger::send_secret(const unsigned char sec[32], int &offset)
{
  MLOG_DEBUG(category, "send_secret: " << transaction_open);
  if (offset + 32 > static_cast<int>(BUFFER_SIZE))
    fail("send_secret: out of bounds write (secret)");
  std::memcpy(send_buffer + offset, sec, 32);
  offset += 32;
  if (!transaction_open)
    return;
  if (offset + 32 > static_cast<int>(BUFFER_SIZE))
    fail("send_secret: out of bounds write (mac)");
  // The placeholders of the account keys never came from the device, so no
  // HMAC was recorded for them; the device knows them by value.
  if (is_placeholder(sec))
    std::memset(send_buffer + offset, 0, 32);
  else
    secret_macs.find_mac(sec, send_buffer + offset);
  offset += 32;
}

// Mirrors send_secret() and records the HMAC, so that the secret can be sent back later in the
// transaction. The bounds are those of the buffer, not of the answer, so require_answer() has to
// be called first.
void device_ledger::receive_secret(unsigned char sec[32], int &offset)
{
  MLOG_DEBUG(category, "receive_secret: " << transaction_open);
  if (offset + 32 > static_cast<int>(BUFFER_SIZE))
    fail("receive_secret: out of bounds read (secret)");
  std::memcpy(sec, receive_buffer + offset, 32);
  offset += 32;
  if (!transaction_open)
    return;
  if (offset + 32 > static_cast<int>(BUFFER_SIZE))
    fail("receive_secret: out of bounds read (mac)");
  secret_macs.add_mac(sec, receive_buffer + offset);
  offset += 32;
}

SecHMAC::SecHMAC(const std::uint8_t s[32], const std::uint8_t m[32])
{
  std::memcpy(secret, s, 32);
  std::memcpy(mac, m, 32);
}

void HMACmap::find_mac(const std::uint8_t value[32], std::uint8_t mac[32])
{
  hw::log_hexbuffer("find_mac: lookup for ", reinterpret_cast<const char *>(value), 32);
  // Linear search in order of arrival. add_mac() does not look for duplicates, so a secret
  // received twice yields its first HMAC.
  for (const SecHMAC &entry : hmacs)
  {
    hw::log_hexbuffer("find_mac:   - try ", reinterpret_cast<const char *>(entry.secret), 32);
    if (std::memcmp(entry.secret, value, 32) == 0)
    {
      std::memcpy(mac, entry.mac, 32);
      hw::log_hexbuffer("find_mac:   - found ", reinterpret_cast<const char *>(entry.mac), 32);
      return;
    }
  }
  // Thrown while the command is still being built, so nothing has been sent. It does not go
  // through fail() and is not logged here.
  throw std::runtime_error("Protocol error: try to send untrusted secret");
}

void HMACmap::add_mac(const std::uint8_t value[32], const std::uint8_t mac[32])
{
  hw::log_hexbuffer("add_mac: sec  ", reinterpret_cast<const char *>(value), 32);
  hw::log_hexbuffer("add_mac: hmac ", reinterpret_cast<const char *>(mac), 32);
  hmacs.emplace_back(value, mac);
}

void HMACmap::clear() { hmacs.clear(); }

ABPkeys::ABPkeys(const rct::key &view, const rct::key &spend, bool subaddress, bool change, bool additional,
                 std::uint64_t index, const rct::key &out_key, const rct::key &amount)
    : view_public_key(view), spend_public_key(spend), is_subaddress(subaddress), is_change(change),
      has_additional_key(additional), output_index(index), output_key(out_key), amount_key(amount)
{
}

// Copies field by field, so a new member has to be added here as well; the copy constructor is
// defaulted and picks it up by itself.
ABPkeys &ABPkeys::operator=(const ABPkeys &other)
{
  if (this != &other)
  {
    view_public_key = other.view_public_key;
    spend_public_key = other.spend_public_key;
    is_subaddress = other.is_subaddress;
    is_change = other.is_change;
    has_additional_key = other.has_additional_key;
    output_index = other.output_index;
    output_key = other.output_key;
    amount_key = other.amount_key;
  }
  return *this;
}

bool Keymap::find(const rct::key &output_key, ABPkeys &record) const
{
  for (const ABPkeys &entry : data)
  {
    // crypto_verify_32 returns 0 on equality and takes the same time wherever the keys differ. The
    // first match is copied out; without one, record stays unchanged.
    if (crypto_verify_32(entry.output_key.bytes, output_key.bytes) == 0)
    {
      record = entry;
      return true;
    }
  }
  return false;
}

void Keymap::add(const ABPkeys &record) { data.push_back(record); }

void Keymap::clear() { data.clear(); }

bool operator==(const crypto::key_derivation &d0, const crypto::key_derivation &d1)
{
  // crypto_verify_32 reads exactly 32 bytes from each side, so a type of another size would be
  // compared wrongly.
  static_assert(sizeof(crypto::key_derivation) == 32, "a derivation is 32 bytes");
  return crypto_verify_32(reinterpret_cast<const unsigned char *>(&d0),
                          reinterpret_cast<const unsigned char *>(&d1)) == 0;
}
}  // namespace ledger
}  // namespace hw
