/*
 * Tells the scene registry which fields each UI part takes from a scene and which values it
 * refuses, and connects button presses to the handlers in that same registry. Each validator
 * writes a message that names the field and returns false on the first bad value it meets. A
 * button's binding is resolved here once to check it, and again by name at each press.
 */
#include "engine/ui/register_ui.h"

#include "engine/core/input_state.h"
#include "engine/scene/registry.h"
#include "engine/ui/button_handlers.h"
#include "engine/ui/ui.h"

namespace te {

namespace {
// Buttons call the handlers their target's type registered.
class RegistryHandlers : public ButtonHandlers {
 public:
  explicit RegistryHandlers(const Registry& r) : registry_(r) {}
  bool call(Component& target, std::string_view handler, const std::string& argument) override {
    return registry_.invoke(target, handler, argument, nullptr);
  }

 private:
  const Registry& registry_;
};
}  // namespace

void registerUi(Registry& r) {
  // Static because setButtonHandlers keeps only a pointer to it. It is built on the first call and
  // holds a reference to that call's registry, which therefore has to outlive the last button
  // press.
  static RegistryHandlers handlers(r);
  setButtonHandlers(&handlers);
  r.add<Canvas>("Canvas")
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("match", &Canvas::match)
      .validate([](Canvas& c, std::string& e) {
        // The negated form refuses NaN as well, since a comparison with NaN is false; `x < 1 || y
        // < 1` would let it through.
        if (!(c.referenceResolution.x >= 1 && c.referenceResolution.y >= 1)) {
          e = "field 'referenceResolution': width and height of at least 1";
          return false;
        }
        return true;
      });

  r.add<Image>("Image")
      .field("position", &Image::position)
      .field("anchor", &Image::anchor)
      .field("size", &Image::size)
      .field("color", &Image::color)
      .field("shape", &Image::shape)
      .field("glyph", &Image::glyph)
      .field("glyphColor", &Image::glyphColor)
      .field("fullScreen", &Image::fullScreen)
      .field("layer", &Image::layer)
      .field("blocksTaps", &Image::blocksTaps)
      .validate([](Image& i, std::string& e) {
        if (i.shape != "square" && i.shape != "round") {
          e = "field 'shape': unknown shape '" + i.shape + "' (square, round)";
          return false;
        }
        return true;
      });
  r.add<TextLabel>("TextLabel")
      .field("text", &TextLabel::text)
      .field("position", &TextLabel::position)
      .field("anchor", &TextLabel::anchor)
      .field("fontSize", &TextLabel::fontSize)
      .field("color", &TextLabel::color)
      .field("align", &TextLabel::align)
      .field("layer", &TextLabel::layer)
      .field("case", &TextLabel::letterCase)
      .validate([](TextLabel& t, std::string& e) {
        if (t.align != "left" && t.align != "center" && t.align != "right") {
          e = "field 'align': left, center or right";
          return false;
        }
        // Empty is accepted and means the text is shown as written.
        if (!t.letterCase.empty() && t.letterCase != "capital" && t.letterCase != "sentence") {
          e = "field 'case': capital or sentence";
          return false;
        }
        if (!(t.fontSize > 0 && t.fontSize <= 512)) {
          e = "field 'fontSize': pixels above 0, at most 512";
          return false;
        }
        return true;
      });
  // The button validator keeps this pointer and may run after this function has returned, so the
  // registry must still exist at that time.
  const Registry* reg = &r;
  r.add<Button>("Button")
      .field("target", &Button::target)
      .field("component", &Button::component)
      .field("handler", &Button::handler)
      .field("argument", &Button::argument)
      .field("interactable", &Button::interactable)
      .field("key", &Button::key)
      .field("takesFocus", &Button::takesFocus)
      .validate([reg](Button& b, std::string& e) {
        std::vector<std::string> keys;
        std::string bad;
        // Checked before the target, so a button bound to nothing still has its key names
        // verified.
        if (!buttonKeys(b.key, keys, &bad)) {
          e = "field 'key': unknown key '" + bad + "'";
          return false;
        }
        if (!b.target) return true;  // an unbound button does nothing
        // Same lookup as in Button::press, where a name that does not resolve only makes the press
        // return false; here it gets a message.
        Component* c = b.target->getByTypeName(b.component);
        if (!c) {
          e = "field 'component': object '" + b.target->name + "' has no component '" + b.component + "'";
          return false;
        }
        const TypeInfo* t = reg->infoOf(*c);
        if (!t || !t->handler(b.handler)) {
          e = "field 'handler': component '" + b.component + "' has no handler '" + b.handler + "'";
          return false;
        }
        return true;
      });
}

}  // namespace te
