/*
 * Each marker adds itself to a shared live list when enabled and leaves it when disabled, which is
 * the list Enabled returns.
 */
#include "ui/overlays/ui_keep_clear.h"

#include "engine/prefab.h"
#include "engine/presentation/live_list.h"

namespace ev {

EV_REGISTER_COMPONENT(UIKeepClear, "UIKeepClear");

const std::vector<UIKeepClear*>& UIKeepClear::Enabled() { return LiveList<UIKeepClear>::All(); }
void UIKeepClear::OnEnable() { LiveList<UIKeepClear>::Add(this); }
void UIKeepClear::OnDisable() { LiveList<UIKeepClear>::Remove(this); }

}  // namespace ev
