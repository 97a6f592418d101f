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

#include "engine/event.h"

namespace ev {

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

  // The unscrambled stored JSON of id, or nothing. Marks id as loaded either way.
  // Throws when the stored text is not readable JSON, scrambled or not.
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
      KeepCorrupt(id, e.what());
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

 private:
  static void KeepCorrupt(const std::string& id, const std::string& why);
};

}  // namespace ev
