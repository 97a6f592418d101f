/*
 * Instantiates the title prefab and gives its status line a text. The three possible texts are
 * read in Deserialize; Start then picks one through StatusText and writes it once to the Text on
 * the same node, so later changes to the save or the assets do not alter the line.
 */
#include "ui/title_screen.h"

#include "core/save_manager.h"
#include "engine/asset_database.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/preference_store.h"
#include "engine/scene.h"
#include "engine/ui/text.h"

namespace ev {

EV_REGISTER_COMPONENT(TitleStatus, "TitleStatus");

std::string TitleStatus::StatusText() const {
  std::string text = SaveManager::HasSaveFile("resources") ? returningText : newGameText;
  // This overrides both save texts, but only when a text for it was supplied; otherwise the line
  // keeps the normal choice.
  if (PreferenceStore::Current().HeldByAnotherCopy() && !heldElsewhereText.empty()) text = heldElsewhereText;
  const AssetDatabase* db = AssetDatabase::Current();
  std::string count = std::to_string(db ? db->Count() : 0);
  // The search goes on behind the inserted number, so repeated marks are filled too: with 12
  // assets "{0} of {0}" becomes "12 of 12".
  for (size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + count.size()))
    text.replace(at, 3, count);
  return text;
}

void TitleStatus::Start() {
  if (auto* t = GetComponent<Text>()) t->text = StatusText();
}

void TitleStatus::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  newGameText = JsonGet<std::string>(f, "newGameText", newGameText);
  returningText = JsonGet<std::string>(f, "returningText", returningText);
  heldElsewhereText = JsonGet<std::string>(f, "heldElsewhereText", heldElsewhereText);
}

Node* TitleScreen::Build(Scene& scene, AssetDatabase& assets) {
  const Prefab* prefab = assets.Get<Prefab>(kPrefab);
  if (!prefab) {
    Log::Warning(std::string("Prefab ") + kPrefab + " is missing; the title screen is not shown");
    return nullptr;
  }
  return scene.Instantiate(*prefab);
}

}  // namespace ev
