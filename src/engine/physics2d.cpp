#include "engine/physics2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/asset_database.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/scene.h"

namespace ev {

EV_REGISTER_COMPONENT(Collider2D, "Collider2D");

// A collider's record in the world: its Box2D shape and transform, its bounds and its cell.
// What the pair search reads comes first.
struct ColliderBody {
  ColliderBody() {
    xf.SetIdentity();
    box.SetAsBox(0.5f, 0.5f);
  }
  Collider2D* c = nullptr;
  uint64_t id = 0;  // the collider's id
  bool isCircle = true;
  b2Vec2 center{0, 0};  // a circle's world centre
  float radius = 0;     // a circle's radius
  float minX = 0, minY = 0, maxX = 0, maxY = 0;  // the shape's bounds
  bool finite = true;  // bounds are numbers (a node moved to NaN or infinity touches nothing)
  // How the step's pair search takes it: not at all (not finite), in a tier, or as a large body
  // (too wide for the tiers, or far out) that searches everything near it.
  enum class Pairing : uint8_t { NONE, TIERED, LARGE } pairing = Pairing::NONE;
  // Place in the grid.
  static constexpr uint32_t kNowhere = UINT32_MAX;
  int level = 0;
  int x = 0, y = 0;          // cell
  uint32_t cell = 0;         // table slot of the cell
  uint32_t slot = kNowhere;  // place in the cell's list (or the oversize list)
  float rotation = std::numeric_limits<float>::quiet_NaN();  // degrees xf.q was made from (none yet)
  b2Transform xf;
  b2CircleShape circle;
  b2PolygonShape box;

  void Reset() { *this = ColliderBody{}; }

  const b2Shape& Shape() const {
    if (isCircle) return circle;
    return box;
  }
};

namespace {
b2Vec2 B2(Vec2 v) { return {v.x, v.y}; }
Vec2 V2(b2Vec2 v) { return {v.x, v.y}; }
float ScaleFactor(Vec2 s) { return std::max(std::fabs(s.x), std::fabs(s.y)); }

// Candidates are gathered with this much to spare around the bounds, so a pair within the
// overlap test's tolerance is never missed.
constexpr float kSpare = 1e-3f;

// Box2D's overlap test (b2TestOverlap) for two circles, in its own arithmetic: the distance of
// the centres less both radii is below ten epsilons. Box2D reaches it through its general
// distance routine; for two points that routine computes exactly this.
bool CirclesOverlap(b2Vec2 centerA, float radiusA, b2Vec2 centerB, float radiusB) {
  const b2Vec2 d = centerA - centerB;
  const float distance = b2Sqrt(d.x * d.x + d.y * d.y);
  if (distance < b2_epsilon) return true;
  return b2Max(0.0f, distance - radiusA - radiusB) < 10.0f * b2_epsilon;
}

bool BodiesOverlap(const ColliderBody& a, const ColliderBody& b) {
  if (a.isCircle && b.isCircle) return CirclesOverlap(a.center, a.radius, b.center, b.radius);
  return b2TestOverlap(&a.Shape(), 0, &b.Shape(), 0, a.xf, b.xf);
}
}  // namespace

// The live pairs by their colliders' ids (older first), each with its place in the contact
// list: open addressing, probing the next slot, at most half full. Id 0 marks a free slot
// (ids start at 1).
struct Physics2D::PairTable {
  struct Slot {
    uint64_t a = 0, b = 0;
    uint32_t contact = 0;
  };
  std::vector<Slot> slots = std::vector<Slot>(1024);
  size_t count = 0;

  size_t Mask() const { return slots.size() - 1; }
  size_t Home(uint64_t a, uint64_t b) const {
    uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 31;
    return static_cast<size_t>(h) & Mask();
  }
  // The slot holding the pair, or the free slot that ends the run where it would be.
  size_t Locate(uint64_t a, uint64_t b) const {
    size_t i = Home(a, b);
    while (slots[i].a != 0 && !(slots[i].a == a && slots[i].b == b)) i = (i + 1) & Mask();
    return i;
  }
  uint32_t* Find(uint64_t a, uint64_t b) {
    Slot& s = slots[Locate(a, b)];
    return s.a == 0 ? nullptr : &s.contact;
  }
  // The pair must not be in the table yet.
  void Insert(uint64_t a, uint64_t b, uint32_t contact) {
    if (2 * (count + 1) > slots.size()) {
      std::vector<Slot> old(slots.size() * 2);
      old.swap(slots);
      for (const Slot& s : old)
        if (s.a != 0) slots[Locate(s.a, s.b)] = s;
    }
    slots[Locate(a, b)] = {a, b, contact};
    ++count;
  }
  void Erase(uint64_t a, uint64_t b) {
    size_t i = Locate(a, b);
    if (slots[i].a == 0) return;
    --count;
    // Later entries of the run that may sit in the freed slot move back into it.
    for (size_t j = (i + 1) & Mask(); slots[j].a != 0; j = (j + 1) & Mask()) {
      const size_t home = Home(slots[j].a, slots[j].b);
      const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (stays) continue;
      slots[i] = slots[j];
      i = j;
    }
    slots[i] = Slot{};
  }
};

// Where the bodies are, kept up to date as they move (queries come between steps, right after
// moves): a loose grid in levels of square cells of doubling size, a body filed on the finest
// level whose cells are at least as wide as the body, in the cell of its centre. Whatever may
// overlap a box lies, on each level, in the cells within the box grown by half that level's
// cell. Cells are hashed into one table (entries keep their cell, so a shared slot only costs
// a comparison). Bodies too large for every level sit in a list that every search visits.
struct Physics2D::Grid {
  struct Entry {
    float minX, minY, maxX, maxY;
    int x, y, level;  // the cell
    uint64_t id;
    ColliderBody* body;
  };
  static constexpr int kLevels = 3;
  static constexpr float kFinestCell = 0.5f;
  static constexpr int kOversize = kLevels;
  static constexpr size_t kTableSize = 8192;

