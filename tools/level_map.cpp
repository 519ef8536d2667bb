// Draws the map of a level from its scene file: the lane seen from the side,
// cut into rows, with the ground and walls by tag, the backdrop pale behind,
// the sections (the scene's root objects) named above, the checkpoints as
// numbered flags, and every mechanism, pursuer and hazard marked and named.
//
//   level_map SCENE.json OUT.png [--row UNITS] [--scale PX] [--list]
//
// --row is the length of lane per row (default 160 units), --scale the pixels
// per unit (8). --list also prints what was found, one line each, by x.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/physics/physics.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/parts.h"
#include "engine/scene/registry.h"

#include <stb_easy_font.h>

namespace {

using te::Vec3;

// Colour with one byte per channel, written into the image in the order r, g, b.
struct Rgb {
  unsigned char r, g, b;
};

// Each cast keeps the low byte of the shifted value, so 0x6b4f32 gives r 0x6b, g 0x4f and b 0x32.
// Bits above the lowest 24 are dropped.
Rgb hex(unsigned v) { return {(unsigned char)(v >> 16), (unsigned char)(v >> 8), (unsigned char)v}; }

struct Image {
  int w, h;
  // Three bytes per pixel, row after row with no padding. This must agree with the channel count
  // of 3 that main hands to writePng.
  std::vector<unsigned char> px;
  // The sizes are widened before they are multiplied, so that a long map at a large scale doesn't
  // overflow int.
  Image(int w_, int h_, Rgb bg) : w(w_), h(h_), px(size_t(w_) * size_t(h_) * 3) {
    for (size_t i = 0; i < px.size(); i += 3) px[i] = bg.r, px[i + 1] = bg.g, px[i + 2] = bg.b;
  }
  // Blends c over the pixel by a and ignores points outside the image. With a = 1 the colour is
  // replaced; with 0.18 a channel at 244 going towards 44 moves by 36, to 208.
  void put(int x, int y, Rgb c, float a = 1) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    unsigned char* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 3];
    p[0] = (unsigned char)(p[0] + (c.r - p[0]) * a);
    p[1] = (unsigned char)(p[1] + (c.g - p[1]) * a);
    p[2] = (unsigned char)(p[2] + (c.b - p[2]) * a);
  }
  // The rectangle is half open: x1 and y1 are not painted, so rectangles that share an edge don't
  // overlap, and one with x1 <= x0 paints nothing. Clipping to the image before the loops keeps a
  // huge rectangle cheap.
  void fill(int x0, int y0, int x1, int y1, Rgb c, float a = 1) {
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x) put(x, y, c, a);
  }
  // A border one pixel thick that stays inside the same half-open rectangle fill would cover. The
  // corners are painted twice, which doesn't show because the colour is opaque.
  void frame(int x0, int y0, int x1, int y1, Rgb c) {
    fill(x0, y0, x1, y0 + 1, c);
    fill(x0, y1 - 1, x1, y1, c);
    fill(x0, y0, x0 + 1, y1, c);
    fill(x1 - 1, y0, x1, y1, c);
  }
  // Text with its top-left corner at (x, y); returns its width.
  int text(int x, int y, const std::string& s, Rgb c, int zoom = 1) {
    static char buffer[80000];
    // The font library takes a writable char pointer, so it gets a copy.
    std::string copy = s;
    // The text is laid out at the origin so that zoom scales it from its own corner; x and y are
    // added afterwards. At 64 bytes a quad the buffer holds 1250 quads, and the library stops when
    // it is full.
    int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buffer, sizeof buffer);
    for (int q = 0; q < quads; ++q) {
      float* v = reinterpret_cast<float*>(buffer + q * 4 * 16);
      // A quad is four vertices of 16 bytes: three floats and a packed colour. Floats 0 and 1 are
      // the first corner and 8 and 9 the third, the one opposite, which is enough for an upright
      // rectangle.
      int qx0 = int(v[0]), qy0 = int(v[1]), qx1 = int(v[8]), qy1 = int(v[9]);
      fill(x + qx0 * zoom, y + qy0 * zoom, x + qx1 * zoom, y + qy1 * zoom, c);
    }
    return stb_easy_font_width(copy.data()) * zoom;
  }
  // Width at zoom 1, measured without drawing, so that main can reserve room for a label before it
  // paints it.
  static int textWidth(const std::string& s) {
    std::string copy = s;
    return stb_easy_font_width(copy.data());
  }
};

