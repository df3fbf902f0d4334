// Draws one random byte; run by the seeding test with getrandom blocked.
#include "crypto/random.h"

int main()
{
  uint8_t b;
  crypto::generate_random_bytes_thread_safe(1, &b);
  return 0;
}
