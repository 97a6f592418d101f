/*
 * Exercises what the HUD hangs on entities: health bars, name labels, hero icons with damage
 * numbers, the model view and the pose player. The fixture builds a camera, a canvas and an
 * overlay manager; the bar tests instantiate a fighter, have the manager make an overlay from a
 * prefab, then step frames, deal damage or raise game events and read the widgets. The manager's
 * list of attached overlays is the state to watch: an overlay leaves it when its entity is
 * removed, while its node stays available. The icon tests go through hero events instead and look
 * icons up by entity ID.
 */
#include <gtest/gtest.h>

#include "combat/aura_controller.h"
#include "combat/entity.h"
#include "combat/entity_manager.h"
#include "combat/popoff_text_manager.h"
#include "combat/ui_damage_number.h"
#include "engine/prefab.h"
#include "engine/presentation/camera2d.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widget.h"
#include "run/game_manager.h"
#include "support/scene_fixture.h"
#include "engine/presentation/sprite.h"
#include "ui/overlays/attach_entity_ui_element.h"
#include "ui/overlays/entity_animation_binder.h"
#include "ui/overlays/ui_entity_camera_renderer.h"
#include "ui/overlays/ui_entity_icon_manager.h"
#include "ui/overlays/ui_entity_info_champion_health.h"
#include "ui/overlays/ui_entity_info_health.h"
#include "ui/overlays/ui_entity_info_manager.h"
#include "ui/overlays/ui_entity_info_name.h"

namespace ev {
namespace {

class OverlayTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    LoadGameData();  // the authored bars, auras and stat types
    Node* cam = CreateNode("Camera");
    cam->AddComponent<Camera2D>()->orthographicSize = 10;
    Canvas* canvas = Canvas::Create(GetScene(), "OverlayCanvas", 0);
    manager = canvas->GetNode().AddComponent<UIEntityInfoManager>();
    // Bars sit this many world units above their entity: a fighter at (2, 1) has its bar at the
    // canvas position of (2, 2).
    manager->offset = 1.0f;
    // Round numbers keep the expectations traceable: 25 damage out of 100 health puts the bar at
    // 0.75, and a cooldown of 8 is the full length of the super bar. DisplayDamage is off, so a
    // test that wants damage numbers turns it on itself. The proxy has no health stat, which is
    // the case that must get no bar.
    AddAssets(R"([
      {"kind": "Prefab", "name": "P_TestFighter", "components": [
        {"type": "Entity", "Name": "Fighter", "ID": "H_TEST", "Faction": "PLAYER", "DisplayDamage": false,
         "SpecialSkillCooldown": 8, "Stats": [{"Type": "ST_Health", "Value": 100}]},
        {"type": "Collider2D", "radius": 0.3}]},
      {"kind": "Prefab", "name": "P_Proxy", "components": [{"type": "FakeEntity", "Name": "Proxy"}]}
    ])");
    Step();
  }
  // Steps one frame so that the entity has run before the caller uses it. A test that must set a
  // role or auras before that first frame instantiates the prefab itself instead.
  Entity* Fighter(Vec2 at = {0, 0}) {
    auto* e = GetScene().Instantiate(*Assets().Get<Prefab>("P_TestFighter"), Vec3{at, 0})->GetComponent<Entity>();
    Step();
    return e;
  }
  // The result is null both when the manager refuses to make a bar and when the template yields
  // another overlay class, so tests that expect null also check the manager's list.
  UIEntityInfoHealth* Bar(Entity* e, const std::string& templ = "UI_HealthBar_Enemy") {
    return dynamic_cast<UIEntityInfoHealth*>(manager->CreateHealthUI(e, Assets().Get<Prefab>(templ), 0));
  }
  UIEntityInfoManager* manager = nullptr;
};

TEST_F(OverlayTest, ProxyWithoutHealthGetsNoBar) {
  auto* proxy = GetScene().Instantiate(*Assets().Get<Prefab>("P_Proxy"))->GetComponent<Entity>();
  Step();
  ASSERT_FLOAT_EQ(proxy->GetMaxHealth(), 0);
  EXPECT_EQ(Bar(proxy), nullptr);
  EXPECT_EQ(manager->CreateHealthUI(Fighter(), nullptr, 0), nullptr);
  // A refused request must leave no entry behind, whether the entity had no health or the template
  // was null.
  EXPECT_TRUE(manager->Attachables().empty());
}