  std::vector<std::vector<Entry>> table = std::vector<std::vector<Entry>>(kTableSize);
  std::vector<Entry> oversize;
  std::array<size_t, kLevels> population{};
  std::vector<Collider2D*>* everyone = nullptr;

  static float CellSize(int level) { return kFinestCell * static_cast<float>(1 << level); }
  static int Coord(float v, int level) {
    return static_cast<int>(std::clamp(std::floor(v / CellSize(level)), -1e6f, 1e6f));
  }
  static uint32_t Slot(int x, int y, int level) {
    const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                       static_cast<uint32_t>(level) * 83492791u;
    return h & (kTableSize - 1);
  }
  std::vector<Entry>& ListOf(const ColliderBody& b) { return b.level == kOversize ? oversize : table[b.cell]; }
  static Entry EntryOf(ColliderBody& b) { return {b.minX, b.minY, b.maxX, b.maxY, b.x, b.y, b.level, b.id, &b}; }

  // Files the body under its current bounds (first time, or after they changed).
  void Update(ColliderBody& b) {
    const float size = std::max(b.maxX - b.minX, b.maxY - b.minY);
    int level = 0;
    while (level < kLevels && size > CellSize(level)) ++level;
    if (!b.finite) level = kOversize;  // no cell; its tests all fail
    int x = 0, y = 0;
    if (level < kLevels) {
      x = Coord((b.minX + b.maxX) / 2, level);
      y = Coord((b.minY + b.maxY) / 2, level);
    }
    if (b.slot != ColliderBody::kNowhere && level == b.level && x == b.x && y == b.y) {
      ListOf(b)[b.slot] = EntryOf(b);
      return;
    }
    Erase(b);
    b.level = level;
    b.x = x;
    b.y = y;
    b.cell = level < kLevels ? Slot(x, y, level) : 0;
    std::vector<Entry>& list = ListOf(b);
    b.slot = static_cast<uint32_t>(list.size());
    list.push_back(EntryOf(b));
    if (level < kLevels) ++population[level];
  }

  void Erase(ColliderBody& b) {
    if (b.slot == ColliderBody::kNowhere) return;
    std::vector<Entry>& list = ListOf(b);
    list[b.slot] = list.back();
    list[b.slot].body->slot = b.slot;
    list.pop_back();
    if (b.level < kLevels) --population[b.level];
    b.slot = ColliderBody::kNowhere;
  }

  // The cells of one level within a box grown by half that level's cell.
  struct Span {
    int x0, y0, x1, y1;
    int64_t Cells() const { return (int64_t{x1} - x0 + 1) * (int64_t{y1} - y0 + 1); }
  };
  static Span SpanOn(int level, float minX, float minY, float maxX, float maxY) {
    const float grow = CellSize(level) / 2;
    return {Coord(minX - grow, level), Coord(minY - grow, level), Coord(maxX + grow, level), Coord(maxY + grow, level)};
  }

  // Calls visit(entry) once for every body that may overlap the box (and more).
  template <class Visit>
  void ForEachNear(float minX, float minY, float maxX, float maxY, Visit visit) {
    // A search over more cells than there are bodies is cheaper done over every body (and a
    // box that is not all numbers has no cells).
    const bool finite = std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY);
    std::array<Span, kLevels> spans{};
    int64_t cells = 0;
    for (int level = 0; finite && level < kLevels; ++level)
      if (population[level] > 0) {
        spans[level] = SpanOn(level, minX, minY, maxX, maxY);
        cells += spans[level].Cells();
      }
    if (!finite || cells > static_cast<int64_t>(everyone->size())) {
      for (Collider2D* c : *everyone) visit(EntryOf(*c->body));
      return;
    }
    for (int level = 0; level < kLevels; ++level) {
      if (population[level] == 0) continue;
      const Span& sp = spans[level];
      for (int y = sp.y0; y <= sp.y1; ++y)
        for (int x = sp.x0; x <= sp.x1; ++x)
          for (const Entry& e : table[Slot(x, y, level)])
            if (e.x == x && e.y == y && e.level == level) visit(e);
    }
    for (const Entry& e : oversize) visit(e);
  }

