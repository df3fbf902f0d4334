// Link-time seam around the node query proxy: counts invalidations and keeps
// the last client key handed to it.
#pragma once

#include <atomic>

#include "crypto/crypto.h"

namespace proxy_seam
{
extern std::atomic<int> invalidations;
const crypto::secret_key &last_client_key();
} // namespace proxy_seam
