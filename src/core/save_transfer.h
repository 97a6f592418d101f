// A save as one line of text the player can copy, mail or keep in a file: the whole preference
// store (records unscrambled, so a save moves between builds with other scrambling keys),
// compressed, with its format number and a checksum in front:
//
//   embervault-save:<format>:<crc32 of "<format>:<payload>", 8 hex digits>:<payload, base64>
//
// Reading checks everything before anything is changed: garbage, another program's text, an
// empty clipboard, a newer format or a wrong checksum are refused with a message saying so.
// Records that are individually broken are taken over as they are: each owner meets them when
// it loads and falls back the way it does for any corrupt record of its own.
//
// Before a store is replaced or wiped, its content is kept aside: as a save text in the data
// folder's kept-aside/ folder or, when the session keeps nothing on disk, in memory.
#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/preference_store.h"

namespace ev {

class SaveTransfer {
 public:
  static constexpr int kFormat = 1;
  static constexpr const char* kPrefix = "embervault-save";
  // Decompressed saves above this size are refused (a few thousand times a late-game save).
  static constexpr size_t kMaxPayloadBytes = 64u << 20;

  enum class Refusal { NONE, EMPTY, NOT_A_SAVE, NEWER, DAMAGED, UNREADABLE };

  // A save text that passed every check, ready to replace a store.
  struct Imported {
    std::map<std::string, PreferenceStore::Value> values;  // keys as the store holds them
    std::string exported;                                  // UTC text of the export
    int records = 0;                                       // "save_" keys among the values
    std::optional<double> highestWave;                     // from the statistics record, if readable
    // One line for the player: when it was made, what it holds.
    std::string Summary() const;
  };

  struct Checked {
    Refusal refusal = Refusal::NONE;
    std::string message;  // the player's reason when refused
    std::optional<Imported> save;
    bool ok() const { return refusal == Refusal::NONE; }
  };

  // The store as a save text (the records as stored: run a save pass first for the live state).
  static std::string Export(const PreferenceStore& store);
  // Wraps a payload (the JSON document) as a save text of the given format.
  static std::string Pack(const std::string& payload, int format = kFormat);
  // Checks a save text. `source` names where it came from in messages ("The clipboard").
  static Checked Check(const std::string& text, const std::string& source = "The text");
  // Reads a file (size-capped) and checks it; a missing or unreadable file is refused.
  static Checked CheckFile(const std::filesystem::path& file);

  // Replaces everything in the store by the save, in one transaction; false (and the store as
  // it was) when the store refuses the writes.
  static bool Apply(const Imported& save, PreferenceStore& store);

  // Where kept-aside copies and exports go: a data folder, or nothing (memory-only session).
  static void SetFolder(std::optional<std::filesystem::path> folder);
  static const std::optional<std::filesystem::path>& Folder();
  // Keeps the store's content aside under a label ("before-import", "before-reset").
  // Returns where (a file path, or "memory"), or nothing when it could not be kept.
  static std::optional<std::string> KeepAside(const PreferenceStore& store, const std::string& label);
  // Copies kept in memory in this session (memory-only sessions), oldest first.
  static const std::vector<std::string>& KeptInMemory();

  // Writes an export to the folder's exports/ ("embervault-save-<time>.txt"); the path, or
  // nothing without a folder or when it cannot be written.
  static std::optional<std::filesystem::path> WriteExportFile(const std::string& text);
  // The newest .txt file in the folder's exports/, if any.
  static std::optional<std::filesystem::path> NewestExportFile();
  static bool WriteTextFile(const std::filesystem::path& file, const std::string& text);

  static void Reset();
};

}  // namespace ev
