// Sprite pictures as textures: data/sprites/<id>.svg (or .png), rasterised by SDL_image at the
// size they are drawn (rounded up to a step so small size changes reuse a texture). A missing
// picture becomes a magenta box with its id and one warning. Flash tints use a white
// silhouette of the same picture, made on first use.
#pragma once
#include <SDL.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace ev::sdl {

class TextRenderer;

class SpriteCache {
 public:
  struct Entry {
    SDL_Texture* texture = nullptr;
    SDL_Texture* silhouette = nullptr;  // made on demand
    int width = 0, height = 0;
    bool placeholder = false;
    long lastUse = 0;
    std::string id;
    int requestW = 0, requestH = 0;
  };

  SpriteCache(SDL_Renderer* renderer, std::filesystem::path spriteFolder, TextRenderer* text);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // The picture for drawing at about w x h pixels.
  Entry& Get(const std::string& id, int w, int h);
  SDL_Texture* Silhouette(Entry& e);
  // Width over height of the picture as authored; 1 when unknown.
  float Aspect(const std::string& id);
  // The authored size (SVG units or PNG pixels); 0 x 0 when unknown.
  SDL_FPoint NaturalSize(const std::string& id);
  bool Exists(const std::string& id);
  // Drops textures unused for a while once many are held.
  void EndFrame();
  void Clear();
  size_t Count() const { return entries.size(); }
  const std::set<std::string>& MissingIds() const { return warned; }

 private:
  std::filesystem::path Find(const std::string& id);
  SDL_Surface* LoadSurface(const std::string& id, int w, int h, bool& placeholder);
  SDL_Surface* Placeholder(const std::string& id, int w, int h);
  static int Step(int v);

  SDL_Renderer* renderer;
  std::filesystem::path folder;
  TextRenderer* text;
  std::map<std::string, Entry> entries;  // key: id|w|h
  std::map<std::string, std::filesystem::path> paths;
  std::map<std::string, std::filesystem::path> nested;  // ids found in subfolders
  bool nestedScanned = false;
  std::map<std::string, SDL_FPoint> naturalSizes;
  std::set<std::string> warned;
  long frame = 0;
};

}  // namespace ev::sdl
