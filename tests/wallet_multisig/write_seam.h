// Link-time seam over the support library's synced file write and its
// replacing rename: armed with n, the n-th of them from now fails as on a
// full disk, and every other goes through.
#pragma once

namespace write_seam
{
void fail_at(int n);
// Whether the armed failure happened since fail_at.
bool fired();
// Counts the call down; true for the armed one.
bool take();
} // namespace write_seam