TEST_F(OverlayTest, BarAppearsWithTheFirstHitAndFadesTwoSecondsLater) {
  Entity* e = Fighter();
  UIEntityInfoHealth* bar = Bar(e);
  ASSERT_NE(bar, nullptr);
  Step(30);
  EXPECT_FLOAT_EQ(bar->Opacity(), 0.0f);  // invisible until the health first changes
  EXPECT_FLOAT_EQ(bar->HealthBar()->Value(), 1.0f);
  // No frame is stepped between the hit and the checks below: the bar has to react inside the
  // damage call itself.
  e->Damage(nullptr, 25, true);
  EXPECT_FLOAT_EQ(bar->Opacity(), 1.0f);
  EXPECT_FLOAT_EQ(bar->HealthBar()->Value(), 0.75f);
  // The times add up from the hit: 1.95 s is just before the fade, 2.10 s is inside it, and 2.30 s
  // is past its end at 2.25 s.
  StepSeconds(1.95);
  EXPECT_FLOAT_EQ(bar->Opacity(), 1.0f);
  StepSeconds(0.15);
  EXPECT_GT(bar->Opacity(), 0.0f);
  EXPECT_LT(bar->Opacity(), 1.0f);
  StepSeconds(0.2);
  EXPECT_FLOAT_EQ(bar->Opacity(), 0.0f);  // gone a quarter second after the fade began
}

// Counting from the first hit, the second lands at 0.3 s and moves the end of the wait from 0.5 s
// to 0.8 s. The check at 0.75 s therefore fails if the wait is not restarted, the one at 0.9 s
// catches the bar on its way down, and at 1.2 s it has arrived at 60 of 100.
TEST_F(OverlayTest, WhiteBarTrailsAndASecondHitRestartsItsWait) {
  Entity* e = Fighter();
  UIEntityInfoHealth* bar = Bar(e);
  e->Damage(nullptr, 20, true);
  StepSeconds(0.3);
  e->Damage(nullptr, 20, true);  // 60 left
  StepSeconds(0.45);
  EXPECT_FLOAT_EQ(bar->WhiteBar()->Value(), 1.0f);  // still waiting: 0.5 s from the second hit
  StepSeconds(0.15);
  EXPECT_LT(bar->WhiteBar()->Value(), 1.0f);
  EXPECT_GT(bar->WhiteBar()->Value(), 0.6f);
  StepSeconds(0.3);
  EXPECT_FLOAT_EQ(bar->WhiteBar()->Value(), 0.6f);
}

TEST_F(OverlayTest, BarsFollowTheirEntityAndGoAwayWithIt) {
  Entity* e = Fighter({2, 1});
  UIEntityInfoHealth* bar = Bar(e);
  Step();
  Camera2D* cam = Camera2D::Main();
  auto* w = bar->GetComponent<Widget>();
  Vec2 expected = cam->WorldToCanvas({2, 2});
  EXPECT_NEAR(w->anchoredPosition.x, expected.x, 0.01f);
  EXPECT_NEAR(w->anchoredPosition.y, expected.y, 0.01f);
  e->GetNode().SetPosition(Vec2{-3, 4});
  // The bar takes up the new position on a frame, so the widget is read only after a step.
  Step();
  expected = cam->WorldToCanvas({-3, 5});
  EXPECT_NEAR(w->anchoredPosition.x, expected.x, 0.01f);
  EXPECT_NEAR(w->anchoredPosition.y, expected.y, 0.01f);
  // Removal takes effect at once, without a step: the list empties and the bar's node is switched
  // off but not destroyed, which is why the pointer can still be read below.
  e->RemoveEntity();
  EXPECT_TRUE(manager->Attachables().empty());
  EXPECT_TRUE(bar->IsAvailable());
  EXPECT_FALSE(bar->GetNode().ActiveSelf());
}

TEST_F(OverlayTest, WaveTransitionDropsOnlyOverlaysWhoseEntityIsGone) {
  Entity* alive = Fighter({0, 0});
  Entity* gone = Fighter({1, 0});
  Bar(alive);
  UIEntityInfoHealth* stale = Bar(gone);
  // Destroying the node skips RemoveEntity, so the manager is not told and still lists both bars
  // until the wave transition makes it look for dead entities.
  GetScene().Destroy(&gone->GetNode());  // removed without announcing it
  Step();
  ASSERT_EQ(manager->Attachables().size(), 2u);
  GameManager::OnWaveTransition().Raise();
  ASSERT_EQ(manager->Attachables().size(), 1u);
  EXPECT_EQ(manager->Attachables()[0]->EntityPtr(), alive);
  // The dropped bar is handed back for reuse rather than destroyed.
  EXPECT_TRUE(stale->IsAvailable());
}

