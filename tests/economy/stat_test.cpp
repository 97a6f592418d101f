/*
 * Checks how a stat total is worked out from a holder's own records and the bonus lists passed
 * beside them, and how single records are edited, copied, compared, formatted and read from JSON.
 * The fixture loads three stat types, and Make() builds records that point at them. Own records go
 * into BaseStats::Stats, while bonus records travel as pointers to lists whose order affects the
 * result. GetStat() then combines both: own records give the flat part, and bonus lists add to it
 * or change its multiplier.
 */
#include <gtest/gtest.h>

#include "economy/stat.h"
#include "engine/log.h"
#include "support/scene_fixture.h"

namespace ev {
namespace {

using VT = Stat::ValueTypes;

// The type pointers are looked up again for each test, after the assets are added. The gain type
// follows a different rule from the other two: its own records are read by value type instead of
// all flat.
class StatTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    AddAssets(R"([{"kind": "StatType", "name": "ST_AttackDamage"},
                  {"kind": "StatType", "name": "ST_Health"},
                  {"kind": "StatType", "name": "ST_Rocketshark_Event_Gain"}])");
    dmg = Assets().Get<StatType>("ST_AttackDamage");
    hp = Assets().Get<StatType>("ST_Health");
    gain = Assets().Get<StatType>("ST_Rocketshark_Event_Gain");
  }
  // The defaults, level 1 and LevelMod 1, make a record count its value exactly once.
  static Stat Make(StatType* t, VT vt, float value, int level = 1, float levelMod = 1) {
    Stat s;
    s.Type = t;
    s.ValueType = vt;
    s.Value = value;
    s.level = level;
    s.LevelMod = levelMod;
    return s;
  }
  StatType* dmg = nullptr;
  StatType* hp = nullptr;
  StatType* gain = nullptr;
};

// The combination rule over own records and bonus lists, case by case.
TEST_F(StatTest, CombinationTable) {
  struct Case {
    const char* what;
    StatList own;
    std::vector<StatList> bonus;
    float expected;
  };
  // The own level rows fit value x (1 + (level - 1) x LevelMod): at level 3 a LevelMod of 0.5
  // gives 10 x 2 = 20. Bonus records use value x level instead, so 1 + 2 x 3 + 1 x 2 = 9. The
  // multiplier starts at 1 and passes from list to list. Within a list, percentages go first: (1 +
  // 1) x 3 = 6 gives 60, where the written order would give 1 x 3 + 1 = 4. A set value discards
  // what came before it, and a later list still adds: 2 + 0.5 = 2.5 gives 25.
  const std::vector<Case> cases = {
      {"only percentages: no flat part, so 0", {}, {{Make(dmg, VT::PERCENTAGE, 0.5f)}}, 0.0f},
      {"own PERCENTAGE counts flat", {Make(dmg, VT::PERCENTAGE, 0.5f)}, {}, 0.5f},
      {"own PERC_MULTI and PERC_SET count flat", {Make(dmg, VT::PERC_MULTI, 2), Make(dmg, VT::PERC_SET, 3)}, {}, 5.0f},
      {"own level 0 contributes 0", {Make(dmg, VT::FIXED, 10, 0)}, {}, 0.0f},
      {"own level 3, LevelMod 1: 3 x value", {Make(dmg, VT::FIXED, 10, 3)}, {}, 30.0f},
      {"own LevelMod 0.5 at level 3: value x 2", {Make(dmg, VT::FIXED, 10, 3, 0.5f)}, {}, 20.0f},
      {"negative own level reads as 0", {Make(dmg, VT::FIXED, 10, -4)}, {}, 0.0f},
      {"other stat types are ignored", {Make(dmg, VT::FIXED, 10), Make(hp, VT::FIXED, 99)}, {{Make(hp, VT::PERC_SET, 5)}}, 10.0f},
      {"percentage then multi: (1 + 0.5) x 2 x 10",
       {Make(dmg, VT::FIXED, 10)},
       {{Make(dmg, VT::PERCENTAGE, 0.5f)}, {Make(dmg, VT::PERC_MULTI, 2)}},
       30.0f},
      {"set replaces the earlier lists, the same list's percentage comes first",
       {Make(dmg, VT::FIXED, 10)},
       {{Make(dmg, VT::PERCENTAGE, 0.5f)}, {Make(dmg, VT::PERC_SET, 2), Make(dmg, VT::PERCENTAGE, 0.5f)}},
       20.0f},
      {"later lists add to a set value",
       {Make(dmg, VT::FIXED, 10)},
       {{Make(dmg, VT::PERC_SET, 2)}, {Make(dmg, VT::PERCENTAGE, 0.5f)}},
       25.0f},
      {"within a list additions come before multiplications, whatever the order",
       {Make(dmg, VT::FIXED, 10)},
       {{Make(dmg, VT::PERC_MULTI, 3), Make(dmg, VT::PERCENTAGE, 1)}},
       60.0f},
      {"bonus FIXED and ADDITIONAL add value x level",
       {Make(dmg, VT::FIXED, 1)},
       {{Make(dmg, VT::ADDITIONAL, 2, 3), Make(dmg, VT::FIXED, 1, 2)}},
       9.0f},
      {"bonus records ignore LevelMod", {Make(dmg, VT::FIXED, 1)}, {{Make(dmg, VT::FIXED, 2, 3, 0.0f)}}, 7.0f},
      {"bonus level 0 multiplies by 0", {Make(dmg, VT::FIXED, 10)}, {{Make(dmg, VT::PERC_MULTI, 2, 0)}}, 0.0f},
      {"bonus level 0 percentage adds nothing", {Make(dmg, VT::FIXED, 10)}, {{Make(dmg, VT::PERCENTAGE, 2, 0)}}, 10.0f},
      {"unknown value type in a bonus list is ignored",
       {Make(dmg, VT::FIXED, 10)},
       {{Make(dmg, static_cast<VT>(7), 5)}},
       10.0f},
  };
  for (const Case& c : cases) {
    BaseStats b;
    b.Stats = c.own;
    std::vector<const StatList*> lists;
    // Must bind by reference: the pointers have to name the lists inside the case, not a loop copy
    // that is gone by the time GetStat() runs.
    for (const StatList& l : c.bonus) lists.push_back(&l);
    EXPECT_FLOAT_EQ(b.GetStat(dmg, lists), c.expected) << c.what;
  }
}

