// Scalar reduction into a separate buffer.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// out = in mod l; in is left as it was and may be the same buffer as out.
void sc_reduce32copy(unsigned char *out, const unsigned char *in);

#ifdef __cplusplus
}
#endif