  // The step's pair search. Bodies at most a pair cell wide are sorted afresh into dense
  // grids (the step's bodies stay put while it runs), one per size tier, so that a cell and
  // its neighbours are runs of one array, with what the first tests read (bounds, and a
  // circle's centre and radius). Two bodies of one tier that touch lie in the same or
  // neighbouring cells; a body of a coarser tier finds those of each finer one in the cells
  // its bounds reach, grown by half the finer tier's cell.
  static constexpr int kTiers = 3;
  static constexpr float kFinestPairCell = 0.5f;
  static constexpr float kPairCell = kFinestPairCell * (1 << (kTiers - 1));  // the widest tiered body
  // The narrowest cell of tier t, as wide as the widest body it takes.
  static float PairCell(int t) { return kFinestPairCell * static_cast<float>(1 << t); }
  static constexpr float kFar = 1e6f;
  struct Tier {
    float cell = 0;
    float lowX = 0, lowY = 0;
    int w = 0, h = 0;
    std::vector<float> minX, minY, maxX, maxY, cx, cy, r;
    std::vector<uint64_t> id;
    std::vector<uint8_t> circle;
    std::vector<ColliderBody*> body;
    std::vector<uint32_t> start;  // per cell, its first place; one more at the end
    std::vector<uint32_t> cellOf, next;
    std::vector<ColliderBody*> members;

    int CellX(float x) const { return std::clamp(static_cast<int>(std::floor((x - lowX) / cell)), 0, w - 1); }
    int CellY(float y) const { return std::clamp(static_cast<int>(std::floor((y - lowY) / cell)), 0, h - 1); }

    void Build(float minCell) {
      const size_t n = members.size();
      body.clear();
      w = h = 0;
      if (n == 0) return;
      float hiX = -1e30f, hiY = -1e30f;
      lowX = lowY = 1e30f;
      for (const ColliderBody* b : members) {
        const float x = (b->minX + b->maxX) / 2, y = (b->minY + b->maxY) / 2;
        lowX = std::min(lowX, x), hiX = std::max(hiX, x);
        lowY = std::min(lowY, y), hiY = std::max(hiY, y);
      }
      // Cells no narrower than the tier's widest body; wider when the field is sparse, so
      // the grid has at most a few cells per body.
      cell = minCell;
      const double maxCells = 4.0 * static_cast<double>(n) + 64;
      while ((std::floor((hiX - lowX) / cell) + 1.0) * (std::floor((hiY - lowY) / cell) + 1.0) > maxCells) cell *= 2;
      w = static_cast<int>(std::floor((hiX - lowX) / cell)) + 1;
      h = static_cast<int>(std::floor((hiY - lowY) / cell)) + 1;
      start.assign(static_cast<size_t>(w) * h + 1, 0);
      cellOf.resize(n);
      for (size_t i = 0; i < n; ++i) {
        const ColliderBody* b = members[i];
        cellOf[i] = static_cast<uint32_t>(CellY((b->minY + b->maxY) / 2) * w + CellX((b->minX + b->maxX) / 2));
        ++start[cellOf[i] + 1];
      }
      for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
      for (auto* v : {&minX, &minY, &maxX, &maxY, &cx, &cy, &r}) v->resize(n);
      id.resize(n);
      circle.resize(n);
      body.resize(n);
      next.assign(start.begin(), start.end() - 1);
      for (size_t i = 0; i < n; ++i) {
        const uint32_t at = next[cellOf[i]]++;
        ColliderBody* b = members[i];
        minX[at] = b->minX, minY[at] = b->minY, maxX[at] = b->maxX, maxY[at] = b->maxY;
        cx[at] = b->center.x, cy[at] = b->center.y, r[at] = b->radius;
        id[at] = b->id;
        circle[at] = b->isCircle;
        body[at] = b;
      }
    }
  };
  std::array<Tier, kTiers> tiers;
  std::vector<ColliderBody*> large;

