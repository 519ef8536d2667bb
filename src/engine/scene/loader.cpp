#include "engine/scene/loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <unordered_set>

#include "engine/core/numbers.h"
#include "engine/scene/registry.h"

#ifndef TRESSIDOR_ASSETS
#define TRESSIDOR_ASSETS "assets"
#endif

namespace te {

namespace {
std::string& assetRootStorage() {
  static std::string root = [] {
    const char* env = std::getenv("TRESSIDOR_ASSETS");
    return std::string(env && *env ? env : TRESSIDOR_ASSETS);
  }();
  return root;
}
}  // namespace

const std::string& assetRoot() { return assetRootStorage(); }
void setAssetRoot(std::string root) { assetRootStorage() = std::move(root); }

bool readTextFile(const std::string& path, std::string& out, std::string* why) {
  auto refuse = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return refuse(errno == ENOENT ? "no such file" : std::string("cannot open: ") + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    bool folder = S_ISDIR(st.st_mode);
    ::close(fd);
    return refuse(folder ? "is a folder, not a file" : "is not a regular file");
  }
  if (st.st_size > off_t(kMaxTextFile)) {
    ::close(fd);
    return refuse("is larger than " + std::to_string(kMaxTextFile >> 20) + " MB");
  }
  std::string text;
  text.resize(size_t(st.st_size));
  size_t done = 0;
  bool ok = true;
  // Read no more than the size seen: a file that grows meanwhile is cut there.
  while (done < text.size()) {
    ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    done += size_t(n);
  }
  ::close(fd);
  if (!ok) return refuse("cannot be read");
  text.resize(done);
  out = std::move(text);
  return true;
}

namespace {

constexpr int kMaxPrefabDepth = 16;

struct Scope {
  std::map<std::string, Object*, std::less<>> roots;
  Scope* parent = nullptr;
};

struct Place {
  Place() = default;
  Place(std::string f, int l, std::string o = "") : file(std::move(f)), line(l), object(std::move(o)) {}
  std::string file;
  int line = 0;
  std::string object, component, field;
  std::string text(const std::string& what) const {
    std::string s = file + ":" + std::to_string(line) + ":";
    if (!object.empty()) s += " object '" + object + "':";
    if (!component.empty()) s += " component '" + component + "':";
    if (!field.empty()) s += " field '" + field + "':";
    return s + " " + what;
  }
};

struct PendingRef {
  Component* component;
  const FieldInfo* field;
  std::string path;
  Scope* scope;
  Place place;
};

struct PendingParent {
  Object* object;
  std::string path;
  Scope* scope;
  Place place;
};

class Builder {
 public:
  Builder(const Registry& r, std::string& error) : reg_(r), error_(error) {}

  bool scene(const JsonValue& doc, const std::string& file, SceneBuild& out) {
    if (!doc.isObject()) return fail({file, doc.line}, "a scene is an object with an \"objects\" list");
    for (const auto& [k, v] : doc.members)
      if (k != "objects" && k != "settings")
        return fail({file, v.line}, "unknown key '" + k + "' (expected \"objects\" or \"settings\")");
    const JsonValue* objs = doc.find("objects");
    if (!objs || !objs->isArray()) return fail({file, doc.line}, "a scene needs an \"objects\" list");
    if (const JsonValue* s = doc.find("settings")) {
      if (!s->isObject()) return fail({file, s->line}, "\"settings\" must be an object");
      out.settings = *s;
    }
    scopes_.push_back(std::make_unique<Scope>());
    Scope* sceneScope = scopes_.back().get();
    if (!list(*objs, nullptr, sceneScope, file, 0)) return false;
    if (!finish()) return false;
    out.objects = std::move(objects_);
    return true;
  }

 private:
  const Registry& reg_;
  std::string& error_;
  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<std::unique_ptr<Scope>> scopes_;
  std::vector<PendingRef> refs_;
  std::vector<PendingParent> parents_;
  std::vector<std::pair<Component*, Place>> built_;
  std::vector<std::string> prefabStack_;
  std::map<std::string, JsonValue> prefabCache_;
  std::map<Object*, Place> origin_;

  bool fail(const Place& p, const std::string& what) {
    if (error_.empty()) error_ = oneLine(p.text(what));
    return false;
  }

