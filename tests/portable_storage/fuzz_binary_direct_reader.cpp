// Any bytes through the direct binary reader and through the tree, under the
// invocation's budgets and without: a document the direct reader takes must
// load in the tree, and a structure read both ways must come out alike, with
// the same result.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hoxa/serialization/binary_reader.h"
#include "fuzz_probe.h"
#include "logging/loggers.h"

namespace
{
using kvfuzz::stored;

// The seeds' names "s" and "t" as well.
struct probe : kvfuzz::probe
{
  kvfuzz::leaf s;
  std::vector<uint64_t> t;
  HOXA_KV_MAP_BEGIN
    HOXA_KV_BASE(kvfuzz::probe)
    HOXA_KV(s)
    HOXA_KV_CONTAINER_BLOB(t)
  HOXA_KV_MAP_END
};

void compare(std::string_view doc, const hoxa::serialization::portable_storage::limits_t *limits)
{
  hoxa::serialization::binary_reader reader;
  const bool taken = reader.scan(doc, limits);
  hoxa::serialization::portable_storage tree;
  const bool tree_read = tree.load_from_binary(doc, limits);
  if (taken && !tree_read)
    __builtin_trap();
  if (!taken)
    return;
  probe direct{}, from_tree{};
  const bool direct_loaded = direct.load(reader);
  const bool tree_loaded = from_tree.load(tree);
  if (stored(direct, direct_loaded) != stored(from_tree, tree_loaded))
    __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const bool quiet = (el::Loggers::setCategories("*:FATAL"), true);
  (void)quiet;
  const std::string_view doc(reinterpret_cast<const char *>(data), size);
  const hoxa::serialization::portable_storage::limits_t limits{196608, 196608, 196608};
  compare(doc, &limits);
  compare(doc, nullptr);
  return 0;
}
