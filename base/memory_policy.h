#pragma once

namespace tolvani {

// Every page fetch allocates and frees buffers of the page's size on short-lived
// threads. By default glibc hands such blocks back to the system at once and faults
// them in again on the next fetch; the program keeps freed memory for reuse instead.
// Call once at the start of main().
void keep_freed_memory_for_reuse();

}  // namespace tolvani
