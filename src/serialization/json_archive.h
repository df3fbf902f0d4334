// Write-only JSON rendering of the chain types, driven by the same field
// lists as the binary archive. For display only; nothing parses it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <type_traits>

namespace serialization
{
class json_archive_base
{
public:
  static constexpr bool is_json = true;
  static constexpr bool is_saving = true;

  json_archive_base(std::ostream &out, bool indent) : stream_(out), indent_(indent) {}

  bool good() const { return stream_.good(); }
  void set_fail() { stream_.setstate(std::ios::failbit); }
  std::size_t position() const { return 0; }

  void begin_object();
  void end_object();
  void tag(const char *name);

  // Every byte as two lower-case hex digits between the delimiters.
  void serialize_blob(const void *src, std::size_t n, const char *delimiter = "\"");
  void write_raw(const char *text) { stream_ << text; }

protected:
  void newline_and_indent();

  std::ostream &stream_;
  bool indent_;
  bool object_begin_ = false;
  std::size_t depth_ = 0;
};

class json_archive : public json_archive_base
{
public:
  using json_archive_base::json_archive_base;

  // The count only decides whether the closing bracket gets its own line;
  // one value for the whole archive, inner arrays included.
  void begin_array(std::size_t count = 0);
  void delimit_array() { stream_ << ", "; }
  void end_array();

  template <class T> void serialize_uvarint(T v) { write_number(std::uint64_t(v)); }
  template <class T> void serialize_uint(T v) { write_number(std::uint64_t(v)); }
  void serialize_bool(bool v) { stream_ << (v ? "true" : "false"); }
  void write_variant_tag(const char *name) { tag(name); }

private:
  void write_number(std::uint64_t v);

  std::size_t last_array_size_ = 0;
};
} // namespace serialization
