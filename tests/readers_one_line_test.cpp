// Inputs the fuzzers found: a reader's refusal is one line whatever the file's
// names hold (a key written "ext\nds" once split a rig's message in two).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/animation/rig.h"
#include "engine/audio/recipe.h"
#include "engine/scene/json.h"

namespace {

// Feeds text whose keys and names hold line breaks, a tab and a control character to the rig, clip
// and sound recipe readers, then inspects each refusal. Three lambdas give the readers one
// signature, so a single table drives them all. Each case must be refused with an error that holds
// no raw line break and does hold the expected escaped text.
TEST(ReadersOneLine, NamesWithLineBreaksAndControlCharactersStayOnOneLine) {
  std::string e;
  std::shared_ptr<const te::Rig> humanoid = te::loadRig("humanoid", e);
  ASSERT_TRUE(humanoid) << e;
  auto rig = [&](const std::string& text, std::string& error) {
    te::JsonValue doc;
    te::JsonError je;
    // Returning true means "accepted", so a case that is not valid JSON fails the EXPECT_FALSE
    // below instead of passing as a refusal.
    if (!te::parseJson(text, doc, je)) return error = "bad test input", true;
    te::Rig out;
    return te::parseRig(doc, "r", "r.rig.json", out, error, humanoid.get());
  };
  auto clips = [&](const std::string& text, std::string& error) {
    te::JsonValue doc;
    te::JsonError je;
    if (!te::parseJson(text, doc, je)) return error = "bad test input", true;
    te::ClipLibrary out;
    return te::parseClipLibrary(doc, "c", "c.clips.json", *humanoid, out, error);
  };
  auto recipe = [](const std::string& text, std::string& error) {
    te::SoundRecipe out;
    return te::parseRecipe(text, "s.json", out, error);
  };
  const struct {
    const char* name;
    std::function<bool(const std::string&, std::string&)> read;
    const char* text;
    // Part of the expected error, with the escapes spelt out: \\t here is a backslash and a t, not
    // a tab.
    const char* says;
  } cases[] = {
      // The fuzzer's own find, cut down.
      {"rig key", rig, "{\n  \"ext\\nds\": \"humanoid\", \"joints\": []}", "r.rig.json:2: unknown key 'ext\\nds'"},
      {"rig joint", rig, "{\"joints\": [{\"name\": \"a\\tb\\u0001\", \"colour\": 1}]}", "joint 'a\\tb\\x01'"},
      {"clip name", clips, "{\"rig\": \"humanoid\", \"clips\": {\"x\\ny\": {\"bogus\": 1}}}", "x\\ny"},
      {"recipe key", recipe, "{\"layers\": [{\"generator\": \"noise\", \"ga\\nin\": 1}]}", "ga\\nin"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(c.read(c.text, error)) << c.name;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace

namespace {

// A rig file is outside data: past its joint limit it is refused at the line
// of the first joint too many, however the joints come (its own, or on top of
// the rig it extends).
TEST(ReadersLimits, ARigHasAtMostItsJointLimit) {
  std::string e;
  std::shared_ptr<const te::Rig> humanoid = te::loadRig("humanoid", e);
  ASSERT_TRUE(humanoid) << e;
  // Joints j<from> .. on lines of their own, each under the one before; from
  // 1 on, the rig extends the humanoid and the first hangs from its hips.
  auto chain = [](int from, int n) {
    std::string s = from > 0 ? "{\"extends\": \"humanoid\", \"joints\": [" : "{\"joints\": [";
    for (int i = from; i < from + n; ++i)
      s += std::string(i > from ? ",\n" : "\n") + "{\"name\": \"j" + std::to_string(i) + "\"" +
           (i > 0 ? ", \"parent\": \"" + (i == from ? std::string("hips") : "j" + std::to_string(i - 1)) + "\"" : "") + "}";
    return s + "]}";
  };
  const int inherited = int(humanoid->joints.size());
  const struct {
    const char* name;
    std::string text;
    const te::Rig* base;
    bool ok;
  } cases[] = {
      {"at the limit", chain(0, te::kMaxRigJoints), nullptr, true},
      {"one past it", chain(0, te::kMaxRigJoints + 1), nullptr, false},
      {"extending up to it", chain(1, te::kMaxRigJoints - inherited), humanoid.get(), true},
      {"extending past it", chain(1, te::kMaxRigJoints - inherited + 1), humanoid.get(), false},
  };
  for (const auto& c : cases) {
    te::JsonValue doc;
    te::JsonError je;
    ASSERT_TRUE(te::parseJson(c.text, doc, je)) << je.message;
    te::Rig out;
    std::string error;
    EXPECT_EQ(te::parseRig(doc, "r", "r.rig.json", out, error, c.base), c.ok) << c.name << ": " << error;
    if (c.ok) {
      EXPECT_EQ(int(out.joints.size()), te::kMaxRigJoints) << c.name;
    } else {
      // The first joint too many stands on the last line.
      const int lastLine = 1 + int(std::count(c.text.begin(), c.text.end(), '\n'));
      EXPECT_EQ(error, "r.rig.json:" + std::to_string(lastLine) + ": a rig has at most " +
                           std::to_string(te::kMaxRigJoints) + " joints")
          << c.name;
    }
  }
}

}  // namespace
