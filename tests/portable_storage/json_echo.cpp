// Reads JSON documents separated by NUL bytes from standard input and writes
// each one back through the tree, NUL-separated; a refused document is
// written as "!" and the reader's message.
#include <iostream>
#include <iterator>
#include <string>

#include "hoxa/serialization/portable_storage.h"

int main(int argc, char **argv)
{
  const bool newlines = argc > 1 && std::string(argv[1]) == "crlf";
  const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  std::size_t start = 0;
  while (start < input.size())
  {
    std::size_t end = input.find('\0', start);
    if (end == std::string::npos)
      end = input.size();
    hoxa::serialization::portable_storage ps;
    std::string what, out;
    if (hoxa::serialization::json::load_from_json(std::string_view(input).substr(start, end - start), ps, &what))
      ps.dump_as_json(out, 0, newlines);
    else
      out = "!" + what;
    std::cout << out << '\0';
    start = end + 1;
  }
  return 0;
}
