// Field, group and scalar arithmetic of the twisted Edwards curve
// -x^2 + y^2 = 1 + d x^2 y^2 over p = 2^255 - 19 and its prime subgroup of
// order l. Functions ending in _vartime branch on their inputs and take only
// public data.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Ten signed limbs, limb i of weight 2^ceil(25.5 i).
typedef int32_t fe[10];

// Enough for doubling, ge_mul8 and encoding; the additions take a ge_p3 as left operand.
typedef struct { fe X, Y, Z; } ge_p2;
typedef struct { fe X, Y, Z, T; } ge_p3;
// Raw result of an addition or doubling. It must go through ge_p1p1_to_p2 or ge_p1p1_to_p3 before
// further use; choose p3 if an addition follows.
typedef struct { fe X, Y, Z, T; } ge_p1p1;
// Affine form for table points, taken by ge_madd and ge_msub.
typedef struct { fe yplusx, yminusx, xy2d; } ge_precomp;
// Right operand of ge_add and ge_sub, made by ge_p3_to_cached.
typedef struct { fe YplusX, YminusX, Z, T2d; } ge_cached;
// P, 3P, ..., 15P.
typedef ge_cached ge_dsmp[8];

extern const fe fe_d, fe_d2, fe_sqrtm1;
extern const fe fe_ma, fe_ma2, fe_fffb1, fe_fffb2, fe_fffb3, fe_fffb4;
extern const ge_precomp ge_Bi[8];
extern const ge_precomp ge_base[32][8];
// 2^252 mod l as signed 21-bit digits.
extern const int32_t sc_fold[6];
// The largest multiple of l that fits in 32 bytes, since 16 l exceeds 2^256. random32_unbiased
// uses it as its rejection bound.
extern const unsigned char sc_15l[32];

uint64_t load_3(const unsigned char *in);
// The upper half of the result must be zero: the scalar loaders OR a fifth byte in at bit 32.
uint64_t load_4(const unsigned char *in);

void fe_0(fe h);
void fe_1(fe h);
void fe_copy(fe h, const fe f);
void fe_add(fe h, const fe f, const fe g);
void fe_sub(fe h, const fe f, const fe g);
void fe_neg(fe h, const fe f);
void fe_mul(fe h, const fe f, const fe g);
void fe_sq(fe h, const fe f);
void fe_sq2(fe h, const fe f);
void fe_invert(fe out, const fe z);
void fe_tobytes(unsigned char *s, const fe h);
// Reads 255 bits; the top bit is ignored.
void fe_frombytes(fe h, const unsigned char *s);
int fe_isnonzero(const fe f);
int fe_isnegative(const fe f);
// b must be 0 or 1; f becomes g for 1 and keeps its value for 0, without a branch.
void fe_cmov(fe f, const fe g, unsigned int b);
void fe_divpowm1(fe r, const fe u, const fe v);

void ge_p1p1_to_p2(ge_p2 *r, const ge_p1p1 *p);
void ge_p1p1_to_p3(ge_p3 *r, const ge_p1p1 *p);
void ge_p3_to_p2(ge_p2 *r, const ge_p3 *p);
void ge_p3_to_cached(ge_cached *r, const ge_p3 *p);
void ge_p3_tobytes(unsigned char *s, const ge_p3 *h);
void ge_tobytes(unsigned char *s, const ge_p2 *h);
// Returns 0 on success and nonzero when the bytes encode no point, the reverse of a bool.
int ge_frombytes_vartime(ge_p3 *h, const unsigned char *s);
void ge_add(ge_p1p1 *r, const ge_p3 *p, const ge_cached *q);
void ge_sub(ge_p1p1 *r, const ge_p3 *p, const ge_cached *q);
void ge_madd(ge_p1p1 *r, const ge_p3 *p, const ge_precomp *q);
void ge_msub(ge_p1p1 *r, const ge_p3 *p, const ge_precomp *q);
void ge_p2_dbl(ge_p1p1 *r, const ge_p2 *p);
void ge_p3_dbl(ge_p1p1 *r, const ge_p3 *p);
void ge_p2_0(ge_p2 *h);
void ge_p3_0(ge_p3 *h);

