#pragma once

#include <ostream>

namespace el
{
// Anything the log core can print: writing one to a stream calls log().
class Loggable
{
public:
  virtual ~Loggable() = default;
  virtual void log(std::ostream &os) const = 0;

  friend std::ostream &operator<<(std::ostream &os, const Loggable &loggable)
  {
    loggable.log(os);
    return os;
  }
};
}  // namespace el
