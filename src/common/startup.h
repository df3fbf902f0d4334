// The first start-up step of the process and the platform facts that other
// parts ask about: concurrency, core dumps, file permissions, lockable memory,
// disk type, console line input and descriptors.
#pragma once

#include <boost/optional.hpp>
#include <cstdint>
#include <string>

namespace tools
{
// Configures logging to the console, checks the locale and initialises the TLS and DNS libraries.
bool on_startup();

// True when the locale was unusable and was replaced by "C".
bool sanitize_locale();

// Whether the DNS library resolves on threads of its own.
bool unbound_built_with_threads();

// The thread count a pool asked for 0 takes: n, at most the usable cores; 0 means all of them.
void set_max_concurrency(unsigned n);
unsigned get_max_concurrency();

bool disable_core_dumps();
std::uint64_t get_lockable_memory();
void set_strict_default_file_permissions(bool strict);
boost::optional<bool> is_hdd(const char *path);

// One line typed on the terminal with echo on; the line end stays in the result.
std::string input_line_win();
void closefrom(int fd);
void clear_screen();
}  // namespace tools