// Needs a[31] at most 127, which a scalar below l meets, as its top byte is at most 0x10.
void ge_scalarmult_base(ge_p3 *h, const unsigned char *a);
// Recodes a scalar into 256 signed digits, zero or odd from -15 to 15, to match the odd multiples
// in a ge_dsmp: digit -5 subtracts entry 2, which is 5P.
void slide(signed char *r, const unsigned char *a);
// Build the table once for a point used in several multiplications, as the ring code does with the
// key image.
void ge_dsm_precomp(ge_dsmp r, const ge_p3 *s);
void ge_mul8(ge_p1p1 *r, const ge_p2 *t);
// The result may lie outside the prime subgroup; hash_to_ec follows it with ge_mul8.
void ge_fromfe_frombytes_vartime(ge_p2 *r, const unsigned char *s);
// The multiplication for secret scalars with a variable point; the _vartime ones below are for
// public data.
void ge_scalarmult(ge_p2 *r, const unsigned char *a, const ge_p3 *A);
void ge_scalarmult_p3(ge_p3 *r, const unsigned char *a, const ge_p3 *A);
// Computes a·A + b·G, so the scalar of the base point comes last.
void ge_double_scalarmult_base_vartime(ge_p2 *r, const unsigned char *a, const ge_p3 *A, const unsigned char *b);
void ge_double_scalarmult_base_vartime_p3(ge_p3 *r, const unsigned char *a, const ge_p3 *A, const unsigned char *b);
// Computes a·A + b·B, with B given as its table Bi.
void ge_double_scalarmult_precomp_vartime(ge_p2 *r, const unsigned char *a, const ge_p3 *A, const unsigned char *b,
                                          const ge_dsmp Bi);
void ge_double_scalarmult_precomp_vartime2(ge_p2 *r, const unsigned char *a, const ge_dsmp Ai, const unsigned char *b,
                                           const ge_dsmp Bi);
void ge_double_scalarmult_precomp_vartime2_p3(ge_p3 *r, const unsigned char *a, const ge_dsmp Ai,
                                              const unsigned char *b, const ge_dsmp Bi);
void ge_triple_scalarmult_base_vartime(ge_p2 *r, const unsigned char *a, const unsigned char *b, const ge_dsmp Bi,
                                       const unsigned char *c, const ge_dsmp Ci);
void ge_triple_scalarmult_precomp_vartime(ge_p2 *r, const unsigned char *a, const ge_dsmp Ai, const unsigned char *b,
                                          const ge_dsmp Bi, const unsigned char *c, const ge_dsmp Ci);
int ge_p3_is_point_at_infinity_vartime(const ge_p3 *p);

void sc_0(unsigned char *s);
// Reads 64 bytes, while sc_reduce32 reads 32; both leave the result in the first 32.
void sc_reduce(unsigned char *s);
void sc_reduce32(unsigned char *s);
void sc_add(unsigned char *s, const unsigned char *a, const unsigned char *b);
void sc_sub(unsigned char *s, const unsigned char *a, const unsigned char *b);
void sc_mul(unsigned char *s, const unsigned char *a, const unsigned char *b);
void sc_muladd(unsigned char *s, const unsigned char *a, const unsigned char *b, const unsigned char *c);
// Computes c - a·b, the closing step of the signers, with c as the nonce.
void sc_mulsub(unsigned char *s, const unsigned char *a, const unsigned char *b, const unsigned char *c);
// Returns 0 when s is below l and -1 otherwise, so callers compare with 0.
int sc_check(const unsigned char *s);
int sc_isnonzero(const unsigned char *s);

#ifdef __cplusplus
}
#endif
