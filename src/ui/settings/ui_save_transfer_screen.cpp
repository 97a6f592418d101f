/*
 * Drives the save transfer as a small state machine around one optional offered save. Both import
 * routes end in Offer, which stores a checked save or clears the offer, and Confirm acts only on a
 * stored one. Outcomes go through Say, which records the message, logs it and redraws, so the
 * offer has to be set or cleared before Say is called. The replacement itself is handed to
 * StoreRestart and not done here.
 */
#include "ui/settings/ui_save_transfer_screen.h"

#include "core/save_manager.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/scene.h"
#include "engine/services/clipboard.h"
#include "engine/store_restart.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "ui/common/screen_frame.h"
#include "ui/common/ui_build.h"
#include "ui/launch/scene_loader.h"
#include "ui/panel_manager.h"

namespace ev {

namespace {
// The fixed height of 120 matters to the tops chosen in Create: buttons at 190, 340 and 490 leave
// gaps of 30 between them.
Button* ButtonAt(Node* parent, const std::string& name, const std::string& label, float top, Color color) {
  Button* b = ui::MakeButton(parent, name, label, color);
  ui::TopStrip(&b->GetNode(), top, 120, 90);
  return b;
}

// Starts with empty text; Create fills the intro, and Refresh writes the others.
Text* Paragraph(Node* parent, const std::string& name, float top, float height, Color color) {
  Text* t = ui::Label(parent, name, "", ui::Fonts::Small, color, Text::HorizontalAlignments::LEFT);
  t->verticalAlignment = Text::VerticalAlignments::TOP;
  ui::TopStrip(&t->GetNode(), top, height, 60);
  return t;
}

// A save pass first, so what leaves or is kept aside is the progress as it stands now.
void SaveNow() {
  // A failed save pass does not stop an export or import; the transfer goes on with what the store
  // already holds.
  try {
    SaveManager::RequestSave();
  } catch (const std::exception& e) {
    Log::Warning(std::string("Saving before the transfer failed (") + e.what() + "); using what is stored");
  }
}
}  // namespace

UISaveTransferScreen* UISaveTransferScreen::Create(Scene& scene, Node* parent) {
  const ScreenFrame frame = ScreenFrame::Make(scene, parent, kPanelName, "Save transfer");
  Widget* content = ui::Group(frame.root, "Content");
  ui::Fill(&content->GetNode(), 0, 20, 0, ScreenFrame::kHeaderHeight + 30);
  Node* c = &content->GetNode();

  Text* intro = Paragraph(c, "Intro", 0, 170, ui::Palette::TextDim);
  intro->text = "Your whole save as one line of text. Export copies it to the clipboard and into a file; "
                "import replaces your progress by a save (your progress is kept aside first).";
  Button* exportButton = ButtonAt(c, "ExportButton", "Export save", 190, ui::Palette::SurfaceHigh);
  Button* fromClipboard = ButtonAt(c, "FromClipboardButton", "Import from clipboard", 340, ui::Palette::SurfaceHigh);
  Button* fromFile = ButtonAt(c, "FromFileButton", "Import newest exported file", 490, ui::Palette::SurfaceHigh);
  Text* fileLabel = Paragraph(c, "FileLabel", 620, 90, ui::Palette::TextDim);
  Text* messageText = Paragraph(c, "Message", 720, 260, ui::Palette::Text);

  // This block starts at 990, just below the message, which ends at 720 + 260 = 980. Its children
  // are placed from its own top edge.
  Image* confirm = ui::Block(c, "Confirm", ui::Palette::Surface);
  ui::TopStrip(&confirm->GetNode(), 990, 420, 40);
  Text* summary = Paragraph(&confirm->GetNode(), "Summary", 20, 150, ui::Palette::Text);
  Button* confirmButton = ui::MakeButton(&confirm->GetNode(), "ConfirmButton", "Replace my progress", ui::Palette::AccentDark);
  ui::TopStrip(&confirmButton->GetNode(), 180, 110, 50);
  Button* cancelButton = ui::MakeButton(&confirm->GetNode(), "CancelButton", "Cancel", ui::Palette::SurfaceHigh);
  ui::TopStrip(&cancelButton->GetNode(), 300, 100, 50);

  auto* s = frame.root->AddComponent<UISaveTransferScreen>();
  s->messageText = messageText;
  s->fileLabel = fileLabel;
  s->summaryText = summary;
  s->confirmGroup = &confirm->GetNode();
  // The handlers hold a plain pointer to the component, which sits on the root node above these
  // buttons.
  exportButton->onClick.Subscribe([s] { s->Export(); });
  fromClipboard->onClick.Subscribe([s] { s->ImportFromClipboard(); });
  fromFile->onClick.Subscribe([s] { s->ImportFromFile(); });
  confirmButton->onClick.Subscribe([s] { s->Confirm(); });
  cancelButton->onClick.Subscribe([s] { s->Cancel(); });
  // Must follow the assignments above, because Refresh writes through those references. As nothing
  // is offered yet, it also hides the confirm block.
  s->Refresh();
  return s;
}

// Clears the instance only if it is still this one, so a screen that has since taken its place
// stays registered.
void UISaveTransferScreen::OnDestroy() {
  if (Ins() == this) SetIns(nullptr);
}

void UISaveTransferScreen::Say(std::string text, bool isError) {
  message = std::move(text);
  error = isError;
  (isError ? Log::Warning : Log::Info)("Save transfer: " + message);
  Refresh();
}

void UISaveTransferScreen::Export() {
  // Drops an earlier offer, so the confirm block does not stay open beside the export message.
  offered.reset();
  // Has to come before the export text is built, since that text is made from the preference
  // store.
  SaveNow();
  const std::string text = SaveTransfer::Export(PreferenceStore::Current());
  // The clipboard and the file are tried independently, and either one is enough for success. With
  // both, the message reads "copied to the clipboard and written to" and the path.
  const bool copied = Clipboard::SetText(text);
  const auto file = SaveTransfer::WriteExportFile(text);
  std::string where;
  if (copied) where = "copied to the clipboard";
  if (file) where += std::string(copied ? " and " : "") + "written to " + file->string();
  if (where.empty()) return Say("Your save could not be copied to the clipboard or written to a file.", true);
  // Reaching this with no file means the clipboard copy worked; the note is added only when there
  // is no data folder at all.
  if (!file && !SaveTransfer::Folder()) where += " (this session keeps nothing on disk, so there is no file)";
  Say("Your save is " + where + ".", !copied && !file);
}

void UISaveTransferScreen::ImportFromClipboard() {
  const auto text = Clipboard::GetText();
  if (!text) {
    // A failed attempt also withdraws a save offered earlier, so the confirm button cannot import
    // something the message no longer describes.
    offered.reset();
    return Say("The clipboard cannot be read. Nothing was changed.", true);
  }
  Offer(SaveTransfer::Check(*text, "The clipboard"));
}

void UISaveTransferScreen::ImportFromFile() {
  const auto file = SaveTransfer::NewestExportFile();
  if (!file) {
    offered.reset();
    return Say("There is no exported save file to import. Nothing was changed.", true);
  }
  Offer(SaveTransfer::CheckFile(*file));
}

void UISaveTransferScreen::Offer(const SaveTransfer::Checked& checked) {
  if (!checked.ok()) {
    offered.reset();
    return Say(checked.message, true);
  }
  // Set before Say, whose refresh then shows the summary and the confirm block.
  offered = checked.save;
  Say("This save can be imported. It replaces your current progress.", false);
}

void UISaveTransferScreen::Confirm() {
  // A second confirm finds the offer already cleared and does nothing.
  if (!offered) return;
  SaveNow();
  // The current progress is kept before the restart is requested; if that fails the import is
  // given up, so the player never loses the only copy. The save pass above makes the kept copy
  // current.
  const auto kept = SaveTransfer::KeepAside(PreferenceStore::Current(), "before-import");
  if (!kept) {
    offered.reset();
    return Say("Your current progress could not be kept aside, so nothing was imported. Nothing was changed.", true);
  }
  // The save is captured by value because the offer is cleared below, while the restart applies it
  // later. The summary and the kept location are also built into the reason text before that.
  StoreRestart::Ask(
      [save = *offered](PreferenceStore& store) { SaveTransfer::Apply(save, store); }, Scenes::kMain,
      "import of a save (" + offered->Summary() + "); the progress before is kept in " + *kept);
  Say("Importing: the game starts again with the imported save. Your progress before is kept in " + *kept + ".", false);
  // Say has already redrawn with the offer still present, so a second refresh is needed to hide
  // the confirm block.
  offered.reset();
  Refresh();
}

void UISaveTransferScreen::Cancel() {
  offered.reset();
  Say("Nothing was imported.", false);
}

// Runs after each message and whenever the panel is shown. It changes neither message nor offer,
// so reopening the screen brings back both as they were left.
void UISaveTransferScreen::Refresh() {
  if (Text* t = messageText.Get()) {
    t->text = message;
    t->color = error ? ui::Palette::Bad : ui::Palette::Good;
  }
  if (Text* t = fileLabel.Get()) {
    // Looked up on each refresh, so a file just exported is named at once. Without a file the
    // label names the exports folder, or says that the session keeps no files.
    const auto file = SaveTransfer::NewestExportFile();
    const auto& folder = SaveTransfer::Folder();
    t->text = file ? "Newest file: " + file->filename().string()
                   : folder ? "No exported file in " + (*folder / "exports").string() : "This session keeps no files.";
  }
  if (Node* n = confirmGroup.Get()) n->SetActive(offered.has_value());
  if (Text* t = summaryText.Get()) t->text = offered ? offered->Summary() : "";
}

}  // namespace ev
