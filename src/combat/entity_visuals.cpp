/*
 * Gathers the sprites under the holder anew on each call and writes one value to each, so nothing
 * is cached and sprites added since the last call are included.
 */
#include "combat/entity_visuals.h"

#include <vector>

#include "engine/node.h"
#include "engine/presentation/sprite.h"

namespace ev {

namespace {
std::vector<Sprite*> SpritesOf(Node* holder) {
  std::vector<Sprite*> out;
  if (holder) holder->GetComponentsInChildren<Sprite>(out, true);
  return out;
}
}  // namespace

void EntityVisuals::SetFlash(Node* holder, float amount) {
  // Alpha stays 1; only the three colour channels carry the amount.
  for (Sprite* s : SpritesOf(holder)) s->SetMaterialColor(Sprite::kFlashColor, Color{amount, amount, amount, 1});
}

void EntityVisuals::SetDissolve(Node* holder, float fade) {
  for (Sprite* s : SpritesOf(holder)) s->SetMaterialFloat(Sprite::kDissolveFade, fade);
}

void EntityVisuals::SetVisible(Node* holder, bool visible) {
  for (Sprite* s : SpritesOf(holder)) s->visible = visible;
}

}  // namespace ev
