#include "run/zone_wave_records.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "run/area_manager.h"
#include "run/wave_manager.h"

namespace ev {

namespace {
// More zones than any content has: a stored index beyond it is damage, not a zone.
constexpr size_t kMaxZones = 1000;
}  // namespace

int ZoneWaveRecords::HighestIn(int zone) const {
  return zone >= 0 && static_cast<size_t>(zone) < highest.size() ? highest[static_cast<size_t>(zone)] : 0;
}

void ZoneWaveRecords::Note() {
  const WaveManager* wm = WaveManager::Ins();
  const int zone = AreaManager::CurrentAreaIndex;
  if (!wm || zone < 0 || static_cast<size_t>(zone) >= kMaxZones) return;
  if (highest.size() <= static_cast<size_t>(zone)) highest.resize(static_cast<size_t>(zone) + 1, 0);
  int& h = highest[static_cast<size_t>(zone)];
  h = std::max(h, wm->GetWaveCurrent());
}

void ZoneWaveRecords::Awake() {
  SetIns(this);
  const auto record = SaveManager::LoadOrDefault<nlohmann::json>(kSaveKey);
  if (record && record->is_object() && record->contains("Highest") && (*record)["Highest"].is_array()) {
    for (const nlohmann::json& w : (*record)["Highest"]) {
      if (highest.size() >= kMaxZones) break;
      highest.push_back(w.is_number() && w.get<double>() > 0 && w.get<double>() < 2e9 ? w.get<int>() : 0);
    }
  } else if (record) {
    Log::Warning("Stored record zoneWaves has no list of waves; the highest waves per zone start again");
  }
  RegisterSaveable();
  waveSub = Subscription(WaveManager::OnWaveChanged(), [this] { Note(); });
  zoneSub = Subscription(AreaManager::OnAreaChanged(), [this] { Note(); });
}

void ZoneWaveRecords::Start() { Note(); }

void ZoneWaveRecords::OnDestroy() {
  SaveManager::UnregisterSaveable(this);
  if (Ins() == this) SetIns(nullptr);
}

void ZoneWaveRecords::Save() { SaveManager::Save(kSaveKey, nlohmann::json{{"Highest", highest}}); }
void ZoneWaveRecords::RegisterSaveable() { SaveManager::RegisterSaveable(this, kSaveableId); }

}  // namespace ev
