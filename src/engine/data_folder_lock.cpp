/*
 * Takes a non-blocking flock and keeps the descriptor open to hold it.
 */
#include "engine/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace ev {

DataFolderLock::DataFolderLock(const std::filesystem::path& lockFile) {
  fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // flock needs no write access, so a file that is only readable can still be locked.
  if (fd < 0) fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) held = true;
  else takenElsewhere = errno == EWOULDBLOCK;
}

DataFolderLock::~DataFolderLock() {
  if (fd >= 0) ::close(fd);  // closing releases the lock
}

}  // namespace ev
