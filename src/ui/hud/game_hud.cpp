/*
 * Builds the game screen in code and then mostly leaves it to the components it attached. Create
 * makes the panel, reads the settings from the prefab's fields and only then runs Build, whose
 * steps copy those settings into widgets and managers, so a later Deserialize does not restyle a
 * finished screen. Start puts the result layers on top once other builders have added their parts,
 * and LateUpdate keeps the idle button's caption in step with the game manager. The button
 * handlers and LateUpdate look the game manager up each time and do nothing without one.
 */
#include "ui/overlays/ui_keep_clear.h"
#include "ui/hud/game_hud.h"

#include "economy/resource_type.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/preference_store.h"
#include "engine/presentation/color_util.h"
#include "engine/presentation/json_util.h"
#include "engine/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/layout_group.h"
#include "run/game_manager.h"
#include "ui/currency/resource_scroller_manager.h"
#include "ui/currency/ui_currency_header.h"
#include "ui/currency/ui_set_soft_currency.h"
#include "ui/currency/ui_update_currency_info.h"
#include "ui/common/ui_build.h"
#include "ui/hud/ui_boss_overlay_view.h"
#include "ui/hud/ui_gain_column.h"
#include "ui/hud/ui_wave_display.h"
#include "ui/hud/ui_wave_progress.h"
#include "ui/hud/ui_win_screen_view.h"
#include "engine/presentation/sprite.h"
#include "ui/overlays/entity_animation_binder.h"
#include "ui/overlays/ui_entity_camera_renderer.h"
#include "ui/overlays/ui_entity_icon_manager.h"
#include "ui/overlays/ui_entity_info_manager.h"
#include "ui/panel_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(GameHud, "GameHud");

void GameHud::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  HeaderTypes = db.RefList<ResourceType>(f, "HeaderTypes", "GameHud");
  WaveFormat = JsonGet<std::string>(f, "WaveFormat", WaveFormat);
  HeldElsewhereText = JsonGet<std::string>(f, "HeldElsewhereText", HeldElsewhereText);
  // Cleared first so that a second read replaces the list. The entries are copied one by one
  // because the loop yields Prefab* while the member holds const Prefab*, and vectors of the two
  // do not convert.
  BombButtons.clear();
  for (Prefab* p : db.RefList<Prefab>(f, "BombButtons", "GameHud")) BombButtons.push_back(p);
  ScrollerMaxLabels = JsonGet<int>(f, "ScrollerMaxLabels", ScrollerMaxLabels);
  ScrollerHeightOffset = JsonGet<int>(f, "ScrollerHeightOffset", ScrollerHeightOffset);
  // A block that is absent or not an object is skipped whole: position and size keep their
  // defaults, GainLine stays null, and the clear default backing means no gain column is made.
  // HealthBars below follows the same rule.
  if (auto it = f.find("GainColumn"); it != f.end() && it->is_object()) {
    GainColumnPosition = Vec2FromJson(*it, "Position", GainColumnPosition);
    GainColumnSize = Vec2FromJson(*it, "Size", GainColumnSize);
    GainLine = db.Ref<Prefab>(*it, "Line", "GameHud");
    GainBacking = ColorFromJson(*it, "Backing", GainBacking);
  }
  if (auto it = f.find("HealthBars"); it != f.end() && it->is_object()) {
    HeroBar = db.Ref<Prefab>(*it, "Hero", "GameHud");
    EnemyBar = db.Ref<Prefab>(*it, "Enemy", "GameHud");
    ChampionBar = db.Ref<Prefab>(*it, "Champion", "GameHud");
    BossBar = db.Ref<Prefab>(*it, "Boss", "GameHud");
    HeroBarOffset = JsonGet<float>(*it, "HeroOffset", HeroBarOffset);
    EnemyBarOffset = JsonGet<float>(*it, "EnemyOffset", EnemyBarOffset);
    // The key differs from the field: ManagerOffset fills BarHeight, which BuildWorldCanvases
    // passes on as the info manager's offset.
    BarHeight = JsonGet<float>(*it, "ManagerOffset", BarHeight);
    BarAnchor = JsonGet<std::string>(*it, "Anchor", BarAnchor);
  }
  OverlayAnimations = db.Ref<AnimationSet>(f, "OverlayAnimations", "GameHud");
  if (auto it = f.find("FighterAnimations"); it != f.end() && it->is_object()) {
    FighterAnimations = db.Ref<AnimationSet>(*it, "Default", "GameHud");
    // Only string values that resolve to a set are stored, so this loop puts no null pointer in
    // the map; an ID that fails is simply not added.
    if (auto by = it->find("ByID"); by != it->end() && by->is_object())
      for (auto& [id, set] : by->items())
        if (set.is_string())
          if (auto* a = db.RefByName<AnimationSet>(set.get<std::string>(), "GameHud")) FighterAnimationsByID[id] = a;
  }
}

