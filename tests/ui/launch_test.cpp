/*
 * Tests the steps between the title and the game in isolation: the terms panel, the skippable
 * story, the scene switch request and the opening of web links. The scenes are not really switched
 * here; a request is left in Scenes::PendingSwitch and the tests read its target. The terms tests
 * move from IntroManager to UITermsOfUse and on to the stored preferences and the services, while
 * the story tests drive SkipIntro and StoryPlayer, which share one SceneLoader. Scenes, the
 * services and the link opener are global state, so they have to be reset around the tests that
 * touch them.
 */
#include <gtest/gtest.h>

#include "core/save_manager.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/services/ad_mediation.h"
#include "engine/services/install_attribution.h"
#include "engine/services/platform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/widget_press.h"
#include "support/scene_fixture.h"
#include "ui/launch/intro_manager.h"
#include "ui/launch/scene_loader.h"
#include "ui/launch/story.h"
#include "ui/launch/ui_terms_of_use.h"
#include "ui/panel_manager.h"
#include "app/game_modules.h"

namespace ev {
namespace {

// Leaves the building of the title interface to the test, because some tests must store
// preferences before the terms panel exists.
class TermsTest : public test::SceneFixture {
 protected:
  // The base fixture comes first because RegisterScenes needs its runner. Clearing the scenes and
  // both services drops a pending switch, consent or running state left by an earlier test.
  void SetUp() override {
    SceneFixture::SetUp();
    Scenes::Reset();
    RegisterScenes(Runner());
    AdMediationService::Current().Reset();
    InstallAttributionService::Current().Reset();
  }
  void TearDown() override {
    Scenes::Reset();
    SceneFixture::TearDown();
  }
  // The title scene's interface, as the launch flow builds it.
  void BuildTitle() {
    // Terms is assigned before the first Step, so the intro has its panel by the time it gets a
    // frame.
    Canvas* canvas = Canvas::Create(GetScene(), "Canvas", 10);
    canvas->GetNode().AddComponent<PanelManager>();
    terms = UITermsOfUse::Create(GetScene(), &canvas->GetNode());
    intro = canvas->GetNode().AddComponent<IntroManager>();
    intro->Terms = terms;
    Step();
  }
  // Keeps the result instead of asserting it, so a test can press a refused button on purpose and
  // check lastPress where it matters.
  void Press(const std::string& path) {
    auto r = WidgetPress::Press(GetScene(), "Canvas/[Panel] Terms of Use/" + path);
    lastPress = r;
  }
  UITermsOfUse* terms = nullptr;
  IntroManager* intro = nullptr;
  WidgetPress::Results lastPress{};
};

// The agree button starts out refusing presses and says why in its own label. Ticking the box
// unlocks it but neither stores anything nor moves on; the press on the button does both, and with
// no saved ledger the next scene is the story.
TEST_F(TermsTest, NewPlayerMustTickTheBoxThenGoesToTheStory) {
  BuildTitle();
  EXPECT_FALSE(terms->MyPanel()->IsOpen());
  intro->Begin();
  EXPECT_TRUE(terms->MyPanel()->IsOpen());
  Press("Terms/AgreeButton");
  EXPECT_EQ(lastPress, WidgetPress::Results::NOT_INTERACTABLE);
  auto* label = GetScene().Find("Canvas/[Panel] Terms of Use/Terms/AgreeButton/Label")->GetComponent<Text>();
  EXPECT_EQ(label->text, "Tap the \"I agree\" checkbox to continue");
  Press("Terms/AgreeToggle");
  EXPECT_EQ(label->text, "I agree, let's play!");
  Step(5);
  EXPECT_FALSE(Scenes::PendingSwitch().has_value());  // waits for the confirmation
  Press("Terms/AgreeButton");
  EXPECT_EQ(lastPress, WidgetPress::Results::CLICKED);
  EXPECT_EQ(Prefs().GetInt("acceptedTerms", 0), 1);
  EXPECT_FALSE(terms->MyPanel()->IsOpen());
  Step(2);
  ASSERT_TRUE(Scenes::PendingSwitch().has_value());
  EXPECT_EQ(*Scenes::PendingSwitch(), "Intro");
}

TEST_F(TermsTest, ReturningPlayerWithASavedLedgerGoesStraightToTheGame) {
  Prefs().SetInt("acceptedTerms", 1);
  // The value is no real ledger, so the presence of the key is what sends the player past the
  // story.
  Prefs().SetString("save_resources", "x");
  BuildTitle();
  intro->Begin();
  EXPECT_FALSE(terms->MyPanel()->IsOpen());
  Step(2);
  ASSERT_TRUE(Scenes::PendingSwitch().has_value());
  EXPECT_EQ(*Scenes::PendingSwitch(), "Main");
}

// Either key alone must be enough. The preferences are emptied and the scene rebuilt for each
// round, so the first key cannot make the second one pass.
TEST_F(TermsTest, TermsAreNeverShownAgainOnceAcceptedOrOptedOut) {
  for (const char* key : {"acceptedTerms", "optedOut"}) {
    SCOPED_TRACE(key);
    Prefs().DeleteAll();
    Prefs().SetInt(key, 1);
    DestroyScene();
    BuildTitle();
    EXPECT_TRUE(terms->CheckCanGoOn());
    EXPECT_FALSE(terms->MyPanel()->IsOpen());
    EXPECT_TRUE(terms->MayGoOn());
  }
}

// Starting attribution first gives the later Running check a meaning: it must have been stopped by
// the opt-out. Opening the opt-out page clears the agree tick, and its confirm button needs a tick
// of its own.
TEST_F(TermsTest, OptingOutStoresTheChoiceAndTellsTheServices) {
  BuildTitle();
  InstallAttributionService::Current().Start();
  intro->Begin();
  Press("Terms/AgreeToggle");
  Press("Terms/OptOutButton");
  EXPECT_TRUE(terms->OptOutShown());
  EXPECT_FALSE(GetScene().Find("Canvas/[Panel] Terms of Use/Terms/AgreeToggle")->GetComponent<Toggle>()->IsOn());
  Press("OptOut/ConfirmButton");
  EXPECT_EQ(lastPress, WidgetPress::Results::NOT_INTERACTABLE);
  Press("OptOut/BackButton");
  EXPECT_FALSE(terms->OptOutShown());
  Press("Terms/OptOutButton");
  Press("OptOut/OptOutToggle");
  Press("OptOut/ConfirmButton");
  EXPECT_EQ(lastPress, WidgetPress::Results::CLICKED);
  EXPECT_EQ(Prefs().GetInt("optedOut", 0), 1);
  // Opting out is not stored as acceptance, yet the player may still go on.
  EXPECT_EQ(Prefs().GetInt("acceptedTerms", 0), 0);
  EXPECT_EQ(AdMediationService::Current().Consent(), 0);
  const auto& meta = AdMediationService::Current().MetaData();
  EXPECT_NE(std::find(meta.begin(), meta.end(), std::pair<std::string, std::string>{"do_not_sell", "true"}), meta.end());
  EXPECT_FALSE(InstallAttributionService::Current().Running());
  EXPECT_TRUE(terms->MayGoOn());
  EXPECT_FALSE(terms->MyPanel()->IsOpen());
}

TEST_F(TermsTest, TheFirstTapAnywhereStartsTheCheck) {
  BuildTitle();
  Input::PressPointer({10, 10});
  Step();
  EXPECT_TRUE(intro->Started());
  EXPECT_TRUE(terms->MyPanel()->IsOpen());
}

// Puts the loader and the skip handler on one node and connects them before the first Step. No
// title or canvas is needed, since taps are fed in as raw pointer input.
class StoryTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    Scenes::Reset();
    RegisterScenes(Runner());
    Node* n = CreateNode("Story");
    loader = n->AddComponent<SceneLoader>();
    skip = n->AddComponent<SkipIntro>();
    skip->Loader = loader;
    Step();
  }
  void TearDown() override {
    Scenes::Reset();
    SceneFixture::TearDown();
  }
  // One frame as the runners feed it: this frame's input, the tick, then a new input frame.
  void Frame() {
    Step();
    Input::BeginFrame();
  }
  // Takes two frames, one with the pointer down and one with it up. The waits in the tests below
  // subtract these 2/60 s to get the time from press to press.
  void TapNow() {
    Input::PressPointer({100, 100});
    Frame();
    Input::ReleasePointer({100, 100});
    Frame();
  }
  SceneLoader* loader = nullptr;
  SkipIntro* skip = nullptr;
};

