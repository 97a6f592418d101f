// The scenes before the game: the title ("Title") with its tap prompt and the terms pop-up,
// and the story ("Intro"). The game scene ("Main") is assembled by the scene steps.
#include "ui/launch/launch_scenes.h"

#include "engine/asset_database.h"
#include "engine/log.h"
#include "engine/presentation/audio_player.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "ui/android_input_handler.h"
#include "ui/common/ui_build.h"
#include "ui/launch/intro_manager.h"
#include "ui/launch/scene_loader.h"
#include "ui/launch/story.h"
#include "ui/launch/ui_terms_of_use.h"
#include "ui/panel_manager.h"
#include "ui/title_screen.h"
#include "ui/audio/button_audio.h"

namespace ev {

namespace {

// Both launch scenes get their canvas here, so each has its own PanelManager and back-end for
// Android input on the canvas node.
Canvas* InterfaceRoot(Scene& scene) {
  Canvas* canvas = Canvas::Create(scene, "Canvas", 10);
  canvas->GetNode().AddComponent<PanelManager>();
  canvas->GetNode().AddComponent<AndroidInputHandler>();
  return canvas;
}

}  // namespace

// Puts the title together from back to front: audio, title picture, tap area, prompt, terms
// pop-up, and last the IntroManager that ties them together. The audio player comes first because
// IntroManager::Start looks it up to play the music.
void BuildTitleScene(Scene& scene, AssetDatabase& assets) {
  scene.CreateNode("AudioPlayer")->AddComponent<AudioPlayer>();
  TitleScreen::Build(scene, assets);
  Canvas* canvas = InterfaceRoot(scene);
  Node* root = &canvas->GetNode();

  // The whole screen is the tap target, so a press by path works as well as a tap.
  Image* tapArea = ui::Block(root, "TapToStart", Color::Clear());
  // The block is fully transparent, yet it must be a raycast target or the button on it would
  // receive no taps.
  tapArea->raycastTarget = true;
  ui::Fill(&tapArea->GetNode());
  auto* tapButton = tapArea->GetNode().AddComponent<Button>();
  tapArea->GetNode().AddComponent<ButtonAudio>();

  Text* prompt = ui::Label(root, "TapPrompt", "Tap to start", ui::Fonts::Heading, ui::Palette::Text);
  prompt->bold = true;
  ui::At(&prompt->GetNode(), {0.5f, 0.27f}, {0, 0}, {900, 120});
  // UIPulse adds the CanvasGroup it needs by itself, so none is set up here.
  prompt->GetNode().AddComponent<UIPulse>();

  UITermsOfUse* terms = UITermsOfUse::Create(scene, root);
  // Added once the prompt and the terms exist, as it needs references to both.
  auto* intro = root->AddComponent<IntroManager>();
  intro->TapPrompt = &prompt->GetNode();
  intro->Terms = terms;
  // One tap may arrive both here and through the pointer check in IntroManager::Update; Begin
  // ignores the second call.
  tapButton->onClick.Subscribe([intro] { intro->Begin(); });
}

// Builds the page widgets first, then hands them to a StoryPlayer along with the script and a
// loader that leads to the main scene.
void BuildStoryScene(Scene& scene, AssetDatabase& assets) {
  scene.CreateNode("AudioPlayer")->AddComponent<AudioPlayer>();
  Canvas* canvas = InterfaceRoot(scene);
  Node* root = &canvas->GetNode();
  Image* bg = ui::Block(root, "Background", ui::Palette::Backdrop);
  bg->raycastTarget = true;
  ui::Fill(&bg->GetNode());

  Widget* page = ui::Group(root, "Page");
  ui::Fill(&page->GetNode());
  // The page starts invisible, so the empty caption and blank picture are not seen before the
  // player fills them.
  page->GetNode().AddComponent<CanvasGroup>()->alpha = 0;
  Image* frame = ui::Block(&page->GetNode(), "Frame", ui::Palette::Edge);
  ui::At(&frame->GetNode(), {0.5f, 1}, {0, -230}, {940, 940});
  Image* picture = ui::Block(&frame->GetNode(), "Picture", Color::White());
  // The inset of 10 on each side lets the frame show as a border: the 940 square leaves a 920
  // picture.
  ui::Fill(&picture->GetNode(), 10, 10, 10, 10);
  Text* caption = ui::Label(&page->GetNode(), "Caption", "", ui::Fonts::Heading, ui::Palette::Text);
  caption->verticalAlignment = Text::VerticalAlignments::TOP;
  ui::TopStrip(&caption->GetNode(), 1240, 420, 80);

  // The hint hangs on the root, not the page, so the page's alpha does not affect it.
  Text* hint = ui::Label(root, "Hint", "Double tap to skip", ui::Fonts::Small, ui::Palette::TextDim);
  ui::At(&hint->GetNode(), {0.5f, 0}, {0, 90}, {900, 80});

  auto* loader = root->AddComponent<SceneLoader>();
  loader->sceneName = Scenes::kMain;
  auto* player = root->AddComponent<StoryPlayer>();
  player->Script = assets.Get<StoryScript>("Story_Intro");
  // A missing script is only logged and the scene is still built in full.
  if (!player->Script) Log::Warning("StoryScript Story_Intro is missing; the story goes straight to the game");
  player->Picture = picture;
  player->Caption = caption;
  player->PageRoot = &page->GetNode();
  player->Loader = loader;
  // Skipping and the story player share one loader, so both ways out lead to the same scene.
  root->AddComponent<SkipIntro>()->Loader = loader;
}


}  // namespace ev
