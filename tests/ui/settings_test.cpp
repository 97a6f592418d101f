/*
 * Checks the settings panel on a small hand-built canvas, and the press sounds of the controls in
 * the full game scene. Tests store preferences first, then build the panel, press its controls by
 * path and compare the stored keys, the widgets and the global switches. The link opener, the quit
 * request and the damage number switch are static state shared between tests, so the fixture puts
 * them back. The last test uses a fixture of its own, because it needs the whole scene and not
 * this canvas.
 */
#include <gtest/gtest.h>

#include "combat/popoff_text_manager.h"
#include "engine/log.h"
#include "engine/presentation/audio_player.h"
#include "engine/services/display_settings.h"
#include "engine/services/platform.h"
#include "engine/ui/canvas.h"
#include "engine/input.h"
#include "engine/ui/text.h"
#include "engine/ui/text_field.h"
#include "engine/ui/toggle.h"
#include "engine/ui/widget_press.h"
#include "support/scene_fixture.h"
#include "engine/ui/button.h"
#include "engine/ui/selectable.h"
#include "ui/audio/button_audio.h"
#include "ui/audio/game_audio.h"
#include "ui/common/link_settings.h"
#include "ui/launch/ui_terms_of_use.h"
#include "ui/panel_manager.h"
#include "ui/settings/ui_settings_panel.h"

namespace ev {
namespace {

class SettingsTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    // The forum entry is deliberately no web address; the link test relies on it being turned
    // down.
    SceneFixture::SetUp();
    AddAssets(R"([{"kind": "LinkSettings", "name": "Links", "PrivacyPolicyUrl": "https://embervault.example/privacy",
                   "TermsUrl": "https://embervault.example/terms", "ForumUrl": "not a web address"}])");
    Platform::ResetQuit();
    // Records each address instead of opening a browser, and returns true to report success to the
    // caller.
    Platform::SetUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    CreateNode("AudioPlayer")->AddComponent<AudioPlayer>();
    CreateNode("GameAudio")->AddComponent<GameAudio>();
  }
  // The opener captures this fixture, so it must be removed before the fixture is destroyed. The
  // other two are static and would carry over into the next test.
  void TearDown() override {
    Platform::SetUrlOpener(nullptr);
    Platform::ResetQuit();
    PopoffTextManager::ShowDamageNumbers = true;
    SceneFixture::TearDown();
  }
  // Kept apart from SetUp so that a test can store preferences before the panel reads them. The
  // manager is added before the panels are created, and a frame passes before the first one is
  // shown.
  void Build() {
    Canvas* canvas = Canvas::Create(GetScene(), "Canvas");
    canvas->GetNode().AddComponent<PanelManager>();
    settings = UISettingsPanel::Create(GetScene(), &canvas->GetNode());
    terms = UITermsOfUse::Create(GetScene(), &canvas->GetNode());
    Step();
    PanelManager::Ins()->ShowPanel(settings->GetComponent<Panel>());
  }
  WidgetPress::Results Press(const std::string& name) {
    return WidgetPress::Press(GetScene(), "Canvas/[Panel] Settings/Content/" + name);
  }
  bool IsOn(const std::string& name) {
    return GetScene().Find("Canvas/[Panel] Settings/Content/" + name)->GetComponent<Toggle>()->IsOn();
  }
  UISettingsPanel* settings = nullptr;
  UITermsOfUse* terms = nullptr;
  std::vector<std::string> opened;
};