  // Calls visit(tierA, i, tierB, j) once for every pair of tiered bodies whose bounds meet,
  // and fills `large` with the bodies too wide for the tiers.
  template <class Visit>
  void ForEachCloseTieredPair(Visit visit) {
    for (Tier& t : tiers) t.members.clear();
    large.clear();
    for (Collider2D* c : *everyone) {
      ColliderBody* b = c->body;
      b->pairing = ColliderBody::Pairing::NONE;
      if (!b->finite) continue;
      // Far out (beyond a million units) a body goes the general way, whose cells are clamped.
      const float size = std::max(b->maxX - b->minX, b->maxY - b->minY);
      const bool far = std::max({-b->minX, b->maxX, -b->minY, b->maxY}) > kFar;
      if (far || size > kPairCell) {
        b->pairing = ColliderBody::Pairing::LARGE;
        large.push_back(b);
        continue;
      }
      b->pairing = ColliderBody::Pairing::TIERED;
      int t = 0;
      while (t < kTiers - 1 && size > PairCell(t)) ++t;
      tiers[t].members.push_back(b);
    }
    for (int t = 0; t < kTiers; ++t) tiers[t].Build(PairCell(t));
    // Without branches: whether two boxes meet is as good as a coin toss in a crowd.
    auto meet = [](const Tier& a, uint32_t i, const Tier& b, uint32_t j) {
      return (a.minX[i] <= b.maxX[j] + kSpare) & (b.minX[j] <= a.maxX[i] + kSpare) & (a.minY[i] <= b.maxY[j] + kSpare) &
             (b.minY[j] <= a.maxY[i] + kSpare);
    };
    static constexpr int kAhead[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (Tier& t : tiers)
      for (int y = 0; y < t.h; ++y)
        for (int x = 0; x < t.w; ++x) {
          const size_t c = static_cast<size_t>(y) * t.w + x;
          const uint32_t b0 = t.start[c], b1 = t.start[c + 1];
          if (b0 == b1) continue;
          for (uint32_t i = b0; i < b1; ++i)
            for (uint32_t j = i + 1; j < b1; ++j)
              if (meet(t, i, t, j)) visit(t, i, t, j);
          for (const auto& d : kAhead) {
            const int nx = x + d[0], ny = y + d[1];
            if (nx < 0 || nx >= t.w || ny >= t.h) continue;
            const size_t o = static_cast<size_t>(ny) * t.w + nx;
            const uint32_t o0 = t.start[o], o1 = t.start[o + 1];
            for (uint32_t i = b0; i < b1; ++i)
              for (uint32_t j = o0; j < o1; ++j)
                if (meet(t, i, t, j)) visit(t, i, t, j);
          }
        }
    for (int k = 1; k < kTiers; ++k)
      for (int f = 0; f < k; ++f) {
        const Tier& coarse = tiers[k];
        const Tier& fine = tiers[f];
        if (fine.w == 0) continue;
        const float grow = fine.cell / 2 + kSpare;
        for (uint32_t i = 0; i < coarse.body.size(); ++i) {
          const int x0 = fine.CellX(coarse.minX[i] - grow), x1 = fine.CellX(coarse.maxX[i] + grow);
          const int y0 = fine.CellY(coarse.minY[i] - grow), y1 = fine.CellY(coarse.maxY[i] + grow);
          for (int y = y0; y <= y1; ++y) {
            const size_t row = static_cast<size_t>(y) * fine.w;
            for (uint32_t j = fine.start[row + x0]; j < fine.start[row + x1 + 1]; ++j)
              if (meet(coarse, i, fine, j)) visit(coarse, i, fine, j);
          }
        }
      }
  }
};

// ---------------------------------------------------------------- Collider2D

void Collider2D::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  auto it = f.find("shape");
  if (it != f.end()) {
    if (it->is_string()) {
      std::string s = it->get<std::string>();
      if (s == "Box" || s == "BOX") shape = Shapes::BOX;
      else if (s == "Circle" || s == "CIRCLE") shape = Shapes::CIRCLE;
      else Log::Warning("Collider2D shape " + s + " is unknown; using a circle");
    } else if (it->is_number_integer()) {
      // An integer other than 1 means a circle.
      shape = it->get<int>() == 1 ? Shapes::BOX : Shapes::CIRCLE;
    }
  }
  radius = JsonGet<float>(f, "radius", radius);
  if (auto s = f.find("size"); s != f.end() && s->is_array() && s->size() >= 2)
    size = {(*s)[0].get<float>(), (*s)[1].get<float>()};
  if (auto o = f.find("offset"); o != f.end() && o->is_array() && o->size() >= 2)
    offset = {(*o)[0].get<float>(), (*o)[1].get<float>()};
  // Queries shift 1u by the layer, which is defined only for 0 to 31; a layer of 40 becomes 31.
  layer = std::clamp(JsonGet<int>(f, "layer", layer), 0, 31);
}

void Collider2D::OnEnable() {
  if (Physics2D* p = Physics2D::Of(GetScene())) p->Add(this);
}

void Collider2D::OnDisable() {
  // Looks up the physics directly instead of through Physics2D::Of, so disabling a collider never
  // creates a world.
  if (auto* p = dynamic_cast<Physics2D*>(GetScene().Physics())) p->Remove(this);
}

void Collider2D::OnDestroy() {
  if (auto* p = dynamic_cast<Physics2D*>(GetScene().Physics())) p->Remove(this);
}

float Collider2D::WorldRadius() const {
  const Vec3 s = GetNode().LossyScale();
  return radius * ScaleFactor({s.x, s.y});
}

