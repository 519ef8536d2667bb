/*
 * Parses the options, then hands the run to the windowed loop or a headless session, whose result
 * becomes the exit code.
 */
#include <cstdio>
#include <string>

#include "app/options.h"
#include "app/session.h"
#include "app/windowed.h"

int main(int argc, char** argv) {
  tressidor::Options options;
  std::string error;
  if (!tressidor::parseOptions(argc, argv, options, error)) {
    std::fputs(tressidor::optionErrorText(error).c_str(), stderr);
    return 2;
  }
  // Reached only after the whole command line has parsed, so --help beside a bad option still ends
  // with 2.
  if (options.help) {
    std::fputs(tressidor::usageText().c_str(), stdout);
    return 0;
  }
  if (!options.headless) {
#if TRESSIDOR_OVERLAY
    // The level designer's overlay, off until F1.
    return tressidor::runWindowed(options, tressidor::desktopOverlay().get());
#else
    return tressidor::runWindowed(options);
#endif
  }
  tressidor::Session session(options);
  int status = 0;
  if (!session.start(error, status)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return status;
  }
  return session.runHeadless();
}
