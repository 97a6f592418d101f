// Texts over the fight stay apart: damage numbers that start on one spot spread, numbers
// step off the gain lines, and in a busy frame of the real game scene (a bomb through a
// crowd of champions, gains tallying) no two texts overlap by more than a small margin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "combat/entity.h"
#include "combat/entity_manager.h"
#include "combat/popoff_text_manager.h"
#include "combat/ui_damage_number.h"
#include "economy/resource_manager.h"
#include "economy/resource_type.h"
#include "engine/prefab.h"
#include "engine/random.h"
#include "engine/presentation/camera2d.h"
#include "engine/presentation/text_metrics.h"
#include "engine/scene.h"
#include "engine/ui/canvas.h"
#include "run/camera_controller.h"
#include "run/wave_manager.h"
#include "support/scene_fixture.h"
#include "ui/currency/resource_scroller_manager.h"
#include "ui/currency/ui_scroller.h"
#include "ui/overlays/fighter_look.h"
#include "ui/overlays/overlay_text_layout.h"

namespace ev {
namespace {

// Canvas units two texts may share along both sides (anti-aliased edges, rounding).
constexpr float kMargin = 2.0f;

std::string Describe(const OverlayTextLayout::Placed& p) {
  return "'" + p.text + "' at " + std::to_string(p.rect.x) + "," + std::to_string(p.rect.y) + " (" +
         std::to_string(p.rect.width) + "x" + std::to_string(p.rect.height) + ")";
}

// Every pair of drawn texts (or a text and a part of the screen kept clear) that overlaps by
// more than the margin. The screen's own parts may touch each other.
std::vector<std::string> Overlaps(const std::vector<OverlayTextLayout::Placed>& texts) {
  using Kinds = OverlayTextLayout::Kinds;
  std::vector<std::string> out;
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = i + 1; j < texts.size(); ++j)
      if (!(texts[i].kind == Kinds::HUD && texts[j].kind == Kinds::HUD) &&
          OverlayTextLayout::Overlap(texts[i].rect, texts[j].rect, kMargin))
        out.push_back(Describe(texts[i]) + " and " + Describe(texts[j]));
  return out;
}

class OverlayTextLayoutTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    Node* n = CreateNode("Popoff");
    numbers = n->AddComponent<PopoffTextManager>();
    layout = CreateNode("Layout")->AddComponent<OverlayTextLayout>();
    Step();
  }
  int CountOf(OverlayTextLayout::Kinds kind) {
    int n = 0;
    for (auto& p : OverlayTextLayout::Collect()) n += p.kind == kind;
    return n;
  }
  PopoffTextManager* numbers = nullptr;
  OverlayTextLayout* layout = nullptr;
};

TEST_F(OverlayTextLayoutTest, NumbersStartedOnOneSpotSpreadInsteadOfStacking) {
  for (int i = 0; i < 12; ++i)
    numbers->ShowText(i % 3 == 0 ? "-1,204!" : "-87", {540, 900}, Color::White(), 0.5f, 0.75f, i % 3 == 0 ? 2.0f : 1.0f, 1);
  // Before the layout has run, they sit on each other.
  EXPECT_FALSE(Overlaps(OverlayTextLayout::Collect()).empty());
  Step();
  const auto texts = OverlayTextLayout::Collect();
  ASSERT_EQ(texts.size(), 12u);
  const auto overlaps = Overlaps(texts);
  EXPECT_TRUE(overlaps.empty()) << overlaps.front();
  // They stay near where they were asked for: spread, not scattered over the screen.
  for (const auto& t : texts) {
    EXPECT_NEAR(t.rect.x + t.rect.width / 2, 540, 420) << Describe(t);
    EXPECT_NEAR(t.rect.y + t.rect.height / 2, 900, 420) << Describe(t);
  }
}