Vec2 Collider2D::WorldCenter() const {
  const Vec3 s = GetNode().LossyScale();
  const float rot = GetNode().Rotation() * kDeg2Rad;
  // Scale applies before rotation. Offset (1, 0) at scale 2 is (2, 0), and a 90 degree turn makes
  // it (0, 2).
  const Vec2 o{offset.x * s.x, offset.y * s.y};
  const float c = std::cos(rot), sn = std::sin(rot);
  return GetNode().Position2D() + Vec2{o.x * c - o.y * sn, o.x * sn + o.y * c};
}

Rect Collider2D::Bounds() const {
  const Vec2 c = WorldCenter();
  if (shape == Shapes::CIRCLE) {
    const float r = WorldRadius();
    return {c.x - r, c.y - r, 2 * r, 2 * r};
  }
  const Vec3 s = GetNode().LossyScale();
  const float hw = std::fabs(size.x * s.x) / 2, hh = std::fabs(size.y * s.y) / 2;
  const float rot = GetNode().Rotation() * kDeg2Rad;
  const float c2 = std::fabs(std::cos(rot)), s2 = std::fabs(std::sin(rot));
  // Projects the rotated half sizes onto the world axes. Half sizes 2 and 1 at 90 degrees give ex
  // = 1 and ey = 2.
  const float ex = hw * c2 + hh * s2, ey = hw * s2 + hh * c2;
  return {c.x - ex, c.y - ey, 2 * ex, 2 * ey};
}

void Collider2D::Refresh() {
  if (!body) return;
  if (auto* p = dynamic_cast<Physics2D*>(GetScene().Physics())) p->BuildShape(this);
}

// ---------------------------------------------------------------- Physics2D

Physics2D::Physics2D() : grid(std::make_unique<Grid>()), live(std::make_unique<PairTable>()) {
  grid->everyone = &colliders;
}

Physics2D::~Physics2D() {
  // Colliders that outlive the world must not point into it.
  for (Collider2D* c : colliders) {
    c->body = nullptr;
    c->queued = false;
    --c->GetNode().physicsBodies;
    c->GetNode().physicsQueued = false;
  }
}

Physics2D* Physics2D::Of(Scene& scene) {
  if (!scene.Physics()) scene.SetPhysics(std::make_unique<Physics2D>());
  // Null when the scene already has a physics system of another type.
  return dynamic_cast<Physics2D*>(scene.Physics());
}

void Physics2D::Add(Collider2D* c) {
  if (c->body) return;
  if (c->id == 0) c->id = ++nextId;
  ColliderBody* b;
  if (freeBodies.empty()) {
    b = &bodyStore.emplace_back();
  } else {
    b = freeBodies.back();
    freeBodies.pop_back();
    b->Reset();
  }
  b->c = c;
  b->id = c->id;
  c->body = b;
  ++c->GetNode().physicsBodies;
  c->GetNode().physicsQueued = false;  // the new body is not queued
  c->syncedPosition = c->GetNode().Position2D();
  c->syncedRotation = c->GetNode().Rotation();
  BuildShape(c);
  colliders.push_back(c);
}

void Physics2D::BuildShape(Collider2D* c) {
  ColliderBody& b = *c->body;
  if (c->pairs > 0) EndPairsOf(c);
  const Vec3 s3 = c->GetNode().LossyScale();
  const Vec2 s{s3.x, s3.y};
  c->syncedScale = s;
  const Vec2 off{c->offset.x * s.x, c->offset.y * s.y};
  b.isCircle = c->shape == Collider2D::Shapes::CIRCLE;
  if (b.isCircle) {
    b.circle.m_radius = std::max(0.001f, c->radius * ScaleFactor(s));
    b.circle.m_p = B2(off);
    b.radius = b.circle.m_radius;
  } else {
    const float hw = std::max(0.001f, std::fabs(c->size.x * s.x) / 2);
    const float hh = std::max(0.001f, std::fabs(c->size.y * s.y) / 2);
    b.box.SetAsBox(hw, hh, B2(off), 0);
  }
  Place(b, c->syncedPosition, c->syncedRotation);
}

void Physics2D::Place(ColliderBody& b, Vec2 position, float rotationDegrees) {
  b.xf.p = B2(position);
  if (!(rotationDegrees == b.rotation)) {
    b.xf.q.Set(rotationDegrees * kDeg2Rad);
    b.rotation = rotationDegrees;
  }
  if (b.isCircle) {
    // As b2CircleShape::ComputeAABB.
    b.center = b2Mul(b.xf, b.circle.m_p);
    const float r = b.circle.m_radius;
    b.minX = b.center.x - r;
    b.minY = b.center.y - r;
    b.maxX = b.center.x + r;
    b.maxY = b.center.y + r;
  } else {
    b2AABB box;
    b.box.ComputeAABB(&box, b.xf, 0);
    b.minX = box.lowerBound.x;
    b.minY = box.lowerBound.y;
    b.maxX = box.upperBound.x;
    b.maxY = box.upperBound.y;
  }
  b.finite = std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) && std::isfinite(b.maxY);
  grid->Update(b);
}

