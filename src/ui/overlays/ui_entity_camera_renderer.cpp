/*
 * Keeps a cache of hero models under one node and moves the requested one to the view position.
 * SetEntityModel parks the other cached models, reuses or creates the wanted one, and records its
 * key, which ShownModel and ShownSprite look up later. The padlock and tier-up effects are
 * separate child animators, switched by activating their nodes. They come either from SetWidgets
 * or from the child paths that Awake resolves.
 */
#include "ui/overlays/ui_entity_camera_renderer.h"

#include "engine/prefab.h"
#include "engine/scene.h"
#include "run/hero_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(UIEntityCameraRenderer, "UIEntityCameraRenderer");

void UIEntityCameraRenderer::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  padlockPath = JsonGet<std::string>(f, "Padlock", padlockPath);
  tierUpPath = JsonGet<std::string>(f, "TierUpEffect", tierUpPath);
  ModelAnimationSet = db.Ref<AnimationSet>(f, "ModelAnimationSet", "UIEntityCameraRenderer");
}

void UIEntityCameraRenderer::Awake() {
  SetIns(this);
  // References already given through SetWidgets are kept; the child paths only fill the empty
  // ones.
  if (!padlock)
    if (Node* n = GetNode().Find(padlockPath)) padlock.Reset(n->GetComponent<Animator>());
  if (!tierUp)
    if (Node* n = GetNode().Find(tierUpPath)) tierUp.Reset(n->GetComponent<Animator>());
}

void UIEntityCameraRenderer::OnDestroy() {
  // Cleared only while this view is the registered one, so a view that has since taken its place
  // stays registered.
  if (Ins() == this) SetIns(nullptr);
}

// Until this runs the width is 0 and Picture::Created reports false.
void UIEntityCameraRenderer::Start() { picture = {kPictureSize, kPictureSize, 32, 16}; }

UIEntityCameraRenderer* UIEntityCameraRenderer::Create(Scene& scene, Vec3 at) {
  AssetDatabase* db = AssetDatabase::Current();
  Node* view = scene.CreateNode("HeroModelView");
  view->SetPosition(at);
  auto effect = [&](const char* name, const char* sprite, const char* set) {
    Node* n = scene.CreateNode(name, view);
    auto* s = n->AddComponent<Sprite>();
    s->spriteId = sprite;
    s->size = {1.2f, 1.2f};
    s->sortingOrder = 50;
    auto* a = n->AddComponent<Animator>();
    a->animationSet = db ? db->Get<AnimationSet>(set) : nullptr;
    a->useUnscaledTime = true;
    // Both effects start inactive; ShowPadlock, PlayUnlockPadlock and PlayTierUpEffect activate
    // the node before they play a clip.
    n->SetActive(false);
    return a;
  };
  Animator* padlock = effect("Padlock", "hud_padlock", "AS_Padlock");
  Animator* tierUp = effect("TierUp", "hud_tierup", "AS_TierUp");
  auto* models = view->AddComponent<UIEntityCameraRenderer>();
  models->SetWidgets(padlock, tierUp);
  if (db) models->ModelAnimationSet = db->Get<AnimationSet>("AS_HeroModel");
  return models;
}

void UIEntityCameraRenderer::SetWidgets(Animator* p, Animator* t) {
  padlock.Reset(p);
  tierUp.Reset(t);
}

void UIEntityCameraRenderer::SetEntityModel(const std::string& heroID) {
  HeroManager* heroes = HeroManager::Ins();
  // Without a hero manager the tier counts as 0.
  SetEntityModel(heroID, heroes ? heroes->GetHeroTier(heroID) : 0);
}

Node* UIEntityCameraRenderer::CreateModel(const std::string& model) {
  AssetDatabase* db = AssetDatabase::Current();
  if (const Prefab* p = db && !model.empty() ? db->Get<Prefab>(model) : nullptr) return GetScene().Instantiate(*p, &GetNode());
  Node* n = GetScene().CreateNode(model.empty() ? "Model" : model, &GetNode());
  auto* s = n->AddComponent<Sprite>();
  s->spriteId = model;
  // Two units wide, the same width UIAssignHeroRenderTexture assumes when it turns pose offsets
  // into canvas units.
  s->size = {2, 2};
  if (ModelAnimationSet) {
    auto* a = n->AddComponent<Animator>();
    a->animationSet = ModelAnimationSet;
  }
  return n;
}

void UIEntityCameraRenderer::SetEntityModel(const std::string& heroID, int tier) {
  // The tier is part of the key, so hero "a" going from tier 1 to tier 2 changes "a_1" to "a_2":
  // the old model is parked and a second one is made.
  const std::string key = heroID + "_" + std::to_string(tier);
  const Vec3 base = GetNode().Position();
  for (auto& [k, ref] : entityInfos)
    if (Node* m = ref.Get(); m && k != key) {
      // With the view at (100, 0, 0) and the default offsets, parked models stand at (100, -1,
      // -10) and the shown one at (100, -1, 2).
      m->SetPosition(base + offscreenPosition);
      // Off to the side the model's animation does not run at all.
      for (auto* a : m->GetComponents<Animator>()) a->SetEnabled(false);
    }
  Node* m = nullptr;
  if (auto it = entityInfos.find(key); it != entityInfos.end()) m = it->second.Get();
  // An entry whose reference has become null is rebuilt as well, and the new model replaces it
  // under the same key.
  if (!m) {
    HeroManager* heroes = HeroManager::Ins();
    m = CreateModel(heroes ? heroes->GetHeroModel(heroID, tier) : "");
    entityInfos[key] = Ref<Node>(m);
  }
  m->SetPosition(base + defaultPosition);
  for (auto* a : m->GetComponents<Animator>()) {
    a->useUnscaledTime = true;  // the preview keeps moving while the game is paused
    // Undoes the switch-off a cached model got when it was parked.
    a->SetEnabled(true);
  }
  shownKey = key;
}

Node* UIEntityCameraRenderer::ShownModel() const {
  // Before the first SetEntityModel the key matches no entry, so the result is null.
  auto it = entityInfos.find(shownKey);
  return it == entityInfos.end() ? nullptr : it->second.Get();
}

Sprite* UIEntityCameraRenderer::ShownSprite() const {
  Node* m = ShownModel();
  return m ? m->GetComponentInChildren<Sprite>(true) : nullptr;
}

void UIEntityCameraRenderer::ShowPadlock() {
  if (Animator* p = padlock.Get()) {
    p->GetNode().SetActive(true);
    p->Play("padlock_idle", true);
  }
}

void UIEntityCameraRenderer::PlayUnlockPadlock() {
  if (Animator* p = padlock.Get()) {
    p->GetNode().SetActive(true);
    p->Play("padlock_explode", true);
  }
}

bool UIEntityCameraRenderer::PadlockBursting() const {
  const Animator* p = padlock.Get();
  // The node must be active too, so HidePadlock ends the burst for callers even if the clip had
  // not finished.
  return p && p->GetNode().ActiveInHierarchy() && p->IsPlaying("padlock_explode");
}

void UIEntityCameraRenderer::HidePadlock() {
  if (Animator* p = padlock.Get()) p->GetNode().SetActive(false);
}

void UIEntityCameraRenderer::PlayTierUpEffect() {
  if (Animator* t = tierUp.Get()) {
    t->GetNode().SetActive(true);
    t->Play("tierup", true);
  }
}

}  // namespace ev
