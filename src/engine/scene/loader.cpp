/*
 * Builds a scene's objects and components from JSON text, expanding prefabs on the way, and
 * reports the first fault with its file and line. The text is parsed, what it would build is
 * counted against the limits, and then the Builder walks the entries, creating objects and setting
 * component fields. References and "parent" links are only noted during that walk, because their
 * targets may come later in the file. finish() then links parents, checks world placement and
 * sibling names, fills the references, runs the validators and sorts parents before children. The
 * caller's result is replaced only when all of this succeeds.
 */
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
#include <unordered_map>
#include <unordered_set>

#include "engine/core/numbers.h"
#include "engine/scene/registry.h"

#ifndef TRESSIDOR_ASSETS
// The fallback root when neither the build nor the environment names one; as a relative path it
// depends on the working directory.
#define TRESSIDOR_ASSETS "assets"
#endif

namespace te {

namespace {
// The environment is read once, at the first call, and an empty variable counts as unset. Later
// changes come only through setAssetRoot(), which writes to this same string, so a reference
// obtained from assetRoot() sees the new root.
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

// Loads a whole regular file of limited size. `out` is touched only on success, and `why`, when
// given, gets a reason that reads on after the file's name.
bool readTextFile(const std::string& path, std::string& out, std::string* why) {
  auto refuse = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return refuse(errno == ENOENT ? "no such file" : std::string("cannot open: ") + std::strerror(errno));
  struct stat st {};
  // Asks about the open descriptor, not the path, so the file that was checked is the file that is
  // read, even if the path is replaced in between.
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
    // A read interrupted by a signal has moved nothing and is simply tried again. A result of 0
    // means the file ended early, which is no error.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    done += size_t(n);
  }
  ::close(fd);
  if (!ok) return refuse("cannot be read");
  // Drops the zero bytes left at the end when the file shrank after its size was taken.
  text.resize(done);
  out = std::move(text);
  return true;
}

namespace {

// The names a reference can start from: the top objects of the scene or of one prefab instance.
// `parent` leads to the scope in which the instance was written, so an inner reference can also
// reach outward.
struct Scope {
  std::map<std::string, Object*, std::less<>> roots;
  Scope* parent = nullptr;
};

// Where a fault lies. The empty parts are left out of the text, so a full one reads "a.json:12:
// object 'Gate': component 'Lamp': field 'size': ..." and a bare one just "a.json:12: ...".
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

// A reference field whose target is looked up in finish(). It holds bare pointers: the component
// must stay where it is, and the scope is kept alive by the Builder's scopes_.
struct PendingRef {
  Component* component;
  const FieldInfo* field;
  std::string path;
  Scope* scope;
  Place place;
};

// A "parent" link, noted while building and carried out by linkParents().
struct PendingParent {
  Object* object;
  std::string path;
  Scope* scope;
  Place place;
};

// One use per scene: the lists, caches and counters below grow during a single call of scene() and
// are never cleared.
class Builder {
 public:
  Builder(const Registry& r, std::string& error) : reg_(r), error_(error) {}

