// How fighters read on the field with the authored looks: enemy tiers as tint, size and
// armour, aura rings and name plates on champions and bosses, knock-back that only moves the
// drawn pose, death effects, the screen's kick and the boss's entrance; and none of it rolls
// the game's generator or moves anything the fight reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/aura_controller.h"
#include "combat/aura_object.h"
#include "combat/entity.h"
#include "combat/entity_manager.h"
#include "engine/object_pool.h"
#include "engine/prefab.h"
#include "engine/presentation/audio_player.h"
#include "engine/presentation/camera2d.h"
#include "engine/presentation/particle_burst.h"
#include "engine/presentation/sprite.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/ui/text.h"
#include "run/game_manager.h"
#include "support/scene_fixture.h"
#include "ui/audio/game_audio.h"
#include "ui/hud/fight_feedback.h"
#include "ui/overlays/fighter_look.h"
#include "ui/overlays/fighter_look_binder.h"
#include "ui/overlays/ui_entity_info_manager.h"
#include "ui/overlays/ui_entity_info_name.h"

namespace ev {
namespace {

// The authored game data, with the overlay manager and the fight's presentation as the game
// screen places them, on a plain camera.
class FighterLookTest : public test::SceneFixture {
 protected:
  // Game data has to be loaded first, because every prefab and aura the tests use is looked up in
  // Assets() by name. The pool, overlay and entity managers go in ahead of the presentation
  // prefab, and the closing Step runs a frame with all of them before a test spawns its first
  // fighter.
  void SetUp() override {
    SceneFixture::SetUp();
    LoadGameData();
    CreateNode("Camera")->AddComponent<Camera2D>()->orthographicSize = 13;
    CreateNode("Pool")->AddComponent<ObjectPool>();
    CreateNode("Overlays")->AddComponent<UIEntityInfoManager>();
    CreateNode("EntityManager")->AddComponent<EntityManager>();
    Node* fp = GetScene().Instantiate(*Assets().Get<Prefab>("P_FightPresentation"));
    // A fatal failure inside SetUp makes gtest skip the test body, so no test goes on with a null
    // binder or feedback.
    ASSERT_NE(fp, nullptr);
    binder = fp->GetComponent<FighterLookBinder>();
    feedback = fp->GetComponent<FightFeedback>();
    Step();
  }
  // Tier, rank and auras are all set before a frame runs, so the frames at the end see the fighter
  // complete. A test can then read its FighterLook, decals, rings and plate straight from the
  // returned entity.
  Entity* Spawn(const std::string& prefab, Vec2 at, int tier = 0, bool champion = false, bool boss = false,
                std::vector<std::string> auras = {}) {
    Node* n = GetScene().Instantiate(*Assets().Get<Prefab>(prefab), Vec3{at, 0});
    Entity* e = n->GetComponent<Entity>();
    e->SetTier(tier);
    if (champion) e->SetChampion();
    if (boss) e->SetBoss();
    if (!auras.empty()) {
      // The list keeps the caller's order, which the ring test depends on when it matches ring 0
      // to the first aura named and ring 1 to the second.
      std::vector<AuraObject*> list;
      for (auto& a : auras) list.push_back(Assets().Get<AuraObject>(a));
      n->AddComponent<AuraController>()->AddAuras(list);
    }
    Step(2);
    return e;
  }
  // The sprite sits on SpriteHolder, while position and scale checks go to the entity's own node.
  // That split lets a test show that the drawing changed and the fighter did not.
  static Sprite* Body(Entity* e) { return e->SpriteHolder->GetComponent<Sprite>(); }
  FighterLookBinder* binder = nullptr;
  FightFeedback* feedback = nullptr;
};

TEST_F(FighterLookTest, EveryTierLooksHarderThanTheOneBefore) {
  struct Case {
    int tier;
    size_t pieces;
  };
  // Past the last authored tier the last look stays.
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 4}, {9, 4}};
  // Starting from 0 lets the first tier set the mark. The comparison is "at least", not "greater",
  // since tiers 3, 4 and 9 are expected to share the last look and so the same scale.
  float lastScale = 0;
  int x = -6;
  for (const Case& c : cases) {
    // x grows before it is used, so the six fighters stand at -4, -2, 0, 2, 4 and 6 and none
    // spawns on top of another.
    Entity* e = Spawn("E_Shambler", {static_cast<float>(x += 2), 4}, c.tier);
    auto* look = e->GetComponent<FighterLook>();
    ASSERT_NE(look, nullptr) << "tier " << c.tier;
    EXPECT_EQ(Body(e)->decals.size(), c.pieces) << "tier " << c.tier;
    ASSERT_NE(look->TierLook(), nullptr);
    EXPECT_GE(look->TierLook()->Scale, lastScale) << "tier " << c.tier;
    lastScale = look->TierLook()->Scale;
    for (const SpriteDecal& d : Body(e)->decals) {
      // Every piece lies on the picture.
      EXPECT_GE(d.area.x, 0);
      EXPECT_GE(d.area.y, 0);
      // Position plus size is a float sum, so a piece that ends exactly on the edge may come out a
      // hair above 1.
      EXPECT_LE(d.area.x + d.area.width, 1.0f + 1e-4f);
      EXPECT_LE(d.area.y + d.area.height, 1.0f + 1e-4f);
    }
  }
  // The drawn size follows the tier; the node the fight moves keeps its scale.
  Entity* high = Spawn("E_Shambler", {4, 8}, 3);
  EXPECT_GT(Body(high)->pose.scale.y, 1.05f);
  EXPECT_FLOAT_EQ(high->GetNode().LocalScale().y, 1.0f);
}

