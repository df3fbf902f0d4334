// Any text through the direct reader and through the tree: a text the direct
// reader takes must load in the tree, and a structure read both ways must
// come out alike, with the same result.
#include <cstddef>
#include <cstdint>
#include <string>

#include "hoxa/serialization/json_text_reader.h"
#include "fuzz_probe.h"
#include "logging/loggers.h"

using kvfuzz::probe;
using kvfuzz::stored;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const bool quiet = (el::Loggers::setCategories("*:FATAL"), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  hoxa::serialization::json_text_reader reader;
  if (!reader.scan(text))
    return 0;
  probe direct{};
  bool direct_loaded;
  try
  {
    direct_loaded = direct.load(reader);
  }
  catch (const hoxa::serialization::json_text_reader::needs_tree &)
  {
    return 0;
  }
  hoxa::serialization::portable_storage tree;
  if (!tree.load_from_json(text))
    __builtin_trap();
  probe from_tree{};
  const bool tree_loaded = from_tree.load(tree);
  if (stored(direct, direct_loaded) != stored(from_tree, tree_loaded))
    __builtin_trap();
  return 0;
}
