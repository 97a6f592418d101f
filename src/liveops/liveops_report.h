// The headless runner's part of live operations: script commands and report sections.
#pragma once

namespace ev {

class RunnerHooks;
void InstallLiveOpsRunnerHooks(RunnerHooks& hooks);

}  // namespace ev