// Colours of the lane's surfaces, by the tag the player's probes read.
Rgb tagColour(const std::string& tag) {
  // Built on the first call and kept, since this runs for every box collider in the scene.
  static const std::map<std::string, unsigned> colours = {
      {"chao", 0x6b4f32},         {"chaoconcreto", 0x80808a}, {"parede", 0x4a4a58},
      {"caixa", 0xc89858},        {"caixamov", 0xd0a060},     {"agua", 0x3870d0},
      {"localfurtivoterra", 0x4f8040}, {"localbotao", 0xd03030}, {"localcorda", 0xd0a830},
      {"tropica", 0xb06828},      {"Placa1", 0xe0d020},       {"Placa2", 0xe0d020},
      {"Placa3", 0xe0d020},       {"van", 0x30b0b0},          {"morte", 0xe02020},
      {"letal", 0xe02020},        {"elevador", 0x8080d0},     {"sai", 0x6a6ab0},
      {"cachorro", 0x202020},     {"jogador", 0x2060ff},      {"para", 0xa040c0},
  };
  auto it = colours.find(tag);
  // A tag without an entry gets a neutral grey, so its box still shows on the map.
  return hex(it == colours.end() ? 0x9a9aa0 : it->second);
}

// Something worth a mark on the map.
struct Mark {
  // World units, y up; main turns them into pixels once the rows are laid out.
  float x, y;
  std::string label;
  Rgb colour;
  bool flag = false;  // a checkpoint
};

// Reads an object reference out of a component by the field's registered name. The result is null
// when the type is unknown, the field is missing or of another kind, or the reference itself is
// unset, so callers need one test for all of these.
te::Object* refField(te::Component& c, const std::string& field) {
  const te::TypeInfo* t = te::Registry::global().infoOf(c);
  const te::FieldInfo* f = t ? t->field(field) : nullptr;
  // The kind has to be checked before the cast below, because the address alone carries no type.
  if (!f || f->kind != te::FieldKind::ObjectRef) return nullptr;
  return *static_cast<te::Object**>(f->address(c));
}

// Reads a plain value by its registered name, or gives `otherwise` when there is no such field. T
// must be the exact type the field is stored as, since the cast is not checked against it: hence
// int32_t for "dist" and bool for the flags.
template <class T>
T field(te::Component& c, const std::string& name, T otherwise) {
  const te::TypeInfo* t = te::Registry::global().infoOf(c);
  const te::FieldInfo* f = t ? t->field(name) : nullptr;
  // References and custom fields are not plain values, so they count as absent here.
  if (!f || f->kind == te::FieldKind::ObjectRef || f->kind == te::FieldKind::PartRef ||
      f->kind == te::FieldKind::Custom)
    return otherwise;
  return *static_cast<T*>(f->address(c));
}

// The mechanisms, pursuers, hazards and helpers of the game, as a designer names them.
// Components marked by one label at their own object.
struct PlainMark {
  const char* type;
  const char* label;
  unsigned colour;
};
// A component that needs one fixed label at its own object belongs in this table. One that reads
// fields or marks other objects needs a branch in marksOf.
constexpr PlainMark kPlainMarks[] = {
    {"Ativador", "plate", 0xd0b000},         {"Muralha", "collapsing wall", 0x707070},
    {"AumentaDist", "hard landing", 0xe06020}, {"Escada", "ladder", 0x806040},
    {"SuporteSubir", "ledge climb", 0x806040}, {"Deslize", "slide", 0x806040},
    {"CaixaGrande", "big box", 0xb07030},      {"Animador", "set piece", 0x3080c0},
    {"DistaciaCamera", "wide view", 0x3080c0},
};