void Physics2D::Remove(Collider2D* c) {
  if (!c->body) return;
  if (c->pairs > 0) EndPairsOf(c);
  grid->Erase(*c->body);
  c->body->c = nullptr;
  freeBodies.push_back(c->body);
  c->body = nullptr;
  --c->GetNode().physicsBodies;
  c->GetNode().physicsQueued = false;  // it may have been the one queued
  if (c->queued) {
    c->queued = false;
    moved.erase(std::find(moved.begin(), moved.end(), c));
  }
  colliders.erase(std::remove(colliders.begin(), colliders.end(), c), colliders.end());
}

void Physics2D::OnNodeDestroyed(Node* node) {
  // Every collider of the node, also one already flagged as destroyed.
  for (auto& comp : node->Components())
    if (comp->Is<Collider2D>()) Remove(static_cast<Collider2D*>(comp.get()));
}

void Physics2D::Sync(Collider2D* c) {
  Node& n = c->GetNode();
  const Vec3 s3 = n.LossyScale();
  const Vec2 s{s3.x, s3.y};
  const Vec2 p = n.Position2D();
  const float rot = n.Rotation();
  if (!(s == c->syncedScale)) {
    c->syncedPosition = p;
    c->syncedRotation = rot;
    BuildShape(c);
    return;
  }
  if (p == c->syncedPosition && rot == c->syncedRotation) return;
  c->syncedPosition = p;
  c->syncedRotation = rot;
  Place(*c->body, p, rot);
}

void Physics2D::OnNodeMoved(Node* node) {
  for (auto& comp : node->Components()) {
    if (!comp->Is<Collider2D>()) continue;
    auto* c = static_cast<Collider2D*>(comp.get());
    if (!c->body || c->queued) continue;
    c->queued = true;
    moved.push_back(c);
  }
  node->physicsQueued = true;
}

void Physics2D::SyncMoved() {
  if (moved.empty()) return;
  syncing.swap(moved);
  for (Collider2D* c : syncing) {
    c->queued = false;
    c->GetNode().physicsQueued = false;
    if (c->body) Sync(c);
  }
  syncing.clear();
}

void Physics2D::FindPairs() {
  ++pass;
  fresh.clear();
  // For two bodies whose bounds meet; the overlap test takes the older one first, as every
  // test of a pair does (the sums can round differently the other way round).
  auto overlapping = [&](ColliderBody& older, ColliderBody& newer) {
    if (const uint32_t* at = live->Find(older.id, newer.id)) {
      seen[*at] = pass;
      return;
    }
    fresh.push_back({PairKey{older.id, newer.id}, older.c, newer.c});
  };
  auto touch = [&](ColliderBody& x, ColliderBody& y) {
    ColliderBody& older = x.id < y.id ? x : y;
    ColliderBody& newer = x.id < y.id ? y : x;
    if (BodiesOverlap(older, newer)) overlapping(older, newer);
  };
  grid->ForEachCloseTieredPair([&](const Grid::Tier& a, uint32_t i, const Grid::Tier& b, uint32_t j) {
    // Two circles are tested on the tiers' copies of their centres and radii.
    if (a.circle[i] & b.circle[j]) {
      const bool aOlder = a.id[i] < b.id[j];
      const Grid::Tier& o = aOlder ? a : b;
      const Grid::Tier& w = aOlder ? b : a;
      const uint32_t oi = aOlder ? i : j, wi = aOlder ? j : i;
      if (CirclesOverlap({o.cx[oi], o.cy[oi]}, o.r[oi], {w.cx[wi], w.cy[wi]}, w.r[wi]))
        overlapping(*o.body[oi], *w.body[wi]);
      return;
    }
    touch(*a.body[i], *b.body[j]);
  });
  // Each large body against everything near it; a pair of two large bodies is taken by the
  // older one.
  for (ColliderBody* big : grid->large) {
    const float x0 = big->minX - kSpare, y0 = big->minY - kSpare, x1 = big->maxX + kSpare, y1 = big->maxY + kSpare;
    grid->ForEachNear(x0, y0, x1, y1, [&](const Grid::Entry& e) {
      if (e.body == big || e.minX > x1 || e.maxX < x0 || e.minY > y1 || e.maxY < y0) return;
      const ColliderBody::Pairing other = e.body->pairing;
      if (other == ColliderBody::Pairing::TIERED || (other == ColliderBody::Pairing::LARGE && e.id > big->id))
        touch(*big, *e.body);
    });
  }
  // Pairs no longer touching end in the order they began.
  for (size_t i = 0; i < contacts.size(); ++i)
    if (!contacts[i].ended && seen[i] != pass) EndPair(contacts[i]);
  std::sort(fresh.begin(), fresh.end(), [](const NewPair& x, const NewPair& y) {
    return x.key.a != y.key.a ? x.key.a < y.key.a : x.key.b < y.key.b;
  });
  for (const NewPair& p : fresh) Began(p.a, p.b);
}

