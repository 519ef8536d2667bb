#pragma once
#include <functional>
#include <string>
#include <vector>

namespace te {

enum class Language { English, Portuguese, Other };

const char* languageCode(Language l);  // "en", "pt", "other"
bool languageFromCode(const std::string& code, Language& out);

// The device's language from the desktop's preferred locales (LANGUAGE),
// then LC_ALL, LC_MESSAGES and LANG. `getenv` is injectable for tests.
Language systemLanguage(const std::function<const char*(const char*)>& getenv);
Language systemLanguage();

// Result of an advertisement, as the advertising service reports it.
enum class AdResult { Finished, Skipped, Failed };

// An advertising service. The default one has no network: every request
// fails at once, which the game treats as it would a failed advertisement.
class AdsService {
 public:
  virtual ~AdsService() = default;
  virtual bool isReady(const std::string& placement) const;
  // Shows an advertisement of `placement` ("" for the default placement);
  // `done` is called with the result (possibly at once).
  virtual void show(const std::string& placement, std::function<void(AdResult)> done);
  std::vector<std::string> shown;  // placements requested, in order
};

// Services of the device the game runs on.
class Platform {
 public:
  virtual ~Platform() = default;
  Language language = Language::English;

  // Opens a web address in the browser. With `recordUrlsOnly` (headless
  // runs) the request is only recorded.
  virtual void openUrl(const std::string& url);
  bool recordUrlsOnly = true;
  std::vector<std::string> openedUrls;

  AdsService& ads() { return *ads_; }
  void setAds(AdsService* a) { ads_ = a ? a : &defaultAds_; }

 private:
  AdsService defaultAds_;
  AdsService* ads_ = &defaultAds_;
};

// Starts `program` with `args` as separate arguments, without a shell, and
// does not wait for it. False when it could not be started.
bool spawnDetached(const std::string& program, const std::vector<std::string>& args);

// Only http and https addresses without control characters are opened.
bool isOpenableUrl(const std::string& url);

}  // namespace te