// Searches the table from the top and compares the text of the names. Null tells marksOf to try
// its special cases.
const PlainMark* plainMark(const std::string& type) {
  for (const PlainMark& m : kPlainMarks)
    if (type == m.type) return &m;
  return nullptr;
}

// Appends the marks of one object to `out`, first by component and then by tag, so one object can
// give several marks or none.
void marksOf(te::Object& o, std::vector<Mark>& out) {
  Vec3 p = o.position();
  // The place is passed in because many marks belong at an object the component refers to. Depth
  // is dropped, since the map is a side view.
  auto add = [&](const std::string& label, unsigned colour, Vec3 at) { out.push_back({at.x, at.y, label, hex(colour)}); };
  for (const auto& cp : o.components()) {
    te::Component& c = *cp;
    const std::string& type = c.typeName();
    // The table is asked first, so a type listed there never reaches the branches below.
    if (const PlainMark* m = plainMark(type)) {
      add(m->label, m->colour, p);
    } else if (type == "Salvar") {
      // Every marker field the checkpoints component has (save1, save2, ...:
      // the numbers are not all in a row), each flagged with its number.
      for (int n = 1; n <= 99; ++n)
        if (te::Object* m = refField(c, "save" + std::to_string(n))) {
          // The flag stands at the referenced object and its label is the field's number: "save12"
          // gives a flag marked 12.
          Vec3 at = m->position();
          out.push_back({at.x, at.y, std::to_string(n), hex(0x20a040), true});
        }
    } else if (type == "Ativador2") {
      add("plate pair", 0xd0b000, p);
      // The second plate is another object, named by the component, so it gets a mark of its own.
      if (te::Object* other = refField(c, "caixa2")) add("plate pair", 0xd0b000, other->position());
    } else if (type == "AtivarBotao") {
      bool last = field<bool>(c, "ultimagaragem", false), grille = field<bool>(c, "grade", false);
      bool garage = field<bool>(c, "garagem", true);
      // The order decides when several flags are set: the last button wins over the grille, and
      // the grille over the garage. "garagem" defaults to true, so a button without that field
      // reads as a garage button.
      add(last ? "last button" : grille ? "grille button" : garage ? "garage button" : "set-piece button", 0xd03030, p);
    } else if (type == "Andaime") {
      add("scaffold", 0xe08020, p);
      if (te::Object* target = refField(c, "concreto")) add("concrete", 0x707070, target->position());
    } else if (type == "ObjMorte") {
      // The label carries the component's distance, so a value of 5 shows as "lethal r5"; 2 stands
      // in when the field can't be read.
      add("lethal r" + std::to_string(field<int32_t>(c, "dist", 2)), 0xe02020, p);
    } else if (type == "IaCachorro") {
      add("dog", 0x101010, p);
      if (te::Object* wake = refField(c, "ativa")) add("dog wakes", 0x505050, wake->position());
    } else if (type == "IaHumano") {
      add("man", 0x101010, p);
      if (te::Object* wake = refField(c, "ativa")) add("man wakes", 0x505050, wake->position());
      if (te::Object* hit = refField(c, "posacerto")) add("strike", 0x803030, hit->position());
    } else if (type == "Caixa") {
      add(field<bool>(c, "lancada", false) ? "launched box" : "box", 0xb07030, p);
    } else if (type == "Elevador" && o.tag == "jogador") {
      // the player's rider; the elevator itself is marked by its floor
    } else if (type == "GerenteLotes") {
      // n + 4 skips the four letters of "lote", so "lote3" is labelled "lot 3". A name added here
      // must keep that prefix.
      for (const char* n : {"lote1", "lote3", "lote6"})
        if (te::Object* m = refField(c, n)) add(std::string("lot ") + (n + 4), 0x3080c0, m->position());
    } else if (type == "Iluminacao") {
      for (const char* n : {"objdia", "objdia2"})
        if (te::Object* m = refField(c, n)) add("day", 0xc0a020, m->position());
    } else if (type == "Musica") {
      // n + 3 skips "obj" in the same way, so "obj2" becomes "music 2".
      for (const char* n : {"obj1", "obj2", "obj3"})
        if (te::Object* m = refField(c, n)) add(std::string("music ") + (n + 3), 0x3080c0, m->position());
    } else if (type == "Transit" || type == "Rotor" || type == "Rotor1") {
      // background life: not part of the way through
    }
  }
  // Marks by tag come on top of those by component. Here the object also needs a box collider.
  if (o.tag == "para" && o.get<te::BoxCollider>()) add("stop", 0xa040c0, p);
  if (o.tag == "van") add("VAN", 0x208080, p);
  if (o.tag == "elevador") add("elevator", 0x6060c0, p);
  // The rigid body is required as well, so an object that merely carries the player's tag doesn't
  // give another START.
  if (o.tag == "jogador" && o.get<te::RigidBody>()) add("START", 0x2060ff, p);
}

