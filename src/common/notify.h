// A user's notification command: a program path and argument words, with tags
// replaced by an event's values each time it runs.
#pragma once

#include <string>
#include <vector>

namespace tools
{
class Notify
{
public:
  // Words are split at runs of blanks and tabs; quotes and backslashes have no
  // meaning. Throws std::runtime_error when the command text is null or the program
  // does not exist.
  explicit Notify(const char *command);

  // Pairs of tag and value, ended by a null tag: notify("%s", hash, nullptr).
  // Starts the program without waiting; 0 when started, -1 otherwise.
  int notify(const char *tag, const char *value, ...) const;

private:
  std::string filename;
  std::vector<std::string> args;
};
}  // namespace tools
