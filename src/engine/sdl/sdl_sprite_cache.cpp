#include "engine/sdl/sdl_sprite_cache.h"

#include <SDL_image.h>

#include <algorithm>

#include "engine/log.h"
#include "engine/sdl/sdl_text_renderer.h"

namespace ev::sdl {

SpriteCache::SpriteCache(SDL_Renderer* r, std::filesystem::path f, TextRenderer* t)
    : renderer(r), folder(std::move(f)), text(t) {}

SpriteCache::~SpriteCache() { Clear(); }

void SpriteCache::Clear() {
  for (auto& [key, e] : entries) {
    if (e.texture) SDL_DestroyTexture(e.texture);
    if (e.silhouette) SDL_DestroyTexture(e.silhouette);
  }
  entries.clear();
}

int SpriteCache::Step(int v) {
  // Coarser steps for bigger pictures: about 12% at most, never more than 2048 pixels.
  v = std::clamp(v, 4, 2048);
  int step = v <= 64 ? 8 : (v <= 256 ? 32 : 128);
  return std::min(2048, (v + step - 1) / step * step);
}

std::filesystem::path SpriteCache::Find(const std::string& id) {
  if (auto it = paths.find(id); it != paths.end()) return it->second;
  std::filesystem::path found;
  // Ids are plain names; anything that could leave the folder is not looked up.
  if (!id.empty() && id.find("..") == std::string::npos) {
    for (const char* ext : {".svg", ".png"}) {
      std::error_code ec;
      auto p = folder / (id + ext);
      if (std::filesystem::is_regular_file(p, ec)) {
        found = p;
        break;
      }
    }
    // Sprites may also sit in subfolders (heroes/, enemies/, icons/, ...); ids stay flat.
    if (found.empty()) {
      if (nested.empty() && !nestedScanned) {
        nestedScanned = true;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
          if (!it->is_regular_file()) continue;
          auto ext = it->path().extension().string();
          if (ext != ".svg" && ext != ".png") continue;
          auto stem = it->path().stem().string();
          auto& slot = nested[stem];
          if (slot.empty() || ext == ".svg") slot = it->path();
        }
      }
      if (auto it = nested.find(id); it != nested.end()) found = it->second;
    }
  }
  paths[id] = found;
  return found;
}

bool SpriteCache::Exists(const std::string& id) { return !Find(id).empty(); }

SDL_FPoint SpriteCache::NaturalSize(const std::string& id) {
  if (auto it = naturalSizes.find(id); it != naturalSizes.end()) return it->second;
  SDL_FPoint size{0, 0};
  auto p = Find(id);
  if (!p.empty())
    if (SDL_Surface* s = IMG_Load(p.string().c_str())) {
      size = {static_cast<float>(s->w), static_cast<float>(s->h)};
      SDL_FreeSurface(s);
    }
  naturalSizes[id] = size;
  return size;
}

float SpriteCache::Aspect(const std::string& id) {
  SDL_FPoint n = NaturalSize(id);
  return n.y > 0 ? n.x / n.y : 1.0f;
}

SDL_Surface* SpriteCache::Placeholder(const std::string& id, int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 255, 255));
  int b = std::max(1, std::min(w, h) / 12);
  SDL_Rect inner{b, b, w - 2 * b, h - 2 * b};
  SDL_FillRect(s, &inner, SDL_MapRGBA(s->format, 90, 0, 90, 255));
  if (text && text->Available() && w > 16 && h > 10) {
    int px = std::clamp(h / 5, 8, 48);
    if (SDL_Surface* label = text->RenderSurface(id.empty() ? std::string("?") : id, px, true)) {
      // Shrink the label to fit across the box.
      SDL_Rect dst{0, 0, label->w, label->h};
      float k = std::min(1.0f, (w - 2.0f * b - 4.0f) / std::max(1, label->w));
      dst.w = static_cast<int>(label->w * k);
      dst.h = static_cast<int>(label->h * k);
      dst.x = (w - dst.w) / 2;
      dst.y = (h - dst.h) / 2;
      SDL_SetSurfaceBlendMode(label, SDL_BLENDMODE_BLEND);
      SDL_BlitScaled(label, nullptr, s, &dst);
      SDL_FreeSurface(label);
    }
  }
  return s;
}

SDL_Surface* SpriteCache::LoadSurface(const std::string& id, int w, int h, bool& placeholder) {
  placeholder = false;
  auto p = Find(id);
  SDL_Surface* s = nullptr;
  if (!p.empty()) {
    if (p.extension() == ".svg") {
      if (SDL_RWops* rw = SDL_RWFromFile(p.string().c_str(), "rb")) s = IMG_LoadSizedSVG_RW(rw, w, h), SDL_RWclose(rw);
    } else {
      s = IMG_Load(p.string().c_str());
    }
    if (!s && warned.insert(id).second)
      Log::Warning("Sprite " + id + " could not be read (" + SDL_GetError() + "); drawing a placeholder");
  } else if (warned.insert(id).second) {
    Log::Warning("Sprite " + id + " is missing; drawing a placeholder");
  }
  if (!s) {
    placeholder = true;
    s = Placeholder(id, std::max(8, w), std::max(8, h));
  }
  return s;
}

SpriteCache::Entry& SpriteCache::Get(const std::string& id, int w, int h) {
  int sw = Step(w), sh = Step(h);
  std::string key = id + "|" + std::to_string(sw) + "|" + std::to_string(sh);
  auto it = entries.find(key);
  if (it != entries.end()) {
    it->second.lastUse = frame;
    return it->second;
  }
  Entry e;
  e.lastUse = frame;
  e.id = id;
  e.requestW = sw;
  e.requestH = sh;
  bool placeholder = false;
  if (SDL_Surface* s = LoadSurface(id, sw, sh, placeholder)) {
    e.texture = SDL_CreateTextureFromSurface(renderer, s);
    e.width = s->w;
    e.height = s->h;
    if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(s);
  }
  e.placeholder = placeholder;
  return entries[key] = e;
}

SDL_Texture* SpriteCache::Silhouette(Entry& e) {
  if (e.silhouette || !e.texture) return e.silhouette;
  // Loaded again rather than kept: most pictures never flash.
  bool placeholder = false;
  SDL_Surface* loaded = LoadSurface(e.id, e.requestW, e.requestH, placeholder);
  if (!loaded) return nullptr;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!s) return nullptr;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) row[x] = (row[x] & 0xff000000u) | 0x00ffffffu;
  }
  SDL_UnlockSurface(s);
  e.silhouette = SDL_CreateTextureFromSurface(renderer, s);
  SDL_FreeSurface(s);
  if (e.silhouette) SDL_SetTextureBlendMode(e.silhouette, SDL_BLENDMODE_ADD);
  return e.silhouette;
}

void SpriteCache::EndFrame() {
  ++frame;
  if (entries.size() < 400) return;
  for (auto it = entries.begin(); it != entries.end();) {
    if (frame - it->second.lastUse > 120) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      if (it->second.silhouette) SDL_DestroyTexture(it->second.silhouette);
      it = entries.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace ev::sdl