TEST_F(SettingsTest, TogglesShowAndFlipTheStoredSettings) {
  // Stored as off beforehand, so the press further down has to turn it on and write 1.
  Prefs().SetInt("AllowPushNotes", 0);
  Build();
  EXPECT_TRUE(IsOn("DamageNumbersToggle"));  // default 1
  EXPECT_FALSE(IsOn("FrameRateToggle"));     // default 0
  EXPECT_FALSE(IsOn("NotificationsToggle"));
  EXPECT_TRUE(IsOn("MusicToggle"));
  EXPECT_TRUE(IsOn("SfxToggle"));

  Press("DamageNumbersToggle");
  EXPECT_EQ(Prefs().GetInt("showTapDamageNumbers", 1), 0);
  EXPECT_FALSE(PopoffTextManager::ShowDamageNumbers);
  EXPECT_FALSE(IsOn("DamageNumbersToggle"));
  Press("FrameRateToggle");
  EXPECT_EQ(Prefs().GetInt("use30fpsMode", 0), 1);
  EXPECT_EQ(DisplaySettings::targetFrameRate, 30);
  Press("FrameRateToggle");
  EXPECT_EQ(Prefs().GetInt("use30fpsMode", 0), 0);
  EXPECT_EQ(DisplaySettings::targetFrameRate, 60);
  Press("NotificationsToggle");
  EXPECT_EQ(Prefs().GetInt("AllowPushNotes", 0), 1);
  Press("MusicToggle");
  // Music and sound are stored the other way round from the other settings: 1 means off, as the
  // label below confirms.
  EXPECT_EQ(Prefs().GetInt("MUSIC", 0), 1);
  EXPECT_EQ(GetScene().Find("Canvas/[Panel] Settings/Content/MusicToggle/Label")->GetComponent<Text>()->text,
            "Music OFF");
  Press("SfxToggle");
  EXPECT_EQ(Prefs().GetInt("SFX", 0), 1);
}

TEST_F(SettingsTest, NotificationsGoThroughTheirOwnSwitchWhenThereIsOne) {
  int calls = 0;
  // When this function is set, the panel calls it instead of flipping the stored value. It writes
  // 0 here, and the toggle has to follow that value and not the press.
  UISettingsPanel::PushNotesToggle = [&] {
    ++calls;
    Prefs().SetInt("AllowPushNotes", 0);
  };
  Build();
  Press("NotificationsToggle");
  // The function is static and refers to a local counter, so it is cleared before the test can
  // end.
  UISettingsPanel::PushNotesToggle = nullptr;
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(IsOn("NotificationsToggle"));  // shows what the switch stored
}

TEST_F(SettingsTest, StoredDamageNumbersOffAppliesFromTheStart) {
  Prefs().SetInt("showTapDamageNumbers", 0);
  Build();
  EXPECT_FALSE(PopoffTextManager::ShowDamageNumbers);
  EXPECT_FALSE(settings->ShowDamageNumbers);
}

TEST_F(SettingsTest, OptOutButtonOnlyWhileNotOptedOutAndItOpensTheOptOutScreen) {
  Build();
  EXPECT_EQ(Press("OptOutButton"), WidgetPress::Results::CLICKED);
  EXPECT_TRUE(terms->MyPanel()->IsOpen());
  EXPECT_TRUE(terms->OptOutShown());
  // The button's visibility is worked out again when the panel is shown, so the panel is reopened
  // after the preference changes.
  Prefs().SetInt("optedOut", 1);
  PanelManager::Ins()->ShowPanel(settings->GetComponent<Panel>());
  EXPECT_EQ(Press("OptOutButton"), WidgetPress::Results::HIDDEN);
}

TEST_F(SettingsTest, LinksOpenTheirAddressesAndABadOneIsOnlyLogged) {
  Build();
  Press("PrivacyButton");
  EXPECT_EQ(opened, (std::vector<std::string>{"https://embervault.example/privacy"}));
  // The capture starts after the good link was pressed, so the message found in it comes from the
  // forum button.
  LogCapture log;
  Press("ForumButton");
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(log.Contains("only http and https addresses are opened"));
  EXPECT_TRUE(settings->GetComponent<Panel>()->IsOpen());  // nothing else happened
}

