// Any text through the direct reader and through the tree: a text the direct
// reader takes must load in the tree, and a structure read both ways must
// come out alike, with the same result.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hoxa/serialization/json_text_reader.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "logging/loggers.h"

namespace
{
struct leaf
{
  uint32_t a = 0;
  std::string b;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(a)
    HOXA_KV(b)
  HOXA_KV_MAP_END
};

// Short names, so that mutated texts hit them often.
struct probe
{
  std::string a;
  uint64_t b = 0;
  int8_t c = 0;
  bool d = false;
  double e = 0;
  std::vector<std::string> f;
  std::vector<uint16_t> g;
  leaf h;
  std::vector<leaf> i;
  uint64_t j = 3;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(a)
    HOXA_KV(b)
    HOXA_KV(c)
    HOXA_KV(d)
    HOXA_KV(e)
    HOXA_KV(f)
    HOXA_KV(g)
    HOXA_KV(h)
    HOXA_KV(i)
    HOXA_KV_OPT(j, 3)
  HOXA_KV_MAP_END
};

std::string stored(const probe &p, bool loaded)
{
  hoxa::serialization::portable_storage out;
  p.store(out);
  std::string text = loaded ? "loaded " : "refused ";
  out.dump_as_json(text, 0, false);
  return text;
}
}  // namespace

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
