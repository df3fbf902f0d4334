// Heap blocks with a power-of-two alignment and a header that catches double
// frees and foreign pointers.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void *aligned_malloc(size_t size, size_t align);
void *aligned_realloc(void *ptr, size_t size, size_t align);
void aligned_free(void *ptr);

#ifdef __cplusplus
}
#endif
