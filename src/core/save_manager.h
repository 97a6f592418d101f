// The save store: every manager's persistent state as one scrambled JSON record per
// save id ("save_" + id in the preference store), and the save pass in which all
// registered managers write their records. A pass is one preference-store transaction:
// if any saveable fails, nothing of that pass is committed and the failure reaches the caller.
#pragma once
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/record_reader.h"
#include "engine/event.h"

namespace ev {

// How a stored record was found by SaveManager::LoadRecord.
enum class RecordLoad {
  NONE,        // nothing stored under the id: a first start
  READ,        // handed to the owner's reader (which may not have taken all of it)
  UNREADABLE,  // stored, but nothing could be taken: the owner starts from its defaults
};

class ISaveable {
 public:
  virtual ~ISaveable() = default;
  virtual void Save() = 0;
  virtual void RegisterSaveable() = 0;
};

class SaveManager {
 public:
  struct SaveInfo {
    ISaveable* Saveable = nullptr;
    std::string ID;
  };

  static void RegisterSaveable(ISaveable* saveable, const std::string& id);
  // Managers leave the registry when they are destroyed, so a pass never calls a dead object.
  static void UnregisterSaveable(ISaveable* saveable);
  static void ResetRegister();
  static const std::vector<SaveInfo>& Saveables();

  // The way every manager reads its record: the stored text is unscrambled and parsed (with
  // a nesting limit, broken UTF-8 repaired) and handed to read, which takes it field by field
  // through the RecordReader. Never throws. Whenever anything was not taken (a field the
  // reader warned about, a repaired text, a text that could not be parsed, a reader that
  // threw), the stored value is kept aside first (KeepAside). Marks id as loaded either way.
  static RecordLoad LoadRecord(const std::string& id, const std::function<void(RecordReader&)>& read);

  // Keeps the value stored under "save_<id>" exactly as it is, under a key of its own:
  // "save_<id>_corrupt" for the first copy, later copies with the time (and a number if
  // needed) appended, so no copy ever replaces another. A value identical to a copy already
  // kept is not stored again. Logs "Stored record <id> <why>" with the key. Returns the key
  // holding the copy ("" when nothing is stored).
  static std::string KeepAside(const std::string& id, const std::string& why);

  // The unscrambled stored JSON of id, or nothing. Marks id as loaded either way.
  // Throws when the stored text is not readable JSON, scrambled or not, or nests too deep.
  static std::optional<nlohmann::json> LoadJson(const std::string& id);
  static void SaveJson(const std::string& id, const nlohmann::json& record);

  template <class T>
  static std::optional<T> Load(const std::string& id) {
    auto j = LoadJson(id);
    if (!j) return std::nullopt;
    return j->get<T>();
  }
  // Load that never throws: an unreadable record is kept under "save_<id>_corrupt",
  // a warning is logged and nothing is returned, so the owner starts from defaults.
  template <class T>
  static std::optional<T> LoadOrDefault(const std::string& id) {
    try {
      return Load<T>(id);
    } catch (const std::exception& e) {
      KeepAside(id, std::string("is unreadable (") + e.what() + "); starting from defaults");
      return std::nullopt;
    }
  }
  template <class T>
  static void Save(const std::string& id, const T& record) {
    if (!IsLoaded(id)) return;
    SaveJson(id, nlohmann::json(record));
  }

  // The save pass. A pass already running or saving switched off: returns at once.
  // A failing saveable aborts the pass (rolled back) and the exception propagates.
  static void RequestSave(std::function<void()> onSaved = {});
  static void TriggerEvent();
  static void SetAllowSaving(bool allowed);
  static bool IsSaving();

  static std::string GetCombinedSaveFile();
  static bool HasSaveFile(const std::string& id);
  static bool IsLoaded(const std::string& id);
  static const std::vector<std::string>& LoadedFiles();

  static Event<>& OnPreSaving();

  // Where legacy "<id>.dat"/"<id>.backup" files would be. This build does not read the
  // old binary format: such files are treated as absent (and left untouched).
  static void SetPersistentDataPath(const std::filesystem::path& p);

  // Forgets loaded ids, the registry and the flags (a new run in the same process).
  static void ResetState();
};

}  // namespace ev
