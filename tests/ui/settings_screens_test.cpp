// The settings' number notation, statistics screen and save transfer, on the whole game scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/helper.h"
#include "core/save_manager.h"
#include "core/save_transfer.h"
#include "core/statistic_manager.h"
#include "economy/resource_manager.h"
#include "engine/log.h"
#include "engine/services/clipboard.h"
#include "engine/store_restart.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_press.h"
#include "run/area_info.h"
#include "run/area_manager.h"
#include "run/wave_manager.h"
#include "run/zone_wave_records.h"
#include "support/scene_fixture.h"
#include "ui/common/ui_resource_display.h"
#include "ui/currency/ui_currency_info.h"
#include "ui/panel.h"
#include "ui/panel_manager.h"
#include "ui/settings/ui_save_transfer_screen.h"
#include "ui/settings/ui_statistics_screen.h"

namespace ev {
namespace {

using Press = WidgetPress::Results;
// Both prefixes end in a slash, so a test appends a child's name or a deeper path such as
// Confirm/CancelButton and has the full scene path.
constexpr const char* kSettings = "Canvas/[Panel] Settings/Content/";
constexpr const char* kTransfer = "Canvas/[Panel] Save Transfer/Content/";

// Drives the real screens by their scene paths: Tap presses a control, then IsOpen and Label read
// back what the player would see. Each test starts from a freshly built game scene.
class SettingsScreensTest : public test::SceneFixture {
 protected:
  // The game data must be loaded before the scene is built from it. The second of stepping lets
  // the scene settle before the first press, and it counts towards the play time that the
  // statistics test reads.
  void SetUp() override {
    SceneFixture::SetUp();
    LoadGameData();
    BuildGameScene();
    StepSeconds(1);
  }
  // The step after the press gives the scene a frame to react, so callers can check the effects
  // straight away. The returned result is the one from the press itself, before that frame.
  Press Tap(const std::string& path) {
    const Press r = WidgetPress::Press(GetScene(), path);
    Step();
    return r;
  }
  // A panel that is not in the manager's list, or a scene without a manager, counts as closed. A
  // misspelt name therefore fails an expectation of open, but would pass an expectation of closed.
  bool IsOpen(const std::string& panel) {
    PanelManager* pm = PanelManager::Ins();
    for (Panel* p : pm ? pm->PanelList() : std::vector<Panel*>{})
      if (p->GetNode().name == panel) return p->IsOpen();
    return false;
  }
  // Returns the text of the first Text at or below the node. A wrong path yields "(none)" instead
  // of a crash, so the failing comparison shows what happened.
  std::string Label(const std::string& path) {
    Node* n = GetScene().Find(path);
    Text* t = n ? n->GetComponentInChildren<Text>(true) : nullptr;
    return t ? t->text : "(none)";
  }
  ResourceType* Gold() { return Assets().Get<ResourceType>("RT_SoftCurrency"); }
};

TEST_F(SettingsScreensTest, TheNotationButtonCyclesAndEveryAmountFollows) {
  // Adds the difference between the target and the present balance, so gold ends at 123456789
  // whatever the scene started with: from 100 it adds 123456689.
  ResourceManager::Ins()->AddResource(Gold(), 123456789 - ResourceManager::Ins()->GetAmount(Gold()), true, false, false);
  ASSERT_EQ(Tap("Canvas/MainMenu/settings"), Press::CLICKED);
  const std::string button = std::string(kSettings) + "NotationButton";
  // The button shows a sample number written in the current notation. A new scene starts with the
  // short forms, which the third tap below comes back to.
  EXPECT_EQ(Label(button), "Numbers: 12.34M");
  // Each row is the state after one more tap, so the order of the rows is the order of the cycle.
  // The gold of 123456789 keeps three digits in each form: 1.23e8, 123e6, 123M.
  const struct {
    NumberNotation notation;
    const char* label;
    const char* gold;
  } steps[] = {{NumberNotation::SCIENTIFIC, "Numbers: 1.23e7", "1.23e8"},
               {NumberNotation::ENGINEERING, "Numbers: 12.34e6", "123e6"},
               {NumberNotation::SHORT, "Numbers: 12.34M", "123M"}};
  for (const auto& s : steps) {
    ASSERT_EQ(Tap(button), Press::CLICKED);
    EXPECT_EQ(Helper::Notation(), s.notation);
    // The fallback of -1 matches none of the notations in the table, so a key that was not written
    // fails here.
    EXPECT_EQ(Prefs().GetInt(Helper::kNumberNotationKey, -1), static_cast<int>(s.notation));
    EXPECT_EQ(Label(button), s.label);
    // The game screen's gold display is written again at once.
    int shown = 0;
    for (UICurrencyInfo* c : GetScene().FindObjectsOfType<UICurrencyInfo>(true))
      if (c->ShownType() == Gold() && !c->DisplayFullAmount) {
        // Displays set to the full amount are skipped, since they do not use the shortened forms.
        // The count proves that at least one gold display was compared; without it an empty search
        // would pass.
        ++shown;
        EXPECT_EQ(c->FormatAmount(*Gold(), ResourceManager::Ins()->GetAmount(Gold())), s.gold);
      }
    EXPECT_GT(shown, 0);
  }
}

// Destroying and rebuilding the scene plays the part of a restart: the preferences stay, and the
// new scene has to read the notation from them.
TEST_F(SettingsScreensTest, TheStoredNotationIsInEffectFromTheStart) {
  Prefs().SetInt(Helper::kNumberNotationKey, 2);
  DestroyScene();
  BuildGameScene();
  Step();
  EXPECT_EQ(Helper::Notation(), NumberNotation::ENGINEERING);
  Prefs().SetInt(Helper::kNumberNotationKey, 77);  // damaged: the short forms
  DestroyScene();
  BuildGameScene();
  Step();
  // ENGINEERING was in effect just before, so SHORT here means the bad value was actively replaced
  // by the default and not merely ignored.
  EXPECT_EQ(Helper::Notation(), NumberNotation::SHORT);
}

TEST_F(SettingsScreensTest, TheStatisticsScreenListsWhatThePlayerDid) {
  using Types = StatisticManager::StatisticTypes;
  // Totals are kept under "all", while a skill's prestiges are kept under the skill's asset name.
  // The screen lists that second one as "Strength".
  StatisticManager::AddStatistic(Types::KILLED, "all", 1234567);
  StatisticManager::AddStatistic(Types::PRESTIGED, "SKT_Strength", 2);
  StatisticManager::AddStatistic(Types::OPENED_CHEST, "all", 7);
  // Waves are recorded for the zone being played, so the order matters: 12 is reached in zone 0
  // before the move, 15 in zone 1 after it. Zone 2 is left alone to show the dash.
  WaveManager::Ins()->SetWave(12, 0);
  AreaManager::Ins()->LoadArea(1);
  WaveManager::Ins()->SetWave(15, 0);
  StepSeconds(2);

  ASSERT_EQ(Tap("Canvas/MainMenu/settings"), Press::CLICKED);
  ASSERT_EQ(Tap(std::string(kSettings) + "StatisticsButton"), Press::CLICKED);
  EXPECT_TRUE(IsOpen(UIStatisticsScreen::kPanelName));
  const auto& rows = UIStatisticsScreen::Ins()->Shown();
  // Looks a row up by its exact label. "(missing)" differs from both "-" and "0", so an absent row
  // is not mistaken for a zone without a record or a count of zero.
  auto value = [&](const std::string& label) {
    auto it = std::find_if(rows.begin(), rows.end(), [&](const StatisticsRow& r) { return r.label == label; });
    return it == rows.end() ? std::string("(missing)") : it->value;
  };
  const auto zones = AreaManager::Ins();
  EXPECT_EQ(value(zones->GetInfo(0)->Name), "12");
  EXPECT_EQ(value(zones->GetInfo(1)->Name), "15");
  EXPECT_EQ(value(zones->GetInfo(2)->Name), "-") << "never played";
  EXPECT_EQ(value("Strength"), "2");
  // Nothing was recorded for this skill, yet its row is listed with a zero.
  EXPECT_EQ(value("Mining"), "0");
  EXPECT_EQ(value("Chests opened"), "7");
  EXPECT_EQ(value("Enemies killed"), "1.23M") << "in the game's short forms";
  // A search with rfind from position 0 that returns 0 is a test for a prefix. The exact seconds
  // are left open: the text only has to show no minutes and fewer than ten seconds.
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const StatisticsRow& r) { return r.label.rfind("Play Time: 00m 0", 0) == 0; }));
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const StatisticsRow& r) { return r.label.rfind("Session Time: ", 0) == 0; }));
  // Walks the statistic types by number and expects a row that begins with each one's label. The
  // upper bound is written out, so a type numbered 17 or higher is not covered until it is raised.
  for (int t = 0; t <= 16; ++t) {
    const std::string label = StatisticsRows::TypeLabel(static_cast<Types>(t));
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const StatisticsRow& r) { return r.label.rfind(label, 0) == 0; }))
        << label;
  }
  // The list is drawn: the first rows hold the texts.
  EXPECT_EQ(Label("Canvas/[Panel] Statistics/List/Content/Row1/Label"), "Play time");
  ASSERT_EQ(Tap("Canvas/[Panel] Statistics/Header/BackButton"), Press::CLICKED);
  EXPECT_TRUE(IsOpen("[Panel] Settings")) << "back goes to settings";
}

