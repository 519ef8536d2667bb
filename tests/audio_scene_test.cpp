// Sound parts in scene data: what a scene load accepts and refuses, and the
// audio system a run gets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/session.h"
#include "audio_support.h"
#include "engine/audio/sound_library.h"

namespace {

namespace fs = std::filesystem;

// Loads `text` under the file name "cena.json" into a world of its own and returns the refusal
// message. If the load succeeds, the test fails here and the caller gets whatever the load left in
// `error`.
std::string loadError(const std::string& text) {
  auto w = testutil::makeWorld();
  std::string error;
  te::SceneSource src{"cena", "cena.json", text, 0};
  EXPECT_FALSE(w->loadSceneNow(src, error));
  return error;
}

// The line breaks are part of the contract: the component lands on the third line, which is why
// expected messages begin with "cena.json:3". `fields` goes in as raw JSON members, so strings in
// it need their own quotes.
std::string soundObject(const std::string& fields) {
  return "{\"objects\": [\n  {\"name\": \"Som\",\n   \"components\": [{\"type\": \"Sound\", " + fields + "}]}]}";
}

TEST(AudioScene, SoundsThatNameNoRecipeAreRefusedAtLoad) {
  struct Case {
    std::string fields, expected;
  } cases[] = {
      {R"("clip": "passos_de_la")",
       "cena.json:3: object 'Som': component 'Sound': field 'clip': no sound named 'passos_de_la' (no recipe "
       "sounds/passos_de_la.json)"},
      {R"("loop": false)", "field 'clip': empty"},
      {R"("clip": "../prefabs/SandboxBase")", "field 'clip': '../prefabs/SandboxBase' is not a plain clip name"},
      {R"("clip": "pulo", "volume": -1)", "field 'volume': must be between 0 and 4"},
  };
  // Cases match by substring. The first one pins the whole path from file to field, the others
  // just the part that differs.
  for (const Case& c : cases) {
    std::string error = loadError(soundObject(c.fields));
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error << "\nwanted: " << c.expected;
  }
}

TEST(AudioScene, KnownClipsLoadWithTheirFields) {
  audiotest::AudioWorld w;
  w.load(soundObject(R"("clip": "cachorro_late", "loop": false, "volume": 0.7)"));
  te::Sound& s = w.sound("Som");
  EXPECT_EQ(s.clip, "cachorro_late");
  EXPECT_FALSE(s.loop);
  EXPECT_FLOAT_EQ(s.volume, 0.7f);
  EXPECT_TRUE(s.playing()) << "active at load: plays from the first frame";
}

// An asset folder of its own, with a broken recipe in it.
class BrokenRecipeFolder : public ::testing::Test {
 protected:
  // The asset root is shared by the whole process, so it is saved here and put back in TearDown.
  // The process id in the folder name keeps test runs at the same time apart.
  void SetUp() override {
    saved_ = te::assetRoot();
    root_ = fs::temp_directory_path() / ("tressidor_audio_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "sounds");
    write("quebrado", "// a recipe with a typo\n{\n  \"layers\": [{\"generator\": \"ruido\", \"duration\": 0.2}]\n}\n");
    // The list and the outer object are left open, so this one fails as JSON before a generator
    // could matter.
    write("truncado", "{\"layers\": [{\"generator\": \"noise\", \"duration\": 0.2}\n");
    write("bom", "{\"layers\": [{\"generator\": \"noise\", \"duration\": 0.2}]}\n");
    te::setAssetRoot(root_.string());
  }
  void TearDown() override {
    te::setAssetRoot(saved_);
    // The overload with an error code does not throw on a file system error, so clean-up cannot
    // fail the test.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void write(const std::string& name, const std::string& text) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // recipe is complete on disk when write() returns.
    std::ofstream(root_ / "sounds" / (name + ".json")) << text;
  }
  std::string saved_;
  fs::path root_;
};

TEST_F(BrokenRecipeFolder, RecipeFaultsAreSceneLoadErrorsNamingTheRecipe) {
  std::string error = loadError(soundObject(R"("clip": "quebrado")"));
  EXPECT_NE(error.find("cena.json:3: object 'Som': component 'Sound': field 'clip': sounds/quebrado.json:3: layer 1: "
                       "field 'generator': unknown generator 'ruido'"),
            std::string::npos)
      << error;
  error = loadError(soundObject(R"("clip": "truncado")"));
  EXPECT_NE(error.find("field 'clip': sounds/truncado.json:"), std::string::npos) << error;
  EXPECT_NE(error.find("syntax error"), std::string::npos) << error;

  // The sound recipe beside the broken ones loads and plays, so the refusals above come from the
  // recipes and not from the folder.
  audiotest::AudioWorld w;
  w.load(soundObject(R"("clip": "bom")"));
  w.frame();
  EXPECT_EQ(w.audio->playingCount(), 1);
}

TEST(AudioScene, HeadlessSessionsMixWithoutADevice) {
  fs::path dir = fs::temp_directory_path() / ("tressidor_audio_session_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "cena.json") << soundObject(R"("clip": "musica_noite")");
  tressidor::Options o;
  o.headless = true;
  o.sceneFile = (dir / "cena.json").string();
  o.dataDir = (dir / "data").string();
  o.frames = 3;
  tressidor::Session s(o);
  // Set before start(), with the opposite of what is expected, so that the Null result below shows
  // headless overriding an explicit request.
  s.setAudioBackend(te::AudioBackend::Device);  // headless wins
  std::string error;
  int status = -1;
  ASSERT_TRUE(s.start(error, status)) << error;
  ASSERT_NE(s.audio(), nullptr);
  EXPECT_EQ(s.audio()->requestedBackend(), te::AudioBackend::Null);
  EXPECT_FALSE(s.audio()->deviceOpen());
  EXPECT_EQ(s.runHeadless(), 0);
  // One sound counts as playing although no frame has been mixed: the count tells what is active,
  // not what was heard.
  EXPECT_EQ(s.audio()->playingCount(), 1);
  EXPECT_EQ(s.audio()->framesMixed(), 0u) << "nothing pulls the null backend on its own";
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