// The spots tried around a number are worked out once per text size and kept between frames.
// A crowd laid out with those kept orders (a second, identical crowd far from the first) must
// land exactly as the first did, with orders worked out afresh, and neither crowd may overlap.
TEST_F(OverlayTextLayoutTest, ACrowdLandsTheSameWhateverWasLaidOutBefore) {
  struct Ask {
    const char* text;
    float scale;
  };
  // Sizes used by no other test here, so the first crowd starts with nothing kept.
  const std::vector<Ask> crowd = {{"-3,141", 1.3f}, {"-27", 0.9f}, {"-3,141", 1.3f}, {"-27", 0.9f}, {"-58,979!", 1.7f},
                                  {"-27", 0.9f},    {"-3,141", 1.3f}, {"-58,979!", 1.7f}, {"-27", 0.9f}, {"-3,141", 1.3f}};
  auto show = [&](Vec2 at) {
    Random::InitState(7);  // the same drift for both crowds
    std::vector<UIDamageNumber*> out;
    for (const Ask& a : crowd) out.push_back(numbers->ShowText(a.text, at, Color::White(), 0, 5.0f, a.scale, 0));
    return out;
  };
  auto offsets = [](const std::vector<UIDamageNumber*>& ns, Vec2 at) {
    std::vector<Vec2> out;
    for (UIDamageNumber* n : ns) {
      const Rect r = OverlayTextLayout::NumberRect(*n);
      out.push_back({r.x - at.x, r.y - at.y});
    }
    return out;
  };
  // Both left of the middle (numbers drift away from it) and well inside the screen.
  const Vec2 firstAt{400, 1400}, secondAt{400, 500};
  const auto first = show(firstAt);
  Step();
  const auto firstPlaces = offsets(first, firstAt);
  const auto second = show(secondAt);
  Step();
  const auto secondPlaces = offsets(second, secondAt);
  ASSERT_EQ(firstPlaces.size(), crowd.size());
  int moved = 0;
  for (size_t i = 0; i < crowd.size(); ++i) {
    EXPECT_NEAR(secondPlaces[i].x, firstPlaces[i].x, 0.01f) << "number " << i;
    EXPECT_NEAR(secondPlaces[i].y, firstPlaces[i].y, 0.01f) << "number " << i;
    moved += std::abs(firstPlaces[i].x - firstPlaces[0].x) > 1 || std::abs(firstPlaces[i].y - firstPlaces[0].y) > 1;
  }
  EXPECT_GE(moved, 6) << "the crowd did not spread";
  const auto overlaps = Overlaps(OverlayTextLayout::Collect());
  EXPECT_TRUE(overlaps.empty()) << overlaps.front();
}

// The older of two numbers on one spot keeps it and the newer steps aside; of two the same
// age, the one the manager lists first keeps it. Each is checked against a twin shown alone
// on a spot of its own (the same drift), which lands where it was asked for.
TEST_F(OverlayTextLayoutTest, TheOlderNumberKeepsItsSpot) {
  auto show = [&](Vec2 at) {
    Random::InitState(11);
    return numbers->ShowText("-512", at, Color::White(), 0, 5.0f, 1.0f, 0);
  };
  auto offset = [](UIDamageNumber* n, Vec2 at) {
    const Rect r = OverlayTextLayout::NumberRect(*n);
    return Vec2{r.x - at.x, r.y - at.y};
  };
  const Vec2 aloneAt{300, 1500}, pairAt{300, 1000}, sameAgeAloneAt{760, 1500}, sameAgeAt{760, 1000};
  UIDamageNumber* alone = show(aloneAt);
  UIDamageNumber* older = show(pairAt);
  Step();
  UIDamageNumber* newer = show(pairAt);
  UIDamageNumber* sameAgeAlone = show(sameAgeAloneAt);
  UIDamageNumber* first = show(sameAgeAt);
  UIDamageNumber* second = show(sameAgeAt);
  const auto& listed = numbers->Numbers();
  if (std::find(listed.begin(), listed.end(), second) < std::find(listed.begin(), listed.end(), first))
    std::swap(first, second);
  Step();
  EXPECT_EQ(offset(older, pairAt), offset(alone, aloneAt));
  EXPECT_NE(offset(newer, pairAt), offset(alone, aloneAt));
  EXPECT_EQ(offset(first, sameAgeAt), offset(sameAgeAlone, sameAgeAloneAt));
  EXPECT_NE(offset(second, sameAgeAt), offset(sameAgeAlone, sameAgeAloneAt));
  const auto overlaps = Overlaps(OverlayTextLayout::Collect());
  EXPECT_TRUE(overlaps.empty()) << overlaps.front();
}

TEST_F(OverlayTextLayoutTest, NumbersKeepInsideTheScreenEdge) {
  numbers->ShowText("-123,456", {4, 900}, Color::White(), 0, 0.75f, 2.0f, 0);
  numbers->ShowText("-654,321", {1076, 600}, Color::White(), 0, 0.75f, 2.0f, 0);
  Step();
  for (const auto& t : OverlayTextLayout::Collect()) {
    EXPECT_GE(t.rect.x, layout->FieldMargin - 0.01f) << Describe(t);
    EXPECT_LE(t.rect.x + t.rect.width, 1080 - layout->FieldMargin + 0.01f) << Describe(t);
  }
}