  bool scene(const JsonValue& doc, const std::string& file, SceneBuild& out) {
    if (!doc.isObject()) return fail({file, doc.line}, "a scene is an object with an \"objects\" list");
    // Unknown keys are refused, not ignored, so a misspelt "setings" is reported instead of
    // silently having no effect.
    for (const auto& [k, v] : doc.members)
      if (k != "objects" && k != "settings")
        return fail({file, v.line}, "unknown key '" + k + "' (expected \"objects\" or \"settings\")");
    const JsonValue* objs = doc.find("objects");
    if (!objs || !objs->isArray()) return fail({file, doc.line}, "a scene needs an \"objects\" list");
    if (const JsonValue* s = doc.find("settings")) {
      if (!s->isObject()) return fail({file, s->line}, "\"settings\" must be an object");
      out.settings = *s;
    }
    // Must come before the first object is made: a few short prefabs that hold each other several
    // times can stand for a huge number of objects.
    if (!withinCounts(*objs, file)) return false;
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
  // Held through pointers because the pending references and inner scopes keep a Scope*, which
  // must survive the vector growing.
  std::vector<std::unique_ptr<Scope>> scopes_;
  std::vector<PendingRef> refs_;
  std::vector<PendingParent> parents_;
  // Every component attached, in that order, with its place, so that the validators run by
  // finish() can name it.
  std::vector<std::pair<Component*, Place>> built_;
  // The prefabs being expanded at this moment, outermost first; a name that turns up again means a
  // prefab that contains itself.
  std::vector<std::string> prefabStack_;
  // instance() keeps a pointer into this map while nested prefabs add entries. That works because
  // std::map never moves its elements; a vector or a flat map here would leave the pointer
  // dangling.
  std::map<std::string, JsonValue> prefabCache_;
  // Failed reads are remembered too, so a missing prefab met in the count is not looked for on
  // disk again when the building reports it.
  std::map<std::string, JsonError> prefabFaults_;
  int componentsBuilt_ = 0;
  // Where each object was written, for faults found only once everything is built. For an
  // instance's root it is the line in the instancing file.
  std::map<Object*, Place> origin_;

  bool fail(const Place& p, const std::string& what) {
    // Keeps the first fault only, and as one line, since names from the file may hold line breaks.
    // The emptiness of the string is the marker, so it must be empty when the Builder starts.
    if (error_.empty()) error_ = oneLine(p.text(what));
    return false;
  }

  // ---- what the scene would build, counted before anything is built ----
  // Prefabs are expanded by their counts, each prefab counted once, so a
  // fan-out of prefabs holding prefabs costs no more than reading them. The
  // count is lenient: whatever it cannot read the building refuses later.
  struct Tally {
    static constexpr uint64_t kCap = uint64_t(1) << 40;  // saturates: only "over the limit" matters
    uint64_t objects = 0, components = 0;
    void add(uint64_t o, uint64_t c) {
      // Both terms stay small enough that the sum cannot wrap before min() cuts it back: two
      // capped values add up to 2^41.
      objects = std::min(objects + o, kCap);
      components = std::min(components + c, kCap);
    }
    bool over() const { return objects > uint64_t(kMaxSceneObjects) || components > uint64_t(kMaxSceneComponents); }
  };
  std::map<std::string, Tally, std::less<>> prefabTallies_;
  std::vector<std::string> tallying_;

  void tallyBody(const JsonValue& e, int prefabDepth, Tally& t) {
    if (const JsonValue* c = e.find("components"); c && c->isArray()) t.add(0, c->items.size());
    if (const JsonValue* ch = e.find("children"); ch && ch->isArray())
      for (const JsonValue& item : ch->items) {
        tallyEntry(item, prefabDepth, t);
        // Stops as soon as the answer is known; the exact total past the limit is of no interest.
        if (t.over()) return;
      }
  }

  // Mirrors object() and instance(). A plain entry is one object plus its body. An instance adds
  // no object of its own, since its root is already in the prefab's tally, but it adds its own
  // children and components and those under "set".
  void tallyEntry(const JsonValue& e, int prefabDepth, Tally& t) {
    if (!e.isObject()) return;
    const JsonValue* pf = e.find("prefab");
    if (!pf) {
      t.add(1, 0);
      tallyBody(e, prefabDepth, t);
      return;
    }
    if (pf->isString()) {
      Tally inner = tallyPrefab(pf->string, prefabDepth + 1);
      t.add(inner.objects, inner.components);
    }
    tallyBody(e, prefabDepth, t);
    if (const JsonValue* set = e.find("set"); set && set->isObject())
      for (const auto& [path, change] : set->members)
        if (change.isObject()) tallyBody(change, prefabDepth, t);
  }

  Tally tallyPrefab(const std::string& name, int prefabDepth) {
    if (auto it = prefabTallies_.find(name); it != prefabTallies_.end()) return it->second;
    Tally t;
    // A depth over the limit here is the same case as depth >= kMaxPrefabDepth in instance(),
    // because the caller has already added one. The name is checked before it becomes part of a
    // path.
    if (prefabDepth > kMaxPrefabDepth || !isPlainAssetName(name, 128)) return t;
    for (const auto& n : tallying_)
      if (n == name) return t;  // contains itself: refused when built
    const JsonValue* doc = nullptr;
    std::string path;
    if (!readPrefab(name, doc, path)) return t;
    const JsonValue* objs = doc->find("objects");
    if (!objs || !objs->isArray()) return t;
    tallying_.push_back(name);
    for (const JsonValue& e : objs->items) {
      tallyEntry(e, prefabDepth, t);
      if (t.over()) break;
    }
    tallying_.pop_back();
    // Stored only after the prefab's entries have been counted. The early returns above store
    // nothing, so those names are judged afresh at the next use.
    prefabTallies_.emplace(name, t);
    return t;
  }

  // Adds up the top entries in file order and names the one at which the running total passes a
  // limit, which need not be the largest.
  bool withinCounts(const JsonValue& objs, const std::string& file) {
    Tally t;
    for (const JsonValue& e : objs.items) {
      tallyEntry(e, 0, t);
      if (!t.over()) continue;
      Place at{file, e.line};
      if (const JsonValue* n = e.isObject() ? e.find("name") : nullptr; n && n->isString()) at.object = n->string;
      bool objects = t.objects > uint64_t(kMaxSceneObjects);
      return fail(at, std::string("with its prefabs the scene builds more than ") +
                          std::to_string(objects ? kMaxSceneObjects : kMaxSceneComponents) +
                          (objects ? " objects" : " components") + " by here");
    }
    return true;
  }

  // The pointer stays good while objects_ grows, since the vector moves only the owning pointers
  // and not the objects.
  Object* newObject(const std::string& name) {
    objects_.push_back(std::make_unique<Object>(name));
    return objects_.back().get();
  }

  // `depth` counts prefabs around these items, not objects: children are listed at the same depth,
  // and only instance() passes one more. A null `parent` makes the items roots of `scope`.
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

  // Writes as it reads, so after a failure `out` may hold some of the numbers; callers pass a
  // scratch array.
  static bool vecN(const JsonValue& v, int n, float* out) {
    if (!v.isArray() || int(v.items.size()) != n) return false;
    for (int i = 0; i < n; ++i)
      if (!readFloat(v.items[i], out[i])) return false;
    return true;
  }

  // A number that no 32-bit float holds is refused wherever it stands, with
  // the line of the number itself.
  bool floatRange(const JsonValue& v, Place at) {
    // Run before the value's kind is checked. Otherwise [0, 1e39, 0] would be reported as a value
    // of the wrong shape, on the line of the array.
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
      // A single number stands for all three axes: 2 gives (2, 2, 2).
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
    // Two answers come back. False means a fault already reported; true with `handled` false means
    // the key is unknown here, and the caller words that message.
    handled = true;
    Place at{file, v.line, o->name};
    if (k == "position" || k == "rotation" || k == "scale" || k == "tag" || k == "active")
      return transformKey(o, k, v, at);
    if (k == "parent") {
      if (!v.isString() || v.string.empty()) return fail(at, "\"parent\" must name an object: \"@Path\"");
      // The '@' is optional for a parent, so "@Yard/Gate" and "Yard/Gate" name the same object.
      // The path is resolved in finish(), when every object exists.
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

  // Makes one object and, through its children, everything below it. The object joins objects_
  // before any of its children, which instance() relies on to find a prefab's root.
  bool object(const JsonValue& e, Object* parent, Scope* scope, const std::string& file, int depth, Object*& made) {
    const JsonValue* name = e.find("name");
    if (!name || !name->isString() || name->string.empty())
      return fail({file, e.line}, "every object needs a \"name\"");
    // '/' separates the steps of a path and '@' marks a reference, so a name holding them there
    // could not be addressed.
    if (name->string.find('/') != std::string::npos || name->string[0] == '@')
      return fail({file, name->line, name->string}, "a name may not contain '/' or start with '@'");
    // Counts the object itself, so a root is at level 1. linkParents() counts the same way when
    // "parent" links change the hierarchy later.
    int level = 1;  // bounded: every object made so far is within the limit
    for (Object* q = parent; q; q = q->parent()) ++level;
    if (level > kMaxHierarchyDepth)
      return fail({file, name->line, name->string},
                  "objects are nested more than " + std::to_string(kMaxHierarchyDepth) + " deep");
    // The count before building bounds this; the check keeps the bound whatever the count missed.
    if (objects_.size() >= size_t(kMaxSceneObjects))
      return fail({file, name->line, name->string},
                  "the scene builds more than " + std::to_string(kMaxSceneObjects) + " objects");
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
    // Fixed order, whatever the order in the file: the object's own components exist before any
    // child is built.
    for (const char* k : {"components", "children"}) {
      if (const JsonValue* v = e.find(k)) {
        bool handled;
        if (!commonKey(o, k, *v, scope, file, depth, handled)) return false;
      }
    }
    return true;
  }

  // A prefab's document, read and parsed once per load; false when it is
  // missing or broken (`je.line` 0 for a missing one).
  bool readPrefab(const std::string& name, const JsonValue*& doc, std::string& path, JsonError* je = nullptr) {
    // The caller must have checked `name`, since it goes into the path unchanged. The path also
    // serves as the key of both caches.
    path = assetRoot() + "/prefabs/" + name + ".json";
    if (auto it = prefabCache_.find(path); it != prefabCache_.end()) {
      doc = &it->second;
      return true;
    }
    if (auto it = prefabFaults_.find(path); it != prefabFaults_.end()) {
      if (je) *je = it->second;
      return false;
    }
    std::string text;
    JsonValue v;
    JsonError fault;
    if (!readTextFile(path, text)) fault = {0, ""};
    else if (parseJson(text, v, fault)) {
      doc = &prefabCache_.emplace(path, std::move(v)).first->second;
      return true;
    }
    prefabFaults_.emplace(path, fault);
    if (je) *je = fault;
    return false;
  }

  bool loadPrefab(const std::string& name, const Place& at, const JsonValue*& doc, std::string& path) {
    if (!isPlainAssetName(name, 128)) return fail(at, "\"prefab\" must be a plain name such as \"Player\"");
    JsonError je;
    if (readPrefab(name, doc, path, &je)) return true;
    if (je.line == 0) return fail(at, "no prefab named '" + name + "'");
    return fail({path, je.line}, "syntax error: " + je.message);
  }

  // Builds the prefab's single root in a scope of its own, then applies what the instance says:
  // first name, placement and other common keys, then "set", then its own components and children.
  // Later steps override earlier ones, so values written at the instance win over the prefab's.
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
    // Exactly one root, because the instance's name, placement and additions all apply to a single
    // object.
    if (!objs || !objs->isArray() || objs->items.size() != 1)
      return fail({path, doc->line}, "a prefab has exactly one root object in \"objects\"");

    scopes_.push_back(std::make_unique<Scope>());
    Scope* inner = scopes_.back().get();
    inner->parent = scope;
    prefabStack_.push_back(pf->string);
    // The next object made is the prefab's root, even when that root is itself an instance of
    // another prefab, so this index finds it after list() returns.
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
    // Only a top object is entered by name. One under a parent is reached by a path from that
    // parent, such as "Yard/Gate".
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
        // Paths are relative to the instance's root: "" and "." mean the root, and "Arm/Hand" a
        // descendant. An unknown path is a fault, so renaming an object in a prefab exposes
        // overrides that still use the old name.
        Object* target = (p.empty() || p == ".") ? root : root->findDescendant(p);
        if (!target) return fail({file, ov.line, root->name}, "\"set\": the prefab has no object '" + p + "'");
        if (!ov.isObject()) return fail({file, ov.line, target->name}, "a change is written as { ... }");
        for (const auto& [k, v] : ov.members) {
          bool handled;
          // The last argument turns on merging, so a component named in a change edits the one
          // already there. References in it resolve in the instancing scope, not inside the
          // prefab.
          if (!commonKey(target, k, v, scope, file, depth, handled, true)) return false;
          if (!handled) return fail({file, v.line, target->name}, "unknown key '" + k + "'");
        }
      }
    }
    // Runs after "set", so a path in "set" can reach what the prefab made but not the children the
    // instance adds here.
    for (const char* k : {"components", "children"}) {
      if (const JsonValue* v = e.find(k)) {
        bool handled;
        if (!commonKey(root, k, *v, scope, file, depth, handled, true)) return false;
      }
    }
    // Replaces the place noted by object(), so a later fault such as a clashing name points to the
    // instance that can be changed and not to the shared prefab.
    origin_[root] = at;
    return true;
  }

