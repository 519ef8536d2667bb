#pragma once
// The process's allocator. On the desktop (memory.cpp, glibc) free memory the
// allocator still holds can be handed back to the system after a burst of work
// (a scene load, a batch of sound renders); the web build (memory_web.cpp)
// leaves its allocator as it is.

namespace te {

// Returns the free memory the allocator still holds to the system.
void returnFreeMemory();

}  // namespace te