TEST_F(OverlayTest, RequestOnTheEntityMakesItsBarOnceAndChampionsShowTheirAuras) {
  Entity* e = Fighter();
  auto* request = e->GetNode().AddComponent<AttachEntityUIElement>();
  request->Template = Assets().Get<Prefab>("UI_ChampionHealth");
  UIEntityAttachableUIElement* announced = nullptr;
  // Subscribes before the first step, because the request makes its bar during the frames that
  // follow and announces it then.
  request->OnUICreated.Subscribe([&](UIEntityAttachableUIElement* o) { announced = o; });
  Step(2);
  ASSERT_NE(request->Attachable(), nullptr);
  EXPECT_EQ(announced, request->Attachable());
  EXPECT_EQ(manager->Attachables().size(), 1u);
  auto* champ = dynamic_cast<UIEntityInfoChampionHealth*>(request->Attachable());
  ASSERT_NE(champ, nullptr);
  ASSERT_EQ(champ->BuffIcons.size(), 3u);
  auto* a = Assets().Get<AuraObject>("AU_Ironhide");
  auto* b = Assets().Get<AuraObject>("AU_Cinders");
  // Two auras for three icon slots: the icons follow the order of the list, and the slot left over
  // is switched off.
  champ->SetBuffIcons({a, b});
  EXPECT_TRUE(champ->BuffIcons[0]->GetNode().ActiveSelf());
  EXPECT_EQ(champ->BuffIcons[1]->spriteId, b->AuraIcon);
  EXPECT_FALSE(champ->BuffIcons[2]->GetNode().ActiveSelf());
  // A new template replaces the bar rather than adding a second one.
  request->SetAttachable(Assets().Get<Prefab>("UI_HealthBar_Enemy"), 0.2f);
  EXPECT_EQ(manager->Attachables().size(), 1u);
  EXPECT_EQ(dynamic_cast<UIEntityInfoChampionHealth*>(request->Attachable()), nullptr);
}

TEST_F(OverlayTest, RegisteredEntitiesWithoutARequestGetTheBarOfTheirRole) {
  // The defaults are in place before any entity is registered, since no fighter here brings a
  // template of its own.
  manager->DefaultHeroBar = Assets().Get<Prefab>("UI_HealthBar_Hero");
  manager->DefaultEnemyBar = Assets().Get<Prefab>("UI_HealthBar_Enemy");
  manager->DefaultChampionBar = Assets().Get<Prefab>("UI_ChampionHealth");
  auto* registry = CreateNode("EntityManager")->AddComponent<EntityManager>();
  Entity* hero = Fighter({-2, 0});
  // As the spawner makes one: the role and the auras are set before the entity's first frame.
  auto* champion = GetScene().Instantiate(*Assets().Get<Prefab>("P_TestFighter"), Vec3{2, 0, 0})->GetComponent<Entity>();
  champion->SetFaction(Entity::FactionTypes::ENEMY);
  champion->SetChampion();
  auto* auras = champion->GetNode().AddComponent<AuraController>();
  auras->AddAuras({Assets().Get<AuraObject>("AU_Ironhide"), Assets().Get<AuraObject>("AU_Cinders")});
  Step(3);
  ASSERT_EQ(manager->Attachables().size(), 2u);
  // Neither entity was given a request by the test, so finding one on its node shows that it was
  // added for it.
  UIEntityAttachableUIElement* heroBar = hero->GetComponent<AttachEntityUIElement>()->Attachable();
  auto* champBar = dynamic_cast<UIEntityInfoChampionHealth*>(champion->GetComponent<AttachEntityUIElement>()->Attachable());
  ASSERT_NE(heroBar, nullptr);
  // The hero's bar must not be the champion kind; the cast gives null for any other class.
  EXPECT_EQ(dynamic_cast<UIEntityInfoChampionHealth*>(heroBar), nullptr);
  ASSERT_NE(champBar, nullptr);
  EXPECT_EQ(champBar->BuffIcons[0]->spriteId, Assets().Get<AuraObject>("AU_Ironhide")->AuraIcon);
  EXPECT_TRUE(champBar->BuffIcons[1]->GetNode().ActiveSelf());
  EXPECT_FALSE(champBar->BuffIcons[2]->GetNode().ActiveSelf());
  // Registering more entities later does not give the first ones a second bar.
  Fighter({0, 3});
  Step(3);
  EXPECT_TRUE(registry->GetAllEntities().size() >= 3u);
  // One bar each for the hero, the champion and the late fighter. A count of 5 would mean that the
  // first two had been given theirs again.
  EXPECT_EQ(manager->Attachables().size(), 3u);
}

