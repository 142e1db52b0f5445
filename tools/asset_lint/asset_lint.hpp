#pragma once
// asset_lint: checks the shipped assets before anything runs on them. Every JSON file under the assets root is
// loaded through the engine with every game type registered, and its text is walked on its own, so that a reference
// the loader happens not to touch is checked too:
//   - every {"$asset": path} names an existing asset, and loads into the field as a value of the field's type;
//   - every {"$ref": id} names an id of the same file ("id" of an object or component, or a "$id");
//   - every "template" of a scene object names a template; every type name (asset, component, transform, "$type",
//     flow node, state behaviour, override component) is registered;
//   - every member of a component, asset or node is a field of its type (a misspelt name is otherwise dropped);
//   - the project's build scenes exist.
// Scenes are built without being started: no game code runs on them.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace zolt::tools {

struct LintItem {
  std::string file;   // as the engine names it: <root>/<path>.json
  std::string place;  // member path inside the file, "" for the whole file
  std::string reason;
  std::string Line() const;  // "file: place: reason"
  bool operator==(const LintItem&) const = default;
};

// Runs with an engine of its own on root; the game's types must be registered on the type registry first.
std::vector<LintItem> LintAssets(const std::filesystem::path& root);

// The command line: asset_lint [ASSETS_DIR] (default "assets"). Prints one line per broken item on out and exits
// with 1 when there is any, 0 when every check holds, 2 on bad arguments.
int RunAssetLint(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zolt::tools