// This checks the settings table alone and spawns nothing. Kinds are keyed by the enemy's prefab
// name, so a new enemy needs an entry under that same name and a line in this list.
TEST_F(FighterLookTest, EveryEnemyKindHasItsOwnSoundsEffectAndArmourSlots) {
  const FighterLookSettings& s = binder->Settings;
  const char* kinds[] = {"E_Scrabbler", "E_Shambler", "E_Spitter", "E_Mender", "E_Lobber", "E_Brute",
                         "E_Gunner", "E_Bloater", "E_Broodmother", "E_Hexcaller", "E_Warden", "E_Ravager"};
  std::vector<std::string> deathSounds;
  for (const char* k : kinds) {
    auto it = s.Kinds.find(k);
    ASSERT_NE(it, s.Kinds.end()) << k;
    EXPECT_FALSE(it->second.HitSound.empty()) << k;
    EXPECT_NE(it->second.DeathEffect, nullptr) << k;
    for (const char* slot : {"Head", "Shoulder", "Chest", "Eyes"}) EXPECT_EQ(it->second.Slots.count(slot), 1u) << k << " " << slot;
    deathSounds.push_back(it->second.DeathSound);
  }
  // std::unique drops only neighbouring repeats, so the names must be sorted first. The distance
  // to its result is then the number of different sounds: at least 6 among the 12 kinds, which
  // leaves room for some to share.
  std::sort(deathSounds.begin(), deathSounds.end());
  EXPECT_GE(std::unique(deathSounds.begin(), deathSounds.end()) - deathSounds.begin(), 6) << "deaths sound alike";
}

TEST_F(FighterLookTest, ChampionsAndBossesCarryRingsInTheirAurasColoursAndANamePlate) {
  Entity* plain = Spawn("E_Brute", {-3, 4});
  Entity* champion = Spawn("E_Brute", {0, 4}, 0, true, false, {"AU_Ironhide", "AU_Quickening"});
  Entity* boss = Spawn("E_Ravager", {3, 6}, 0, false, true, {"AU_Cinders"});
  EXPECT_EQ(plain->GetComponent<FighterLook>()->Rings(), 0);
  EXPECT_EQ(plain->GetComponent<FighterLook>()->Plate(), nullptr);
  auto* cl = champion->GetComponent<FighterLook>();
  ASSERT_EQ(cl->Rings(), 2);
  EXPECT_EQ(cl->RingColor(0), binder->Settings.AuraColors.at("AU_Ironhide"));
  EXPECT_EQ(cl->RingColor(1), binder->Settings.AuraColors.at("AU_Quickening"));
  // The cast gives null both for a missing plate and for one of another type, so the assertion
  // below covers both.
  auto* plate = dynamic_cast<UIEntityInfoName*>(cl->Plate());
  ASSERT_NE(plate, nullptr);
  EXPECT_EQ(plate->TextName()->text, "Champion Brute");
  auto* bossPlate = dynamic_cast<UIEntityInfoName*>(boss->GetComponent<FighterLook>()->Plate());
  ASSERT_NE(bossPlate, nullptr);
  EXPECT_EQ(bossPlate->TextName()->text, "Ravager, Boss");
  // The plate rides above the head, not at the feet.
  EXPECT_GT(plate->Anchor()->Position().y, champion->Position().y + 1);
  // A fallen champion takes its rings and plate with it.
  champion->Damage(nullptr, 1e9f, true);
  // One frame after the killing blow the entity still exists, so cl can be read. The plate pointer
  // taken earlier is not used again; the test asks cl for it afresh.
  Step();
  EXPECT_TRUE(cl->DeathShown());
  EXPECT_EQ(cl->Plate(), nullptr);
}