// The address is typed into the field and applied with Return; without tournaments in the
// scene it is only stored for the next start.
TEST_F(SettingsTest, TheServiceAddressIsStoredWhenUsableAndRefusedOtherwise) {
  // A null result and an empty one are different cases: null means that the input is refused,
  // while "" is a value that gets stored.
  struct Case {
    const char* typed;
    const char* stored;  // nullptr: refused, the stored one stays
  };
  const Case cases[] = {
      {"http://127.0.0.1:8470", "http://127.0.0.1:8470"},
      {"  https://tournaments.example/ ", "https://tournaments.example"},
      {"127.0.0.1:8470", nullptr},
      {"ftp://tournaments.example", nullptr},
      {"http://host/path", nullptr},
      {"http://user@host", nullptr},
      {"", ""},  // empty: tournaments off
  };
  Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Every case starts from the same known address, so a refusal shows as this value staying in
    // place. Opening the panel again puts it into the field.
    Prefs().SetString("backendUrl", "http://before:1");
    settings->ShowPanel();
    ASSERT_EQ(Press("Service/AddressField"), WidgetPress::Results::CLICKED);
    auto* field = GetScene().Find("Canvas/[Panel] Settings/Content/Service/AddressField")->GetComponent<TextField>();
    ASSERT_TRUE(field->IsFocused());
    // The address put in above has 15 characters, so 20 presses are enough to clear it. Each press
    // gets an input frame of its own, so that it counts as a separate key stroke.
    for (int i = 0; i < 20; ++i) {
      Input::BeginFrame();
      Input::PressKey("Backspace");
      Step();
    }
    ASSERT_EQ(field->GetText(), "");
    LogCapture log;
    Input::BeginFrame();
    Input::TypeText(c.typed);
    Step();
    Input::BeginFrame();
    Input::PressKey("Return");
    Step();
    EXPECT_FALSE(field->IsFocused());
    if (c.stored) {
      // The stored text is the cleaned one: the second case loses its outer spaces and its
      // trailing slash. The "?" fallback tells a missing key from a stored empty address.
      EXPECT_EQ(Prefs().GetString("backendUrl", "?"), c.stored);
      EXPECT_EQ(field->GetText(), c.stored);
      EXPECT_EQ(settings->ServiceStatusText(), "Used from the next start.");
    } else {
      EXPECT_EQ(Prefs().GetString("backendUrl", "?"), "http://before:1");
      EXPECT_NE(settings->ServiceStatusText().find("is not an address the game can use"), std::string::npos);
      EXPECT_TRUE(log.Contains("tournament service address refused"));
    }
  }
}

TEST_F(SettingsTest, QuitAsksTheRunnersToEnd) {
  Build();
  // Checked before the press as well, so a request left over from another test cannot make this
  // one pass.
  EXPECT_FALSE(Platform::QuitRequested());
  Press("QuitButton");
  EXPECT_TRUE(Platform::QuitRequested());
}

}  // namespace
}  // namespace ev

namespace ev::test {
namespace {

class EveryControl : public SceneFixture {};

// Every button and toggle of the game scene sounds its press, or its refusal when it cannot be
// pressed: one press-sound component on the control's own node, never two.
TEST_F(EveryControl, EveryButtonAndToggleHasItsPressSound) {
  LoadGameData();
  BuildGameScene();
  Step(2);
  int controls = 0;
  for (Selectable* s : GetScene().FindObjectsOfType<Selectable>(true)) {
    if (!dynamic_cast<Button*>(s) && !dynamic_cast<Toggle*>(s)) continue;  // sliders are dragged
    ++controls;
    size_t sounds = 0;
    // Looks at the control's own node and not at its children, so a sound placed on a label would
    // not count.
    for (ButtonAudio* a : s->GetNode().GetComponents<ButtonAudio>()) sounds += a ? 1 : 0;
    EXPECT_EQ(sounds, 1u) << s->GetNode().name;
  }
  // Guards the loop above: a scene that came up nearly empty would otherwise pass without checking
  // much.
  EXPECT_GT(controls, 50);
}

}  // namespace
}  // namespace ev::test
