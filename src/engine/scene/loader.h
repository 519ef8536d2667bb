#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset_names.h"
#include "engine/core/object.h"
#include "engine/core/scene_manager.h"
#include "engine/scene/json.h"

namespace te {

class Registry;

// The asset folder (scenes/, prefabs/, clips/...). Defaults to the
// TRESSIDOR_ASSETS environment variable, else the folder the build knows.
const std::string& assetRoot();
void setAssetRoot(std::string root);

// What one scene may build, its prefabs expanded: far above any real stage
// (stage 1 builds under a thousand objects, six deep), low enough that a
// hostile file is refused at once instead of exhausting memory or the stack.
constexpr int kMaxSceneObjects = 20000;
constexpr int kMaxSceneComponents = 40000;
// Objects below one another, whether nested in the file, through prefabs or
// by "parent" links: at most this many from a root down, the root included.
constexpr int kMaxHierarchyDepth = 64;
// Prefabs inside prefabs.
constexpr int kMaxPrefabDepth = 16;

// A scene built but not yet in any world.
struct SceneBuild {
  std::vector<std::unique_ptr<Object>> objects;  // scene order, parents first
  JsonValue settings;                            // the "settings" block (may be null)
};

// Builds every object of a scene from its source. On any fault returns false
// with one line "file:line: object 'X': component 'Y': field 'z': what is wrong"
// and builds nothing.
bool buildScene(const SceneSource& source, const Registry& registry, SceneBuild& out, std::string& error);

// The same from text (fuzzing, tests); `displayName` stands for the file.
bool buildSceneText(const std::string& text, const std::string& displayName, const Registry& registry,
                    SceneBuild& out, std::string& error);

// The largest text file read (scenes, prefabs, scripts, clips, sounds).
constexpr size_t kMaxTextFile = size_t(64) << 20;

// Reads a whole regular file of at most kMaxTextFile bytes; false (with the
// reason in `why` when given) for a missing file, a folder, a FIFO or device,
// a larger file or a read error. Never waits on a FIFO.
bool readTextFile(const std::string& path, std::string& out, std::string* why = nullptr);

}  // namespace te