  Object* newObject(const std::string& name) {
    objects_.push_back(std::make_unique<Object>(name));
    return objects_.back().get();
  }

  bool list(const JsonValue& items, Object* parent, Scope* scope, const std::string& file, int depth) {
    for (const JsonValue& e : items.items) {
      if (!e.isObject()) return fail({file, e.line}, "each object is written as { ... }");
      Object* made = nullptr;
      if (e.find("prefab")) {
        if (!instance(e, parent, scope, file, depth, made)) return false;
      } else {
        if (!object(e, parent, scope, file, depth, made)) return false;
      }
    }
    return true;
  }

  static bool vecN(const JsonValue& v, int n, float* out) {
    if (!v.isArray() || int(v.items.size()) != n) return false;
    for (int i = 0; i < n; ++i)
      if (!readFloat(v.items[i], out[i])) return false;
    return true;
  }

  // A number that no 32-bit float holds is refused wherever it stands, with
  // the line of the number itself.
  bool floatRange(const JsonValue& v, Place at) {
    const JsonValue* bad = findBeyondFloat(v);
    if (!bad) return true;
    at.line = bad->line;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%g", bad->number);
    return fail(at, std::string(buf) + " is beyond the range of a 32-bit float");
  }

  static std::string beyondLimit(float v) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%g is beyond %g either way", double(v), kSceneLimit);
    return buf;
  }

  // A transform value is refused beyond the scene limit.
  bool withinLimit(const float* f, int n, const std::string& key, const Place& at) {
    for (int i = 0; i < n; ++i)
      if (std::fabs(f[i]) > kSceneLimit) return fail(at, "\"" + key + "\": " + beyondLimit(f[i]));
    return true;
  }

  bool transformKey(Object* o, const std::string& k, const JsonValue& v, const Place& at) {
    float f[3];
    if ((k == "position" || k == "rotation" || k == "scale") && !floatRange(v, at)) return false;
    if (k == "position") {
      if (!vecN(v, 3, f)) return fail(at, "\"position\" must be [x, y, z]");
      if (!withinLimit(f, 3, k, at)) return false;
      o->setLocalPosition(Vec3(f[0], f[1], f[2]));
    } else if (k == "rotation") {
      if (!vecN(v, 3, f)) return fail(at, "\"rotation\" must be [x, y, z] in degrees");
      if (!withinLimit(f, 3, k, at)) return false;
      o->setLocalRotation(eulerDegrees(Vec3(f[0], f[1], f[2])));
    } else if (k == "scale") {
      if (readFloat(v, f[0])) {
        f[1] = f[2] = f[0];
      } else if (!vecN(v, 3, f)) {
        return fail(at, "\"scale\" must be [x, y, z] or a number");
      }
      if (!withinLimit(f, 3, k, at)) return false;
      o->setLocalScale(Vec3(f[0], f[1], f[2]));
    } else if (k == "tag") {
      if (!v.isString()) return fail(at, "\"tag\" must be a string");
      o->tag = v.string;
    } else if (k == "active") {
      if (!v.isBool()) return fail(at, "\"active\" must be true or false");
      o->setActive(v.boolean);
    } else {
      return false;
    }
    return true;
  }

  // Keys shared by plain objects, instances and overrides.
  bool commonKey(Object* o, const std::string& k, const JsonValue& v, Scope* scope, const std::string& file,
                 int depth, bool& handled, bool merge = false) {
    handled = true;
    Place at{file, v.line, o->name};
    if (k == "position" || k == "rotation" || k == "scale" || k == "tag" || k == "active")
      return transformKey(o, k, v, at);
    if (k == "parent") {
      if (!v.isString() || v.string.empty()) return fail(at, "\"parent\" must name an object: \"@Path\"");
      std::string p = v.string[0] == '@' ? v.string.substr(1) : v.string;
      parents_.push_back({o, p, scope, at});
      return true;
    }
    if (k == "children") {
      if (!v.isArray()) return fail(at, "\"children\" must be a list of objects");
      return list(v, o, scope, file, depth);
    }
    if (k == "components") {
      if (!v.isArray()) return fail(at, "\"components\" must be a list");
      for (const JsonValue& c : v.items)
        if (!component(o, c, scope, file, merge)) return false;
      return true;
    }
    handled = false;
    return true;
  }

