#include <gtest/gtest.h>

#include "app/registration.h"
#include "engine/scene/registry.h"

namespace {
// Every test starts with the game's types registered and the shared game
// state at its class initial values.
class GameEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { tressidor::registerAllParts(); }
};

class ResetSharedState : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { te::resetSharedState(); }
};
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new GameEnvironment);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetSharedState);
  return RUN_ALL_TESTS();
}
