#include "Memory.h"
#include <mutex>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace os {

void keepLargeBlocksForReuse() {
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(__GLIBC__)
        // Blocks up to 32 MB come from the heap, and up to 64 MB of free heap stays mapped.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
    });
}

} // namespace os
