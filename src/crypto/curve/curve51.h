// Point forms of the radix-2^51 curve kernel, mirroring those of
// crypto-ops.h, and its generated constants.
#pragma once

#include "crypto/curve/fe51.h"

namespace crypto::curve51
{
struct p2
{
  fe51::fe X, Y, Z;
};
struct p3
{
  fe51::fe X, Y, Z, T;
};
struct p1p1
{
  fe51::fe X, Y, Z, T;
};
// Affine table entry (y + x, y - x, 2dxy).
struct precomp
{
  fe51::fe yplusx, yminusx, xy2d;
};
struct cached
{
  fe51::fe YplusX, YminusX, Z, T2d;
};

extern const fe51::fe kD, kD2, kSqrtm1;
extern const precomp kBase[32][8];
} // namespace crypto::curve51