TEST_F(OverlayTextLayoutTest, NumbersStepOffTheGainLines) {
  Canvas* canvas = Canvas::Create(GetScene(), "Hud", 10);
  Widget* column = Widget::Create(GetScene(), &canvas->GetNode(), "Gains");
  column->SetAnchor({1, 1}).SetPivot({1, 1}).SetPosition({-16, -300}).SetSize({440, 300});
  auto* scroller = column->GetNode().AddComponent<UIScroller>();
  scroller->heightOffset = 46;  // the game screen's spacing of its lines
  auto* gains = CreateNode("Gains")->AddComponent<ResourceScrollerManager>();
  gains->SetScrollers(nullptr, scroller, nullptr);
  AddAssets(R"([{"kind": "ResourceType", "name": "RT_TestGold", "Name": "Gold"},
                {"kind": "ResourceType", "name": "RT_TestExp", "Name": "Strength Experience"}])");
  scroller->AddResourceInfo(Assets().Get<ResourceType>("RT_TestGold"), 996);
  scroller->AddResourceInfo(Assets().Get<ResourceType>("RT_TestExp"), 117);
  StepSeconds(0.5);  // the lines slide in
  ASSERT_EQ(CountOf(OverlayTextLayout::Kinds::GAIN_LINE), 2);
  // A number asked for right on the first line.
  Rect line;
  for (auto& p : OverlayTextLayout::Collect())
    if (p.kind == OverlayTextLayout::Kinds::GAIN_LINE) line = p.rect;
  numbers->ShowText("-42", {line.x + line.width - 30, line.y + line.height / 2}, Color::White(), 0, 0.75f, 1, 0);
  Step();
  const auto overlaps = Overlaps(OverlayTextLayout::Collect());
  EXPECT_TRUE(overlaps.empty()) << overlaps.front();
}

TEST(TextMetricsTest, EstimatesCountCharactersAndLines) {
  EXPECT_EQ(TextMetrics::Characters("-1,204!"), 7);
  EXPECT_EQ(TextMetrics::Characters("Kr\xC3\xA4he"), 5);  // one letter of two bytes
  // Wide letters take more room than digits, narrow marks less.
  EXPECT_GT(TextMetrics::Advances("WWW"), TextMetrics::Advances("888"));
  EXPECT_LT(TextMetrics::Advances("!!!"), TextMetrics::Advances("888"));
  const Vec2 one = TextMetrics::Estimate("888", 40);
  EXPECT_FLOAT_EQ(one.x, (3 * TextMetrics::kAdvance + TextMetrics::kPadding) * 40);
  EXPECT_FLOAT_EQ(one.y, TextMetrics::kLineHeight * 40);
  // The widest line counts, every line adds its height.
  const Vec2 two = TextMetrics::Estimate("88\n8888", 40);
  EXPECT_FLOAT_EQ(two.x, (4 * TextMetrics::kAdvance + TextMetrics::kPadding) * 40);
  EXPECT_FLOAT_EQ(two.y, 2 * TextMetrics::kLineHeight * 40);
}

// The real game scene in a busy moment: a late wave, a crowd of champions around the squad,
// a bomb through all of them at once (every hit shows its number), gains tallying at the
// side and the champions' name plates over their heads.
class BusyFightTest : public test::SceneFixture {};

