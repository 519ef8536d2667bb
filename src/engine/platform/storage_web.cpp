// In the browser the game's files live in memory, over a folder that the
// page mounts on the browser's IndexedDB (web/pre.js). A file renamed into
// place is copied there whole in one transaction, with every tab of the game
// taking turns under one Web Lock, so a reload finds the last whole file.
#include <emscripten.h>

#include "engine/platform/storage.h"

namespace te {

EM_JS(void, persistToBrowser, (const char* folder), {
  if (Module.tressidorPersist) Module.tressidorPersist(UTF8ToString(folder));
});

void persistFolder(const std::string& folder) { persistToBrowser(folder.c_str()); }

}  // namespace te
