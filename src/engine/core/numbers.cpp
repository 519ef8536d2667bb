#include "engine/core/numbers.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

namespace te {

namespace {
bool digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool parseDecimal(std::string_view s, double& out) {
  size_t p = 0, n = s.size();
  if (n == 0 || n > 400) return false;
  if (s[p] == '+' || s[p] == '-') ++p;
  size_t intDigits = 0, fracDigits = 0;
  while (p < n && digit(s[p])) ++p, ++intDigits;
  if (p < n && s[p] == '.') {
    ++p;
    while (p < n && digit(s[p])) ++p, ++fracDigits;
  }
  if (intDigits + fracDigits == 0) return false;
  if (p < n && (s[p] == 'e' || s[p] == 'E')) {
    ++p;
    if (p < n && (s[p] == '+' || s[p] == '-')) ++p;
    size_t expDigits = 0;
    while (p < n && digit(s[p])) ++p, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (p != n) return false;
  std::string text(s);
  errno = 0;
  double v = std::strtod(text.c_str(), nullptr);
  // ERANGE also flags an underflow to a tiny or zero value, which is harmless
  // here: callers check their own lower bounds.
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

bool fitsFloat(double v) { return std::isfinite(v) && std::fabs(v) <= double(FLT_MAX); }

}  // namespace te
