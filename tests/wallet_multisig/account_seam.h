// Link-time seam over the account's acceptance of multisig keys: armed, the
// next call refuses them.
#pragma once

namespace account_seam
{
void refuse_next();
} // namespace account_seam
