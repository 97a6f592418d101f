// An advisory lock on the player's data folder, so two copies of the game never write the
// same preference file (the last writer would silently win). Held from construction until
// destruction; other processes (and other holders in this one) see it as taken.
#pragma once
#include <filesystem>

namespace ev {

class DataFolderLock {
 public:
  // Tries once, without waiting. lockFile is created if missing.
  explicit DataFolderLock(const std::filesystem::path& lockFile);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  bool Held() const { return held; }
  // Someone else holds it (false when the lock file could not even be opened).
  bool TakenElsewhere() const { return takenElsewhere; }

 private:
  int fd = -1;
  bool held = false;
  bool takenElsewhere = false;
};

}  // namespace ev