// The records have to come back from the store: the save is written, the scene destroyed and
// SaveManager's own state reset before a new scene loads.
TEST_F(SettingsScreensTest, HighestWavesPerZoneSurviveARestart) {
  WaveManager::Ins()->SetWave(9, 0);
  AreaManager::Ins()->LoadArea(2);  // entered at wave 9, played on to 14
  WaveManager::Ins()->SetWave(14, 0);
  SaveManager::RequestSave();
  DestroyScene();
  SaveManager::ResetState();
  BuildGameScene();
  Step();
  ASSERT_TRUE(ZoneWaveRecords::Ins());
  EXPECT_EQ(ZoneWaveRecords::Ins()->HighestIn(0), 9);
  // Zone 1 was skipped, so its record is zero and does not inherit the 9 or the 14 from its
  // neighbours.
  EXPECT_EQ(ZoneWaveRecords::Ins()->HighestIn(1), 0);
  EXPECT_EQ(ZoneWaveRecords::Ins()->HighestIn(2), 14);
}

TEST_F(SettingsScreensTest, ImportsFromABadClipboardAreRefusedAndNothingChanges) {
  ASSERT_EQ(Tap("Canvas/MainMenu/settings"), Press::CLICKED);
  ASSERT_EQ(Tap(std::string(kSettings) + "ImportButton"), Press::CLICKED);
  ASSERT_TRUE(IsOpen(UISaveTransferScreen::kPanelName));
  // Saving before the snapshot puts the current progress into the store first, so the comparison
  // at the end sees only what the refused imports might have changed.
  SaveManager::RequestSave();
  const auto before = Prefs().Snapshot();
  // A properly packed save whose format number is 9, so it is turned down for its version and not
  // as unreadable text.
  const std::string newer = SaveTransfer::Pack(R"({"game": "embervault", "format": 9})", 9);
  const struct {
    std::string clipboard, says;
  } cases[] = {{"", "The clipboard is empty"},
               {"Level 7 wizard, 300 gold, 2 potions", "The clipboard does not hold an Embervault save"},
               {newer, "newer version of Embervault"}};
  for (const auto& c : cases) {
    Clipboard::SetText(c.clipboard);
    ASSERT_EQ(Tap(std::string(kTransfer) + "FromClipboardButton"), Press::CLICKED);
    UISaveTransferScreen* s = UISaveTransferScreen::Ins();
    EXPECT_TRUE(s->MessageIsError()) << c.clipboard;
    EXPECT_NE(s->Message().find(c.says), std::string::npos) << s->Message();
    EXPECT_EQ(Label(std::string(kTransfer) + "Message"), s->Message()) << "the player reads the reason";
    EXPECT_FALSE(GetScene().Find(std::string(kTransfer) + "Confirm")->ActiveSelf()) << "nothing to confirm";
    EXPECT_FALSE(StoreRestart::Pending());
  }
  EXPECT_EQ(Prefs().Snapshot(), before);
  // A refused import stops before the step that puts the old progress aside, so no copy is left
  // behind.
  EXPECT_TRUE(SaveTransfer::KeptInMemory().empty());
}

