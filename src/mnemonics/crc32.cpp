#include "mnemonics/crc32.h"

#include <boost/crc.hpp>

#include "hoxa/memwipe.h"

namespace mnemonics
{
uint32_t crc32(const void *data, size_t size)
{
  // The running state is derived from seed words: wipe it with the result out.
  boost::crc_32_type crc;
  crc.process_bytes(data, size);
  const uint32_t result = crc.checksum();
  memwipe(&crc, sizeof(crc));
  return result;
}
}  // namespace mnemonics
