#include "engine/platform/storage.h"

#include <fcntl.h>
#include <unistd.h>

namespace te {

// The rename reaches the disk with the folder's own flush.
void persistFolder(const std::string& folder) {
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace te