TEST_F(FighterLookTest, AHitKicksTheDrawnPoseBackAndItSettles) {
  Entity* enemy = Spawn("E_Shambler", {0, 5});
  const Vec3 node = enemy->GetNode().Position();
  enemy->Damage(nullptr, 40, true);
  // Three frames in, the kick is still under way; by the end of the 0.4 seconds below it must be
  // back at exactly zero.
  Step(3);
  auto* look = enemy->GetComponent<FighterLook>();
  EXPECT_GT(look->KnockOffset().y, 0.02f) << "an enemy is thrown back up, away from the squad";
  EXPECT_GT(Body(enemy)->pose.offset.y, 0.02f);
  StepSeconds(0.4);
  EXPECT_FLOAT_EQ(look->KnockOffset().y, 0.0f);
  // Only the drawing moved.
  EXPECT_FLOAT_EQ(enemy->GetNode().Position().y, node.y);
}

TEST_F(FighterLookTest, AFallenFighterLeavesItsKindsEffect) {
  Entity* e = Spawn("E_Bloater", {1, 5});
  const Prefab* effect = binder->Settings.Kinds.at("E_Bloater").DeathEffect;
  ASSERT_NE(effect, nullptr);
  e->Damage(nullptr, 1e9f, true);
  Step();
  // Effects come out of the object pool, which files them under the prefab's name, so the one just
  // shown is found there and not by searching the scene.
  const auto& pools = ObjectPool::Ins()->PoolDictionary();
  auto it = pools.find(effect->name);
  ASSERT_NE(it, pools.end());
  ASSERT_FALSE(it->second.empty());
  Node* fx = it->second.front().Get();
  ASSERT_NE(fx, nullptr);
  EXPECT_TRUE(fx->ActiveSelf());
  EXPECT_NEAR(fx->Position().x, 1, 1e-3f);
  auto* burst = fx->GetComponent<ParticleBurst>();
  ASSERT_NE(burst, nullptr);
  EXPECT_GT(burst->Pieces(), 0);
}

// The same fight with and without the looks: the game's generator ends in the same state and
// the fighters stand in the same places.
TEST_F(FighterLookTest, TheLooksChangeNothingTheFightReads) {
  struct Outcome {
    uint64_t next;
    Vec3 hero, enemy;
  };
  // Each run starts from an empty scene and seed 77, so the looks are the one difference.
  // DestroyScene also removes what SetUp built, so binder and feedback must not be used in here;
  // the kick below gets its component from the new fp.
  auto fight = [&](bool looks) {
    DestroyScene();
    Random::InitState(77);
    CreateNode("Camera")->AddComponent<Camera2D>()->orthographicSize = 13;
    CreateNode("Pool")->AddComponent<ObjectPool>();
    CreateNode("Overlays")->AddComponent<UIEntityInfoManager>();
    CreateNode("EntityManager")->AddComponent<EntityManager>();
    Node* fp = GetScene().Instantiate(*Assets().Get<Prefab>("P_FightPresentation"));
    // Switched off before the first frame, so in the plain run the presentation never gets a frame
    // of its own.
    fp->SetActive(looks);
    Step();
    Entity* hero = Spawn("H_Vanguard", {0, 0});
    hero->SetFaction(Entity::FactionTypes::PLAYER);
    Entity* enemy = Spawn("E_Warden", {0, 1.2f}, 3, true, false, {"AU_Mending"});
    Spawn("E_Spitter", {1, 2}, 1);
    StepSeconds(2);
    if (looks) fp->GetComponent<FightFeedback>()->Kick(1, true);
    StepSeconds(2);
    enemy->Damage(hero, 1e9f, false);
    StepSeconds(0.5);  // its death effect and sound are out; the corpse is still there
    // The draw is made on a copy of the generator. One extra roll anywhere in the 4.5 seconds of
    // fight would shift this number, so comparing it stands in for comparing the whole state.
    return Outcome{Rng(Random::Generator()).NextU64(), hero->GetNode().Position(),
                   enemy->GetNode().Position()};
  };
  const Outcome plain = fight(false);
  const Outcome dressed = fight(true);
  // Compared exactly, with no tolerance: the smallest drift in a position counts as the looks
  // touching the fight.
  EXPECT_EQ(dressed.next, plain.next);
  EXPECT_EQ(dressed.hero, plain.hero);
  EXPECT_EQ(dressed.enemy, plain.enemy);
}

