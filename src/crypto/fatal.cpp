#include "crypto/fatal.h"

#include <string.h>
#include <unistd.h>

extern "C" void crypto_fatal(const char *msg)
{
  // write(2) rather than stdio: no buffers, nothing that exit handlers would flush.
  size_t len = strlen(msg);
  while (len > 0)
  {
    ssize_t n = ::write(2, msg, len);
    if (n <= 0)
      break;
    msg += n;
    len -= static_cast<size_t>(n);
  }
  ssize_t ignored = ::write(2, "\n", 1);
  (void)ignored;
  _exit(1);
}
