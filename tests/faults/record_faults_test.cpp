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
#include <set>

#include "core/save_manager.h"
#include "economy/resource_manager.h"
#include "economy/resource_type.h"
#include "engine/asset_database.h"
#include "faults/fault_fixture.h"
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

// Fields written for readers of the record and rebuilt on every save from another field:
// damage to them loses nothing, so they are not damaged here.
const std::set<std::string> kDerived = {"resources/Type"};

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
    for (json bad : {json(nullptr), json(-1e308), json(1e308)}) {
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
      if (it->is_number()) numbers(f, {f}, f, rec, json::json_pointer("/" + f));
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
          if (e->is_number()) numbers(entry + "." + e.key(), {entry, e.key()}, f, rec, p);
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
  lost("stored as a whole number", PreferenceStore::Value{7});
  lost("stored as a float", PreferenceStore::Value{2.5f});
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
    });
    Baseline() = ReadStore(folder / "prefs.sqlite");
    TempFolder again("control");
    WriteStore(again / "prefs.sqlite", Baseline());
    GameRun control = PlayOn(again.Path());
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
  for (const char* id : {"resources", "statistics", "heroes", "skills_player"})
    EXPECT_NE(std::find(Ids().begin(), Ids().end(), id), Ids().end()) << id;
  // The control session loses nothing either: its records come back as they went in.
  for (const std::string& id : Ids()) EXPECT_FALSE(Unscramble(Control().at("save_" + id)).is_null()) << id;
  bool tiered = false;
  const json heroes = Unscramble(Control().at("save_heroes"));
  for (auto& m : heroes["MetaData"]) tiered = tiered || m["Tier"].get<int>() >= 1;
  EXPECT_TRUE(tiered) << "the baseline holds a hero tier to lose";
}

TEST_F(StoredRecordFaults, EachDamageIsWarnedKeptAsideAndLosesNothingElse) {
  int cases = 0;
  for (const std::string& id : Ids()) {
    const json base = Unscramble(Baseline().at("save_" + id));
    const json control = Unscramble(Control().at("save_" + id));
    for (const Damage& d : DamageFor(id, base)) {
      SCOPED_TRACE(id + ": " + d.name);
      ++cases;
      TempFolder folder("case");
      Store damaged = Baseline();
      damaged["save_" + id] = d.stored;
      WriteStore(folder / "prefs.sqlite", damaged);
      GameRun run = PlayOn(folder.Path());
      EXPECT_TRUE(run.saved);

      const json out = Unscramble(run.store.at("save_" + id));
      int copies = 0;
      for (auto& [key, value] : run.store)
        if (key.rfind("save_" + id + "_corrupt", 0) == 0 && value == d.stored) ++copies;
      // A value the record may hold (a huge but finite amount) is simply taken; anything
      // else that is not taken as it stood is warned about and kept aside.
      if (d.unreadable || !Covers(out, Unscramble(d.stored))) {
        std::vector<std::string> warning = {"Stored record " + id};
        warning.insert(warning.end(), d.field.begin(), d.field.end());
        EXPECT_TRUE(run.Warned(warning)) << "no warning naming the record and field";
        EXPECT_EQ(copies, 1) << "the damaged value is kept aside once, as it was stored";
      }

      // A record started from its defaults may give back what it lost (tiers recalculated
      // from tokens count as tier-ups again), so the others must hold at least what they held.
      for (const std::string& other : Ids())
        if (other != id)
          EXPECT_TRUE(Covers(Unscramble(run.store.at("save_" + other)), Unscramble(Control().at("save_" + other))))
              << other << " lost something";

      ASSERT_TRUE(out.is_object()) << "the record is written back whole";
      if (d.unreadable || !control.is_object()) continue;
      for (auto it = control.begin(); it != control.end(); ++it) {
        if (it.key() == d.top) continue;
        EXPECT_EQ(out.value(it.key(), json()), *it) << "field " << it.key() << " must survive";
      }
      // Damage inside the first entry of a list leaves the other entries as they were.
      if (d.inFirstEntry && control[d.top].is_array() && control[d.top].size() > 1) {
        for (size_t i = 1; i < control[d.top].size(); ++i) {
          const json& e = control[d.top][i];
          EXPECT_NE(std::find(out[d.top].begin(), out[d.top].end(), e), out[d.top].end())
              << d.top << "[" << i << "] must survive";
        }
      }
    }
  }
  EXPECT_GT(cases, 60) << "every record gets its damage table";
}

}  // namespace
}  // namespace ev::faults