TEST_F(FighterLookTest, AKickShakesOnlyTheDrawnWorldAndSettles) {
  Camera2D* cam = Camera2D::Main();
  const Vec3 at = cam->GetNode().Position();
  feedback->Kick(1, true);
  Step(2);
  EXPECT_GT(feedback->FlashAlpha(), 0);
  // Summing both absolute values accepts a shake along either axis, and opposite signs cannot
  // cancel out.
  EXPECT_GT(std::fabs(cam->drawOffset.x) + std::fabs(cam->drawOffset.y), 0);
  EXPECT_EQ(cam->GetNode().Position(), at) << "the camera the fight reads stays put";
  StepSeconds(0.6);
  EXPECT_FLOAT_EQ(feedback->FlashAlpha(), 0);
  EXPECT_EQ(cam->drawOffset, (Vec2{0, 0}));
}

TEST_F(FighterLookTest, ABossEntersOncePerWaveWithItsBannerAndTheme) {
  CreateNode("Audio")->AddComponent<AudioPlayer>();
  auto* audio = CreateNode("GameAudio")->AddComponent<GameAudio>();
  // The fight's music is set before the boss arrives, so there is a track to come back to at the
  // end.
  audio->SetMusic("music_fight");
  Step();
  Entity* boss = Spawn("E_Ravager", {0, 6}, 0, false, true);
  feedback->BossEntered(*boss);
  Step();
  EXPECT_TRUE(feedback->BannerShown());
  EXPECT_EQ(feedback->BannerName(), "Ravager");
  EXPECT_TRUE(feedback->BossMusicPlaying());
  EXPECT_EQ(audio->CurrentGroup().LoopingClip, feedback->BossMusic);
  // A boss of another kind, so the banner's name would change if a second entrance were let
  // through.
  Entity* second = Spawn("E_Brute", {2, 6}, 0, false, true);
  feedback->BossEntered(*second);
  EXPECT_EQ(feedback->BannerName(), "Ravager") << "one entrance a wave";
  StepSeconds(3);
  EXPECT_FALSE(feedback->BannerShown());
  // The banner goes with time, while the theme is ended by the wave transition. No frame runs
  // between the event and the checks, so the listener has to act within Raise itself.
  GameManager::OnWaveTransition().Raise();
  EXPECT_FALSE(feedback->BossMusicPlaying());
  EXPECT_EQ(audio->CurrentGroup().LoopingClip, "music_fight") << "the fight's music comes back";
}

class ParticleBurstTest : public test::SceneFixture {};

TEST_F(ParticleBurstTest, PiecesFlyOutFallAndStartOverWhenShownAgain) {
  Node* n = CreateNode("Burst");
  auto* b = n->AddComponent<ParticleBurst>();
  b->sprites = {"fx_chunk"};
  b->count = 6;
  // Speed and angle have equal ends, so chance plays no part and a piece's height can be worked
  // out by hand.
  b->speed = {4, 4};
  b->angle = {90, 90};  // straight up
  b->gravity = 10;
  b->drag = 0;
  // The fields were filled in after the component was added; switching the node off and on starts
  // a burst that uses them.
  n->SetActive(false);
  n->SetActive(true);
  ASSERT_EQ(b->Pieces(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(b->PieceOffset(i).y, 0);
  Step(12);  // 0.2 s: up 0.8 minus the fall
  // At 0.2 s that is 0.8 up less 0.2 of fall, so 0.6. The margin allows for movement being added
  // up frame by frame.
  EXPECT_NEAR(b->PieceOffset(0).y, 4 * 0.2f - 0.5f * 10 * 0.2f * 0.2f, 0.05f);
  // Now 72 frames, or 1.2 s: 4.8 up less 7.2 of fall puts the piece near -2.4, well below its
  // start.
  Step(60);
  EXPECT_LT(b->PieceOffset(0).y, 0) << "gravity brings them down";
  n->SetActive(false);
  n->SetActive(true);
  EXPECT_FLOAT_EQ(b->PieceOffset(0).y, 0);
  EXPECT_FLOAT_EQ(b->Elapsed(), 0);
  EXPECT_EQ(b->Pieces(), 6) << "the pieces are reused";
}

}  // namespace
}  // namespace ev
