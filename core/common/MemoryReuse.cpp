#include "core/common/MemoryReuse.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

void KeepFreedMemoryForReuse()
{
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD) // the GNU C library's
    // Blocks up to 32 MB (the largest the library allows) come from the heap rather than from a
    // mapping of their own; up to 64 MB free at the heap's top stay there. A setting the library
    // refuses leaves its own, which only costs speed.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}
