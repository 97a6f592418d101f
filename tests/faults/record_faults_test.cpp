// Every stored record the game reads, damaged one way at a time on a returning player's
// store. For each damage: no crash; the warning names the record and the field; the damaged
// value is kept aside exactly as it was stored; every other record and every other field
// come out of the session as an undamaged session leaves them.
//
// The records are found, not listed: whatever the game scene loads is damaged, so a new
// subsystem's record joins the table by being in the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <functional>
#include <map>
#include <set>

#include "core/save_manager.h"
#include "economy/resource_manager.h"
#include "economy/resource_type.h"
#include "engine/asset_database.h"
#include "faults/fault_fixture.h"
#include "production/processor.h"
#include "run/hero_info.h"
#include "run/hero_manager.h"

namespace ev::faults {
namespace {

struct Damage {
  std::string record;
  std::string name;
  std::vector<std::string> field;  // fragments the warning must hold besides the record id
  std::string top;                 // the top-level field it touches ("": none, or the whole record)
  PreferenceStore::Value stored;   // what is written under save_<record>
  bool unreadable = false;         // nothing of it can be taken: the owner starts from defaults
  bool inFirstEntry = false;       // inside the first entry of the list "top"
};

// Fields rebuilt by their owner from something else (resources/Type from the TempID, a task's
// CurrentValue from its statistic at every check): damage to them loses nothing, so they are
// neither damaged nor compared.
const std::set<std::string> kDerived = {"resources/Type", "tasks/CurrentValue"};
// Fields whose owner corrects a wrong number by its own rule (a task's start above its counter
// is lowered to the counter): huge values are not damaged there, and a reset of what they
// follow (the statistics) moves them.
const std::set<std::string> kCorrected = {"tasks/StartValue"};
// Fields that mean nothing without another one: damage to the key field may reset them too.
const std::map<std::string, std::string> kFollows = {{"generator/EndDate", "BuffCount"}};

// j without the fields of record id that are derived or corrected by their owner.
json Comparable(const std::string& id, json j) {
  std::function<void(json&)> strip = [&](json& v) {
    if (v.is_object()) {
      for (auto it = v.begin(); it != v.end();) {
        const std::string key = id + "/" + it.key();
        if (kDerived.count(key) || kCorrected.count(key)) it = v.erase(it);
        else strip(*it++);
      }
    } else if (v.is_array()) {
      for (json& e : v) strip(e);
    }
  };
  strip(j);
  return j;
}

// Where the first text of a record is (depth first), if it holds one.
std::optional<json::json_pointer> FirstText(const json& j, const json::json_pointer& at = json::json_pointer()) {
  if (j.is_string()) return at;
  if (j.is_object())
    for (auto it = j.begin(); it != j.end(); ++it)
      if (auto p = FirstText(*it, at / it.key())) return p;
  if (j.is_array())
    for (size_t i = 0; i < j.size(); ++i)
      if (auto p = FirstText(j[i], at / i)) return p;
  return std::nullopt;
}

json DeepList(int depth) { return json::parse(std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']')); }

// Whether have holds everything of want: the same texts and flags, numbers at least as large,
// every key of an object and, for every element of a list, some element that holds it.
bool Covers(const json& have, const json& want) {
  if (want.is_object()) {
    if (!have.is_object()) return false;
    for (auto it = want.begin(); it != want.end(); ++it)
      if (!have.contains(it.key()) || !Covers(have[it.key()], *it)) return false;
    return true;
  }
  if (want.is_array()) {
    if (!have.is_array()) return false;
    for (const json& w : want)
      if (std::none_of(have.begin(), have.end(), [&](const json& h) { return Covers(h, w); })) return false;
    return true;
  }
  if (want.is_number()) return have.is_number() && have.get<double>() >= want.get<double>();
  return have == want;
}

// A value of another kind than v, in the way a wrong writer would put it there.
json OtherKind(const json& v) {
  if (v.is_string()) return 12345;
  if (v.is_number()) return "12";
  if (v.is_boolean()) return "yes";
  if (v.is_array()) return "a text";
  if (v.is_object()) return json::array({1, 2});
  return json::object();
}

std::vector<Damage> DamageFor(const std::string& id, const json& rec) {
  std::vector<Damage> out;
  auto add = [&](std::string name, std::vector<std::string> field, std::string top, const std::string& text) {
    const bool inEntry = !field.empty() && field[0].find("[0]") != std::string::npos;
    out.push_back({id, std::move(name), std::move(field), std::move(top), PreferenceStore::Value{Scramble(text)}, false,
                   inEntry});
  };
  auto lost = [&](std::string name, PreferenceStore::Value stored) {
    out.push_back({id, std::move(name), {}, "", std::move(stored), true});
  };
  auto numbers = [&](const std::string& where, std::vector<std::string> field, std::string top, json copy,
                     const json::json_pointer& p) {
    // null is what an infinite or NaN number was written as; -1e308 is a finite absurdity.
    for (json bad : {json(nullptr), json(-1e308)}) {
      json c = copy;
      c[p] = bad;
      add(where + " = " + bad.dump(), field, top, c.dump());
    }
  };
  if (rec.is_object()) {
    for (auto it = rec.begin(); it != rec.end(); ++it) {
      const std::string f = it.key();
      if (kDerived.count(id + "/" + f)) continue;
      json wrong = rec, missing = rec;
      wrong[f] = OtherKind(*it);
      missing.erase(f);
      add(f + " of another kind", {f}, f, wrong.dump());
      add(f + " missing", {f}, f, missing.dump());
      if (it->is_number() && !kCorrected.count(id + "/" + f)) numbers(f, {f}, f, rec, json::json_pointer("/" + f));
      // The first entry of a list of records, field by field.
      if (it->is_array() && !it->empty() && (*it)[0].is_object()) {
        const std::string entry = f + "[0]";
        for (auto e = (*it)[0].begin(); e != (*it)[0].end(); ++e) {
          if (kDerived.count(id + "/" + e.key())) continue;
          const json::json_pointer p("/" + f + "/0/" + e.key());
          json w = rec, m = rec;
          w[p] = OtherKind(*e);
          m[json::json_pointer("/" + f + "/0")].erase(e.key());
          add(entry + "." + e.key() + " of another kind", {entry, e.key()}, f, w.dump());
          add(entry + "." + e.key() + " missing", {entry, e.key()}, f, m.dump());
          if (e->is_number() && !kCorrected.count(id + "/" + e.key()))
            numbers(entry + "." + e.key(), {entry, e.key()}, f, rec, p);
        }
        json notObject = rec;
        notObject[f][0] = "not an entry";
        add(entry + " not an object", {entry}, f, notObject.dump());
      }
    }
    json extra = rec;
    extra["NotAField"] = 1;
    add("an extra field", {"NotAField"}, "", extra.dump());
  }
  add("wrapped in a list", {}, "", json::array({rec}).dump());
  // A lone surrogate in the first text of the record: once unscrambled, ill-formed UTF-8.
  if (auto p = FirstText(rec)) {
    json marked = rec;
    marked[*p] = marked[*p].get<std::string>() + "@@";
    std::string text = marked.dump();
    text.replace(text.find("@@"), 2, "\xED\xA0\x80");
    add("a lone surrogate in " + p->to_string(), {}, p->to_string().substr(1, p->to_string().find('/', 1) - 1), text);
  }
  lost("a number instead of a record", Scramble("42"));
  lost("nested 100000 deep", Scramble(std::string(100000, '[') + std::string(100000, ']')));
  // Past the nesting limit anywhere, the record is kept aside whole.
  json deepField = rec.is_object() ? rec : json::object();
  deepField["Deep"] = DeepList(100);
  lost("a field nested 100 deep", Scramble(deepField.dump()));
  std::string big = rec.dump();
  big.insert(big.size() - 1, rec.empty() ? "\"Big\":1e400" : ",\"Big\":1e400");
  lost("a number too large for a double", Scramble(big));
  lost("stored as a number, not as text", PreferenceStore::Value{7});
  return out;
}

class StoredRecordFaults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TempFolder folder("baseline");
    // A returning player: a session played, and a hero past its first tier.
    PlayOn(folder.Path(), 600, [] {
      ResourceManager* rm = ResourceManager::Ins();
      HeroManager* heroes = HeroManager::Ins();
      ASSERT_TRUE(rm && heroes);
      HeroInfo* second = heroes->Roster().size() > 1 ? heroes->Roster()[1] : nullptr;
      ASSERT_TRUE(second && second->RT_HeroToken);
      rm->AddResource(second->RT_HeroToken, second->UnlockCost + heroes->GetMaxTokensForTier(1), true, false, false);
      heroes->CalculateHeroTier(second->ID);
      // Station runs waiting in a queue, so the timer records are in the table too.
      AssetDatabase* db = AssetDatabase::Current();
      Processor* bronze = Processor::Find("REF_BronzeCrucible");
      ASSERT_TRUE(db && bronze);
      rm->AddResource(db->Get<ResourceType>("RT_Ore_Copper"), 18, true, false, false);
      rm->AddResource(db->Get<ResourceType>("RT_Ore_Tin"), 12, true, false, false);
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(bronze->QueueEntry()) << "bronze run " << i;
    });
    Baseline() = ReadStore(folder / "prefs.sqlite");
    TempFolder again("control");
    WriteStore(again / "prefs.sqlite", Baseline());
    GameRun control = PlayOn(again.Path(), 1);
    Control() = control.store;
    Ids().clear();
    for (auto& [key, value] : Baseline())
      if (key.rfind("save_", 0) == 0 && key.find("_corrupt") == std::string::npos) Ids().push_back(key.substr(5));
  }
  static Store& Baseline() {
    static Store s;
    return s;
  }
  static Store& Control() {
    static Store s;
    return s;
  }
  static std::vector<std::string>& Ids() {
    static std::vector<std::string> ids;
    return ids;
  }
};

