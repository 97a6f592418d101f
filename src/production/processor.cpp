/*
 * Takes a station's run from the queue test through payment and timed job to collection. The queue
 * calls test the limit and the subclass's requirement, pay through _QueueEntry or _QueueEntries,
 * and then add jobs to the time keeper under TypeID. The keeper's collected event leads back to
 * OnTimerCollected, which grants experience and lets the subclass pay out. Views hear of changes
 * through OnProcessorUpdated. A shared registry lists the stations from Awake until they are
 * destroyed, disabled ones included.
 */
#include "production/processor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/helper.h"
#include "economy/player_stat_source.h"
#include "economy/resource_manager.h"
#include "economy/stat_type.h"
#include "engine/log.h"
#include "engine/prefab.h"

namespace ev {

EV_REGISTER_COMPONENT(Processor, "Processor");

namespace {
// A function-local static is built on first use, so the list exists before any station registers
// or is looked up.
std::vector<Processor*>& Registry() {
  static std::vector<Processor*> all;
  return all;
}
// A batch is never larger than this, whatever the content allows (no limit and no inputs).
constexpr int kLargestBatch = 1000;
}  // namespace

const std::vector<Processor*>& Processor::All() { return Registry(); }

Processor* Processor::Find(const std::string& typeID) {
  // If two stations share a TypeID, the one registered first is found.
  for (Processor* p : Registry())
    if (p->TypeID == typeID) return p;
  return nullptr;
}

Processor::~Processor() {
  auto& r = Registry();
  // For a station that never woke up this erases an empty range and changes nothing.
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void Processor::Deserialize(const nlohmann::json& f, AssetDatabase& db) { ReadProcessorFields(f, db); }

void Processor::ReadProcessorFields(const nlohmann::json& f, AssetDatabase& db) {
  TypeID = JsonGet<std::string>(f, "TypeID", TypeID);
  Name = JsonGet<std::string>(f, "Name", Name);
  Description = JsonGet<std::string>(f, "Description", Description);
  Icon = JsonGet<std::string>(f, "Icon", Icon);
  Duration = JsonGet<float>(f, "Duration", Duration);
  EXPPerCraft = JsonGet<float>(f, "EXPPerCraft", EXPPerCraft);
  MaxAllowedEntries = JsonGet<int32_t>(f, "MaxAllowedEntries", MaxAllowedEntries);
  AutoCollect = JsonGet<bool>(f, "AutoCollect", AutoCollect);
  CanRunAtSameTime = JsonGet<bool>(f, "CanRunAtSameTime", CanRunAtSameTime);
  RequiredLevel = JsonGet<int32_t>(f, "RequiredLevel", RequiredLevel);
  RequiredPrestigeLevel = JsonGet<int32_t>(f, "RequiredPrestigeLevel", RequiredPrestigeLevel);
  const std::string owner = "station " + (TypeID.empty() ? std::string("?") : TypeID);
  RT_CraftingExperience = db.Ref<ResourceType>(f, "RT_CraftingExperience", owner);
  ST_RefineryQueue = db.Ref<StatType>(f, "ST_RefineryQueue", owner);
  for (auto [field, list] : {std::pair{"ResourceInput", &ResourceInput}, std::pair{"ResourceOutput", &ResourceOutput}}) {
    *list = ResourceData::ListFromJson(f, field, db, owner);
    // A list shorter than its JSON array has lost a record: 3 authored and 2 read marks a content
    // error. A missing field counts as 0 and matches an empty list.
    auto it = f.find(field);
    const size_t authored = it != f.end() && it->is_array() ? it->size() : 0;
    if (list->size() != authored) contentError = true;
  }
  // -1 is the one negative length let through; -2, NaN and infinity all become 5 seconds.
  if (!std::isfinite(Duration) || (Duration < 0 && Duration != -1)) {
    Log::Warning("Station " + TypeID + " has the run length " + std::to_string(Duration) + "; using 5 seconds");
    Duration = 5;
  }
  if (contentError)
    Log::Warning("Station " + TypeID + " names a resource the content does not have; it stays closed");
}

void Processor::Awake() {
  // The search keeps a second Awake from listing the station twice.
  if (std::find(Registry().begin(), Registry().end(), this) == Registry().end()) Registry().push_back(this);
  if (TypeID.empty()) {
    Log::Warning("A station on " + GetNode().name + " has no TypeID; it stays closed");
    contentError = true;
  }
  if (contentError) requirementsText = "Unavailable";
}

void Processor::OnEnable() {
  collectedWatch = Subscription(TimeKeeper::OnTimerCollected(),
                                [this](const std::string& g, const TimeData* d) { OnTimerCollected(g, d); });
}

void Processor::OnDisable() {
  collectedWatch.Reset();
  // This drops every listener, so a view has to subscribe again after the station was disabled.
  OnProcessorUpdated.Clear();
}

void Processor::Start() {
  if (TypeID.empty()) return;
  if (TimeKeeper* tk = TimeKeeper::Ins()) tk->Load(TypeID, CanRunAtSameTime);
  else Log::Warning("Station " + TypeID + " has no timer keeper; its queue is not loaded");
}

float Processor::StatValue(const StatType* type) const {
  if (!type) return 0;
  const float v = PlayerStatSource::Get(type);
  return std::isfinite(v) ? v : 0.0f;
}

int Processor::GetMaxAllowedEntries() const {
  // Returned before the stat is added, because -1 plus an extra place would turn no limit into a
  // real one.
  if (MaxAllowedEntries == -1) return -1;
  // MaxAllowedEntries 5 with a stat of 2.7 gives 7 places; a negative stat takes none away.
  const double extra = std::floor(std::max(0.0f, StatValue(ST_RefineryQueue)));
  // Summed as double and capped before the cast, since converting a value beyond the int range is
  // undefined.
  return static_cast<int>(std::min<double>(MaxAllowedEntries + extra, std::numeric_limits<int>::max()));
}

int Processor::QueueLength() const {
  const TimeKeeper::Queue* q = CheckActiveEntries();
  return q ? static_cast<int>(q->size()) : 0;
}

// One limit wherever it is checked or shown: the queue stat cut to an integer, so the
// queue never takes more than its label says.
bool Processor::CanAddToQueue() const {
  if (contentError || TypeID.empty()) return false;
  const int length = QueueLength();
  // With an empty queue a single run gets past this test even at a limit of 0.
  if (MaxAllowedEntries != -1 && length > 0 && length >= GetMaxAllowedEntries()) return false;
  return AdditionalRequirement();
}

bool Processor::HasResources() const {
  const ResourceManager* rm = ResourceManager::Ins();
  return rm && rm->HasResources(ResourceInput, true);
}

// With a limit of 10 and 3 runs queued, 7 places are free; an input costing 4 with 18 held pays
// for 4 runs, so the result is 4.
int Processor::MaxCount() const {
  long long count = kLargestBatch;
  if (MaxAllowedEntries != -1) count = std::min<long long>(count, GetMaxAllowedEntries() - QueueLength());
  const ResourceManager* rm = ResourceManager::Ins();
  for (const ResourceData& in : ResourceInput) {
    // Rounded the same way as in PayInputs, so the count matches the charge. Inputs that round to
    // 0 are free and skipped, which also avoids dividing by zero.
    const double per = Helper::RoundHalfEven(in.Amount);
    if (per <= 0) continue;
    const double held = rm ? rm->GetAmount(in.Type) : 0;
    count = std::min<long long>(count, static_cast<long long>(std::floor(held / per)));
  }
  // A queue already longer than its limit makes the count negative.
  return static_cast<int>(std::max<long long>(0, count));
}

const TimeKeeper::Queue* Processor::CheckActiveEntries() const {
  const TimeKeeper* tk = TimeKeeper::Ins();
  return tk && !TypeID.empty() ? tk->GetDataByType(TypeID) : nullptr;
}

float Processor::FreshRunSeconds() const {
  const TimeKeeper* tk = TimeKeeper::Ins();
  return tk ? tk->Scaled(Duration) : Duration;
}

bool Processor::PayInputs(int count) {
  ResourceManager* rm = ResourceManager::Ins();
  if (!rm || count <= 0) return false;
  std::vector<ResourceData> total = ResourceInput;
  // Each run's cost is rounded before multiplying: 2.5 becomes 2, so 3 runs cost 6. The batch is
  // then charged in a single call, which decides for all its runs together.
  for (ResourceData& r : total) r.Amount = Helper::RoundHalfEven(r.Amount) * count;
  return rm->ConsumeResources(total, true);
}

bool Processor::AddRuns(int count, const std::vector<TimeData::MetaData>& metaData, float duration) {
  TimeKeeper* tk = TimeKeeper::Ins();
  if (!tk) return false;
  for (int i = 0; i < count; ++i) tk->AddTimer(TypeID, duration, metaData, AutoCollect, CanRunAtSameTime);
  TriggerUpdate();
  return true;
}

bool Processor::QueueEntry() { return QueueEntry({}, Duration, CanRunAtSameTime); }

bool Processor::QueueEntry(const std::vector<TimeData::MetaData>& metaData) {
  return QueueEntry(metaData, Duration, CanRunAtSameTime);
}

// Paid before the job exists: a run that could not be paid is never queued.
bool Processor::QueueEntry(const std::vector<TimeData::MetaData>& metaData, float customDuration, bool) {
  // The keeper is tested before paying because AddRuns adds nothing without one, and the inputs
  // would already be spent.
  if (!TimeKeeper::Ins() || !CanAddToQueue()) return false;
  if (!_QueueEntry()) return false;
  return AddRuns(1, metaData, customDuration);
}

int Processor::QueueEntries(int count) {
  if (!TimeKeeper::Ins() || !CanAddToQueue() || !BatchAllowed()) return 0;
  // Asking for 20 when MaxCount is 4 queues 4; a negative count ends on the next line with nothing
  // paid.
  const int n = std::min(count, MaxCount());
  if (n <= 0 || !_QueueEntries(n)) return 0;
  AddRuns(n, {}, Duration);
  return n;
}

void Processor::CollectHead() {
  if (TimeKeeper* tk = TimeKeeper::Ins(); tk && !TypeID.empty()) tk->CollectTimer(TypeID);
  TriggerUpdate();
}

void Processor::OnTimerCollected(const std::string& typeID, const TimeData* data) {
  // The event is not tied to one station, so jobs of other groups arrive here too and are dropped.
  if (typeID != TypeID || !data) return;
  // Experience is granted before the subclass's payout and does not depend on it: a run that
  // yields no output still earns EXPPerCraft.
  if (ResourceManager* rm = ResourceManager::Ins(); rm && RT_CraftingExperience)
    rm->AddResource(RT_CraftingExperience, EXPPerCraft, true, false, true);
  _OnTimerCollected(*data);
  TriggerUpdate();
}

}  // namespace ev
