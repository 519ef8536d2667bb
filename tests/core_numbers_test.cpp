// Numbers from outside: plain decimals only, and what a 32-bit float holds.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "engine/core/numbers.h"

namespace {

TEST(Decimal, AcceptsPlainDecimalsOnly) {
  const struct {
    const char* text;
    double value;
  } good[] = {{"0", 0}, {"-1.5", -1.5}, {".5", 0.5}, {"+2", 2}, {"1e3", 1000}, {"2.5E-2", 0.025}, {"7.", 7},
              {"1e-400", 0}};  // underflows to zero: callers check their own lower bounds
  for (const auto& g : good) {
    double v = -99;
    EXPECT_TRUE(te::parseDecimal(g.text, v)) << g.text;
    EXPECT_DOUBLE_EQ(v, g.value) << g.text;
  }
  for (const char* bad : {"", "-", ".", "e5", "1e", "1e+", "0x10", "0X1p3", "inf", "-infinity", "nan", " 1", "1 ",
                          "1..2", "1e400", "-1e400", "1,5", "١"}) {
    double v = -99;
    EXPECT_FALSE(te::parseDecimal(bad, v)) << bad;
    EXPECT_EQ(v, -99) << bad;
  }
}

TEST(Decimal, FitsFloatStopsAtTheLargestFloat) {
  EXPECT_TRUE(te::fitsFloat(double(FLT_MAX)));
  EXPECT_TRUE(te::fitsFloat(-double(FLT_MAX)));
  EXPECT_TRUE(te::fitsFloat(1e-300));  // tiny values round to zero, harmlessly
  EXPECT_FALSE(te::fitsFloat(3.5e38));
  EXPECT_FALSE(te::fitsFloat(-1e39));
  EXPECT_FALSE(te::fitsFloat(INFINITY));
  EXPECT_FALSE(te::fitsFloat(NAN));
}

}  // namespace