void GameHud::Awake() { SetIns(this); }

void GameHud::OnDestroy() {
  // Another hud may have taken the slot in its own Awake by now; clearing it without the test
  // would drop that one.
  if (Ins() == this) SetIns(nullptr);
}

GameHud* GameHud::Create(Scene& scene, AssetDatabase& db) {
  PanelManager* pm = PanelManager::Ins();
  Node* parent = pm ? &pm->GetNode() : &Canvas::Create(scene, "Canvas", 10)->GetNode();
  Panel* panel = Panel::Create(scene, parent, kPanelName, true);
  auto* hud = panel->GetNode().AddComponent<GameHud>();
  // Missing settings are not fatal: Build works with the defaults from the header. Only a missing
  // prefab is logged; one without a GameHud component gives the defaults silently.
  if (const Prefab* settings = db.Get<Prefab>("P_GameHud")) {
    if (const json* fields = settings->FindComponent("GameHud")) hud->Deserialize(*fields, db);
  } else {
    Log::Warning("No P_GameHud settings; the game screen uses its defaults");
  }
  hud->Build(scene);
  if (pm) {
    pm->CollectPanels();
    // The game screen is where play starts, unless a screen chose another start.
    if (!pm->StartPanel()) pm->SetStartPanel(panel);
  } else {
    panel->OpenPanel();  // without a manager nobody would open it
  }
  return hud;
}

// Later children draw over earlier ones, so the order of these steps matters: the result layers,
// made in the last step, lie over everything the others put on the panel.
void GameHud::Build(Scene& scene) {
  Node* panel = &GetNode();
  BuildHeader(panel);
  BuildWave(panel);
  BuildBottom(panel);
  BuildScroller(panel, scene);
  BuildWorldCanvases(scene);
}

void GameHud::BuildHeader(Node* panel) {
  Widget* row = ui::Box(panel, "Header", {0.5f, 1}, {0.5f, 1}, {0, -24}, {1040, 92});
  row->GetNode().AddComponent<UIKeepClear>();
  auto* layout = row->GetNode().AddComponent<RowLayout>();
  // The row is 1040 wide: three slots of 320 with two gaps of 18 take 996, while a fourth would
  // need 1334.
  layout->spacing = 18;
  layout->mainAlignment = LayoutGroup::Alignments::CENTER;
  layout->crossAlignment = LayoutGroup::Alignments::CENTER;
  auto* header = row->GetNode().AddComponent<UICurrencyHeader>();
  for (size_t i = 0; i < HeaderTypes.size(); ++i) {
    UICurrencyInfo* info = ui::CurrencyDisplay(&row->GetNode(), "Slot" + std::to_string(i), {320, 88}, 44);
    info->CheckForAvailableResources = false;
    auto* pill = info->GetNode().AddComponent<Image>();
    pill->color = ui::Palette::Panel;
    pill->raycastTarget = false;
    auto* bound = info->GetNode().AddComponent<UIUpdateCurrencyInfo>();
    bound->SetDisplay(info);
    bound->SetType(HeaderTypes[i]);
    header->AddSlot(bound);
    if (i == 0) info->GetNode().AddComponent<UISetSoftCurrency>()->SetDisplay(bound);
  }
}

