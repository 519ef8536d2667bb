/*
 * Supplies the platform layer's shared pieces: language detection from locale variables, names for
 * advertisement outcomes, the bookkeeping of advertisement requests, a check on web addresses and
 * a way to start another program. An advertisement request is logged first and then handed to the
 * provider's `present`, whose `done` fills in the log entry and then calls the game's callback.
 * The process code relies on POSIX fork, pipe and exec.
 */
#include "engine/platform/platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>


namespace te {

const char* languageCode(Language l) {
  switch (l) {
    case Language::English: return "en";
    case Language::Portuguese: return "pt";
    default: return "other";
  }
}

// Leaves `out` untouched when the code is unknown, so a caller can preset a default. The match is
// exact: "EN" fails.
bool languageFromCode(const std::string& code, Language& out) {
  if (code == "en") out = Language::English;
  else if (code == "pt") out = Language::Portuguese;
  else if (code == "other") out = Language::Other;
  else return false;
  return true;
}

static Language fromLocale(const std::string& loc) {
  // "pt_BR.UTF-8", "en_GB", "pt", "C", "POSIX"
  std::string lang;
  for (char c : loc) {
    // Stops at the first non-letter, so "pt_BR.UTF-8" yields "pt". The unsigned cast matters
    // because isalpha is undefined for negative char values.
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    lang += char(std::tolower(static_cast<unsigned char>(c)));
  }
  if (lang == "pt") return Language::Portuguese;
  if (lang == "en" || lang == "c" || lang == "posix") return Language::English;
  return Language::Other;
}

Language systemLanguage(const std::function<const char*(const char*)>& getenv) {
  // LANGUAGE is a colon-separated list of preferred languages; it counts only
  // when a locale is set at all (as gettext does).
  const char* all = getenv("LC_ALL");
  const char* msg = getenv("LC_MESSAGES");
  const char* lang = getenv("LANG");
  // An empty variable counts as unset: LC_ALL="" with LANG="pt_BR" chooses "pt_BR".
  const char* chosen = (all && *all) ? all : (msg && *msg) ? msg : (lang && *lang) ? lang : nullptr;
  const char* pref = getenv("LANGUAGE");
  if (pref && *pref && chosen && std::strcmp(chosen, "C") != 0) {
    std::string list(pref);
    size_t start = 0;
    while (start <= list.size()) {
      size_t colon = list.find(':', start);
      std::string item = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      // The first non-empty entry decides alone: ":pt:en" skips the empty one and gives
      // Portuguese, and "fr:en" gives Other without trying "en".
      if (!item.empty()) return fromLocale(item);
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  if (chosen) return fromLocale(chosen);
  return Language::English;
}

Language systemLanguage() {
  return systemLanguage([](const char* n) { return std::getenv(n); });
}

const char* adResultName(AdResult r) {
  switch (r) {
    case AdResult::Finished: return "finished";
    case AdResult::Skipped: return "skipped";
    default: return "failed";
  }
}

bool adResultFromName(const std::string& name, AdResult& out) {
  for (AdResult r : {AdResult::Finished, AdResult::Skipped, AdResult::Failed})
    if (name == adResultName(r)) {
      out = r;
      return true;
    }
  return false;
}

void AdsService::show() { show(defaultPlacement(), ShowOptions{}); }

void AdsService::show(const std::string& placement, const ShowOptions& options) {
  // Kept as an index because another request may be added before `done` is called, and the growing
  // vector would invalidate a reference.
  size_t index = requests_.size();
  requests_.push_back({placement, bool(options.resultCallback), std::nullopt});
  // Only the first report counts, should a provider call `done` again.
  auto reported = std::make_shared<bool>(false);
  auto callback = options.resultCallback;
  // `present` may call `done` before it returns, so the entry must already be in the list. A later
  // call goes through `this`, so the service has to outlive its pending advertisements.
  present(placement, [this, index, reported, callback](AdResult r) {
    if (*reported) return;
    *reported = true;
    // Stored before the callback runs, so the callback already finds the outcome in `requests()`.
    requests_[index].outcome = r;
    if (callback) callback(r);
  });
}

void AdsService::present(const std::string&, std::function<void(AdResult)> done) { done(AdResult::Failed); }

void FixedOutcomeAds::present(const std::string&, std::function<void(AdResult)> done) { done(outcome_); }

bool isOpenableUrl(const std::string& url) {
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
  // The unsigned cast keeps bytes above 0x7f, as in UTF-8, from comparing as negative and being
  // refused. Spaces are refused too.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
  return true;
}

bool spawnDetached(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Fork twice so the opener is adopted by init and never left as a zombie;
  // a pipe tells the game whether exec succeeded.
  int fds[2];
  // Close-on-exec makes the pipe an answer: a successful exec closes the write end and the reader
  // sees end of file.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (child == 0) {
    ::close(fds[0]);
    pid_t grandchild = ::fork();
    // `_exit` leaves the game's exit handlers and buffered output, copied by the fork, to the
    // parent alone.
    if (grandchild < 0) _exit(1);
    if (grandchild > 0) _exit(0);
    int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
    }
    ::execvp(program.c_str(), argv.data());
    char fail = 1;
    ssize_t ignored = ::write(fds[1], &fail, 1);
    (void)ignored;
    _exit(127);
  }
  ::close(fds[1]);
  // The first child exits at once, so this wait is short. The parent's write end must be closed by
  // now, or the read below would never see end of file.
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  char buf;
  ssize_t n;
  do {
    n = ::read(fds[0], &buf, 1);
  } while (n < 0 && errno == EINTR);
  ::close(fds[0]);
  // n is 0 when exec succeeded and 1 when the failure byte arrived.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

}  // namespace te
