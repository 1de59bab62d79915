#include "base/memory_policy.h"

#include <malloc.h>

namespace tolvani {

void keep_freed_memory_for_reuse() {
#if defined(__GLIBC__)
    // Blocks up to 64 MB (the largest page body kept) come from the heap, and up to
    // 128 MB of free heap is kept rather than returned after every fetch.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
#endif
}

}  // namespace tolvani