void GameHud::BuildWave(Node* panel) {
  Widget* box = ui::Box(panel, "Wave", {0.5f, 1}, {0.5f, 1}, {0, -134}, {760, 150});
  box->GetNode().AddComponent<UIKeepClear>();
  Text* label = ui::Label(&box->GetNode(), "WaveLabel", "", 60, {0.5f, 1}, {0, -44}, {760, 84});
  auto* display = label->GetNode().AddComponent<UIWaveDisplay>();
  display->Format = WaveFormat;
  display->SetText(label);
  display->Refresh();  // it showed its built-in format until the first wave change
  Slider* bar = ui::Bar(&box->GetNode(), "WaveProgress", {0.5f, 0}, {-20, 28}, {660, 36},
                                Color{0.07f, 0.05f, 0.1f, 0.9f}, Color{0.95f, 0.45f, 0.2f, 1});
  bar->GetNode().AddComponent<UIWaveProgress>()->SetSlider(bar);
  ui::Picture(&box->GetNode(), "BossMark", "hud_boss", {0.5f, 0}, {340, 28}, {64, 64});
  // Tested once while the screen is built, so the note neither appears nor goes away later in the
  // run; an empty text leaves it out.
  if (PreferenceStore::Current().HeldByAnotherCopy() && !HeldElsewhereText.empty()) {
    ui::Label(panel, "HeldElsewhere", HeldElsewhereText, 30, {0.5f, 1}, {0, -306}, {1000, 44}, ui::Palette::Bad);
  }
}

void GameHud::BuildBottom(Node* panel) {
  // Hero bar: one icon per hero on the field.
  // Everything at the bottom sits above the main menu bar.
  const float base = ui::kMenuBarHeight;
  // The bar covers base + 12 to base + 208 and the bomb column starts at base + 230, so making the
  // bar more than 22 units taller brings it up to the bombs' level.
  Widget* heroes = ui::Box(panel, "HeroBar", {0.5f, 0}, {0.5f, 0}, {0, base + 12}, {1000, 196});
  auto* layout = heroes->GetNode().AddComponent<RowLayout>();
  layout->spacing = 14;
  layout->mainAlignment = LayoutGroup::Alignments::CENTER;
  layout->crossAlignment = LayoutGroup::Alignments::CENTER;
  auto* icons = heroes->GetNode().AddComponent<UIEntityIconManager>();
  icons->SetAnchor(&heroes->GetNode());

  // Bomb buttons, stacked at the right edge above the hero bar.
  Widget* bombs = ui::Box(panel, "Bombs", {1, 0}, {1, 0}, {-24, base + 230}, {190, 420});
  bombs->GetNode().AddComponent<UIKeepClear>();
  auto* column = bombs->GetNode().AddComponent<ColumnLayout>();
  column->spacing = 24;
  column->mainAlignment = LayoutGroup::Alignments::END;
  column->crossAlignment = LayoutGroup::Alignments::CENTER;
  for (const Prefab* p : BombButtons)
    if (p) GetScene().Instantiate(*p, &bombs->GetNode());

  // Idle mode, bottom left.
  Button* idle = ui::PushButton(panel, "IdleButton", "ui_button", "Idle Mode\nOFF", 38, {0, 0}, {160, base + 300},
                                        {270, 128});
  idle->onClick.Subscribe([] {
    if (GameManager* gm = GameManager::Ins()) gm->ToggleIdleMode();
  });
  idleButton.Reset(idle);
  idle->GetNode().AddComponent<UIKeepClear>();
  // Found by the child name that PushButton gives its text. Without a match idleLabel stays empty
  // and LateUpdate leaves the caption alone.
  if (Node* l = idle->GetNode().Find("Label")) idleLabel.Reset(l->GetComponent<Text>());

  // Giving up a wave that cannot be won: the loss plays and the wave goes back by one.
  Button* retreat = ui::PushButton(panel, "RetreatButton", "ui_button", "Retreat", 38, {0, 0}, {160, base + 430},
                                   {270, 96});
  retreat->GetNode().AddComponent<UIKeepClear>();
  retreat->onClick.Subscribe([] {
    if (GameManager* gm = GameManager::Ins()) gm->ResetGame();
  });
}

