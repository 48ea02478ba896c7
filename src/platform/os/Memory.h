#pragma once
// Large documents (a roster of thousands of pages) allocate and free blocks of several megabytes
// page after page. The C library's defaults hand such blocks back to the system at once and ask
// for them again a moment later; keeping them in the process makes that drawing much cheaper.
namespace os {
// Keeps freed large blocks for reuse. Once per process; later calls do nothing.
void keepLargeBlocksForReuse();
} // namespace os
