// The catalogues built into the program, ended by an entry without a name.
#pragma once

#include <cstddef>

namespace i18n_detail
{
struct embedded_file
{
  const char *name;
  const unsigned char *data;
  std::size_t size;
};

extern const embedded_file embedded_files[];
}  // namespace i18n_detail
