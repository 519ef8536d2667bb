#pragma once
// Where a file the game has written and renamed into place becomes lasting:
// the folder's entry on the desktop's disk (storage.cpp), the browser's
// store of the page in the web build (storage_web.cpp).
#include <string>

namespace te {

// Makes what was renamed into `folder` outlast a crash or a reload.
void persistFolder(const std::string& folder);

}  // namespace te
