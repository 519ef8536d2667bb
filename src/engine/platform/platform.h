#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace te {

enum class Language { English, Portuguese, Other };

const char* languageCode(Language l);  // "en", "pt", "other"
bool languageFromCode(const std::string& code, Language& out);

// The device's language from the desktop's preferred locales (LANGUAGE),
// then LC_ALL, LC_MESSAGES and LANG. `getenv` is injectable for tests.
Language systemLanguage(const std::function<const char*(const char*)>& getenv);
Language systemLanguage();

// Outcome of an advertisement, as the advertising service reports it.
enum class AdResult { Finished, Skipped, Failed };
const char* adResultName(AdResult r);  // "finished", "skipped", "failed"
bool adResultFromName(const std::string& name, AdResult& out);

// Options of a show request: the callback that hears the outcome, once.
struct ShowOptions {
  std::function<void(AdResult)> resultCallback;
};

// One request as the service saw it; `outcome` is filled when it is known.
struct AdRequest {
  std::string placement;
  bool hasCallback = false;
  std::optional<AdResult> outcome;
};

// The advertising service. The game calls the two `show`s; a provider (a
// real network's SDK, the local card, a fixed outcome for tests) implements
// `present`. Every request reaches `present`, whose `done` must be called
// exactly once, at once or later; the outcome goes to the request's callback.
// This base provider has no advertisements: every request fails at once.
class AdsService {
 public:
  virtual ~AdsService() = default;
  // The placement of `show()` without arguments.
  virtual std::string defaultPlacement() const { return "video"; }
  // An advertisement of the default placement; its outcome goes nowhere.
  void show();
  // An advertisement of `placement`; `options.resultCallback` hears the outcome.
  void show(const std::string& placement, const ShowOptions& options);
  // Every request of this run, in order.
  const std::vector<AdRequest>& requests() const { return requests_; }

 protected:
  virtual void present(const std::string& placement, std::function<void(AdResult)> done);

 private:
  std::vector<AdRequest> requests_;
};

// Reports the same outcome for every request, at once (headless runs, tests).
class FixedOutcomeAds : public AdsService {
 public:
  explicit FixedOutcomeAds(AdResult outcome) : outcome_(outcome) {}

 protected:
  void present(const std::string& placement, std::function<void(AdResult)> done) override;

 private:
  AdResult outcome_;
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

  // A tap made before the game could take one (on the web, while the page
  // was loading): the title menu takes it as its start.
  void requestStart() { startRequested_ = true; }
  bool takeStartRequest() { return std::exchange(startRequested_, false); }

  AdsService& ads() { return *ads_; }
  void setAds(AdsService* a) { ads_ = a ? a : &defaultAds_; }

 private:
  bool startRequested_ = false;
  AdsService defaultAds_;
  AdsService* ads_ = &defaultAds_;
};

// Starts `program` with `args` as separate arguments, without a shell, and
// does not wait for it. False when it could not be started.
bool spawnDetached(const std::string& program, const std::vector<std::string>& args);

// Only http and https addresses without control characters are opened.
bool isOpenableUrl(const std::string& url);

}  // namespace te
