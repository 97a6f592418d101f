// Export and import of the whole save, opened from settings. Export runs a save pass, copies
// the save text to the clipboard and writes it to the data folder's exports/. Import takes the
// clipboard's text or the newest file in exports/, checks it and shows what it holds; only the
// confirm button replaces the progress (kept aside first), and the game starts afresh on it.
// A refused text shows its reason and changes nothing.
//
// Node paths under "[Panel] Save Transfer": Content/{ExportButton, FromClipboardButton,
// FromFileButton, FileLabel, Message, Confirm/{Summary, ConfirmButton, CancelButton}},
// Header/BackButton.
#pragma once
#include <optional>
#include <string>

#include "core/save_transfer.h"
#include "engine/node.h"
#include "engine/singleton.h"
#include "ui/panel.h"

namespace ev {

class Text;

class UISaveTransferScreen : public Singleton<UISaveTransferScreen>, public IPanelView {
 public:
  static constexpr const char* kPanelName = "[Panel] Save Transfer";

  static UISaveTransferScreen* Create(Scene& scene, Node* parent);

  void Export();
  void ImportFromClipboard();
  void ImportFromFile();
  // Checks a text from a source; shows the summary and the confirm buttons, or the refusal.
  void Offer(const SaveTransfer::Checked& checked);
  // Replaces the progress by the offered save (the game restarts after this frame).
  void Confirm();
  void Cancel();

  const std::string& Message() const { return message; }
  bool MessageIsError() const { return error; }
  const std::optional<SaveTransfer::Imported>& Offered() const { return offered; }

  void Awake() override { SetIns(this); }
  void OnDestroy() override;
  void ShowPanel() override { Refresh(); }
  void Refresh();

 private:
  void Say(std::string text, bool isError);

  std::string message;
  bool error = false;
  std::optional<SaveTransfer::Imported> offered;
  Ref<Text> messageText, fileLabel, summaryText;
  Ref<Node> confirmGroup;
};

}  // namespace ev