TEST_F(OverlayTest, FightersWithoutTheirOwnAnimatorFollowTheirStateWithTheAuthoredPoses) {
  // The animator component is on the root while the sprite is on a child, and no player is
  // authored on either. The binder has to find the sprite's node and add the player there.
  AddAssets(R"({"kind": "Prefab", "name": "P_Animated", "components": [
      {"type": "Entity", "Name": "Walker", "ID": "E_Walker", "Faction": "ENEMY", "DisplayDamage": false,
       "Stats": [{"Type": "ST_Health", "Value": 50}]},
      {"type": "EntityAnimator"}],
    "children": [{"name": "Sprite", "components": [{"type": "Sprite", "sprite": "enemy_shambler"}]}]})");
  CreateNode("EntityManager")->AddComponent<EntityManager>();
  auto* binder = CreateNode("Binder")->AddComponent<EntityAnimationBinder>();
  binder->DefaultSet = Assets().Get<AnimationSet>("AS_Humanoid");
  // An entry for the entity's ID wins over the default set, so the walker must end up with the
  // crawler poses and not the humanoid ones.
  binder->SetsByID["E_Walker"] = Assets().Get<AnimationSet>("AS_Crawler");
  auto* e = GetScene().Instantiate(*Assets().Get<Prefab>("P_Animated"))->GetComponent<Entity>();
  Step(2);
  Node* holder = e->GetNode().Find("Sprite");
  auto* player = holder->GetComponent<Animator>();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->animationSet, Assets().Get<AnimationSet>("AS_Crawler"));
  e->SetAnimation(Entity::AnimationTypes::WALK);
  Step();
  EXPECT_EQ(player->CurrentState(), "walk");
  // The attack plays once with idle named as what follows, hence the one-shot check; the walk
  // above is a state that lasts.
  e->PlayAnimation(Entity::AnimationTypes::ATTACK, Entity::AnimationTypes::IDLE);
  Step();
  EXPECT_EQ(player->CurrentState(), "attack");
  EXPECT_TRUE(player->IsInOneShot());
  // The pose reaches the sprite.
  Step(10);
  EXPECT_NE(holder->GetComponent<Sprite>()->pose, AnimationPose{});
  // Binding again changes nothing: one player per fighter.
  EXPECT_FALSE(binder->Bind(*e));
  EXPECT_EQ(holder->GetComponents<Animator>().size(), 1u);
}

TEST_F(OverlayTest, NameLabelShowsTheNameAndLeavesWithTheEntity) {
  Entity* e = Fighter();
  auto* label = dynamic_cast<UIEntityInfoName*>(manager->CreateHealthUI(e, Assets().Get<Prefab>("UI_NameLabel"), 0));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->TextName()->text, "Fighter");
  e->Name.clear();
  // The name is read when the label is given its entity, so it is set again after the change. With
  // an empty name the label falls back to the name of the node.
  label->SetEntity(e, 0, nullptr);
  EXPECT_EQ(label->TextName()->text, e->GetNode().name);
  e->RemoveEntity();
  EXPECT_TRUE(manager->Attachables().empty());
}