// The first tap uses two frames and the wait ten more, so the presses lie 12 frames or 0.2 s
// apart, inside the 0.3 s window.
TEST_F(StoryTest, TwoTapsAFifthOfASecondApartSkip) {
  EXPECT_TRUE(loader->IsPreloaded());
  TapNow();                   // down at one frame, up the next
  StepSeconds(0.2 - 2.0 / 60);  // the second tap goes down 0.2 s after the first
  TapNow();
  EXPECT_TRUE(skip->Skipped());
  ASSERT_TRUE(Scenes::PendingSwitch().has_value());
  EXPECT_EQ(*Scenes::PendingSwitch(), "Main");
}

TEST_F(StoryTest, TwoTapsHalfASecondApartDoNotSkip) {
  TapNow();
  StepSeconds(0.5 - 2.0 / 60);
  TapNow();
  EXPECT_FALSE(skip->Skipped());
  EXPECT_FALSE(Scenes::PendingSwitch().has_value());
}

// Passes the times in directly, so the limit can be tested without frame rounding: 0.29 s counts
// as a double tap. A fresh SkipIntro is used for the second pair so that the earlier taps cannot
// affect it.
TEST_F(StoryTest, DoubleTapWindowIsGameTime) {
  EXPECT_FALSE(skip->Tap(10.0));
  EXPECT_TRUE(skip->Tap(10.29));
  SkipIntro other;
  EXPECT_FALSE(other.Tap(10.0));
  EXPECT_FALSE(other.Tap(10.3));  // exactly 0.3 s is not less than 0.3 s
}