TEST_F(BusyFightTest, NoTwoOverlayTextsOverlapInABusyFrame) {
  LoadGameData();
  BuildGameScene();
  Step(3);
  if (WaveManager* w = WaveManager::Ins()) w->SetWave(24, 0);
  StepSeconds(4);  // the squad is on the field
  EntityManager* registry = EntityManager::Ins();
  ASSERT_NE(registry, nullptr);
  const std::vector<Entity*> heroes = registry->GetAllEntitiesOfType(Entity::FactionTypes::PLAYER, true, false)
                                          .value_or(std::vector<Entity*>{});
  ASSERT_FALSE(heroes.empty());
  const Vec2 centre = heroes.front()->Position() + Vec2{0, 2.5f};
  // Champions in a tight crowd, as a checkpoint group arrives.
  const char* kinds[] = {"E_Shambler", "E_Brute", "E_Spitter", "E_Warden", "E_Gunner", "E_Hexcaller"};
  std::vector<Entity*> crowd;
  for (int i = 0; i < 12; ++i) {
    const Vec2 at = centre + Vec2{static_cast<float>(i % 4) * 0.9f - 1.35f, static_cast<float>(i / 4) * 0.8f};
    Node* n = GetScene().Instantiate(*Assets().Get<Prefab>(kinds[i % 6]), Vec3{at, 0});
    Entity* e = n->GetComponent<Entity>();
    if (i % 3 == 0) e->SetChampion();
    crowd.push_back(e);
  }
  Step(2);  // registered, dressed, plates made
  int plates = 0;
  for (Entity* e : crowd)
    if (auto* look = e->GetComponent<FighterLook>(); look && look->Plate()) ++plates;
  EXPECT_EQ(plates, 4);
  // Gains at the side, then the blast: every fighter in the crowd is hit in the same frame.
  ResourceManager* ledger = ResourceManager::Ins();
  ASSERT_NE(ledger, nullptr);
  ledger->AddResource(Assets().Get<ResourceType>("RT_SoftCurrency"), 996, true);
  ledger->AddResource(Assets().Get<ResourceType>("RT_EXP_Strength"), 117, true);
  StepSeconds(0.4);
  for (int round = 0; round < 3; ++round) {
    for (Entity* e : crowd)
      if (!e->IsDead()) e->Damage(heroes.front(), 7, false);
    Step(4);
  }
  const auto texts = OverlayTextLayout::Collect();
  int lines = 0, numbersShown = 0, platesShown = 0;
  for (const auto& t : texts) {
    lines += t.kind == OverlayTextLayout::Kinds::GAIN_LINE;
    numbersShown += t.kind == OverlayTextLayout::Kinds::NUMBER;
    platesShown += t.kind == OverlayTextLayout::Kinds::NAME_PLATE;
  }
  // The frame is as busy as it looks: all three kinds of text are up, many numbers at once.
  EXPECT_GE(lines, 2);
  EXPECT_GE(numbersShown, 24);
  EXPECT_GE(platesShown, 1);
  const auto overlaps = Overlaps(texts);
  EXPECT_TRUE(overlaps.empty()) << overlaps.size() << " overlaps, first: " << overlaps.front();
}

// A boss that walks in at the top of the view: its name plate keeps clear of the wave label
// and the header, and stays on the screen when the boss stands at the very top.
TEST_F(BusyFightTest, ABossAtTheTopOfTheViewKeepsItsPlateClearOfTheWaveLabel) {
  LoadGameData();
  BuildGameScene();
  Step(3);
  StepSeconds(4);
  Camera2D* cam = Camera2D::Main();
  ASSERT_NE(cam, nullptr);
  int hudShown = 0;
  for (const auto& t : OverlayTextLayout::Collect()) hudShown += t.kind == OverlayTextLayout::Kinds::HUD;
  EXPECT_GE(hudShown, 2) << "the header and the wave label are among the texts kept apart";
  // World units under the view's top edge (the plate over the header, over the wave label,
  // above the screen) and fractions of the half width across.
  for (float below : {2.5f, 3.6f, 0.3f})
    for (float across : {-0.6f, 0.0f, 0.45f}) {
      const std::string where = std::to_string(below) + " under the top, " + std::to_string(across) + " across";
      auto spot = [&] { return cam->Center() + Vec2{across * cam->HalfExtents().x, cam->HalfExtents().y - below}; };
      Node* n = GetScene().Instantiate(*Assets().Get<Prefab>("E_Shambler"), Vec3{spot(), 0});
      Entity* boss = n->GetComponent<Entity>();
      boss->SetBoss();
      for (int i = 0; i < 4; ++i) {
        n->SetPosition(Vec3{spot(), 0});  // held there while the plate is made and follows
        Step();
      }
      auto* look = boss->GetComponent<FighterLook>();
      ASSERT_TRUE(look && look->Plate()) << where;
      const auto texts = OverlayTextLayout::Collect();
      int plates = 0;
      for (const auto& t : texts)
        if (t.kind == OverlayTextLayout::Kinds::NAME_PLATE && t.text.find("Boss") != std::string::npos) {
          ++plates;
          EXPECT_LE(t.rect.y + t.rect.height, 1920.0f) << where << ": " << Describe(t) << " is on the screen";
        }
      EXPECT_EQ(plates, 1) << where;
      const auto overlaps = Overlaps(texts);
      EXPECT_TRUE(overlaps.empty()) << where << ": " << overlaps.size() << " overlaps, first: " << overlaps.front();
      GetScene().Destroy(n);
      Step();
    }
}

}  // namespace
}  // namespace ev