  bool object(const JsonValue& e, Object* parent, Scope* scope, const std::string& file, int depth, Object*& made) {
    const JsonValue* name = e.find("name");
    if (!name || !name->isString() || name->string.empty())
      return fail({file, e.line}, "every object needs a \"name\"");
    if (name->string.find('/') != std::string::npos || name->string[0] == '@')
      return fail({file, name->line, name->string}, "a name may not contain '/' or start with '@'");
    Object* o = newObject(name->string);
    origin_[o] = Place{file, name->line, name->string};
    made = o;
    if (parent) o->setParent(parent, false);
    else scope->roots.emplace(o->name, o);
    // Transform first, so children see their parent's final placement.
    for (const auto& [k, v] : e.members) {
      if (k == "name") continue;
      if (k == "children" || k == "components") continue;
      bool handled;
      if (!commonKey(o, k, v, scope, file, depth, handled)) return false;
      if (!handled) return fail({file, v.line, o->name}, "unknown key '" + k + "'");
    }
    for (const char* k : {"components", "children"}) {
      if (const JsonValue* v = e.find(k)) {
        bool handled;
        if (!commonKey(o, k, *v, scope, file, depth, handled)) return false;
      }
    }
    return true;
  }

  bool loadPrefab(const std::string& name, const Place& at, const JsonValue*& doc, std::string& path) {
    if (!isPlainAssetName(name, 128)) return fail(at, "\"prefab\" must be a plain name such as \"Player\"");
    path = assetRoot() + "/prefabs/" + name + ".json";
    auto it = prefabCache_.find(path);
    if (it == prefabCache_.end()) {
      std::string text;
      if (!readTextFile(path, text)) return fail(at, "no prefab named '" + name + "'");
      JsonValue v;
      JsonError je;
      if (!parseJson(text, v, je)) return fail({path, je.line}, "syntax error: " + je.message);
      it = prefabCache_.emplace(path, std::move(v)).first;
    }
    doc = &it->second;
    return true;
  }

  bool instance(const JsonValue& e, Object* parent, Scope* scope, const std::string& file, int depth,
                Object*& made) {
    const JsonValue* pf = e.find("prefab");
    Place at{file, pf->line};
    if (const JsonValue* n = e.find("name"); n && n->isString()) at.object = n->string;
    if (!pf->isString()) return fail(at, "\"prefab\" must be a name");
    if (depth >= kMaxPrefabDepth) return fail(at, "prefabs are nested too deep");
    for (const auto& n : prefabStack_)
      if (n == pf->string) return fail(at, "prefab '" + pf->string + "' contains itself");
    const JsonValue* doc = nullptr;
    std::string path;
    if (!loadPrefab(pf->string, at, doc, path)) return false;
    if (!doc->isObject()) return fail({path, doc->line}, "a prefab is an object with an \"objects\" list");
    for (const auto& [k, v] : doc->members)
      if (k != "objects") return fail({path, v.line}, "unknown key '" + k + "' (a prefab has only \"objects\")");
    const JsonValue* objs = doc->find("objects");
    if (!objs || !objs->isArray() || objs->items.size() != 1)
      return fail({path, doc->line}, "a prefab has exactly one root object in \"objects\"");

    scopes_.push_back(std::make_unique<Scope>());
    Scope* inner = scopes_.back().get();
    inner->parent = scope;
    prefabStack_.push_back(pf->string);
    size_t first = objects_.size();
    bool ok = list(*objs, parent, inner, path, depth + 1);
    prefabStack_.pop_back();
    if (!ok) return false;
    Object* root = objects_[first].get();
    made = root;
    // Inside the prefab, its root is known by the prefab's own name.
    inner->roots.emplace(root->name, root);
    // The instance is known in the instancing scope by its final name.
    if (const JsonValue* n = e.find("name")) {
      if (!n->isString() || n->string.empty() || n->string.find('/') != std::string::npos)
        return fail(at, "\"name\" must be a plain name");
      root->name = n->string;
    }
    if (!parent) {
      scope->roots.emplace(root->name, root);
      // A prefab's inner scope knows its root by the prefab's own name too.
    }
    for (const auto& [k, v] : e.members) {
      if (k == "prefab" || k == "name" || k == "set" || k == "children" || k == "components") continue;
      bool handled;
      if (!commonKey(root, k, v, scope, file, depth, handled)) return false;
      if (!handled) return fail({file, v.line, root->name}, "unknown key '" + k + "'");
    }
    if (const JsonValue* set = e.find("set")) {
      if (!set->isObject()) return fail({file, set->line, root->name}, "\"set\" maps inner paths to changes");
      for (const auto& [p, ov] : set->members) {
        Object* target = (p.empty() || p == ".") ? root : root->findDescendant(p);
        if (!target) return fail({file, ov.line, root->name}, "\"set\": the prefab has no object '" + p + "'");
        if (!ov.isObject()) return fail({file, ov.line, target->name}, "a change is written as { ... }");
        for (const auto& [k, v] : ov.members) {
          bool handled;
          if (!commonKey(target, k, v, scope, file, depth, handled, true)) return false;
          if (!handled) return fail({file, v.line, target->name}, "unknown key '" + k + "'");
        }
      }
    }
    for (const char* k : {"components", "children"}) {
      if (const JsonValue* v = e.find(k)) {
        bool handled;
        if (!commonKey(root, k, *v, scope, file, depth, handled, true)) return false;
      }
    }
    origin_[root] = at;
    return true;
  }

