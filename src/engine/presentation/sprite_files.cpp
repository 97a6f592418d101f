/*
 * Resolves sprite ids to picture files and checks that those files look like pictures. Find tries
 * the top folder first and then an index of the folder tree, and Check runs CheckFile on what Find
 * returns. Each instance remembers its answers, failures included, so a file added later is not
 * noticed for an id already asked about. The set of reported ids is shared by all instances.
 */
#include "engine/presentation/sprite_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/process_reset.h"

namespace ev {

namespace {
// Built on first use, so it exists whenever a caller or the reset needs it.
std::set<std::string>& Told() {
  static std::set<std::string> told;
  return told;
}
}  // namespace

EV_PROCESS_RESET("sprite files told", [] { Told().clear(); });

std::filesystem::path SpriteFiles::Find(const std::string& id) {
  if (auto it = paths.find(id); it != paths.end()) return it->second;
  std::filesystem::path found;
  // An empty id, or one containing "..", skips the search and is remembered as not found.
  if (!id.empty() && id.find("..") == std::string::npos) {
    for (const char* ext : {".svg", ".png"}) {
      std::error_code ec;
      auto p = folder / (id + ext);
      if (std::filesystem::is_regular_file(p, ec)) {
        found = p;
        break;
      }
    }
    if (found.empty()) {
      // The tree is walked once per instance, on the first id that is not directly in the folder.
      if (!nestedScanned) {
        nestedScanned = true;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
          if (!it->is_regular_file()) continue;
          auto ext = it->path().extension().string();
          if (ext != ".svg" && ext != ".png") continue;
          // Keyed by bare file name. An .svg takes the slot from a .png, while a .png only fills
          // an empty one, matching the preference above.
          auto& slot = nested[it->path().stem().string()];
          if (slot.empty() || ext == ".svg") slot = it->path();
        }
      }
      if (auto it = nested.find(id); it != nested.end()) found = it->second;
    }
  }
  paths[id] = found;
  return found;
}

SpriteFiles::Problem SpriteFiles::CheckFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Problem::MISSING;
  if (file.extension() == ".png") {
    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    char head[8] = {};
    in.read(head, sizeof head);
    // The count check rejects files shorter than the signature.
    return in.gcount() == 8 && std::equal(head, head + 8, kSignature) ? Problem::NONE : Problem::NOT_A_PICTURE;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.find("<svg") != std::string::npos ? Problem::NONE : Problem::NOT_A_PICTURE;
}

SpriteFiles::Problem SpriteFiles::Check(const std::string& id) {
  if (auto it = checked.find(id); it != checked.end()) return it->second;
  const std::filesystem::path file = Find(id);
  return checked[id] = file.empty() ? Problem::MISSING : CheckFile(file);
}

bool SpriteFiles::AlreadyTold(const std::string& id) { return Told().count(id) > 0; }
void SpriteFiles::MarkTold(const std::string& id) { Told().insert(id); }

}  // namespace ev