TEST_F(StatTest, MissingOrEmptyBonusListsAreSkipped) {
  BaseStats b;
  b.Stats = {Make(dmg, VT::FIXED, 10)};
  const StatList empty;
  const StatList multi{Make(dmg, VT::PERC_MULTI, 2)};
  EXPECT_FLOAT_EQ(b.GetStat(dmg, {nullptr, &empty, &multi, nullptr}), 20.0f);
}

TEST_F(StatTest, EventGainReadsItsOwnListByValueType) {
  BaseStats b;
  // The multiplier is listed first on purpose of order: unsorted, 1 x 2 + 0.1 would give 2.1
  // instead of 2.2.
  b.Stats = {Make(gain, VT::PERC_MULTI, 2), Make(gain, VT::FIXED, 1), Make(gain, VT::PERCENTAGE, 0.05f, 2),
             Make(gain, VT::ADDITIONAL, 100), Make(gain, VT::PERC_SET, 100)};
  // sorted: FIXED S = 1; PERCENTAGE M = 1.1; PERC_MULTI M = 2.2; the rest ignored
  EXPECT_FLOAT_EQ(b.GetStat(gain), 2.2f);
  // any other type with the same records reads them all flat
  BaseStats other;
  // Each record is copied before its type is changed, so the holder above keeps its own. Level 2
  // turns the 0.05 into 0.1.
  for (Stat s : b.Stats) {
    s.Type = dmg;
    other.Stats.push_back(s);
  }
  EXPECT_FLOAT_EQ(other.GetStat(dmg), 2 + 1 + 0.1f + 100 + 100);
}

// The record's null type equals the null asked for, so a plain pointer match would return 10.
TEST_F(StatTest, NoTypeReadsZeroEvenWithRecordsWithoutType) {
  BaseStats b;
  b.Stats = {Make(nullptr, VT::FIXED, 10)};
  EXPECT_EQ(b.GetStat(nullptr), 0.0f);
}

// Type and info together identify a record; the value type does not, so the FIXED call still finds
// the PERCENTAGE record. A level of -1 means one level up, or level 1 for a new record, while any
// other level used here is set as given.
TEST_F(StatTest, AddStatRaisesLevelOrCreatesAndRemoveStatTakesEveryType) {
  BaseStats b;
  b.AddStat(dmg, VT::PERCENTAGE, 0.1f, "NODE_A", -1, 1);
  ASSERT_EQ(b.Stats.size(), 1u);
  EXPECT_EQ(b.Stats[0].Level(), 1);
  EXPECT_EQ(b.Stats[0].MinValue, 1);
  EXPECT_EQ(b.Stats[0].MaxValue, 1);
  b.AddStat(dmg, VT::FIXED, 99, "NODE_A", -1, 5);  // existing: one level up, value untouched
  ASSERT_EQ(b.Stats.size(), 1u);
  EXPECT_EQ(b.Stats[0].Level(), 2);
  EXPECT_FLOAT_EQ(b.Stats[0].Value, 0.1f);
  EXPECT_EQ(b.Stats[0].ValueType, VT::PERCENTAGE);
  EXPECT_EQ(b.Stats[0].LevelMod, 1);
  b.AddStat(dmg, VT::FIXED, 1, "NODE_A", 7);  // explicit level is set
  EXPECT_EQ(b.Stats[0].Level(), 7);
  b.AddStat(dmg, VT::FIXED, 1, "NODE_B", -1);  // other info: new record
  b.AddStat(hp, VT::FIXED, 1, "NODE_A", 4);    // other type: new record at the given level
  ASSERT_EQ(b.Stats.size(), 3u);
  EXPECT_EQ(b.Stats[2].Level(), 4);
  // Removal goes by info alone, so both the damage and the health record of NODE_A go.
  b.RemoveStat("NODE_A");
  ASSERT_EQ(b.Stats.size(), 1u);
  EXPECT_EQ(b.Stats[0].Info, "NODE_B");
}