  bool component(Object* o, const JsonValue& c, Scope* scope, const std::string& file, bool merge) {
    Place at{file, c.line, o->name};
    if (!c.isObject()) return fail(at, "a component is written as {\"type\": \"Name\", ...}");
    const JsonValue* type = c.find("type");
    if (!type || !type->isString()) return fail(at, "a component needs a \"type\"");
    at.component = type->string;
    const TypeInfo* info = reg_.find(type->string);
    if (!info) return fail(at, "unknown component");
    Component* comp = merge ? o->getByTypeName(type->string) : nullptr;
    if (!comp) {
      comp = &o->attach(reg_.create(type->string));
      built_.push_back({comp, at});
    }
    for (const auto& [k, v] : c.members) {
      if (k == "type") continue;
      Place fat = at;
      fat.line = v.line;
      fat.field = k;
      if (k == "enabled") {
        if (!v.isBool()) return fail(fat, "expected true or false");
        comp->setEnabled(v.boolean);
        continue;
      }
      const FieldInfo* f = info->field(k);
      if (!f) return fail(fat, "unknown field");
      if (!floatRange(v, fat)) return false;
      if (!assign(*comp, *f, v, scope, fat)) return false;
    }
    return true;
  }

  bool assign(Component& c, const FieldInfo& f, const JsonValue& v, Scope* scope, const Place& at) {
    auto wrong = [&]() { return fail(at, std::string("expected ") + fieldKindName(f.kind) + ", found " + v.typeName()); };
    void* p = f.address ? f.address(c) : nullptr;
    switch (f.kind) {
      case FieldKind::Bool:
        if (!v.isBool()) return wrong();
        *static_cast<bool*>(p) = v.boolean;
        return true;
      case FieldKind::Int:
        if (!v.isNumber() || !v.integral || v.number < -2147483648.0 || v.number > 2147483647.0) return wrong();
        *static_cast<int32_t*>(p) = int32_t(v.number);
        return true;
      case FieldKind::Float:
        return readFloat(v, *static_cast<float*>(p)) || wrong();
      case FieldKind::Vec2: {
        float f2[2];
        if (!vecN(v, 2, f2)) return wrong();
        *static_cast<Vec2*>(p) = Vec2(f2[0], f2[1]);
        return true;
      }
      case FieldKind::Vec3:
        return readVec3(v, *static_cast<Vec3*>(p)) || wrong();
      case FieldKind::Vec4:
        return readColor(v, *static_cast<Vec4*>(p)) || wrong();
      case FieldKind::String:
        if (!v.isString()) return wrong();
        *static_cast<std::string*>(p) = v.string;
        return true;
      case FieldKind::ObjectRef:
      case FieldKind::PartRef:
        if (v.isNull()) return true;  // left empty on purpose
        if (!v.isString() || v.string.size() < 2 || v.string[0] != '@') return wrong();
        refs_.push_back({&c, &f, v.string.substr(1), scope, at});
        return true;
      case FieldKind::Custom: {
        std::string msg;
        if (!f.parse(c, v, msg)) return fail(at, msg.empty() ? "bad value" : msg);
        return true;
      }
    }
    return wrong();
  }