// A rectangle in world units with y up: y0 is the lower edge and y1 the upper. The flags choose
// the drawing: a trigger is outlined, a backdrop is tinted, and the rest is filled solid.
struct Box {
  float x0, y0, x1, y1;
  Rgb colour;
  bool trigger, backdrop;
};

// World-space extents of a box collider or box mesh, seen from the side.
Box extents(const te::Object& o, Vec3 centre, Vec3 size) {
  // The range starts inside out, so the first corner sets all four limits.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i pick the sign on each axis: i = 5 is +x, -y, +z. Eight steps visit
    // every corner once.
    Vec3 corner = centre + 0.5f * Vec3(i & 1 ? size.x : -size.x, i & 2 ? size.y : -size.y, i & 4 ? size.z : -size.z);
    // Corners are transformed before they are measured, so a turned box gives the upright
    // rectangle around it: a 2 by 2 box turned 45 degrees in the picture plane spans about 2.83
    // each way.
    Vec3 w = o.transformPoint(corner);
    x0 = std::min(x0, w.x), x1 = std::max(x1, w.x), y0 = std::min(y0, w.y), y1 = std::max(y1, w.y);
  }
  // Colour and flags are left neutral for the caller to set.
  return {x0, y0, x1, y1, {0, 0, 0}, false, false};
}