  // Attaches a component, or with `merge` takes one of that type already on the object, then sets
  // only the fields written. Fields not mentioned keep their default, or in a merge the value the
  // prefab gave them.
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
      // A merged component is not counted, as nothing new is built.
      if (++componentsBuilt_ > kMaxSceneComponents)
        return fail(at, "the scene builds more than " + std::to_string(kMaxSceneComponents) + " components");
      comp = &o->attach(reg_.create(type->string));
      built_.push_back({comp, at});
    }
    for (const auto& [k, v] : c.members) {
      if (k == "type") continue;
      Place fat = at;
      fat.line = v.line;
      fat.field = k;
      // "enabled" belongs to every component and is not among a type's registered fields, so it is
      // handled before the lookup.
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

  // Writes the value straight into the component's memory. The registered kind must match the real
  // type behind the address, because the casts below trust it. References are only queued.
  bool assign(Component& c, const FieldInfo& f, const JsonValue& v, Scope* scope, const Place& at) {
    auto wrong = [&]() { return fail(at, std::string("expected ") + fieldKindName(f.kind) + ", found " + v.typeName()); };
    void* p = f.address ? f.address(c) : nullptr;
    switch (f.kind) {
      case FieldKind::Bool:
        if (!v.isBool()) return wrong();
        *static_cast<bool*>(p) = v.boolean;
        return true;
      case FieldKind::Int:
        // The number must be written as an integer: 3 is taken, 3.0 and 3e0 are not. The range
        // test comes before the cast, which would be undefined for a value an int32_t cannot hold.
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
        // Needs the '@' and at least one character after it; a plain "Gate" is reported as the
        // wrong kind of value.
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

  // Tries the innermost scope first, then outward. "Arm/Hand" takes "Arm" from the scope's roots
  // and looks for "Hand" below it. A scope whose root matches but has no such descendant does not
  // end the search; the next one out is tried.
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

  // The order matters. World placement, sibling names and paths all depend on the final parents,
  // so linking comes first, and the validators run last of the checks so that they see references
  // already filled.
  bool finish() {
    if (!linkParents()) return false;
    // Scales multiply down a hierarchy and positions add up: each value may be
    // sane and the world pose still absurd or infinite.
    for (auto& o : objects_) {
      Vec3 p = o->position(), sc = o->lossyScale();
      for (int i = 0; i < 3; ++i) {
        // The finite test is needed besides the limit because infinity or NaN can come out of
        // multiplying values that were each fine. Two nested scales of 1000 already give
        // 1,000,000.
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
    // Keyed by parent and name, with a null parent for roots, so equal names under different
    // parents are allowed.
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
      // An object reference is stored directly. A part reference goes through the field's own
      // functions, which find the wanted component on the target; a target without one is a fault.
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
    // A "parent" link can put an object under one that was created later. For each object the
    // ancestors not yet placed are collected upward and then emitted from the top down: a child
    // made before its parent gives [child, parent], written out as parent, child.
    std::unordered_set<Object*> placed;
    std::unordered_map<Object*, std::unique_ptr<Object>*> slot;
    for (auto& o : objects_) slot[o.get()] = &o;
    std::vector<Object*> up;
    for (auto& o : objects_) {
      // An empty slot was already moved out as an ancestor of an earlier object. The slots point
      // into objects_, which therefore must not change size during this loop.
      if (!o) continue;
      up.clear();
      for (Object* q = o.get(); q && !placed.count(q); q = q->parent()) up.push_back(q);
      for (auto it = up.rbegin(); it != up.rend(); ++it) {
        placed.insert(*it);
        ordered.push_back(std::move(*slot[*it]));
      }
    }
    objects_ = std::move(ordered);
    return true;
  }

  // Puts the objects with a "parent" link under their parents, once the links
  // are known to make neither a loop nor a hierarchy past the depth limit:
  // every depth is found once, so a long chain costs linear time.
  bool linkParents() {
    std::unordered_map<Object*, std::pair<Object*, const Place*>> linked;
    for (auto& pp : parents_) {
      // Every path is resolved before any object is moved, so links mean the hierarchy as written
      // and do not depend on each other's order.
      Object* p = resolve(pp.path, pp.scope);
      if (!p) return fail(pp.place, "\"parent\": no object '" + pp.path + "'");
      if (p == pp.object) return fail(pp.place, "\"parent\" would put the object inside itself");
      // A later link for the same object replaces the earlier one, so an instance can override the
      // parent its prefab gives. The stored pointer goes into parents_, which must not grow from
      // here on.
      linked[pp.object] = {p, &pp.place};
    }
    if (linked.empty()) return true;
    // The parent an object will have: the linked one if there is a link, otherwise the present
    // one. The checks below walk this planned hierarchy while the real one is still untouched.
    auto above = [&](Object* o) {
      auto it = linked.find(o);
      return it != linked.end() ? it->second.first : o->parent();
    };
    // Marks objects on the chain being walked. Meeting one again means a loop, while meeting a
    // finished depth means the rest of the way up is known and the walk can stop.
    constexpr int kWalking = -1;
    std::unordered_map<Object*, int> depth;
    std::vector<Object*> chain;
    for (auto& own : objects_) {
      Object* o = own.get();
      if (depth.count(o)) continue;
      chain.clear();
      Object* q = o;
      int base = 0;
      for (; q; q = above(q)) {
        auto it = depth.find(q);
        if (it != depth.end() && it->second != kWalking) {
          base = it->second;
          break;
        }
        if (it != depth.end() || chain.size() >= size_t(kMaxHierarchyDepth)) {
          // A loop, or a chain already past the limit: name the link that makes it.
          Object* at = nullptr;
          // The walk goes upward, so the last linked object found is the highest in the chain.
          for (Object* c : chain)
            if (linked.count(c)) at = c;
          if (!at) at = chain.back();
          const Place* pl = linked.count(at) ? linked[at].second : &origin_[at];
          Place p = *pl;
          p.object = at->name;
          if (it != depth.end()) return fail(p, "\"parent\" would put the object inside itself");
          return fail(p, "with its \"parent\" links objects lie more than " + std::to_string(kMaxHierarchyDepth) +
                             " deep");
        }
        depth[q] = kWalking;
        chain.push_back(q);
      }
      // The chain runs from the object upward, so its last entry is nearest the known part. For a
      // chain of three with base 0 the depths are 1 for the top, then 2, then 3 for the starting
      // object.
      for (size_t i = chain.size(); i-- > 0;) depth[chain[i]] = base + int(chain.size() - i);
      if (base + int(chain.size()) > kMaxHierarchyDepth) {
        Object* at = chain.front();
        Place p = linked.count(at) ? *linked[at].second : origin_[at];
        p.object = at->name;
        return fail(p, "with its \"parent\" links objects lie more than " + std::to_string(kMaxHierarchyDepth) +
                           " deep");
      }
    }
    // Every linked object a root first, then under its parent: no step on
    // the way can make a loop the final hierarchy does not have.
    for (auto& [o, link] : linked) o->setParent(nullptr, false);
    // Goes through the list and not the map, so that parents are set in the order the links were
    // noted; a hash map's order is not fixed. Comparing the place's address picks the one link
    // that won for each object.
    for (auto& pp : parents_) {
      auto it = linked.find(pp.object);
      if (it != linked.end() && it->second.second == &pp.place) pp.object->setParent(it->second.first, false);
    }
    return true;
  }
};

}  // namespace

// `displayName` is used only in messages. The scene is built into a local result and moved out at
// the end, so after a failure `out` still holds what it held before.
bool buildSceneText(const std::string& text, const std::string& displayName, const Registry& registry,
                    SceneBuild& out, std::string& error) {
  error.clear();
  JsonValue doc;
  JsonError je;
  if (!parseJson(text, doc, je)) {
    error = displayName + ":" + std::to_string(je.line) + ": syntax error: " + je.message;
    // The message may quote a raw character from the text, so control characters become '?' to
    // keep it on one line. The unsigned cast leaves UTF-8 bytes alone.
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
