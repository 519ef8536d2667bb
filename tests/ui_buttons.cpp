// Buttons: a tap or click released on a button's image calls the handler
// bound in the scene data; taps elsewhere, on hidden or non-interactable
// buttons, or on an image lying over the button call nothing.
#include <gtest/gtest.h>

#include "engine/input/scripted_input.h"
#include "engine/ui/ui.h"
#include "support.h"

namespace {

// The receiving end of the buttons under test: presses counts the calls to Aperta, and last tells
// which of the other two handlers ran, or with what argument.
class UiProbe : public te::Component {
 public:
  int32_t presses = 0;
  std::string last;
  void Aperta() { ++presses; }
  void Outro() { last = "Outro"; }
  void Com(const std::string& a) { last = a; }
};

// The names given here are the ones the scene text uses to find the type and its handlers. It runs
// once for every Fixture, so the registry has to accept the same type again.
void registerProbe() {
  te::Registry::global()
      .add<UiProbe>("UiProbe")
      .field("presses", &UiProbe::presses)
      .handler("Aperta", &UiProbe::Aperta)
      .handler("Outro", &UiProbe::Outro)
      .handler("Com", &UiProbe::Com);
}

// A canvas at 1280x720 with one round button at (200, 150), 100 px across.
const char* kScene = R"({
  "objects": [
    {"name": "Target", "components": [{"type": "UiProbe"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}], "children": [
      {"name": "Botao", "components": [
        {"type": "Image", "position": [200, 150], "size": [100, 100], "shape": "round"},
        {"type": "Button", "target": "@Target", "component": "UiProbe", "handler": "Aperta"}
      ]},
      {"name": "Cima", "active": false, "components": [
        {"type": "Image", "position": [200, 150], "size": [40, 40], "layer": 3}
      ]},
      {"name": "Canto", "components": [
        {"type": "Image", "anchor": [1, 1], "position": [-50, -50], "size": [60, 60]},
        {"type": "Button", "target": "@Target", "component": "UiProbe", "handler": "Com", "argument": "canto"}
      ]}
    ]}
  ]
})";

// The probe must be registered before the scene text is loaded, because the loader looks up
// UiProbe by name.
struct Fixture {
  std::unique_ptr<te::World> world = testutil::makeWorld();
  te::ScriptedInput script;
  UiProbe* probe = nullptr;

  explicit Fixture(float w = 1280, float h = 720) {
    registerProbe();
    world->addSystem(std::make_unique<te::UiSystem>());
    testutil::loadText(*world, kScene);
    probe = world->find("Target")->get<UiProbe>();
    script.screenWidth = w;
    script.screenHeight = h;
    // The scaling test asks for screen positions before any frame has run, so the world's input
    // needs the size already at this point.
    world->input().screenWidth = w;
    world->input().screenHeight = h;
    world->setInputBackend(&script);
  }
  // The default 15 frames cover 0.25 s, enough for the script times used here, which end at 0.1 s.
  // A failed ASSERT leaves only this function, and the calling test goes on.
  void play(const std::string& text, int frames = 15) {
    std::vector<te::ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(te::parseScript(text, "test", events, error)) << error;
    script.setEvents(events);
    testutil::run(*world, frames);
  }
};

struct TapCase {
  const char* name;
  const char* script;
  int presses;
};

class ButtonTap : public ::testing::TestWithParam<TapCase> {};

TEST_P(ButtonTap, CallsTheHandlerOnlyWhenReleasedOnTheButton) {
  Fixture f;
  f.play(GetParam().script);
  EXPECT_EQ(f.probe->presses, GetParam().presses);
}