void Physics2D::Began(Collider2D* a, Collider2D* b) {
  // a is the older side (FindPairs hands each new pair over once).
  const PairKey key{a->id, b->id};
  live->Insert(a->id, b->id, static_cast<uint32_t>(contacts.size()));
  ++touching;
  contacts.push_back({key, a, b, true, false});
  seen.push_back(pass);
  ++a->pairs;
  ++b->pairs;
}

void Physics2D::EndPairsOf(Collider2D* c) {
  for (size_t i = 0; i < contacts.size() && c->pairs > 0; ++i) {
    Contact& ct = contacts[i];
    if (!ct.ended && (ct.key.a == c->id || ct.key.b == c->id)) EndPair(ct);
  }
}

void Physics2D::EndPair(Contact& ct) {
  ct.ended = true;
  ct.endedIn = round;
  ++endedCount;
  --touching;
  live->Erase(ct.key.a, ct.key.b);
  exits.push_back({Ref<Collider2D>(ct.a), Ref<Collider2D>(ct.b)});
  --ct.a->pairs;
  --ct.b->pairs;
}

void Physics2D::Compact() {
  if (endedCount == 0 || endedCount * 4 < contacts.size()) return;
  endedCount = 0;
  size_t kept = 0;
  for (size_t i = 0; i < contacts.size(); ++i) {
    if (contacts[i].ended) continue;
    if (kept != i) {
      contacts[kept] = std::move(contacts[i]);
      seen[kept] = seen[i];
      *live->Find(contacts[kept].key.a, contacts[kept].key.b) = static_cast<uint32_t>(kept);
    }
    ++kept;
  }
  contacts.resize(kept);
  seen.resize(kept);
}

void Physics2D::Deliver(int kind, Collider2D* to, Collider2D* other) {
  if (!to) return;
  Node& n = to->GetNode();
  if (n.IsDestroyed()) return;
  if (to->receiversVersion != n.ComponentsVersion()) {
    to->receivers.clear();
    for (auto& comp : n.Components())
      if (comp->HasPhase(Component::TRIGGER_PHASE)) to->receivers.push_back(comp.get());
    to->receiversVersion = n.ComponentsVersion();
  }
  // Handlers may add or remove components: those of the node as the delivery starts hear it
  // (a removed one is still in memory until the scene's flush, and is skipped as destroyed),
  // and the list is not rebuilt until the next delivery to this collider.
  for (size_t i = 0; i < to->receivers.size(); ++i) {
    Component* comp = to->receivers[i];
    if (comp->IsDestroyed() || !comp->IsActiveAndEnabled()) continue;
    if (kind == 0) comp->OnTriggerEnter(other);
    else if (kind == 1) comp->OnTriggerStay(other);
    else comp->OnTriggerExit(other);
  }
}

void Physics2D::Step(double) {
  for (size_t i = 0; i < colliders.size();) {
    Collider2D* c = colliders[i];
    if (c->GetNode().IsDestroyed()) Remove(c);  // drops it from the list
    if (i < colliders.size() && colliders[i] == c) ++i;
  }
  SyncMoved();
  FindPairs();

  // Exit first (a pair can end and the collider go away), then Enter and Stay.
  delivering.swap(exits);
  for (auto& e : delivering) {
    Collider2D* a = e.a.GetEvenIfDestroyed();
    Collider2D* b = e.b.GetEvenIfDestroyed();
    Deliver(2, e.a.Get(), b);
    Deliver(2, e.b.Get(), a);
  }
  delivering.clear();
  Compact();
  // Every pair touching now is delivered, also one a handler ends on the way (its exit
  // follows next step); pairs ended before this round are not. Handlers cannot begin pairs:
  // only the step does.
  ++round;
  const size_t n = contacts.size();
  for (size_t i = 0; i < n; ++i) {
    if (contacts[i].ended && contacts[i].endedIn != round) continue;
    Collider2D* a = contacts[i].a;
    Collider2D* b = contacts[i].b;
    if (a->GetNode().IsDestroyed() || b->GetNode().IsDestroyed()) continue;
    const int kind = contacts[i].fresh ? 0 : 1;
    Deliver(kind, a, b);
    // The first handler may have destroyed the other side.
    if (!a->GetNode().IsDestroyed() && !b->GetNode().IsDestroyed()) Deliver(kind, b, a);
  }
  for (auto& ct : contacts) ct.fresh = false;
}

template <class Pred, class Sink>
void Physics2D::QueryEach(Vec2 center, float reach, uint32_t mask, Pred overlaps, Sink sink) {
  SyncMoved();
  const float x0 = center.x - reach - kSpare, y0 = center.y - reach - kSpare;
  const float x1 = center.x + reach + kSpare, y1 = center.y + reach + kSpare;
  grid->ForEachNear(x0, y0, x1, y1, [&](const Grid::Entry& e) {
    if (e.minX > x1 || e.maxX < x0 || e.minY > y1 || e.maxY < y0) return;
    const ColliderBody& b = *e.body;
    if (!b.finite) return;  // nowhere: Box2D's tests would not say no to it
    Collider2D* c = b.c;
    if (c->GetNode().IsDestroyed() || !(mask & (1u << c->layer))) return;
    if (!overlaps(b)) return;
    sink(c, Vec2::Distance(c->WorldCenter(), center));
  });
}