// Two pages of 1.5 s end at 3.0 s. The checks at about 1.6 s and 3.2 s fall just after each page
// change, which leaves room for the frame step.
TEST_F(StoryTest, StoryPlaysEveryPageThenLoadsTheGame) {
  AddAssets(R"([{"kind": "StoryScript", "name": "S", "pages": [
    {"image": "a", "caption": "one", "seconds": 1.5}, {"image": "b", "caption": "two", "seconds": 1.5}]}])");
  Node* n = CreateNode("Player");
  auto* player = n->AddComponent<StoryPlayer>();
  player->Script = Assets().Get<StoryScript>("S");
  player->Loader = loader;
  Step();
  EXPECT_EQ(player->CurrentPage(), 0);
  StepSeconds(1.6);
  EXPECT_EQ(player->CurrentPage(), 1);
  EXPECT_FALSE(Scenes::PendingSwitch().has_value());
  StepSeconds(1.6);
  EXPECT_TRUE(player->Finished());
  EXPECT_TRUE(Scenes::PendingSwitch().has_value());
}

// Nothing is registered after the reset, and the log capture must exist before the request to
// catch the warning. The refused request leaves no pending switch behind.
TEST(SceneSwitch, UnknownSceneIsRefusedWithAWarning) {
  Scenes::Reset();
  LogCapture log;
  Scenes::RequestSwitch("Nowhere");
  EXPECT_FALSE(Scenes::PendingSwitch().has_value());
  EXPECT_TRUE(log.Contains("Unknown scene \"Nowhere\""));
}

// The scheme alone does not decide: the address also needs a host, which may not start with a
// hyphen, and a space or line break makes it unusable.
TEST(PlatformLinks, OnlyHttpAndHttpsAddressesAreOpened) {
  struct Case {
    const char* url;
    bool ok;
  };
  for (const Case& c : {Case{"https://embervault.example/privacy", true}, Case{"http://example.org", true},
                        Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
                        Case{"https://", false}, Case{"https://-n", false}, Case{"https://a b", false},
                        Case{"https://a\nb", false}, Case{"", false}, Case{"ftp://x", false}}) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(Platform::IsOpenableUrl(c.url), c.ok);
  }
}

// Covers three ways to fail: the opener reports failure, the address is refused beforehand, and
// the opener throws. All of them return false, and an exception's message ends up in the log.
TEST(PlatformLinks, AFailingBrowserIsLoggedNotFatal) {
  std::vector<std::string> opened;
  Platform::SetUrlOpener([&](const std::string& u) {
    opened.push_back(u);
    return false;
  });
  LogCapture log;
  EXPECT_FALSE(Platform::OpenURL("https://embervault.example/forum"));
  EXPECT_TRUE(log.Contains("Could not open https://embervault.example/forum"));
  EXPECT_FALSE(Platform::OpenURL("file:///etc/passwd"));
  EXPECT_EQ(opened.size(), 1u);  // the refused address never reaches the launcher
  Platform::SetUrlOpener([](const std::string&) -> bool { throw std::runtime_error("no display"); });
  EXPECT_FALSE(Platform::OpenURL("https://embervault.example/forum"));
  EXPECT_TRUE(log.Contains("no display"));
  // The opener is global, so the throwing one is removed before other tests run. The checks above
  // are EXPECTs, which do not leave the function early, so this line is still reached when one
  // fails.
  Platform::SetUrlOpener(nullptr);
}

}  // namespace
}  // namespace ev
