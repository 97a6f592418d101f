/*
 * Picks the content folder from three sources in turn; an empty path or an empty variable counts
 * as absent.
 */
#include "engine/app_options.h"

#include <cstdlib>

namespace ev {

std::filesystem::path ResolveContentDir(const std::optional<std::filesystem::path>& given) {
  if (given && !given->empty()) return *given;
  if (const char* env = std::getenv("EMBERVAULT_DATA_DIR"); env && *env) return env;
  return EMBERVAULT_SOURCE_DATA_DIR;
}

}  // namespace ev
