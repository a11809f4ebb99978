/* Preloaded into a program under test (LD_PRELOAD): its allocations fail, at a point the test
 * chooses. What a process whose heap is used up sees.
 *   FAIL_ALLOCATIONS_FROM=N     every allocation from the N-th on (counted from 0, across all
 *                               threads);
 *   FAIL_ALLOCATIONS_WHILE=path every allocation made while `path` exists (the test creates it
 *                               once the program is where it wants it).
 * Neither set, none fails. glibc's own calls into the allocator come through these names too;
 * the real allocator is reached by its __libc_ names. */

#define _GNU_SOURCE
#include <errno.h>
#include <stdatomic.h>
#include <stddef.h>
#include <stdlib.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* old, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

static atomic_long allocations;
static atomic_long first_failing = -2; /* -2: not read yet; -1: none fails */
static const char* _Atomic failing_while = NULL;

/* Read lazily: the loader allocates before any constructor of ours could run. getenv, atol
 * and access do not allocate. */
static int this_one_fails(void) {
    long from = atomic_load(&first_failing);
    if (from == -2) {
        const char* text = getenv("FAIL_ALLOCATIONS_FROM");
        from = text != NULL && *text != '\0' ? atol(text) : -1;
        atomic_store(&failing_while, getenv("FAIL_ALLOCATIONS_WHILE"));
        atomic_store(&first_failing, from);
    }
    const char* flag = atomic_load(&failing_while);
    if (flag != NULL && access(flag, F_OK) == 0) {
        errno = ENOMEM;
        return 1;
    }
    if (from < 0) return 0;
    if (atomic_fetch_add(&allocations, 1) < from) return 0;
    errno = ENOMEM;
    return 1;
}

void* malloc(size_t size) {
    return this_one_fails() ? NULL : __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    return this_one_fails() ? NULL : __libc_calloc(count, size);
}

void* realloc(void* old, size_t size) {
    /* A failed realloc leaves the old block as it was; realloc(p, 0) frees without
     * allocating. */
    if (old != NULL && size == 0) return __libc_realloc(old, 0);
    return this_one_fails() ? NULL : __libc_realloc(old, size);
}

void* memalign(size_t alignment, size_t size) {
    return this_one_fails() ? NULL : __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    return memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size) {
    void* block = memalign(alignment, size);
    if (block == NULL) return ENOMEM;
    *result = block;
    return 0;
}

void* valloc(size_t size) {
    return memalign(4096, size);
}
