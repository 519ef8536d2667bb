// Web addresses on the desktop go to the system's opener, started without a
// shell. The browser build has url_opener_web.cpp instead.
#include "engine/platform/platform.h"

namespace te {

void Platform::openUrl(const std::string& url) {
  openedUrls.push_back(url);
  if (recordUrlsOnly || !isOpenableUrl(url)) return;
  spawnDetached("xdg-open", {url});
}

}  // namespace te
