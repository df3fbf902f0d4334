// The compact, tag-free binary archive. The reader walks a borrowed byte span
// without copying it; the writer appends to a byte string of the caller's
// choosing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "hoxa/span.h"
#include "hoxa/varint.h"

namespace serialization
{
template <bool W> class binary_archive;

// Object and array boundaries, field names and separators carry nothing in
// the binary form.
struct binary_archive_base
{
  static constexpr bool is_json = false;

  void begin_object() {}
  void end_object() {}
  void tag(const char *) {}
  void begin_array() {}
  void delimit_array() {}
  void end_array() {}
};

template <> class binary_archive<false> : public binary_archive_base
{
public:
  static constexpr bool is_saving = false;

  explicit binary_archive(hoxa::span<const std::uint8_t> in) noexcept
      : pos_(in.data()), left_(in.size()), start_(in.data())
  {
  }

  bool good() const noexcept { return good_; }
  void set_fail() noexcept { good_ = false; }
  // Counted as nothing once the archive has failed.
  std::size_t remaining() const noexcept { return good_ ? left_ : 0; }
  std::size_t position() const noexcept { return static_cast<std::size_t>(pos_ - start_); }

  // Fixed width, least significant byte first.
  template <class T> void serialize_uint(T &v) noexcept
  {
    static_assert(std::is_unsigned<T>::value, "unsigned targets only");
    const std::size_t take = left_ < sizeof(T) ? left_ : sizeof(T);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < take; ++i)
      value |= std::uint64_t(pos_[i]) << (8 * i);
    consume(take);
    if (take < sizeof(T))
    {
      good_ = false;
      value = 0;
    }
    v = static_cast<T>(value);
  }

  // Strict per width: a last group that overflows the target or a trailing
  // zero group is refused. Input that ends after a continuation byte ends
  // the number there.
  template <class T> void serialize_uvarint(T &v) noexcept
  {
    // Most counts and offsets fit one byte.
    if (left_ != 0 && *pos_ < 0x80)
    {
      v = static_cast<T>(*pos_);
      consume(1);
      return;
    }
    const std::size_t n = hoxa::read_varint(pos_, left_, v);
    if (n == 0)
      good_ = false;
    consume(n);
  }

  void serialize_blob(void *dst, std::size_t n) noexcept
  {
    const std::size_t take = left_ < n ? left_ : n;
    if (take)
      std::memcpy(dst, pos_, take);
    consume(take);
    if (take < n)
      good_ = false;
  }

  // Any stored byte other than 0 reads as true.
  void serialize_bool(bool &v) noexcept
  {
    std::uint8_t b = 0;
    serialize_uint(b);
    v = b != 0;
  }

  void read_variant_tag(std::uint8_t &t) noexcept { serialize_uint(t); }

  // Borrowed view of the next n bytes, consumed; nullptr when fewer are left.
  const std::uint8_t *take_bytes(std::size_t n) noexcept
  {
    if (remaining() < n)
    {
      good_ = false;
      consume(left_);
      return nullptr;
    }
    const std::uint8_t *p = pos_;
    consume(n);
    return p;
  }

private:
  void consume(std::size_t n) noexcept
  {
    pos_ += n;
    left_ -= n;
  }

  const std::uint8_t *pos_;
  std::size_t left_;
  const std::uint8_t *start_;
  bool good_ = true;
};

template <> class binary_archive<true> : public binary_archive_base
{
public:
  static constexpr bool is_saving = true;

  // Any byte string with append, push_back and size will do, so a caller
  // holding plaintext can pass one whose every freed block is wiped.
  template <class Out, std::enable_if_t<!std::is_same<Out, binary_archive>::value, int> = 0>
  explicit binary_archive(Out &out) noexcept : out_(&out), append_(&append_to<Out>), size_(&size_of<Out>)
  {
  }

  bool good() const noexcept { return good_; }
  void set_fail() noexcept { good_ = false; }
  std::size_t position() const noexcept { return size_(out_); }

  template <class T> void serialize_uint(T v)
  {
    static_assert(std::is_unsigned<T>::value, "unsigned values only");
    char bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i)
      bytes[i] = static_cast<char>(std::uint64_t(v) >> (8 * i));
    append_(out_, bytes, sizeof(T));
  }

  template <class T> void serialize_uvarint(T v)
  {
    static_assert(std::is_unsigned<T>::value, "unsigned values only");
    char bytes[10];
    append_(out_, bytes, static_cast<std::size_t>(hoxa::write_varint(bytes, v) - bytes));
  }


  void serialize_blob(const void *src, std::size_t n) { append_(out_, static_cast<const char *>(src), n); }

  void serialize_bool(bool v) { append_(out_, v ? "\x01" : "\x00", 1); }

  void write_variant_tag(std::uint8_t t)
  {
    const char c = static_cast<char>(t);
    append_(out_, &c, 1);
  }

  // The count of a counted array; uncounted arrays write nothing.
  using binary_archive_base::begin_array;
  void begin_array(std::size_t count) { serialize_uvarint(std::uint64_t(count)); }

private:
  template <class Out> static void append_to(void *out, const char *p, std::size_t n)
  {
    static_cast<Out *>(out)->append(p, n);
  }
  template <class Out> static std::size_t size_of(const void *out) { return static_cast<const Out *>(out)->size(); }

  void *out_;
  void (*append_)(void *, const char *, std::size_t);
  std::size_t (*size_)(const void *);
  bool good_ = true;
};
} // namespace serialization