template <class Pred>
std::vector<Collider2D*> Physics2D::Query(Vec2 center, float reach, uint32_t mask, Pred overlaps) {
  hits.clear();
  QueryEach(center, reach, mask, overlaps, [&](Collider2D* c, float d) { hits.push_back({c, d}); });
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.d != b.d ? a.d < b.d : a.c->id < b.c->id; });
  std::vector<Collider2D*> out;
  out.reserve(hits.size());
  for (auto& h : hits) out.push_back(h.c);
  return out;
}

namespace {
// What a circle probe at `center` overlaps, as OverlapCircle tests it.
struct CircleProbe {
  b2CircleShape probe;
  b2Transform xf;
  b2Vec2 probeCenter;
  CircleProbe(Vec2 center, float radius) : xf(B2(center), b2Rot(0)) {
    probe.m_radius = std::max(0.0f, radius);
    probeCenter = b2Mul(xf, probe.m_p);
  }
  bool operator()(const ColliderBody& b) const {
    if (b.isCircle) return CirclesOverlap(probeCenter, probe.m_radius, b.center, b.circle.m_radius);
    return b2TestOverlap(&probe, 0, &b.Shape(), 0, xf, b.xf);
  }
};
}  // namespace

std::vector<Collider2D*> Physics2D::OverlapCircle(Vec2 center, float radius, uint32_t mask) {
  return Query(center, radius, mask, CircleProbe(center, radius));
}

Collider2D* Physics2D::FirstInCircle(Vec2 center, float radius, const std::function<bool(Collider2D*)>& accept,
                                     uint32_t mask) {
  Collider2D* best = nullptr;
  float bestD = 0;
  QueryEach(center, radius, mask, CircleProbe(center, radius), [&](Collider2D* c, float d) {
    // Only a collider that would come before the best so far is asked.
    if (best && (d > bestD || (d == bestD && c->id > best->id))) return;
    if (!accept(c)) return;
    best = c;
    bestD = d;
  });
  return best;
}

std::vector<Collider2D*> Physics2D::OverlapBox(Vec2 center, Vec2 size, float angleDegrees, uint32_t mask) {
  b2PolygonShape probe;
  const float hw = std::max(0.001f, std::fabs(size.x) / 2), hh = std::max(0.001f, std::fabs(size.y) / 2);
  probe.SetAsBox(hw, hh);
  b2Transform xf(B2(center), b2Rot(angleDegrees * kDeg2Rad));
  // The probe's rounded corners reach the polygon skin beyond the box.
  const float reach = std::sqrt(hw * hw + hh * hh) + probe.m_radius;
  return Query(center, reach, mask,
               [&](const ColliderBody& b) { return b2TestOverlap(&probe, 0, &b.Shape(), 0, xf, b.xf); });
}

std::vector<RaycastHit2D> Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t mask) {
  std::vector<RaycastHit2D> out;
  const Vec2 dir = direction.Normalized();
  if (dir.SqrMagnitude() == 0 || !(distance > 0)) return out;
  SyncMoved();
  b2RayCastInput input;
  input.p1 = B2(origin);
  input.p2 = B2(origin + dir * distance);
  input.maxFraction = 1.0f;
  const float lo[2] = {std::min(input.p1.x, input.p2.x), std::min(input.p1.y, input.p2.y)};
  const float hi[2] = {std::max(input.p1.x, input.p2.x), std::max(input.p1.y, input.p2.y)};
  std::vector<RaycastHit2D> found;
  grid->ForEachNear(lo[0], lo[1], hi[0], hi[1], [&](const Grid::Entry& e) {
    if (e.minX > hi[0] + kSpare || e.maxX < lo[0] - kSpare || e.minY > hi[1] + kSpare || e.maxY < lo[1] - kSpare)
      return;
    const ColliderBody& b = *e.body;
    if (!b.finite) return;  // nowhere: Box2D's tests would not say no to it
    Collider2D* c = b.c;
    if (c->GetNode().IsDestroyed() || !(mask & (1u << c->layer))) return;
    b2RayCastOutput hit;
    if (!b.Shape().RayCast(&hit, input, b.xf, 0)) return;
    const float f = hit.fraction;
    const b2Vec2 point = (1.0f - f) * input.p1 + f * input.p2;
    found.push_back({c, V2(point), V2(hit.normal), f * distance});
  });
  std::sort(found.begin(), found.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.collider->id < b.collider->id;
  });
  for (auto& h : found) out.push_back(h);
  return out;
}

}  // namespace ev
