/*
 * Moves records between their owners and the preference store, with one process-wide State behind
 * the static methods. Loading fetches the value under the prefixed id, unscrambles and parses it,
 * and either hands it to the owner or has the stored value copied under another key. Saving runs
 * the other way: RequestSave opens a transaction, raises the pre-save event and calls the
 * registered saveables, whose SaveJson calls scramble and store the text. An id has to be loaded
 * before it can be saved, because SaveJson ignores ids that are not in loadedFiles.
 */
#include "core/save_manager.h"

#include <algorithm>

#include "core/helper.h"
#include "engine/json_text.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/wall_clock.h"

namespace ev {

namespace {
// State shared by the static methods. legacyNoted holds the paths of old files already logged, so
// that loading an id again does not repeat the message.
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
// Built on the first call, so it is ready however early another unit's static initialiser
// registers something.
State& S() {
  static State s;
  return s;
}
const std::string kPrefix = "save_";
}  // namespace

void SaveManager::RegisterSaveable(ISaveable* saveable, const std::string& id) {
  auto& v = S().saveables;
  // A second registration under an id replaces the first, which leaves one writer per record. One
  // object may still hold several ids, and UnregisterSaveable drops them all because it compares
  // the pointer.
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

namespace {
void MarkLoaded(const std::string& id) {
  if (!SaveManager::IsLoaded(id)) S().loadedFiles.push_back(id);
}

// Legacy binary files are not supported by this build: treated as absent.
void NoteLegacyFiles(const std::string& id) {
  if (S().persistentDataPath.empty()) return;
  std::error_code ec;
  for (const char* ext : {".dat", ".backup"}) {
    auto f = S().persistentDataPath / (id + ext);
    // The error_code overload makes a file system error count as "not there" instead of throwing
    // out of a load.
    if (std::filesystem::exists(f, ec) &&
        std::find(S().legacyNoted.begin(), S().legacyNoted.end(), f.string()) == S().legacyNoted.end()) {
      S().legacyNoted.push_back(f.string());
      Log::Info("Legacy save file " + f.string() + " is in an old format this version does not read; ignored");
    }
  }
}

// Three outcomes: present is false when nothing is stored, value is set when the text parsed, and
// present without a value means error says why.
struct Stored {
  bool present = false;
  std::optional<nlohmann::json> value;
  std::string error;  // why there is no value
  bool repaired = false;
};

const char* ValueKind(const PreferenceStore::Value& v) {
  if (std::holds_alternative<int>(v)) return "a whole number";
  if (std::holds_alternative<float>(v)) return "a number";
  return "text";
}

Stored ReadStored(const std::string& id) {
  Stored out;
  auto value = PreferenceStore::Current().Get(kPrefix + id);
  if (!value) return out;
  out.present = true;
  // Records are written as text, so an int or float under the key is reported by its kind and
  // never reaches the parser.
  if (!std::holds_alternative<std::string>(*value)) {
    out.error = std::string("stored as ") + ValueKind(*value) + ", not as text";
    return out;
  }
  const std::string& stored = std::get<std::string>(*value);
  // EncryptDecrypt works in both directions: SaveJson scrambles with the same call. If the result
  // does not parse, the text is tried as plain JSON. When both attempts fail, p still holds the
  // first one, so the reported error is that of the unscrambled text.
  JsonParse p = ParseJsonText(Helper::EncryptDecrypt(stored));
  if (!p.value) {
    Log::Warning("Wrong format, try without decryption");
    JsonParse raw = ParseJsonText(stored);
    if (raw.value) p = std::move(raw);
  }
  out.value = std::move(p.value);
  out.error = p.error;
  out.repaired = p.repaired;
  return out;
}
}  // namespace

std::optional<nlohmann::json> SaveManager::LoadJson(const std::string& id) {
  // Marked before reading, so an id with no record yet can be saved afterwards.
  MarkLoaded(id);
  Stored s = ReadStored(id);
  if (!s.present) {
    NoteLegacyFiles(id);
    return std::nullopt;
  }
  // Unreadable must differ from absent: LoadOrDefault catches this exception and keeps the record
  // aside, while an empty result means there is nothing to keep.
  if (!s.value) throw std::runtime_error("stored record " + id + ": " + s.error);
  return s.value;
}

RecordLoad SaveManager::LoadRecord(const std::string& id, const std::function<void(RecordReader&)>& read) {
  MarkLoaded(id);
  Stored s;
  try {
    s = ReadStored(id);
  } catch (const std::exception& e) {
    // A failure while reading must not look like an empty store, so it is turned into a present
    // record without a value and takes the UNREADABLE path below.
    s.present = true;
    s.error = e.what();
  }
  if (!s.present) {
    NoteLegacyFiles(id);
    return RecordLoad::NONE;
  }
  if (!s.value) {
    KeepAside(id, "is unreadable (" + s.error + "); starting from defaults");
    return RecordLoad::UNREADABLE;
  }
  RecordReader reader(id, *s.value);
  // Reported before read runs, so the repair is among the reader's problems when TakenWhole is
  // asked.
  if (s.repaired) reader.Problem("", "holds broken UTF-8 text; read with U+FFFD in its place");
  try {
    read(reader);
  } catch (const std::exception& e) {
    // Fields that read had already assigned before it threw are not undone here; the owner has to
    // set its defaults itself.
    KeepAside(id, std::string("is unreadable (") + e.what() + "); starting from defaults");
    return RecordLoad::UNREADABLE;
  }
  if (!reader.TakenWhole())
    KeepAside(id, "was not read whole (" + std::to_string(reader.Problems()) +
                      (reader.Problems() == 1 ? " problem" : " problems") + "); the rest of it is in play");
  return RecordLoad::READ;
}

std::string SaveManager::KeepAside(const std::string& id, const std::string& why) {
  auto& prefs = PreferenceStore::Current();
  const std::string key = kPrefix + id;
  auto value = prefs.Get(key);
  if (!value) {
    Log::Warning("Stored record " + id + " " + why);
    return "";
  }
  // Used as a prefix in the search, so it finds the plain copy as well as those with a time or
  // number appended.
  const std::string base = key + "_corrupt";
  // The same damage seen at an earlier start is kept once.
  for (auto& [k, v] : prefs.Snapshot())
    if (k.rfind(base, 0) == 0 && v == *value) {
      Log::Warning("Stored record " + id + " " + why + "; its text is already kept as " + k);
      return k;
    }
  std::string aside = base;
  if (prefs.HasKey(aside)) {
    std::string stamp = FormatUtc(WallClock::Current().UtcNow());
    // Colons are not allowed in file names on Windows, and the stamp is kept free of them:
    // 00:00:00.000Z becomes 00-00-00.000Z. A further copy with the same stamp gets _2, the next
    // _3.
    std::replace(stamp.begin(), stamp.end(), ':', '-');
    aside = base + "_" + stamp;
    for (int n = 2; prefs.HasKey(aside); ++n) aside = base + "_" + stamp + "_" + std::to_string(n);
  }
  try {
    // The value goes in with its own type and still scrambled, which is what lets the comparison
    // above recognise it later.
    prefs.Set(aside, *value);
  } catch (const std::exception& e) {
    Log::Warning("Stored record " + id + " " + why + "; keeping its text as " + aside + " failed: " + e.what());
    return "";
  }
  Log::Warning("Stored record " + id + " " + why + "; the old text is kept as " + aside);
  return aside;
}

void SaveManager::SaveJson(const std::string& id, const nlohmann::json& record) {
  // An owner that never loaded its record would overwrite stored progress with defaults, so its
  // save is dropped silently.
  if (!IsLoaded(id)) return;
  PreferenceStore::Current().SetString(kPrefix + id, Helper::EncryptDecrypt(record.dump()));
}

void SaveManager::RequestSave(std::function<void()> onSaved) {
  auto& s = S();
  // The request is dropped, not queued, and its onSaved is never called. This also stops a Save()
  // that itself requests a save from starting a nested pass.
  if (s.isSaving || !s.allowSaving) return;
  s.isSaving = true;
  auto& prefs = PreferenceStore::Current();
  try {
    prefs.BeginTransaction();
    // Raised inside the transaction, so store writes made by listeners are committed or rolled
    // back with the records.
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
    // The flag is cleared on this path too; otherwise every later request would be taken for a
    // nested one.
    prefs.Rollback();
    s.isSaving = false;
    throw;
  }
  s.isSaving = false;
  TriggerEvent();
}

void SaveManager::TriggerEvent() {
  // The callback stays set after the call, so calling this again runs it again until another pass
  // replaces it.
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
    // The newline goes before each record, so a text with any record in it starts with an empty
    // line. Records come in the order their ids were first loaded.
    out += "\n";
    out += Helper::EncryptDecrypt(prefs.GetString(key));
  }
  return out;
}

bool SaveManager::HasSaveFile(const std::string& id) { return PreferenceStore::Current().HasKey(kPrefix + id); }

Event<>& SaveManager::OnPreSaving() { return S().onPreSaving; }

void SaveManager::SetPersistentDataPath(const std::filesystem::path& p) { S().persistentDataPath = p; }

// The persistent data path survives, so legacy files are still looked for and, with legacyNoted
// cleared, logged again.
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