  Object* resolve(const std::string& path, Scope* scope) {
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (Scope* s = scope; s; s = s->parent) {
      auto it = s->roots.find(head);
      if (it == s->roots.end()) continue;
      if (slash == std::string::npos) return it->second;
      if (Object* d = it->second->findDescendant(path.substr(slash + 1))) return d;
    }
    return nullptr;
  }

  bool finish() {
    for (auto& pp : parents_) {
      Object* p = resolve(pp.path, pp.scope);
      if (!p) return fail(pp.place, "\"parent\": no object '" + pp.path + "'");
      for (Object* q = p; q; q = q->parent())
        if (q == pp.object) return fail(pp.place, "\"parent\" would put the object inside itself");
      pp.object->setParent(p, false);
    }
    // Scales multiply down a hierarchy and positions add up: each value may be
    // sane and the world pose still absurd or infinite.
    for (auto& o : objects_) {
      Vec3 p = o->position(), sc = o->lossyScale();
      for (int i = 0; i < 3; ++i) {
        if (std::isfinite(p[i]) && std::fabs(p[i]) <= kSceneLimit && std::isfinite(sc[i]) &&
            std::fabs(sc[i]) <= kSceneLimit)
          continue;
        Place at = origin_[o.get()];
        at.object = o->name;
        bool scale = !(std::isfinite(sc[i]) && std::fabs(sc[i]) <= kSceneLimit);
        return fail(at, std::string("with its parents' placement its world ") + (scale ? "scale " : "position ") +
                            beyondLimit(scale ? sc[i] : p[i]));
      }
    }
    // Sibling names must be unique so that every path names one object.
    std::map<std::pair<Object*, std::string>, Object*> seen;
    for (auto& o : objects_) {
      auto key = std::make_pair(o->parent(), o->name);
      if (!seen.emplace(key, o.get()).second) {
        Place p = origin_[o.get()];
        p.object = o->name;
        return fail(p, "two objects share the path '" + o->path() + "'");
      }
    }
    for (auto& r : refs_) {
      Object* target = resolve(r.path, r.scope);
      if (!target) return fail(r.place, "no object '" + r.path + "'");
      if (r.field->kind == FieldKind::ObjectRef) {
        *static_cast<Object**>(r.field->address(*r.component)) = target;
      } else {
        Component* part = r.field->findPart(*target);
        if (!part) return fail(r.place, "object '" + r.path + "' has no " + r.field->partName);
        r.field->setPart(*r.component, part);
      }
    }
    for (auto& [c, place] : built_) {
      const TypeInfo* info = reg_.infoOf(*c);
      if (info && info->validate) {
        std::string msg;
        if (!info->validate(*c, msg)) return fail(place, msg);
      }
    }
    // Parents before children, as the world expects.
    std::vector<std::unique_ptr<Object>> ordered;
    std::unordered_set<Object*> placed;
    std::map<Object*, std::unique_ptr<Object>*> slot;
    for (auto& o : objects_) slot[o.get()] = &o;
    std::function<void(Object*)> place = [&](Object* o) {
      if (placed.count(o)) return;
      if (o->parent()) place(o->parent());
      placed.insert(o);
      ordered.push_back(std::move(*slot[o]));
    };
    for (auto& o : objects_)
      if (o) place(o.get());
    objects_ = std::move(ordered);
    return true;
  }
};

}  // namespace

bool buildSceneText(const std::string& text, const std::string& displayName, const Registry& registry,
                    SceneBuild& out, std::string& error) {
  error.clear();
  JsonValue doc;
  JsonError je;
  if (!parseJson(text, doc, je)) {
    error = displayName + ":" + std::to_string(je.line) + ": syntax error: " + je.message;
    for (char& c : error)
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return false;
  }
  Builder b(registry, error);
  SceneBuild build;
  if (!b.scene(doc, displayName, build)) return false;
  out = std::move(build);
  return true;
}

bool buildScene(const SceneSource& source, const Registry& registry, SceneBuild& out, std::string& error) {
  if (!source.text.empty()) return buildSceneText(source.text, source.path, registry, out, error);
  std::string text, why;
  if (!readTextFile(source.path, text, &why)) {
    error = source.path + ":0: cannot read the scene: " + why;
    return false;
  }
  return buildSceneText(text, source.path, registry, out, error);
}

}  // namespace te
