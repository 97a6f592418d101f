/*
 * Keeps one pointer to the current stat source, without owning it, and forwards reads to it, or
 * answers 0 while none is set.
 */
#include "economy/player_stat_source.h"

namespace ev {

namespace {
IPlayerStatSource* current = nullptr;
}

IPlayerStatSource* PlayerStatSource::Current() { return current; }
void PlayerStatSource::Set(IPlayerStatSource* source) { current = source; }
float PlayerStatSource::Get(const StatType* type) { return current ? current->GetStat(type) : 0.0f; }

}  // namespace ev