TEST_F(StoredRecordFaults, AReturningPlayerHasEveryRecordTheGameReads) {
  for (const char* id : {"resources", "statistics", "heroes", "skills_player", "REF_BronzeCrucible"})
    EXPECT_NE(std::find(Ids().begin(), Ids().end(), id), Ids().end()) << id;
  // The control session loses nothing either: its records come back as they went in.
  for (const std::string& id : Ids()) EXPECT_FALSE(Unscramble(Control().at("save_" + id)).is_null()) << id;
  bool tiered = false;
  const json heroes = Unscramble(Control().at("save_heroes"));
  for (auto& m : heroes["MetaData"]) tiered = tiered || m["Tier"].get<int>() >= 1;
  EXPECT_TRUE(tiered) << "the baseline holds a hero tier to lose";
  if (Control().count("save_REF_BronzeCrucible")) {
    EXPECT_EQ(Unscramble(Control().at("save_REF_BronzeCrucible"))["Data"].size(), 3u) << "the queued runs wait";
  }
}

TEST_F(StoredRecordFaults, EachDamageIsWarnedKeptAsideAndLosesNothingElse) {
  std::vector<Damage> damages;
  for (const std::string& id : Ids())
    for (Damage& d : DamageFor(id, Unscramble(Baseline().at("save_" + id)))) damages.push_back(std::move(d));
  TempFolder root("cases");
  std::vector<fs::path> folders;
  for (size_t i = 0; i < damages.size(); ++i) {
    folders.push_back(root / std::to_string(i));
    fs::create_directories(folders.back());
    Store damaged = Baseline();
    damaged["save_" + damages[i].record] = damages[i].stored;
    WriteStore(folders.back() / "prefs.sqlite", damaged);
  }
  const std::vector<GameRun> runs = PlayOnEach(folders, 1);
  for (size_t i = 0; i < damages.size(); ++i) {
    const Damage& d = damages[i];
    const std::string& id = d.record;
    const GameRun& run = runs[i];
    const json control = Unscramble(Control().at("save_" + id));
    SCOPED_TRACE(id + ": " + d.name);
    {
      EXPECT_TRUE(run.saved) << "the session ran and saved";
      if (!run.store.count("save_" + id)) {
        ADD_FAILURE() << "the record is gone from the store";
        continue;
      }
      const json out = Unscramble(run.store.at("save_" + id));
      int copies = 0;
      for (auto& [key, value] : run.store)
        if (key.rfind("save_" + id + "_corrupt", 0) == 0 && value == d.stored) ++copies;
      // A value the record may hold (a huge but finite amount) is simply taken; anything
      // else that is not taken as it stood is warned about and kept aside.
      if (d.unreadable || !Covers(Comparable(id, out), Comparable(id, Unscramble(d.stored)))) {
        std::vector<std::string> warning = {"Stored record " + id};
        warning.insert(warning.end(), d.field.begin(), d.field.end());
        EXPECT_TRUE(run.Warned(warning)) << "no warning naming the record and field";
        EXPECT_EQ(copies, 1) << "the damaged value is kept aside once, as it was stored";
      }

      // A record started from its defaults may give back what it lost (tiers recalculated
      // from tokens count as tier-ups again), so the others must hold at least what they held.
      for (const std::string& other : Ids()) {
        if (other == id) continue;
        EXPECT_TRUE(run.store.count("save_" + other) &&
                    Covers(Comparable(other, Unscramble(run.store.at("save_" + other))),
                           Comparable(other, Unscramble(Control().at("save_" + other)))))
            << other << " lost something";
      }

      ASSERT_TRUE(out.is_object()) << "the record is written back whole";
      if (d.unreadable || !control.is_object()) continue;
      const json kept = Comparable(id, out), expected = Comparable(id, control);
      for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (it.key() == d.top) continue;
        if (auto f = kFollows.find(id + "/" + d.top); f != kFollows.end() && f->second == it.key()) continue;
        EXPECT_EQ(kept.value(it.key(), json()), *it) << "field " << it.key() << " must survive";
      }
      // Damage inside the first entry of a list leaves the other entries as they were.
      if (d.inFirstEntry && expected.contains(d.top) && expected[d.top].is_array() && expected[d.top].size() > 1) {
        const json& list = kept.contains(d.top) ? kept[d.top] : json::array();
        for (size_t k = 1; k < expected[d.top].size(); ++k) {
          const json& e = expected[d.top][k];
          EXPECT_NE(std::find(list.begin(), list.end(), e), list.end())
              << d.top << "[" << k << "] must survive";
        }
      }
    }
  }
  EXPECT_GT(damages.size(), 60u) << "every record gets its damage table";
}

}  // namespace
}  // namespace ev::faults
