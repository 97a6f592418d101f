// Where a sprite's picture lives: data/sprites/<id>.svg or .png, or a file of that name in any
// subfolder (heroes/, enemies/, icons/, ...); ids stay flat. Both the window's picture cache and
// the headless content checks look pictures up here, so they agree on which file an id means.
// Read needs no renderer: it tells a missing or unusable file before anything is drawn.
#pragma once
#include <filesystem>
#include <map>
#include <string>

namespace ev {

class SpriteFiles {
 public:
  explicit SpriteFiles(std::filesystem::path folder) : folder(std::move(folder)) {}

  enum class Problem { NONE, MISSING, NOT_A_PICTURE };

  // The file an id means; empty when there is none (or the id could leave the folder).
  std::filesystem::path Find(const std::string& id);
  // Whether the id's file is there and holds a picture: a PNG starts with the PNG signature,
  // an SVG holds an <svg element. An empty or foreign file is NOT_A_PICTURE. Each id's file is
  // read once: enemies that share a picture ask again.
  Problem Check(const std::string& id);
  static Problem CheckFile(const std::filesystem::path& file);
  const std::filesystem::path& Folder() const { return folder; }

  // Ids whose bad picture was already told about in this run, so a later lookup (the window
  // drawing the placeholder) does not tell it again. Cleared by the process reset.
  static bool AlreadyTold(const std::string& id);
  static void MarkTold(const std::string& id);

 private:
  std::filesystem::path folder;
  std::map<std::string, std::filesystem::path> paths;
  std::map<std::string, std::filesystem::path> nested;  // ids found in subfolders
  std::map<std::string, Problem> checked;
  bool nestedScanned = false;
};

}  // namespace ev
