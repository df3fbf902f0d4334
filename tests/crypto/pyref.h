// Runs tests/crypto/ref.py with the given arguments and returns its output
// lines; the script computes reference values with outside libraries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testref
{
std::vector<std::string> run(const std::string &args, const std::string &stdin_text = "");
// The same for another script of the test program.
std::vector<std::string> run_script(const std::string &script, const std::string &args,
                                    const std::string &stdin_text = "");
std::string hex(const void *data, size_t len);
std::vector<uint8_t> unhex(const std::string &text);
// Deterministic test bytes, the same as ref.py's pattern().
std::vector<uint8_t> pattern(size_t len, unsigned seed);
} // namespace testref