// The button has a radius of 50 around (200, 150): x 249 is 49 away and counts, while y 95 is 55
// away and misses. The point of release decides, so TouchDraggedOn counts although the finger went
// down at (600, 400). Each finger is followed by its own id, which gives two presses for two
// fingers.
INSTANTIATE_TEST_SUITE_P(
    Ui, ButtonTap,
    ::testing::Values(TapCase{"ClickInside", "0 click 210 160\n", 1},
                      TapCase{"ClickOnTheEdge", "0 click 249 150\n", 1},
                      TapCase{"ClickOutside", "0 click 300 150\n", 0},
                      TapCase{"ClickBelow", "0 click 200 95\n", 0},
                      TapCase{"TouchUpInside", "0 touch 3 down 190 140\n0.05 touch 3 up\n", 1},
                      // Released where it went down counts; released elsewhere it does not.
                      TapCase{"TouchDraggedOff", "0 touch 3 down 190 140\n0.03 touch 3 move 600 400\n0.05 touch 3 up\n", 0},
                      TapCase{"TouchDraggedOn", "0 touch 3 down 600 400\n0.03 touch 3 move 200 150\n0.05 touch 3 up\n", 1},
                      TapCase{"HeldDoesNotRepeat", "0 touch 1 down 200 150\n", 0},
                      TapCase{"TwoFingersTwoTaps", "0 touch 1 down 200 150\n0 touch 2 down 220 150\n0.05 touch 1 up\n0.05 touch 2 up\n", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Each block builds its own Fixture, so neither the press count nor a changed object carries over
// to the next.
TEST(Ui, HiddenDisabledOrCoveredButtonsIgnoreTaps) {
  {
    Fixture f;
    f.world->find("Canvas/Botao")->setActive(false);
    f.play("0 click 200 150\n");
    EXPECT_EQ(f.probe->presses, 0) << "a hidden button";
  }
  {
    Fixture f;
    f.world->find("Canvas/Botao")->get<te::Button>()->interactable = false;
    f.play("0 click 200 150\n");
    EXPECT_EQ(f.probe->presses, 0) << "a button that is not interactable";
  }
  {
    Fixture f;
    f.world->find("Canvas/Botao")->get<te::Button>()->setEnabled(false);
    f.play("0 click 200 150\n");
    EXPECT_EQ(f.probe->presses, 0) << "a disabled button part";
  }
  {
    Fixture f;
    f.world->find("Canvas/Cima")->setActive(true);
    // The covering image is 40 px wide and reaches from x 180 to 220. The second tap at 240 clears
    // it but is only 40 from the button's centre, inside the radius of 50.
    f.play("0 click 200 150\n0.1 click 240 150\n");
    EXPECT_EQ(f.probe->presses, 1) << "the image on top takes the first tap; the second lands beside it";
  }
  {
    Fixture f;
    te::Object* cima = f.world->find("Canvas/Cima");
    cima->setActive(true);
    cima->get<te::Image>()->blocksTaps = false;
    f.play("0 click 200 150\n");
    EXPECT_EQ(f.probe->presses, 1) << "an image that lets taps through";
  }
}

TEST(Ui, TopmostOfOverlappingButtonsWins) {
  Fixture f;
  te::Object* cima = f.world->find("Canvas/Cima");
  cima->setActive(true);
  // The button is added at run time, so its target is set as an object pointer instead of an "@"
  // path. The component and handler are still found by name.
  auto& b = cima->add<te::Button>();
  b.target = f.world->find("Target");
  b.component = "UiProbe";
  b.handler = "Outro";
  f.play("0 click 200 150\n");
  // Both buttons contain the tapped point, so a zero here shows that the tap is not passed on to
  // the one underneath.
  EXPECT_EQ(f.probe->presses, 0);
  EXPECT_EQ(f.probe->last, "Outro");
}

TEST(Ui, CanvasScalesPositionsSizesAndAnchors) {
  // Twice the reference resolution: everything doubles, the corner anchor follows the corner.
  Fixture f(2560, 1440);
  te::Image* img = f.world->find("Canvas/Botao")->get<te::Image>();
  EXPECT_FLOAT_EQ(img->screenPosition().x, 400.f);
  EXPECT_FLOAT_EQ(img->screenPosition().y, 300.f);
  te::Vec2 lo, hi;
  img->rect(2560, 1440, lo, hi);
  EXPECT_FLOAT_EQ(hi.x - lo.x, 200.f);
  // The first button's centre is now (400, 300) and its radius 100, so x 480 is 80 away and
  // inside. The corner button's offset of 50 doubles to 100, which puts its centre at (2460,
  // 1340).
  f.play("0 click 480 300\n0.1 click 2460 1340\n");
  EXPECT_EQ(f.probe->presses, 1) << "inside the doubled button, outside the reference one";
  EXPECT_EQ(f.probe->last, "canto") << "the corner button sits 100 px in from the top-right";
}

TEST(Ui, LocalScaleResizesTheRectangle) {
  Fixture f;
  f.world->find("Canvas/Botao")->setLocalScale(te::Vec3(2.f));
  // At double size the radius is 100, so x 290, 90 from the centre, is inside.
  f.play("0 click 290 150\n");
  EXPECT_EQ(f.probe->presses, 1);
  f.world->find("Canvas/Botao")->setLocalScale(te::Vec3(0.5f));
  // At half size the radius is 25, so x 240, 40 from the centre, misses, though it would hit at
  // full size. The count runs on from the first play, so it stays at 1.
  f.play("0 click 240 150\n");
  EXPECT_EQ(f.probe->presses, 1) << "the half-size button is 50 px across";
}

TEST(Ui, DrawListIsOrderedByLayerThenSceneOrder) {
  Fixture f;
  // Cima stands before Canto in the scene, so scene order alone would put Canto last. Only its
  // layer of 3 moves it to the end of the list, the place of the image drawn on top.
  f.world->find("Canvas/Cima")->setActive(true);
  testutil::run(*f.world, 1);
  te::UiDrawList list = te::collectUi(*f.world);
  ASSERT_EQ(list.images.size(), 3u);
  EXPECT_EQ(list.images.back()->object().name, "Cima");
}

TEST(Ui, SceneDataRefusesUnknownShapesAndAlignments) {
  auto w = testutil::makeWorld();
  // Each scene has a single bad value, so the error can only come from that field. The scenes must
  // fail while loading, so no Fixture and no frame are needed.
  for (const char* bad : {R"({"objects": [{"name": "I", "components": [{"type": "Image", "shape": "oval"}]}]})",
                          R"({"objects": [{"name": "T", "components": [{"type": "TextLabel", "align": "middle"}]}]})",
                          R"({"objects": [{"name": "C", "components": [{"type": "Canvas", "referenceResolution": [0, 720]}]}]})"})
    testutil::expectFieldRefused(*w, bad);
}

}  // namespace
