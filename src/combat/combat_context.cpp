/*
 * Keeps process-wide callbacks from which combat pulls the wave, the currency, the view field and
 * hero icon positions. A getter calls its callback when one is set and otherwise returns a
 * default; nothing is cached, so callers get the provider's present answer. Two static events tell
 * listeners when to read again, and Reset drops the callbacks and the listeners together.
 */
#include "combat/combat_context.h"

namespace ev {

namespace {
struct State {
  std::function<int()> wave;
  std::function<ResourceType*()> currency;
  std::function<CombatContext::Field()> field;
  std::function<std::optional<Vec2>(const std::string&)> heroIcon;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

int CombatContext::CurrentWave() { return S().wave ? S().wave() : 1; }
void CombatContext::SetWaveProvider(std::function<int()> p) { S().wave = std::move(p); }
Event<int>& CombatContext::OnWaveChanged() {
  static Event<int> e;
  return e;
}

ResourceType* CombatContext::ZoneSoftCurrency() { return S().currency ? S().currency() : nullptr; }
void CombatContext::SetZoneCurrencyProvider(std::function<ResourceType*()> p) {
  S().currency = std::move(p);
  // Whoever read the currency before the provider came (the registry, at its creation) reads
  // it again: after a restart in a later zone kills would otherwise pay the first zone's.
  OnZoneChanged().Raise();
}
Event<>& CombatContext::OnZoneChanged() {
  static Event<> e;
  return e;
}

CombatContext::Field CombatContext::GetField() { return S().field ? S().field() : Field{}; }
void CombatContext::SetFieldProvider(std::function<Field()> p) { S().field = std::move(p); }

Vec2 CombatContext::WorldToScreen(Vec2 world) {
  const Field f = GetField();
  // With the default field w is 9 and h is 16, so world (0, 0) gives rel (4.5, 8) and lands at
  // (540, 960). A view without extent gives 0 on that axis instead of dividing by zero.
  const float w = 2 * f.cameraHalfWidth, h = 2 * f.cameraHalfHeight;
  const Vec2 rel = world - (f.cameraPosition - Vec2{f.cameraHalfWidth, f.cameraHalfHeight});
  return {w > 0 ? rel.x / w * 1080.0f : 0.0f, h > 0 ? rel.y / h * 1920.0f : 0.0f};
}

std::optional<Vec2> CombatContext::HeroIconScreenPosition(const std::string& id) {
  return S().heroIcon ? S().heroIcon(id) : std::nullopt;
}
void CombatContext::SetHeroIconProvider(std::function<std::optional<Vec2>(const std::string&)> p) {
  S().heroIcon = std::move(p);
}

void CombatContext::Reset() {
  S() = State{};
  OnWaveChanged().Clear();
  OnZoneChanged().Clear();
}

}  // namespace ev