// Percentages are shown times 100 with a trailing space, multipliers get an x instead of a sign,
// and an unknown value type gives an empty text.
TEST_F(StatTest, FormatStatValueByValueTypeAndSign) {
  struct Case {
    VT type;
    float value;
    const char* text;
  };
  // A stat that a gain lowers reads with one minus sign; zero reads as a gain.
  for (const Case& c : {Case{VT::PERCENTAGE, 0.25f, "+25% "}, Case{VT::PERCENTAGE, 0.1f, "+10% "},
                        Case{VT::PERCENTAGE, -0.02f, "-2% "}, Case{VT::PERCENTAGE, -0.0f, "+0% "},
                        Case{VT::FIXED, 12, "+12"}, Case{VT::FIXED, -3, "-3"}, Case{VT::FIXED, 0, "+0"},
                        Case{VT::ADDITIONAL, 0.5f, "+0.5"}, Case{VT::ADDITIONAL, -0.5f, "-0.5"},
                        Case{VT::PERC_MULTI, 1.5f, "x1.5"}, Case{VT::PERC_SET, 2, "x2"},
                        Case{static_cast<VT>(9), 1, ""}, Case{static_cast<VT>(9), -1, ""}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + " " + std::to_string(c.value));
    EXPECT_EQ(Stat::FormatStatValue(Make(dmg, c.type, c.value)), c.text);
  }
}

TEST_F(StatTest, CopiesAreAlikeHoweverMade) {
  Stat s = Make(dmg, VT::FIXED, 3, -2);
  s.PrefixLevel = 4;
  Stat constructed(s);
  Stat assigned;
  assigned = s;
  // Goes through pointers because a loop copy would itself reset the fields under test. Copying
  // raises the level from -2 to 0 and clears PrefixLevel.
  for (const Stat* c : {&constructed, &assigned}) {
    EXPECT_EQ(c->level, 0);
    EXPECT_EQ(c->PrefixLevel, 0);
    EXPECT_TRUE(c->Compare(s));
  }
  BaseStats a;
  a.Stats = {s};
  BaseStats copy(a);
  copy.Stats[0].Value = 50;  // deep copy
  EXPECT_FLOAT_EQ(a.Stats[0].Value, 3);
}

// Level and info may differ between equal records; each later check changes one field that does
// count.
TEST_F(StatTest, CompareLooksAtTypeValueKindAndLevelModOnly) {
  Stat a = Make(dmg, VT::PERCENTAGE, 0.5f, 1);
  Stat b = Make(dmg, VT::PERCENTAGE, 0.5f, 9);
  b.Info = "other";
  EXPECT_TRUE(a.Compare(b));
  b.LevelMod = 2;
  EXPECT_FALSE(a.Compare(b));
  EXPECT_FALSE(a.Compare(Make(hp, VT::PERCENTAGE, 0.5f)));
  EXPECT_FALSE(a.Compare(Make(dmg, VT::FIXED, 0.5f)));
}

TEST_F(StatTest, AuthoredRecordsAlwaysReadLevelModOne) {
  LogCapture log;
  Stat s = Stat::FromJson(json::parse(R"({"Type": "ST_Health", "ValueType": "PERC_MULTI", "Value": 2,
                                          "LevelMod": 7, "level": 3})"),
                          &Assets(), "test");
  EXPECT_EQ(s.Type, hp);
  EXPECT_EQ(s.ValueType, VT::PERC_MULTI);
  EXPECT_EQ(s.LevelMod, 1);
  EXPECT_EQ(s.Level(), 3);
  Stat numeric = Stat::FromJson(json::parse(R"({"Type": "ST_Health", "ValueType": 1, "Value": 2})"), &Assets(), "t");
  EXPECT_EQ(numeric.ValueType, VT::PERCENTAGE);
  // Checked before the next record, whose unknown type name is logged and leaves Type null.
  EXPECT_EQ(log.WarningsAndErrors(), 0);
  Stat missing = Stat::FromJson(json::parse(R"({"Type": "ST_Nothing", "Value": 2})"), &Assets(), "owner");
  EXPECT_EQ(missing.Type, nullptr);
  EXPECT_TRUE(log.Contains("ST_Nothing"));
}

}  // namespace
}  // namespace ev