void GameHud::BuildScroller(Node* panel, Scene& scene) {
  Widget* right = ui::Box(panel, "GainsRight", {1, 0}, {1, 0}, GainColumnPosition, GainColumnSize);
  if (GainBacking.a > 0) {
    // Made before the scroller exists, so it is the first child and gain lines added under this
    // node later draw over it. It starts at size zero and is handed to the gain column.
    Widget* backing = ui::Box(&right->GetNode(), "Backing", {0, 0}, {0, 0}, {0, 0}, {0, 0});
    auto* column = right->GetNode().AddComponent<UIGainColumn>();
    column->BackingColor = GainBacking;
    column->SetWidgets(nullptr, backing);
  }
  auto* scroller = right->GetNode().AddComponent<UIScroller>();
  scroller->Type = ResourceType::ScrollerTypes::RIGHT;
  scroller->MaxLabels = ScrollerMaxLabels;
  scroller->heightOffset = ScrollerHeightOffset;
  scroller->LineTemplateRight = GainLine;
  // The column was made before the scroller and got null for it. This second call supplies the
  // scroller and passes the present backing again, since SetWidgets takes both.
  if (auto* column = right->GetNode().GetComponent<UIGainColumn>()) column->SetWidgets(scroller, column->Backing());
  Widget* left = ui::Box(panel, "GainsLeft", {0, 0.5f}, {0, 0}, {16, 180}, {440, 400});
  auto* leftScroller = left->GetNode().AddComponent<UIScroller>();
  leftScroller->Type = ResourceType::ScrollerTypes::LEFT;
  leftScroller->MaxLabels = ScrollerMaxLabels;
  leftScroller->heightOffset = ScrollerHeightOffset;
  Widget* target = ui::Box(panel, "ScreenTarget", {0.5f, 0.62f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
  ResourceScrollerManager* gains = ResourceScrollerManager::Ins();
  // A manager that already exists is reused and pointed at this screen's scrollers; a new one gets
  // its own scene node, outside the panel.
  if (!gains) gains = scene.CreateNode("ResourceScrollerManager")->AddComponent<ResourceScrollerManager>();
  gains->SetScrollers(leftScroller, scroller, target);
}

void GameHud::BuildWorldCanvases(Scene& scene) {
  // Entity overlays sit below every panel; they never take a touch.
  Canvas* overlays = Canvas::Create(scene, "OverlayCanvas", 0);
  auto* og = overlays->GetNode().AddComponent<CanvasGroup>();
  og->blocksRaycasts = false;
  og->interactable = false;
  auto* info = overlays->GetNode().AddComponent<UIEntityInfoManager>();
  info->DefaultHeroBar = HeroBar;
  info->DefaultEnemyBar = EnemyBar;
  info->DefaultChampionBar = ChampionBar;
  info->DefaultBossBar = BossBar;
  info->DefaultHeroOffset = HeroBarOffset;
  info->DefaultEnemyOffset = EnemyBarOffset;
  info->offset = BarHeight;
  info->DefaultAnchor = BarAnchor;

  // The hero model view of the hero screens, far off the field where the fight camera never looks.
  UIEntityCameraRenderer::Create(scene, Vec3{1000, 1000, 0});

  auto* animations = scene.CreateNode("EntityAnimationBinder")->AddComponent<EntityAnimationBinder>();
  animations->DefaultSet = FighterAnimations;
  animations->SetsByID = FighterAnimationsByID;

  // The result screen, with the boss overlay over it, is part of the game screen: a screen
  // opened over the game (chests, research) covers it, and it hides with the game screen.
  Widget* screen = Widget::Create(scene, &GetNode(), "ResultScreen");
  screen->Stretch();
  screen->GetNode().AddComponent<UIWinScreenView>()->Build();
  Widget* overlay = Widget::Create(scene, &GetNode(), "BossOverlay");
  overlay->Stretch();
  overlay->GetNode().AddComponent<UIBossOverlayView>()->Build(OverlayAnimations);
  // The order counts: ResultScreen() returns entry 0, and Start raises the entries in turn, so the
  // last one, the boss overlay, ends on top.
  resultLayers = {&screen->GetNode(), &overlay->GetNode()};
}

// Each layer is moved to the end in turn. With children [result, overlay, tasks, boosts] the first
// move gives [overlay, tasks, boosts, result] and the second [tasks, boosts, result, overlay]. A
// part appended after Start would lie over both.
void GameHud::Start() {
  // Parts built after the game screen add to it (the task bar, boost buttons): the result
  // layers go last so they draw over all of that.
  for (Ref<Node>& layer : resultLayers)
    if (Node* n = layer.Get()) n->SetSiblingIndex(static_cast<int>(GetNode().Children().size()));
}

// Polled every frame rather than set on a press, so a mode change made elsewhere shows too. While
// the manager's text is empty, the button keeps the caption it was built with.
void GameHud::LateUpdate() {
  if (GameManager* gm = GameManager::Ins())
    if (Text* t = idleLabel.Get(); t && !gm->TextToggleIdleMode.empty()) t->text = gm->TextToggleIdleMode;
}

}  // namespace ev
