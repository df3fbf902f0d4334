/*
 * Implements shared, read-only byte ranges: a slice pairs a counted reference to a storage record
 * with the span it shows. The record either lies directly in front of its bytes in one malloc
 * block or wraps a moved-in container that holds them. Slices cut from one another share the
 * record, and the last reference to go destroys it and frees the block. A byte_buffer uses the
 * same layout, with header_size bytes reserved before the data, so a finished byte_stream becomes
 * a slice by building the record in that gap.
 */
#include "hoxa/byte_slice.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include "hoxa/byte_stream.h"
#include "hoxa/wiping_allocator.h"

namespace hoxa
{
namespace
{
// The bytes follow the record in the same block.
struct raw_byte_slice final : byte_slice_data
{
};

// Adopts a container; its own storage holds the bytes.
template <typename T>
struct adapted_byte_slice final : byte_slice_data
{
  explicit adapted_byte_slice(T &&source) noexcept : buffer(std::move(source)) {}
  const T buffer;
};

// A string whose whole buffer is zeroed before it goes.
struct wiped_byte_slice final : byte_slice_data
{
  explicit wiped_byte_slice(std::string &&source) noexcept : buffer(std::move(source)) {}
  ~wiped_byte_slice() noexcept override { wipe_string(buffer); }
  std::string buffer;
};

// A byte_buffer pointer lies this far into its malloc block, so code that frees or resizes one
// must subtract it again.
constexpr std::size_t header_size = sizeof(raw_byte_slice);
static_assert(header_size == 2 * sizeof(void *), "a slice header is a table pointer and a count");
static_assert(alignof(raw_byte_slice) <= alignof(std::max_align_t), "malloc alignment suffices");

template <typename T>
std::pair<byte_slice_data *, span<const std::uint8_t>> adopt(T &&source)
{
  if (source.empty())
    return {nullptr, {}};
  void *block = std::malloc(sizeof(adapted_byte_slice<T>));
  if (!block)
    throw std::bad_alloc{};
  auto *record = new (block) adapted_byte_slice<T>{std::move(source)};
  source.clear();
  // The address is read from the adopted buffer, since a short string's bytes may lie inside the
  // string object and change place with the move.
  return {record, {reinterpret_cast<const std::uint8_t *>(record->buffer.data()), record->buffer.size()}};
}
}  // namespace

byte_slice_data::~byte_slice_data() noexcept = default;

void release_byte_slice::call(void *, void *record) noexcept
{
  if (!record)
    return;
  auto *data = static_cast<byte_slice_data *>(record);
  // The acquire-release order makes what other holders did before letting go visible to the thread
  // that destroys the record.
  if (data->ref_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
  {
    // The record was built with placement new in malloc memory, so it is destroyed and freed in
    // two steps; delete would not match.
    data->~byte_slice_data();
    std::free(record);
  }
}

void release_byte_buffer::operator()(std::uint8_t *buffer) const noexcept
{
  // No destructor runs here, as a byte_buffer has no record built in its header yet.
  if (buffer)
    std::free(buffer - header_size);
}

std::size_t byte_slice_header_size() noexcept
{
  return header_size;
}

byte_buffer byte_buffer_resize(byte_buffer buffer, std::size_t size) noexcept
{
  if (std::numeric_limits<std::size_t>::max() - header_size < size)
    return nullptr;
  void *old_block = buffer ? buffer.get() - header_size : nullptr;
  void *block = std::realloc(old_block, header_size + size);
  if (!block)
    return nullptr;  // the old block goes with `buffer`
  // realloc has already reused or freed the old block, so the old owner must let go without
  // freeing it.
  buffer.release();
  return byte_buffer{static_cast<std::uint8_t *>(block) + header_size};
}

byte_buffer byte_buffer_increase(byte_buffer buffer, std::size_t current, std::size_t more)
{
  if (std::numeric_limits<std::size_t>::max() - current < more)
    throw std::range_error{"byte_buffer_increase size_t overflow"};
  return byte_buffer_resize(std::move(buffer), current + more);
}

// Adds a reference to a record that is already in use. A null storage is accepted, and then
// nothing here keeps the bytes of portion alive.
byte_slice::byte_slice(byte_slice_data *storage, span<const std::uint8_t> portion) noexcept
  : storage_(storage), portion_(portion)
{
  if (storage)
    storage->ref_count.fetch_add(1, std::memory_order_relaxed);
}

byte_slice::byte_slice(std::vector<std::uint8_t> &&buffer) : byte_slice()
{
  auto made = adopt(std::move(buffer));
  storage_.reset(made.first);
  portion_ = made.second;
}

byte_slice::byte_slice(std::string &&buffer) : byte_slice()
{
  auto made = adopt(std::move(buffer));
  storage_.reset(made.first);
  portion_ = made.second;
}

byte_slice byte_slice::wiped(std::string &&buffer)
{
  if (buffer.empty())
    return byte_slice();
  void *block = std::malloc(sizeof(wiped_byte_slice));
  if (!block)
    throw std::bad_alloc{};
  auto *record = new (block) wiped_byte_slice{std::move(buffer)};
  // A short string may be copied rather than handed over, which leaves its bytes in the source.
  wipe_string(buffer);
  // The record starts with the one reference this slice holds; the public
  // constructor would add a second that nobody gives back.
  byte_slice out;
  out.storage_.reset(record);
  out.portion_ = {reinterpret_cast<const std::uint8_t *>(record->buffer.data()), record->buffer.size()};
  return out;
}

byte_slice::byte_slice(std::initializer_list<span<const std::uint8_t>> sources) : byte_slice()
{
  std::size_t total = 0;
  for (const auto &source : sources)
  {
    if (std::numeric_limits<std::size_t>::max() - total < source.size())
      throw std::bad_alloc{};
    total += source.size();
  }
  if (!total)
    return;
  if (std::numeric_limits<std::size_t>::max() - header_size < total)
    throw std::bad_alloc{};

  void *block = std::malloc(header_size + total);
  if (!block)
    throw std::bad_alloc{};
  auto *record = new (block) raw_byte_slice{};
  std::uint8_t *const data = static_cast<std::uint8_t *>(block) + header_size;
  std::uint8_t *out = data;
  for (const auto &source : sources)
  {
    if (!source.empty())
      std::memcpy(out, source.data(), source.size());
    out += source.size();
  }
  storage_.reset(record);
  portion_ = {data, total};
}

byte_slice::byte_slice(byte_stream &&stream, bool shrink) : byte_slice()
{
  // Read before take_buffer(), which resets the stream's write pointers.
  const std::size_t size = stream.size();
  if (!size)
    return;

  byte_buffer buffer;
  if (shrink && byte_stream::min_increase <= stream.available())
  {
    // If the resize fails, the bytes are freed with the buffer and the stream is already empty.
    buffer = byte_buffer_resize(stream.take_buffer(), size);
    if (!buffer)
      throw std::bad_alloc{};
  }
  else
    buffer = stream.take_buffer();

  std::uint8_t *const data = buffer.release();
  auto *record = new (data - header_size) raw_byte_slice{};
  storage_.reset(record);
  portion_ = {data, size};
}

byte_slice::byte_slice(byte_slice &&source) noexcept
  : storage_(std::move(source.storage_)), portion_(source.portion_)
{
  source.portion_ = {};
}

byte_slice &byte_slice::operator=(byte_slice &&source) noexcept
{
  if (this != &source)
  {
    storage_ = std::move(source.storage_);
    portion_ = source.portion_;
    source.portion_ = {};
  }
  return *this;
}

void byte_slice::clear() noexcept
{
  storage_.reset();
  portion_ = {};
}

std::size_t byte_slice::remove_prefix(std::size_t n) noexcept
{
  n = portion_.remove_prefix(n);
  // An emptied slice drops its reference at once instead of keeping the storage alive for nothing.
  if (portion_.empty())
    clear();
  return n;
}

byte_slice byte_slice::take_slice(std::size_t n) noexcept
{
  if (n > size())
    n = size();
  if (!n)
    return {};

  byte_slice out{};
  // Taking everything moves the reference, so the count stays as it is.
  if (n == size())
  {
    out.storage_ = std::move(storage_);
    out.portion_ = portion_;
    portion_ = {};
    return out;
  }
  // Both slices now share the record: taking 4 of 10 bytes returns the first 4 and leaves 6 here.
  out = byte_slice{storage_.get(), {portion_.data(), n}};
  portion_.remove_prefix(n);
  return out;
}

byte_slice byte_slice::get_slice(std::size_t begin, std::size_t end) const
{
  // Testing end < begin keeps the subtraction below from wrapping; get_slice(2, 5) shows 3 bytes.
  if (end < begin || size() < end)
    throw std::out_of_range{"bad slice range"};
  if (begin == end)
    return {};
  return {storage_.get(), {portion_.data() + begin, end - begin}};
}

// The caller receives this slice's own reference, and the count does not change.
std::unique_ptr<byte_slice_data, release_byte_slice> byte_slice::take_buffer() noexcept
{
  portion_ = {};
  return std::move(storage_);
}
}  // namespace hoxa
