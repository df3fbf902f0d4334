/*
 * Produces the JSON punctuation, line breaks, hex strings and decimal numbers that the field lists
 * ask for, straight into the caller's stream. The depth counter, shared by objects and arrays,
 * sets the indentation, so each begin call needs its matching end call.
 */
#include "serialization/json_archive.h"

#include "hoxa/hex.h"

namespace serialization
{
void json_archive_base::newline_and_indent()
{
  stream_ << '\n';
  for (std::size_t i = 0; i < depth_; ++i)
    stream_ << "  ";
}

void json_archive_base::begin_object()
{
  stream_ << '{';
  ++depth_;
  object_begin_ = true;
}

void json_archive_base::end_object()
{
  --depth_;
  if (indent_)
    newline_and_indent();
  stream_ << '}';
}

void json_archive_base::tag(const char *name)
{
  if (!object_begin_)
    stream_ << ", ";
  if (indent_)
    newline_and_indent();
  stream_ << '"' << name << "\": ";
  object_begin_ = false;
}

void json_archive_base::serialize_blob(const void *src, std::size_t n, const char *delimiter)
{
  stream_ << delimiter << hoxa::to_hex::string({static_cast<const std::uint8_t *>(src), n}) << delimiter;
}

void json_archive::begin_array(std::size_t count)
{
  ++depth_;
  last_array_size_ = count;
  stream_ << "[ ";
}

void json_archive::end_array()
{
  --depth_;
  if (indent_ && last_array_size_ != 0)
    newline_and_indent();
  stream_ << ']';
}

// std::dec undoes a hex or octal mode the caller may have left on the stream.
void json_archive::write_number(std::uint64_t v) { stream_ << std::dec << v; }
} // namespace serialization
