// Walking a menu with the arrows (a controller's pad stands for them): only
// the buttons above the topmost backdrop take the focus, Return presses the
// focused one, and during play the arrows reach no button at all.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "support.h"

namespace {

// Every button in the scene aims at this one component. A handler leaves its own word in last, so
// a test can tell which button was pressed, and an empty string means no handler has run since the
// last reset.
class Contador : public te::Component {
 public:
  std::string last;
  void Um() { last = "um"; }
  void Dois() { last = "dois"; }
  void Tres() {
    last = "tres";
    // The word in last keeps only the latest handler, so a press of Tres followed by another
    // button's would be hidden there. The count still shows it.
    ++tresPressed;
  }
  int tresPressed = 0;
  void Baixo() { last = "baixo"; }
};

// Three buttons in a column over a backdrop, one more under it.
std::string scene(bool backdrop) {
  // Layers decide what lies under the backdrop: Baixo is on 1, Fundo on 5, the column on 6. Screen
  // y grows upward, so Um at 500 is the top of the column and Tres at 260 the bottom. Without a
  // backdrop Fundo still exists but is inactive.
  return std::string(R"({"objects": [
    {"name": "Alvo", "components": [{"type": "Contador"}]},
    {"name": "Baixo", "components": [{"type": "Image", "position": [640, 100], "size": [200, 80], "layer": 1},
      {"type": "Button", "target": "@Alvo", "component": "Contador", "handler": "Baixo", "key": "Escape"}]},
    {"name": "Fundo", "active": )") + (backdrop ? "true" : "false") + R"(, "components": [{"type": "Image", "fullScreen": true, "layer": 5}]},
    {"name": "Um", "components": [{"type": "Image", "position": [640, 500], "size": [300, 80], "layer": 6},
      {"type": "Button", "target": "@Alvo", "component": "Contador", "handler": "Um"}]},
    {"name": "Dois", "components": [{"type": "Image", "position": [640, 380], "size": [300, 80], "layer": 6},
      {"type": "Button", "target": "@Alvo", "component": "Contador", "handler": "Dois"}]},
    {"name": "Tres", "components": [{"type": "Image", "position": [640, 260], "size": [300, 80], "layer": 6},
      {"type": "Button", "target": "@Alvo", "component": "Contador", "handler": "Tres"}]}
  ]})";
}

// Feeds each queued key to a single poll: the queue is emptied there, so a later frame doesn't
// press it again.
struct Keys : te::InputBackend {
  std::vector<te::Key> next;
  void poll(te::InputState& s, double, uint64_t) override {
    for (te::Key k : next) s.pressed[int(k)] = s.held[int(k)] = true;
    next.clear();
  }
};

// A world with only the UI system added here, driven by Keys. The handlers are registered before
// the scene is loaded because its text refers to them by name.
struct Menu {
  std::unique_ptr<te::World> world = testutil::makeWorld();
  te::UiSystem* ui = nullptr;
  Keys keys;
  explicit Menu(bool backdrop) {
    te::Registry::global()
        .add<Contador>("Contador")
        .handler("Um", &Contador::Um)
        .handler("Dois", &Contador::Dois)
        .handler("Tres", &Contador::Tres)
        .handler("Baixo", &Contador::Baixo);
    // The world takes ownership of the system; ui is only a borrowed pointer to it.
    ui = &world->addSystem(std::make_unique<te::UiSystem>());
    world->setInputBackend(&keys);
    testutil::loadText(*world, scene(backdrop));
  }
  // One key and one frame, so what a test reads afterwards is the result of that press alone.
  void press(te::Key k) {
    keys.next = {k};
    world->frame(1.f / 60);
  }
  std::string focus() { return ui->focused() ? ui->focused()->object().name : ""; }
  std::string last() { return world->find("Alvo")->get<Contador>()->last; }
};

}  // namespace

TEST(MenuNavigation, ArrowsWalkTheButtonsAboveTheBackdropAndReturnPresses) {
  Menu m(true);
  m.press(te::Key::Return);
  EXPECT_EQ(m.last(), "") << "nothing has the focus yet";
  m.press(te::Key::Right);
  EXPECT_EQ(m.focus(), "") << "left and right walk the player: they take no focus";
  // Each row is a key and the focus expected after it, and the rows build on each other. The
  // fourth Down stays on Tres because the only button further down, Baixo, is beneath the
  // backdrop.
  const std::pair<te::Key, const char*> walk[] = {
      {te::Key::Down, "Um"},    // the first press takes the topmost
      {te::Key::Down, "Dois"}, {te::Key::Down, "Tres"},
      {te::Key::Down, "Tres"},  // nothing below it above the backdrop
      {te::Key::Up, "Dois"},    {te::Key::Left, "Dois"},
  };
  for (auto [k, expect] : walk) {
    m.press(k);
    EXPECT_EQ(m.focus(), expect) << te::keyName(k);
  }
  m.press(te::Key::Space);
  EXPECT_EQ(m.last(), "dois") << "Space presses the focused button too";
  te::Object* frame = m.world->find("UiFocus");
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->activeInHierarchy());
  // The focused button hidden: the focus and its frame go.
  m.world->find("Dois")->setActive(false);
  // The focus is checked after one more frame, since that is when the UI system gets to see that
  // its button is gone.
  m.world->frame(1.f / 60);
  EXPECT_EQ(m.focus(), "");
  EXPECT_FALSE(frame->activeInHierarchy());
}

TEST(MenuNavigation, DuringPlayTheArrowsReachNoButton) {
  Menu m(false);
  for (te::Key k : {te::Key::Down, te::Key::Down, te::Key::Return}) m.press(k);
  EXPECT_EQ(m.focus(), "");
  EXPECT_EQ(m.last(), "");
}

// The same Escape is sent to both scenes: with Fundo inactive it runs Baixo's handler, with Fundo
// active on layer 5 the button on layer 1 gets nothing.
TEST(MenuNavigation, AKeyReachesNoButtonBeneathABackdrop) {
  for (bool backdrop : {false, true}) {
    Menu m(backdrop);
    m.press(te::Key::Escape);
    EXPECT_EQ(m.last(), backdrop ? "" : "baixo") << "backdrop " << backdrop;
  }
}

TEST(MenuNavigation, AButtonsKeysPressItUnlessAnotherHasTheFocus) {
  Menu m(true);
  // One key string can name several keys, separated by a space.
  m.world->find("Tres")->get<te::Button>()->key = "Space Return";
  for (te::Key k : {te::Key::Return, te::Key::Space}) {
    // Without this reset the second key would pass on the word left by the first.
    m.world->find("Alvo")->get<Contador>()->last = "";
    m.press(k);
    EXPECT_EQ(m.last(), "tres") << te::keyName(k) << ": nothing in focus, so its button";
  }
  m.press(te::Key::Down);
  ASSERT_EQ(m.focus(), "Um");
  Contador& c = *m.world->find("Alvo")->get<Contador>();
  // The loop above has already pressed Tres, so the count restarts here to cover just the Return
  // below. That key belongs to Tres and also presses the focused button, and the focus on Um wins.
  c.tresPressed = 0;
  m.press(te::Key::Return);
  EXPECT_EQ(m.last(), "um") << "the focused button";
  EXPECT_EQ(c.tresPressed, 0) << "and only it";
}