TEST_F(SettingsScreensTest, ExportThenImportReplacesTheProgressOnlyOnConfirmAndKeepsTheOldAside) {
  ResourceManager::Ins()->AddResource(Gold(), 5000, true, false, false);
  ASSERT_EQ(Tap("Canvas/MainMenu/settings"), Press::CLICKED);
  ASSERT_EQ(Tap(std::string(kSettings) + "ExportButton"), Press::CLICKED);
  UISaveTransferScreen* s = UISaveTransferScreen::Ins();
  EXPECT_TRUE(IsOpen(UISaveTransferScreen::kPanelName));
  EXPECT_NE(s->Message().find("copied to the clipboard"), std::string::npos) << s->Message();
  const std::string exported = *Clipboard::GetText();
  // An assertion and not an expectation, because later lines dereference the save that this check
  // returns.
  ASSERT_TRUE(SaveTransfer::Check(exported).ok());

  // More progress after the export; importing the export brings the earlier state back.
  ResourceManager::Ins()->AddResource(Gold(), 1e9, true, false, false);
  ASSERT_EQ(Tap(std::string(kTransfer) + "FromClipboardButton"), Press::CLICKED);
  ASSERT_TRUE(s->Offered());
  EXPECT_NE(Label(std::string(kTransfer) + "Confirm/Summary").find("records"), std::string::npos);
  ASSERT_EQ(Tap(std::string(kTransfer) + "Confirm/CancelButton"), Press::CLICKED);
  EXPECT_FALSE(s->Offered());
  EXPECT_FALSE(StoreRestart::Pending()) << "cancelled: nothing happens";

  // Cancelling withdrew the offer, so the clipboard has to be read again before there is anything
  // to confirm.
  ASSERT_EQ(Tap(std::string(kTransfer) + "FromClipboardButton"), Press::CLICKED);
  ASSERT_EQ(Tap(std::string(kTransfer) + "Confirm/ConfirmButton"), Press::CLICKED);
  // Confirming does not touch the store. It leaves a pending restart that holds the change to
  // make, and the test takes it and runs it in the app's place.
  auto restart = StoreRestart::Take();
  ASSERT_TRUE(restart);
  EXPECT_EQ(restart->scene, "Main");
  // Kept aside first (in memory: this fixture has no data folder), with the progress of now.
  ASSERT_EQ(SaveTransfer::KeptInMemory().size(), 1u);
  const auto kept = SaveTransfer::Check(SaveTransfer::KeptInMemory()[0]);
  ASSERT_TRUE(kept.ok());
  // The kept copy was made after the extra 1e9 gold and the export before it, so equal resources
  // would mean that the wrong state was put aside.
  EXPECT_NE(std::get<std::string>(kept.save->values.at("save_resources")), std::get<std::string>(
      SaveTransfer::Check(exported).save->values.at("save_resources")));
  // What the app does between the scenes: the store then holds exactly the export.
  DestroyScene();
  // The change runs once the scene is gone, so nothing in the old scene can write its progress
  // over the imported one.
  restart->change(Prefs());
  // Applying the export to an empty store gives the reference. Equal snapshots also prove that no
  // key of the replaced progress survived.
  MemoryPreferenceStore expected;
  SaveTransfer::Apply(*SaveTransfer::Check(exported).save, expected);
  EXPECT_EQ(Prefs().Snapshot(), expected.Snapshot());
}

}  // namespace
}  // namespace ev
