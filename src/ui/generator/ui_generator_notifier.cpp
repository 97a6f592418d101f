/*
 * Switches the mark node on and off from the generator's finished and started events while the
 * component is enabled.
 */
#include "ui/generator/ui_generator_notifier.h"

#include "production/boost/generator_manager.h"

namespace ev {

void UIGeneratorNotifier::OnEnable() {
  GeneratorManager* g = GeneratorManager::Ins();
  // Without a manager at this moment nothing is subscribed until the next enable.
  if (!g) return;
  finished = Subscription(g->OnGeneratorFinished, [this] {
    if (Node* m = Mark.Get()) m->SetActive(true);
  });
  started = Subscription(g->OnGeneratorStarted, [this] {
    if (Node* m = Mark.Get()) m->SetActive(false);
  });
}

void UIGeneratorNotifier::OnDisable() {
  started.Reset();
  finished.Reset();
}

bool UIGeneratorNotifier::Showing() const {
  const Node* m = Mark.Get();
  return m && m->ActiveSelf();
}

}  // namespace ev
