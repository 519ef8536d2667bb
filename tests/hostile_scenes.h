#pragma once
// Scene files built to exhaust the loader: huge objects, long "parent"
// chains, deep nesting, prefabs fanning out, floods of instances. Shared by
// the loader's tests (each must be refused in one line) and its benchmarks
// (how long the refusal takes).
#include <string>
#include <utility>
#include <vector>

namespace hostile {

struct Scene {
  const char* name;
  std::string text;
  std::vector<std::pair<std::string, std::string>> prefabs;  // name, text: written to the prefab folder
  const char* expected;                                      // the refusal contains this
};

// N objects, each but the first with a "parent" link to the one before.
inline std::string parentChain(int n) {
  std::string s = "{\"objects\":[\n{\"name\":\"o0\"}";
  for (int i = 1; i < n; ++i)
    s += ",\n{\"name\":\"o" + std::to_string(i) + "\",\"parent\":\"@o" + std::to_string(i - 1) + "\"}";
  return s + "\n]}";
}

// Objects nested N deep as children of one another, `leaf` (an object) in the last.
inline std::string nested(int n, const std::string& leaf = "") {
  std::string s = "{\"objects\":[";
  for (int i = 0; i < n; ++i) s += "{\"name\":\"n" + std::to_string(i) + "\",\"children\":[";
  s += leaf;
  for (int i = 0; i < n; ++i) s += "]}";
  return s + "]}";
}

// N instances of one prefab.
inline std::string instances(const std::string& prefab, int n) {
  std::string s = "{\"objects\":[";
  for (int i = 0; i < n; ++i)
    s += std::string(i ? ",\n" : "\n") + "{\"prefab\":\"" + prefab + "\",\"name\":\"i" + std::to_string(i) + "\"}";
  return s + "\n]}";
}

// One object with N components.
inline std::string components(const std::string& type, int n) {
  std::string s = "{\"objects\":[{\"name\":\"Heavy\",\"components\":[";
  for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + "{\"type\":\"" + type + "\"}";
  return s + "]}]}";
}

// A settings object of N keys whose last key repeats the first.
inline std::string manyKeys(int n) {
  std::string s = "{\"settings\":{";
  for (int i = 0; i < n; ++i) s += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  return s + "\"k0\":0},\"objects\":[]}";
}

// Prefabs F0 .. F{levels-1}, each holding `width` instances of the next.
inline std::vector<std::pair<std::string, std::string>> fanOut(int levels, int width) {
  std::vector<std::pair<std::string, std::string>> out;
  for (int l = 0; l < levels; ++l) {
    std::string name = "F" + std::to_string(l), s = "{\"objects\":[{\"name\":\"" + name + "\",\"children\":[";
    if (l + 1 < levels)
      for (int i = 0; i < width; ++i)
        s += std::string(i ? "," : "") + "{\"prefab\":\"F" + std::to_string(l + 1) + "\",\"name\":\"c" +
             std::to_string(i) + "\"}";
    out.emplace_back(name, s + "]}]}");
  }
  return out;
}

// A small prefab standing in for a character: five objects, four components.
inline std::pair<std::string, std::string> figure() {
  return {"Figure",
          R"({"objects":[{"name":"Figure","components":[{"type":"RigidBody"}],"children":[
            {"name":"body","components":[{"type":"BoxCollider"}],"children":[{"name":"head"},{"name":"hand"}]},
            {"name":"probe","components":[{"type":"BoxCollider"},{"type":"RigidBody"}]}]}]})"};
}

// A settings value: a list of N zeros.
inline std::string zeros(size_t n) {
  std::string s = "{\"settings\":{\"x\":[";
  for (size_t i = 0; i < n; ++i) s += i ? ",0" : "0";
  return s + "]},\"objects\":[]}";
}

inline std::vector<Scene> scenes(int depthLimit, int objectLimit, int componentLimit, size_t valueLimit) {
  std::vector<Scene> v;
  v.push_back({"MoreValuesThanAFileMayHold", zeros(valueLimit), {}, "values in one file"});
  v.push_back({"KeysOfAHugeObject", manyKeys(100000), {}, "member 'k0' appears twice"});
  v.push_back({"ParentChainPastTheObjectCount", parentChain(100000), {}, "objects by here"});
  v.push_back({"ParentChainPastTheDepth", parentChain(objectLimit - 1), {}, "deep"});
  v.push_back({"ParentChainOneTooDeep", parentChain(depthLimit + 1), {}, "deep"});
  v.push_back({"NestedOneTooDeep", nested(depthLimit + 1), {}, "nested more than"});
  v.push_back({"PrefabCarriesPastTheDepth", nested(depthLimit - 2, R"({"prefab":"Figure","name":"f"})"), {figure()},
               "nested more than"});
  v.push_back({"PrefabFanOut", "{\"objects\":[{\"prefab\":\"F0\",\"name\":\"Top\"}]}", fanOut(10, 10),
               "objects by here"});
  v.push_back({"InstanceFlood", instances("Figure", objectLimit / 5 + 1), {figure()}, "objects by here"});
  v.push_back({"InstanceFloodOfFifty000", instances("Figure", 50000), {figure()}, "objects by here"});
  v.push_back({"ComponentFlood", components("BoxCollider", componentLimit + 1), {}, "components by here"});
  return v;
}

}  // namespace hostile
