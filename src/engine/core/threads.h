#pragma once
// Whether the platform runs threads of the game's own. The desktop does
// (threads.cpp); the web build has none (threads_web.cpp), where work meant
// for a thread is done in place.

namespace te {

bool threadsAvailable();

}  // namespace te
