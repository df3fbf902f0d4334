// Programming errors inside the crypto layer are not reported to callers:
// the message goes to standard error and the process ends at once.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Writes msg and a line feed to standard error, then _exit(1).
#if defined(__cplusplus)
[[noreturn]]
#else
_Noreturn
#endif
void crypto_fatal(const char *msg);

#ifdef __cplusplus
}
#endif
