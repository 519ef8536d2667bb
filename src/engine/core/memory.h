#pragma once
// The process's allocator. The desktop (memory.cpp, glibc) is told to give
// large blocks their own pages, so that freeing one returns it to the system
// at once, and can be asked to hand back what is free after a burst of work
// (a scene load, a batch of sound renders); the web build (memory_web.cpp)
// leaves its allocator as it is.

namespace te {

// Once, first thing in main(), before any thread starts.
void tuneAllocator();
// Returns the free memory the allocator still holds to the system.
void returnFreeMemory();

}  // namespace te
