// Web addresses in the browser open in a new tab, and only http(s) ones:
// the page's own window.open, never a javascript: or data: address.
#include <emscripten.h>

#include "engine/platform/platform.h"

namespace te {

EM_JS(void, openInNewTab, (const char* url), {
  // noopener: the store page gets no handle on the game's tab.
  window.open(UTF8ToString(url), "_blank", "noopener");
});

void Platform::openUrl(const std::string& url) {
  openedUrls.push_back(url);
  if (recordUrlsOnly || !isOpenableUrl(url)) return;
  openInNewTab(url.c_str());
}

}  // namespace te