struct Section {
  std::string name;
  float x0, x1;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  float rowLength = 160, scale = 8;
  bool list = false;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    // Text that isn't a number reads as 0 and is raised to the lower limit: 20 units for the row
    // and 1 pixel for the scale. The limits also keep the later division by rowLength away from
    // zero.
    if (args[i] == "--row" && i + 1 < args.size()) rowLength = std::max(20.f, float(std::atof(args[++i].c_str())));
    else if (args[i] == "--scale" && i + 1 < args.size()) scale = std::clamp(float(std::atof(args[++i].c_str())), 1.f, 40.f);
    else if (args[i] == "--list") list = true;
    else files.push_back(args[i]);
  }
  if (files.size() != 2) {
    std::fprintf(stderr, "usage: level_map SCENE.json OUT.png [--row UNITS] [--scale PX] [--list]\n");
    return 2;
  }

  // The scene is built as the game builds it, without running a frame.
  auto data = std::filesystem::temp_directory_path() / ("level_map_" + std::to_string(::getpid()));
  tressidor::Options options;
  options.headless = true;
  options.sceneFile = files[0];
  // A folder named after the process keeps two runs apart. Every return below this point removes
  // it first.
  options.dataDir = data.string();
  tressidor::Session session(options);
  std::string error;
  int status = 0;
  if (!session.start(error, status)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::filesystem::remove_all(data);
    return status;
  }
  te::World& world = session.world();

  std::vector<Box> boxes;
  std::vector<Mark> marks;
  std::vector<Section> sections;
  // Extent of the lane, inside out until a solid collider is counted; the test after the loop
  // relies on this.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const auto& op : world.objects()) {
    te::Object& o = *op;
    for (te::BoxCollider* b : o.getAll<te::BoxCollider>()) {
      Box e = extents(o, b->center, b->size);
      e.colour = tagColour(o.tag);
      e.trigger = b->isTrigger;
      Vec3 at = o.position();
      // Depth is judged by the object's own position, not the collider's centre. At z = 5 an
      // object's colliders are left out, but its box meshes still go into the backdrop below.
      if (std::abs(at.z) > 3) continue;
      boxes.push_back(e);
      // Triggers and colliders 2000 units wide or more are still drawn but don't set the size of
      // the map. Counting a ground 5000 units long would ask for over 30 rows at the default
      // length.
      if (!e.trigger && e.x1 - e.x0 < 2000) {
        minX = std::min(minX, e.x0), maxX = std::max(maxX, e.x1);
        minY = std::min(minY, e.y0), maxY = std::max(maxY, e.y1);
      }
    }
    for (te::Mesh* m : o.getAll<te::Mesh>()) {
      if (m->shape != "box" || o.position().z < 3) continue;
      Box e = extents(o, Vec3(0.f), m->size);
      // Mesh colours are fractions, scaled to bytes and cut off, so 0.5 becomes 127.
      e.colour = {uint8_t(m->color.r * 255), uint8_t(m->color.g * 255), uint8_t(m->color.b * 255)};
      e.backdrop = true;
      boxes.push_back(e);
    }
    // Called for each object whatever its depth, so things off the lane are marked too.
    marksOf(o, marks);
  }
  if (minX > maxX) {
    std::fprintf(stderr, "level_map: %s has no lane to draw\n", files[0].c_str());
    std::filesystem::remove_all(data);
    return 1;
  }
  // Sections: root objects whose solid parts span a stretch of the lane.
  for (const auto& op : world.objects()) {
    // Gathers the x range of everything under one root with an explicit stack. The order of the
    // visit doesn't matter, since only the smallest and largest x are kept.
    te::Object& root = *op;
    if (root.parent()) continue;
    float x0 = 1e9f, x1 = -1e9f;
    std::vector<te::Object*> stack{&root};
    while (!stack.empty()) {
      te::Object* o = stack.back();
      stack.pop_back();
      for (te::BoxCollider* b : o->getAll<te::BoxCollider>()) {
        // Skips this collider alone; the object's children are still pushed below.
        if (b->isTrigger || std::abs(o->position().z) > 3) continue;
        Box e = extents(*o, b->center, b->size);
        if (e.x1 - e.x0 > 2000) continue;
        x0 = std::min(x0, e.x0), x1 = std::max(x1, e.x1);
      }
      for (te::Object* c : o->children()) stack.push_back(c);
    }
    // A root under the whole lane (the ground, the lethal zone) is no section.
    if (x1 - x0 >= 6 && x1 - x0 < 0.6f * (maxX - minX)) sections.push_back({root.name, x0, x1});
  }

  // Limits the height of a row: nothing deeper than 8 units under zero, 4 units of headroom above
  // the highest solid, and at most 40 units in all. A lane from -30 to 50 is drawn from -8 to 32.
  minY = std::max(minY, -8.f);
  maxY = std::min(maxY + 4, minY + 40);
  const int margin = 28, labelBand = 64, sectionBand = 18;
  // Rounded down to a multiple of 10 so that grid lines and distances fall on round numbers: -13
  // gives -20.
  const float startX = std::floor(minX / 10) * 10;
  // From -20 to 415 is 435 units, which at 160 a row makes 2.72 and so 3 rows.
  const int rows = int(std::ceil((maxX - startX) / rowLength));
  // From the top a row holds the section names, the stacked labels and then the drawing. 40 units
  // at 8 pixels make 320 + 64 + 18 = 402.
  const int rowH = int((maxY - minY) * scale) + labelBand + sectionBand;
  const int width = int(rowLength * scale) + 2 * margin;
  const int legendH = 40;
  Image img(width, rows * (rowH + margin) + margin + legendH, hex(0xf4f2ee));

  // World x to pixel as seen from one row. An x outside the row gives a pixel outside the margins,
  // which callers clip or test. With startX -20, rows of 160 and scale 8, x = 150 on row 1 lands
  // at 28 + 10 * 8 = 108.
  auto px = [&](float x, int row) { return margin + int((x - startX - float(row) * rowLength) * scale); };
  // Flipped, because pixels count downwards: maxY falls right under the label band and minY at the
  // bottom of the row.
  auto py = [&](float y, int row) { return margin + row * (rowH + margin) + sectionBand + labelBand + int((maxY - y) * scale); };
  // Clamped because a very wide box can start before the first row or end after the last, and the
  // result is used as an index.
  auto rowOf = [&](float x) { return std::clamp(int((x - startX) / rowLength), 0, rows - 1); };

  for (int r = 0; r < rows; ++r) {
    int top = margin + r * (rowH + margin);
    img.fill(margin, top + sectionBand, width - margin, top + rowH, hex(0xe6eaf0));
    // The small allowance keeps the line at the row's right end despite float rounding. That x
    // appears again at the start of the next row.
    for (float x = startX + float(r) * rowLength; x <= startX + float(r + 1) * rowLength + 0.01f; x += 10) {
      int gx = px(x, r);
      img.fill(gx, top + sectionBand, gx + 1, top + rowH, hex(0xd4d8e0));
    }
  }
  // Each box, on every row it reaches: the backdrop first, then the lane.
  for (int pass = 0; pass < 2; ++pass)
    for (const Box& b : boxes) {
      if (b.backdrop != (pass == 0)) continue;
      // A box that crosses a row's end is drawn in pieces. With a break at x = 140, a box from 130
      // to 150 gets its first half at the end of one row and the rest at the start of the next.
      for (int r = rowOf(b.x0); r <= rowOf(b.x1); ++r) {
        int x0 = std::max(px(b.x0, r), margin), x1 = std::min(px(b.x1, r), width - margin);
        // The upper world edge gives the smaller pixel y. Tall boxes may run up into the label
        // band but not into the section names or the row above.
        int y0 = std::max(py(b.y1, r), margin + r * (rowH + margin) + sectionBand);
        int y1 = std::min(py(b.y0, r), margin + r * (rowH + margin) + rowH);
        // Clipping can turn the rectangle inside out, as for a box entirely below the row; there
        // is nothing to draw then.
        if (x1 <= x0 || y1 <= y0) continue;
        if (b.backdrop) img.fill(x0, y0, x1, y1, b.colour, 0.18f);
        else if (b.trigger) img.frame(x0, y0, x1, y1, b.colour);
        else img.fill(x0, y0, x1, y1, b.colour);
      }
    }
  // Sections above their stretch.
  for (size_t i = 0; i < sections.size(); ++i) {
    const Section& s = sections[i];
    // Two colours in turn tell neighbouring stretches apart.
    Rgb c = hex(i % 2 ? 0x405080 : 0x805040);
    for (int r = rowOf(s.x0); r <= rowOf(s.x1); ++r) {
      int top = margin + r * (rowH + margin);
      int x0 = std::max(px(s.x0, r), margin), x1 = std::min(px(s.x1, r), width - margin);
      img.fill(x0, top + sectionBand - 4, x1, top + sectionBand - 1, c);
      // On a row where the section merely continues, its start lies left of the margin, so the
      // name is written once, where the section begins.
      if (px(s.x0, r) >= margin) img.text(x0 + 2, top, s.name, c, 1);
    }
  }
  // Marks, their labels stacked where they would overlap.
  std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.x < b.x; });
  // For each row, the pixel where the last label in each of six lines ends. One number per line is
  // enough because the marks are now sorted by x.
  std::vector<std::vector<int>> labelEnds(size_t(rows), std::vector<int>(6, 0));
  for (const Mark& m : marks) {
    int r = rowOf(m.x);
    // A point far under the lane (a wake-up point hidden underground) is
    // marked at the row's floor.
    int x = px(m.x, r), y = py(std::clamp(m.y, minY, maxY), r);
    // Checkpoints are drawn as a pole and a banner holding the number, and take no line in the
    // label band.
    if (m.flag) {
      img.fill(x, y - 22, x + 2, y, m.colour);
      img.fill(x + 2, y - 22, x + 14, y - 12, m.colour);
      img.text(x + 4, y - 21, m.label, hex(0xffffff));
      continue;
    }
    img.fill(x - 3, y - 3, x + 4, y + 4, m.colour);
    int w = Image::textWidth(m.label);
    int top = margin + r * (rowH + margin) + sectionBand;
    // Takes the first line whose last label ends before this one starts. If a label ends at 146, a
    // mark at x = 120 goes to the next line, while one at 148 can use the same line. The sixth
    // line takes whatever is left, even if it overlaps.
    int slot = 0;
    while (slot < 5 && labelEnds[size_t(r)][size_t(slot)] > x - 2) ++slot;
    labelEnds[size_t(r)][size_t(slot)] = x + w + 6;
    // Six lines of 11 pixels fit the label band: the last starts at 59 of 64.
    int ly = top + 4 + slot * 11;
    // A faint thread ties the label to its mark. When the mark sits too high to leave a gap, the
    // rectangle is empty and nothing is drawn.
    img.fill(x, ly + 9, x + 1, y - 3, m.colour, 0.35f);
    img.text(x + 2, ly, m.label, m.colour);
  }
  // Distances along the lane, under each row.
  for (int r = 0; r < rows; ++r) {
    int bottom = margin + r * (rowH + margin) + rowH;
    for (float x = startX + float(r) * rowLength; x <= startX + float(r + 1) * rowLength + 0.01f; x += 10)
      img.text(px(x, r) + 2, bottom + 2, std::to_string(int(x)), hex(0x8890a0));
  }
  // Legend.
  int lx = margin, ly = rows * (rowH + margin) + margin + 8;
  for (const char* tag : {"chao", "chaoconcreto", "parede", "agua", "localfurtivoterra", "tropica", "localbotao",
                          "localcorda", "Placa1", "elevador", "van", "morte"}) {
    img.fill(lx, ly, lx + 12, ly + 10, tagColour(tag));
    // text returns the width it drew, so each entry starts 12 pixels after the one before, however
    // long the tag is.
    lx += 16 + img.text(lx + 16, ly + 1, tag, hex(0x303030)) + 12;
  }
  img.fill(lx, ly - 2, lx + 2, ly + 12, hex(0x20a040));
  img.fill(lx + 2, ly - 2, lx + 12, ly + 6, hex(0x20a040));
  img.text(lx + 16, ly + 1, "checkpoint", hex(0x303030));

  if (list) {
    for (const Section& s : sections) std::printf("section %-16s %8.1f .. %.1f\n", s.name.c_str(), double(s.x0), double(s.x1));
    // The marks were sorted for drawing, which is what puts this list in order of x.
    for (const Mark& m : marks)
      std::printf("%-10s %-18s x %7.1f  y %5.1f\n", m.flag ? "checkpoint" : "mark", m.label.c_str(), double(m.x),
                  double(m.y));
  }
  // Done before the image is written, so the error return below has nothing left to clean up.
  std::filesystem::remove_all(data);
  if (std::string error; !te::writePng(files[1], img.w, img.h, 3, img.px.data(), error)) {
    std::fprintf(stderr, "level_map: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %d x %d, %d rows of %.0f units, %zu sections, %zu marks\n", files[1].c_str(), img.w, img.h, rows,
              double(rowLength), sections.size(), marks.size());
  return 0;
}