TEST_F(OverlayTest, ReturningHeroReusesItsIconAndHurtHeroesShake) {
  Widget* bar = Widget::Create(GetScene(), &manager->GetNode(), "HeroBar");
  auto* icons = bar->GetNode().AddComponent<UIEntityIconManager>();
  // The icon manager gets a frame to start before the first hero event is raised.
  Step();
  Entity* hero = Fighter();
  GameManager::OnHeroSpawned().Raise(hero);
  ASSERT_EQ(icons->Icons().size(), 1u);
  UIEntityIcon* icon = icons->GetIconForHero("H_TEST");
  ASSERT_NE(icon, nullptr);
  EXPECT_FLOAT_EQ(icon->HealthBar()->maxValue, 100);
  EXPECT_FLOAT_EQ(icon->SuperBar()->maxValue, 8);
  hero->TempSpecialSkillCooldown = 6;
  Step();
  // The bar shows the cooldown already served: 8 in total less 6 remaining is 2. The tolerance
  // covers the frame in which the timer has moved on.
  EXPECT_NEAR(icon->SuperBar()->Value(), 2, 0.05f);  // fills as the special recharges

  hero->Damage(nullptr, 30, true);
  Step();
  EXPECT_FLOAT_EQ(icon->HealthBar()->Value(), 70);
  auto* img = icon->Icon()->GetComponent<Widget>();
  float widest = 0;
  // Samples the sideways offset before each of eight steps, about 0.13 s in all. The peak can fall
  // between two frames, so the largest sample may be a little under the amplitude but never over
  // it.
  for (int i = 0; i < 8; ++i) {
    widest = std::max(widest, std::fabs(img->anchoredPosition.x));
    Step();
  }
  EXPECT_NEAR(widest, UIEntityIcon::kShakeAmplitude, 0.6f);
  EXPECT_LE(widest, UIEntityIcon::kShakeAmplitude + 1e-4f);
  EXPECT_FLOAT_EQ(img->anchoredPosition.x, 0);  // an eighth of a second later it is at rest
  EXPECT_FALSE(icon->Shaking());

  GameManager::OnHeroRemoved().Raise(hero);
  EXPECT_FALSE(icon->GetNode().ActiveSelf());
  // The first hero is really gone before the second arrives, so the icon can only be matched by
  // the ID they share and has to take over the new entity.
  GetScene().Destroy(&hero->GetNode());
  Step();
  Entity* again = Fighter();
  GameManager::OnHeroSpawned().Raise(again);
  EXPECT_EQ(icons->Icons().size(), 1u);
  EXPECT_EQ(icons->GetIconForHero("H_TEST"), icon);
  EXPECT_TRUE(icon->GetNode().ActiveSelf());
  EXPECT_EQ(icon->EntityPtr(), again);
}

TEST_F(OverlayTest, HitsOnAHeroShowTheirNumberAtItsIcon) {
  CreateNode("PopoffTextManager")->AddComponent<PopoffTextManager>();
  PopoffTextManager::ShowDamageNumbers = true;
  Widget* bar = Widget::Create(GetScene(), &manager->GetNode(), "HeroBar");
  auto* icons = bar->GetNode().AddComponent<UIEntityIconManager>();
  Step();
  Entity* hero = Fighter();
  hero->DisplayDamage = true;
  GameManager::OnHeroSpawned().Raise(hero);
  // Holds a value only while the hero has a visible icon, so it doubles as the test for whether a
  // number has a place to appear.
  const std::optional<Vec2> at = icons->IconCentre("H_TEST");
  ASSERT_TRUE(at.has_value());
  hero->Damage(nullptr, 12, false);
  const UIDamageNumber* shown = nullptr;
  // The manager keeps idle numbers in the same list as those on screen, so the free ones are
  // skipped.
  for (const UIDamageNumber* n : PopoffTextManager::Ins()->Numbers())
    if (!n->IsFree()) shown = n;
  ASSERT_NE(shown, nullptr) << "the hit shows a number";
  EXPECT_EQ(shown->Text(), "-12");
  // Expects the number 10 to 70 units further along y than the icon's centre, a band that leaves
  // room for its movement.
  EXPECT_NEAR(shown->ScreenPosition().y, at->y + 40, 30);
  EXPECT_NEAR(shown->ScreenPosition().x, at->x, 30);
  // A hero whose icon is hidden shows none.
  GameManager::OnHeroRemoved().Raise(hero);
  EXPECT_FALSE(icons->IconCentre("H_TEST").has_value());
}

TEST_F(OverlayTest, ModelViewMakesEachHeroAndTierOnce) {
  Node* n = CreateNode("ModelView");
  n->SetPosition(Vec3{100, 100, 0});
  auto* view = n->AddComponent<UIEntityCameraRenderer>();
  Step();
  EXPECT_EQ(view->RenderPicture().width, 512);
  EXPECT_EQ(view->RenderPicture().depthBits, 16);
  view->SetEntityModel("H_A", 0);
  view->SetEntityModel("H_B", 1);
  // Asks for the first model again: it is brought back to the front, not built a second time. The
  // keys below join ID and tier, as in H_A_0.
  view->SetEntityModel("H_A", 0);
  EXPECT_EQ(view->EntityInfos().size(), 2u);
  Node* a = view->EntityInfos().at("H_A_0").Get();
  Node* b = view->EntityInfos().at("H_B_1").Get();
  EXPECT_EQ(view->ShownModel(), a);
  // Relative to the view's node at (100, 100, 0), both models stand one unit lower. The shown one
  // is at depth 2 and the other is parked at -10.
  EXPECT_EQ(a->Position(), (Vec3{100, 99, 2}));
  EXPECT_EQ(b->Position(), (Vec3{100, 99, -10}));
}

}  // namespace
}  // namespace ev
