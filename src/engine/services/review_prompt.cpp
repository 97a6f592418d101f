/*
 * Supplies the single process-wide review service, built on first use.
 */
#include "engine/services/review_prompt.h"

namespace ev {

ReviewPromptService& ReviewPromptService::Current() {
  static ReviewPromptService service;
  return service;
}

}  // namespace ev
