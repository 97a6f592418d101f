#include "core/save_manager.h"

#include <algorithm>

#include "core/helper.h"
#include "engine/log.h"
#include "engine/preference_store.h"

namespace ev {

namespace {
struct State {
  std::vector<SaveManager::SaveInfo> saveables;
  std::vector<std::string> loadedFiles;
  bool isSaving = false;
  bool allowSaving = true;
  std::function<void()> onSaved;
  Event<> onPreSaving;
  std::filesystem::path persistentDataPath;
  std::vector<std::string> legacyNoted;
};
State& S() {
  static State s;
  return s;
}
const std::string kPrefix = "save_";
}  // namespace

void SaveManager::RegisterSaveable(ISaveable* saveable, const std::string& id) {
  auto& v = S().saveables;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const SaveInfo& i) { return i.ID == id; }), v.end());
  v.push_back({saveable, id});
}

void SaveManager::UnregisterSaveable(ISaveable* saveable) {
  auto& v = S().saveables;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const SaveInfo& i) { return i.Saveable == saveable; }), v.end());
}

void SaveManager::ResetRegister() { S().saveables.clear(); }
const std::vector<SaveManager::SaveInfo>& SaveManager::Saveables() { return S().saveables; }

bool SaveManager::IsLoaded(const std::string& id) {
  auto& l = S().loadedFiles;
  return std::find(l.begin(), l.end(), id) != l.end();
}
const std::vector<std::string>& SaveManager::LoadedFiles() { return S().loadedFiles; }

std::optional<nlohmann::json> SaveManager::LoadJson(const std::string& id) {
  if (!IsLoaded(id)) S().loadedFiles.push_back(id);
  auto& prefs = PreferenceStore::Current();
  const std::string key = kPrefix + id;
  if (prefs.HasKey(key)) {
    const std::string stored = prefs.GetString(key);
    auto j = nlohmann::json::parse(Helper::EncryptDecrypt(stored), nullptr, false);
    if (!j.is_discarded()) return j;
    Log::Warning("Wrong format, try without decryption");
    return nlohmann::json::parse(stored);  // a failure here reaches the caller
  }
  // Legacy binary files are not supported by this build: treated as absent.
  if (!S().persistentDataPath.empty()) {
    std::error_code ec;
    for (const char* ext : {".dat", ".backup"}) {
      auto f = S().persistentDataPath / (id + ext);
      if (std::filesystem::exists(f, ec) &&
          std::find(S().legacyNoted.begin(), S().legacyNoted.end(), f.string()) == S().legacyNoted.end()) {
        S().legacyNoted.push_back(f.string());
        Log::Info("Legacy save file " + f.string() + " is in an old format this version does not read; ignored");
      }
    }
  }
  return std::nullopt;
}

void SaveManager::SaveJson(const std::string& id, const nlohmann::json& record) {
  if (!IsLoaded(id)) return;
  PreferenceStore::Current().SetString(kPrefix + id, Helper::EncryptDecrypt(record.dump()));
}

void SaveManager::KeepCorrupt(const std::string& id, const std::string& why) {
  auto& prefs = PreferenceStore::Current();
  const std::string key = kPrefix + id;
  if (prefs.HasKey(key)) {
    try {
      prefs.SetString(key + "_corrupt", prefs.GetString(key));
    } catch (const std::exception&) {
    }
  }
  Log::Warning("Stored record " + id + " is unreadable (" + why + "); starting from defaults, the old text is kept as " +
               key + "_corrupt");
}

void SaveManager::RequestSave(std::function<void()> onSaved) {
  auto& s = S();
  if (s.isSaving || !s.allowSaving) return;
  s.isSaving = true;
  auto& prefs = PreferenceStore::Current();
  try {
    prefs.BeginTransaction();
    s.onPreSaving.Raise();
    s.onSaved = std::move(onSaved);
    // Copy: a saveable may register or unregister others while saving. One that left the
    // registry during the pass is skipped: it may be gone.
    auto list = s.saveables;
    for (auto& info : list) {
      const bool stillRegistered = std::any_of(s.saveables.begin(), s.saveables.end(), [&](const SaveInfo& r) {
        return r.Saveable == info.Saveable && r.ID == info.ID;
      });
      if (info.Saveable && stillRegistered) info.Saveable->Save();
    }
    prefs.Commit();
    prefs.Save();
  } catch (...) {
    prefs.Rollback();
    s.isSaving = false;
    throw;
  }
  s.isSaving = false;
  TriggerEvent();
}

void SaveManager::TriggerEvent() {
  if (S().onSaved) S().onSaved();
}

void SaveManager::SetAllowSaving(bool allowed) { S().allowSaving = allowed; }
bool SaveManager::IsSaving() { return S().isSaving; }

std::string SaveManager::GetCombinedSaveFile() {
  auto& prefs = PreferenceStore::Current();
  std::string out;
  for (auto& id : S().loadedFiles) {
    const std::string key = kPrefix + id;
    if (!prefs.HasKey(key)) continue;
    out += "\n";
    out += Helper::EncryptDecrypt(prefs.GetString(key));
  }
  return out;
}

bool SaveManager::HasSaveFile(const std::string& id) { return PreferenceStore::Current().HasKey(kPrefix + id); }

Event<>& SaveManager::OnPreSaving() { return S().onPreSaving; }

void SaveManager::SetPersistentDataPath(const std::filesystem::path& p) { S().persistentDataPath = p; }

void SaveManager::ResetState() {
  auto& s = S();
  s.saveables.clear();
  s.loadedFiles.clear();
  s.isSaving = false;
  s.allowSaving = true;
  s.onSaved = nullptr;
  s.onPreSaving.Clear();
  s.legacyNoted.clear();
}

}  // namespace ev
