/*
 * Keeps one highest wave per zone index in a vector and raises an entry whenever the current wave
 * beats it. Awake reads the saved list first, then registers for saving and subscribes to wave and
 * area changes, which both lead to Note. Start calls Note once more, so the current zone is
 * recorded without waiting for a change. Save writes the whole vector under the key that Awake
 * reads.
 */
#include "run/zone_wave_records.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "run/area_manager.h"
#include "run/wave_manager.h"

namespace ev {

namespace {
// More zones than any content has: a stored index beyond it is damage, not a zone.
constexpr size_t kMaxZones = 1000;
}  // namespace

int ZoneWaveRecords::HighestIn(int zone) const {
  // The sign is tested before the cast, because a negative zone cast to size_t would turn into a
  // huge index.
  return zone >= 0 && static_cast<size_t>(zone) < highest.size() ? highest[static_cast<size_t>(zone)] : 0;
}

void ZoneWaveRecords::Note() {
  const WaveManager* wm = WaveManager::Ins();
  const int zone = AreaManager::CurrentAreaIndex;
  if (!wm || zone < 0 || static_cast<size_t>(zone) >= kMaxZones) return;
  // Growing fills the gap with zeros: zone 4 on an empty list makes five entries, and the zones
  // skipped read as never played.
  if (highest.size() <= static_cast<size_t>(zone)) highest.resize(static_cast<size_t>(zone) + 1, 0);
  int& h = highest[static_cast<size_t>(zone)];
  // An entry can only rise: with 30 stored, a current wave of 12 leaves 30.
  h = std::max(h, wm->GetWaveCurrent());
}

void ZoneWaveRecords::Awake() {
  SetIns(this);
  // Field by field (see core/record_reader.h). A wave that cannot be read counts as 0 and keeps
  // its place: the index is the zone.
  SaveManager::LoadRecord(kSaveKey, [this](RecordReader& r) {
    RecordFields root = r.Root({"Highest"});
    const nlohmann::json* list = root.Raw("Highest");
    if (!list || !list->is_array()) {
      root.Problem("Highest", list ? "is not a list; the highest waves per zone start again"
                                   : "is missing (a list expected); the highest waves per zone start again");
      return;
    }
    for (size_t i = 0; i < list->size(); ++i) {
      if (highest.size() >= kMaxZones) {
        root.Problem("Highest", "holds more zones than any content has; the rest is left out");
        break;
      }
      const nlohmann::json& w = (*list)[i];
      // The type test must come first, since get<double> throws on a string. The range is checked
      // as a double so that get<int> below cannot overflow an int.
      const bool wave = w.is_number_integer() && w.get<double>() >= 0 && w.get<double>() < 2e9;
      if (!wave) root.Problem("Highest[" + std::to_string(i) + "]", "is not a wave number; read as 0");
      highest.push_back(wave ? w.get<int>() : 0);
    }
  });
  RegisterSaveable();
  waveSub = Subscription(WaveManager::OnWaveChanged(), [this] { Note(); });
  zoneSub = Subscription(AreaManager::OnAreaChanged(), [this] { Note(); });
}

void ZoneWaveRecords::Start() { Note(); }

void ZoneWaveRecords::OnDestroy() {
  SaveManager::UnregisterSaveable(this);
  // A newer instance may have taken the place already, and it must stay registered.
  if (Ins() == this) SetIns(nullptr);
}

void ZoneWaveRecords::Save() { SaveManager::Save(kSaveKey, nlohmann::json{{"Highest", highest}}); }
void ZoneWaveRecords::RegisterSaveable() { SaveManager::RegisterSaveable(this, kSaveableId); }

}  // namespace ev
