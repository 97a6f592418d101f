#include "engine/physics2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/asset_database.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/scene.h"

namespace ev {

EV_REGISTER_COMPONENT(Collider2D, "Collider2D");

namespace {
b2Vec2 B2(Vec2 v) { return {v.x, v.y}; }
Vec2 V2(b2Vec2 v) { return {v.x, v.y}; }
Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }
float ScaleFactor(Vec2 s) { return std::max(std::fabs(s.x), std::fabs(s.y)); }
}  // namespace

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
      shape = it->get<int>() == 1 ? Shapes::BOX : Shapes::CIRCLE;
    }
  }
  radius = JsonGet<float>(f, "radius", radius);
  if (auto s = f.find("size"); s != f.end() && s->is_array() && s->size() >= 2)
    size = {(*s)[0].get<float>(), (*s)[1].get<float>()};
  if (auto o = f.find("offset"); o != f.end() && o->is_array() && o->size() >= 2)
    offset = {(*o)[0].get<float>(), (*o)[1].get<float>()};
  layer = std::clamp(JsonGet<int>(f, "layer", layer), 0, 31);
}

void Collider2D::OnEnable() {
  if (Physics2D* p = Physics2D::Of(GetScene())) p->Add(this);
}

void Collider2D::OnDisable() {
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
  const float ex = hw * c2 + hh * s2, ey = hw * s2 + hh * c2;
  return {c.x - ex, c.y - ey, 2 * ex, 2 * ey};
}

void Collider2D::Refresh() {
  if (!body) return;
  if (auto* p = dynamic_cast<Physics2D*>(GetScene().Physics())) p->BuildFixture(this);
}

// ---------------------------------------------------------------- contact listener

class Physics2D::Listener : public b2ContactListener {
 public:
  explicit Listener(Physics2D& p) : physics(p) {}
  void BeginContact(b2Contact* c) override {
    physics.Began(ColliderOf(c->GetFixtureA()), ColliderOf(c->GetFixtureB()));
  }
  void EndContact(b2Contact* c) override { physics.Ended(ColliderOf(c->GetFixtureA()), ColliderOf(c->GetFixtureB())); }

 private:
  Physics2D& physics;
};

// ---------------------------------------------------------------- Physics2D

Physics2D::Physics2D() : world(std::make_unique<b2World>(b2Vec2(0, 0))), listener(std::make_unique<Listener>(*this)) {
  world->SetContactListener(listener.get());
  world->SetAllowSleeping(false);
}

Physics2D::~Physics2D() {
  // Colliders that outlive the world must not point into it.
  for (Collider2D* c : colliders) {
    c->body = nullptr;
    c->fixture = nullptr;
    c->queued = false;
    --c->GetNode().physicsBodies;
  }
  world->SetContactListener(nullptr);
}

Physics2D* Physics2D::Of(Scene& scene) {
  if (!scene.Physics()) scene.SetPhysics(std::make_unique<Physics2D>());
  return dynamic_cast<Physics2D*>(scene.Physics());
}

void Physics2D::Add(Collider2D* c) {
  if (c->body) return;
  if (c->id == 0) c->id = ++nextId;
  b2BodyDef def;
  def.type = b2_dynamicBody;  // see the header: only dynamic bodies are paired
  def.gravityScale = 0;
  def.fixedRotation = true;
  def.allowSleep = false;
  const Vec2 p = c->GetNode().Position2D();
  def.position = B2(p);
  def.angle = c->GetNode().Rotation() * kDeg2Rad;
  def.userData.pointer = reinterpret_cast<uintptr_t>(c);
  c->body = world->CreateBody(&def);
  c->addOrder = ++nextAddOrder;
  ++c->GetNode().physicsBodies;
  c->syncedPosition = p;
  c->syncedRotation = c->GetNode().Rotation();
  BuildFixture(c);
  colliders.push_back(c);
}

void Physics2D::BuildFixture(Collider2D* c) {
  if (c->fixture) {
    c->body->DestroyFixture(c->fixture);  // ends its contacts (EndContact fires)
    c->fixture = nullptr;
  }
  const Vec3 s3 = c->GetNode().LossyScale();
  const Vec2 s{s3.x, s3.y};
  c->syncedScale = s;
  b2FixtureDef fd;
  fd.isSensor = true;
  fd.density = 0;
  fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
  fd.filter.categoryBits = static_cast<uint16_t>(1u << (c->layer % 16));
  b2CircleShape circle;
  b2PolygonShape box;
  const Vec2 off{c->offset.x * s.x, c->offset.y * s.y};
  if (c->shape == Collider2D::Shapes::CIRCLE) {
    circle.m_radius = std::max(0.001f, c->radius * ScaleFactor(s));
    circle.m_p = B2(off);
    fd.shape = &circle;
  } else {
    const float hw = std::max(0.001f, std::fabs(c->size.x * s.x) / 2);
    const float hh = std::max(0.001f, std::fabs(c->size.y * s.y) / 2);
    box.SetAsBox(hw, hh, B2(off), 0);
    fd.shape = &box;
  }
  c->fixture = c->body->CreateFixture(&fd);
}

void Physics2D::Remove(Collider2D* c) {
  if (!c->body) return;
  world->DestroyBody(c->body);  // EndContact for its touching pairs
  c->body = nullptr;
  c->fixture = nullptr;
  --c->GetNode().physicsBodies;
  if (c->queued) {
    c->queued = false;
    moved.erase(std::find(moved.begin(), moved.end(), c));
  }
  colliders.erase(std::remove(colliders.begin(), colliders.end(), c), colliders.end());
  // Pairs that never reported an end (not touching any more in Box2D's view) go too.
  for (size_t i = 0; i < contacts.size() && c->pairs > 0; ++i) {
    Contact& ct = contacts[i];
    if (!ct.ended && (ct.key.a == c->id || ct.key.b == c->id)) EndPair(ct);
  }
}

void Physics2D::OnNodeDestroyed(Node* node) {
  for (Collider2D* c : node->GetComponents<Collider2D>()) Remove(c);
  // GetComponents skips components already flagged as destroyed; catch those too.
  for (auto& comp : node->Components())
    if (auto* c = dynamic_cast<Collider2D*>(comp.get())) Remove(c);
}

void Physics2D::Sync(Collider2D* c) {
  Node& n = c->GetNode();
  const Vec3 s3 = n.LossyScale();
  const Vec2 s{s3.x, s3.y};
  if (!(s == c->syncedScale)) BuildFixture(c);
  const Vec2 p = n.Position2D();
  const float rot = n.Rotation();
  if (p == c->syncedPosition && rot == c->syncedRotation) return;
  c->syncedPosition = p;
  c->syncedRotation = rot;
  c->body->SetTransform(B2(p), rot * kDeg2Rad);
}

void Physics2D::OnNodeMoved(Node* node) {
  for (auto& comp : node->Components()) {
    if (!comp->Is<Collider2D>()) continue;
    auto* c = static_cast<Collider2D*>(comp.get());
    if (!c->body || c->queued) continue;
    c->queued = true;
    moved.push_back(c);
  }
}

void Physics2D::SyncMoved() {
  if (moved.empty()) return;
  syncing.swap(moved);
  std::sort(syncing.begin(), syncing.end(), [](const Collider2D* a, const Collider2D* b) { return a->addOrder < b->addOrder; });
  for (Collider2D* c : syncing) {
    c->queued = false;
    if (c->body) Sync(c);
  }
  syncing.clear();
}

void Physics2D::Began(Collider2D* a, Collider2D* b) {
  if (!a || !b) return;
  PairKey key{std::min(a->id, b->id), std::max(a->id, b->id)};
  if (!live.try_emplace(key, contacts.size()).second) return;
  contacts.push_back({key, Ref<Collider2D>(a), Ref<Collider2D>(b), true});
  ++a->pairs;
  ++b->pairs;
}

void Physics2D::Ended(Collider2D* a, Collider2D* b) {
  if (!a || !b) return;
  auto it = live.find(PairKey{std::min(a->id, b->id), std::max(a->id, b->id)});
  if (it != live.end()) EndPair(contacts[it->second]);
}

void Physics2D::EndPair(Contact& ct) {
  ct.ended = true;
  ++endedCount;
  live.erase(ct.key);
  exits.push_back({ct.a, ct.b});
  if (Collider2D* a = ct.a.GetEvenIfDestroyed()) --a->pairs;
  if (Collider2D* b = ct.b.GetEvenIfDestroyed()) --b->pairs;
}

void Physics2D::Compact() {
  if (endedCount == 0) return;
  endedCount = 0;
  contacts.erase(std::remove_if(contacts.begin(), contacts.end(), [](const Contact& ct) { return ct.ended; }),
                 contacts.end());
  for (size_t i = 0; i < contacts.size(); ++i) live.find(contacts[i].key)->second = i;
}

void Physics2D::Deliver(int kind, Collider2D* to, Collider2D* other) {
  if (!to) return;
  Node& n = to->GetNode();
  if (n.IsDestroyed()) return;
  // A snapshot: handlers may add or remove components.
  const size_t from = targets.size();
  for (auto& comp : n.Components())
    if (!comp->IsDestroyed() && comp->HasPhase(Component::TRIGGER_PHASE)) targets.push_back(comp.get());
  for (size_t i = from; i < targets.size(); ++i) {
    Component* comp = targets[i];
    if (comp->IsDestroyed() || !comp->IsActiveAndEnabled()) continue;
    if (kind == 0) comp->OnTriggerEnter(other);
    else if (kind == 1) comp->OnTriggerStay(other);
    else comp->OnTriggerExit(other);
  }
  targets.resize(from);
}

void Physics2D::Step(double) {
  for (size_t i = 0; i < colliders.size();) {
    Collider2D* c = colliders[i];
    if (c->GetNode().IsDestroyed()) Remove(c);  // drops it from the list
    if (i < colliders.size() && colliders[i] == c) ++i;
  }
  SyncMoved();
  world->Step(0.0f, 1, 1);  // zero time: broad phase and contacts only, no integration

  // Exit first (a pair can end and the collider go away), then Enter and Stay.
  delivering.swap(exits);
  for (auto& e : delivering) {
    Collider2D* a = e.a.GetEvenIfDestroyed();
    Collider2D* b = e.b.GetEvenIfDestroyed();
    Deliver(2, e.a.Get(), b);
    Deliver(2, e.b.Get(), a);
  }
  delivering.clear();
  Compact();  // pairs ended up to here are not delivered as touching
  // Every pair touching now is delivered, also one a handler ends on the way (its exit
  // follows next step). Handlers cannot begin pairs: only the world's step does.
  const size_t n = contacts.size();
  for (size_t i = 0; i < n; ++i) {
    Collider2D* a = contacts[i].a.Get();
    Collider2D* b = contacts[i].b.Get();
    if (!a || !b) continue;
    const int kind = contacts[i].fresh ? 0 : 1;
    Deliver(kind, a, b);
    // The first handler may have destroyed the other side.
    if ((a = contacts[i].a.Get()) && (b = contacts[i].b.Get())) Deliver(kind, b, a);
  }
  for (auto& ct : contacts) ct.fresh = false;
}

template <class Pred>
std::vector<Collider2D*> Physics2D::Query(Vec2 center, float reach, uint32_t mask, Pred overlaps) {
  SyncMoved();
  struct Cb : b2QueryCallback {
    std::vector<b2Fixture*>* found;
    bool ReportFixture(b2Fixture* f) override {
      found->push_back(f);
      return true;
    }
  } cb;
  found.clear();
  hits.clear();
  cb.found = &found;
  b2AABB box;
  box.lowerBound = B2(center - Vec2{reach, reach});
  box.upperBound = B2(center + Vec2{reach, reach});
  world->QueryAABB(&cb, box);
  for (b2Fixture* f : found) {
    Collider2D* c = ColliderOf(f);
    if (!c || c->GetNode().IsDestroyed() || !(mask & (1u << c->layer))) continue;
    if (!overlaps(f)) continue;
    hits.push_back({c, Vec2::Distance(c->WorldCenter(), center)});
  }
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.d != b.d ? a.d < b.d : a.c->id < b.c->id; });
  std::vector<Collider2D*> out;
  out.reserve(hits.size());
  for (auto& h : hits) out.push_back(h.c);
  return out;
}

std::vector<Collider2D*> Physics2D::OverlapCircle(Vec2 center, float radius, uint32_t mask) {
  b2CircleShape probe;
  probe.m_radius = std::max(0.0f, radius);
  b2Transform xf(B2(center), b2Rot(0));
  return Query(center, radius, mask, [&](b2Fixture* f) {
    return b2TestOverlap(&probe, 0, f->GetShape(), 0, xf, f->GetBody()->GetTransform());
  });
}

std::vector<Collider2D*> Physics2D::OverlapBox(Vec2 center, Vec2 size, float angleDegrees, uint32_t mask) {
  b2PolygonShape probe;
  const float hw = std::max(0.001f, std::fabs(size.x) / 2), hh = std::max(0.001f, std::fabs(size.y) / 2);
  probe.SetAsBox(hw, hh);
  b2Transform xf(B2(center), b2Rot(angleDegrees * kDeg2Rad));
  const float reach = std::sqrt(hw * hw + hh * hh);
  return Query(center, reach, mask, [&](b2Fixture* f) {
    return b2TestOverlap(&probe, 0, f->GetShape(), 0, xf, f->GetBody()->GetTransform());
  });
}

std::vector<RaycastHit2D> Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t mask) {
  std::vector<RaycastHit2D> out;
  const Vec2 dir = direction.Normalized();
  if (dir.SqrMagnitude() == 0 || !(distance > 0)) return out;
  SyncMoved();
  struct Cb : b2RayCastCallback {
    std::vector<RaycastHit2D> hits;
    float length = 0;
    uint32_t mask = 0;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
      Collider2D* c = ColliderOf(f);
      if (!c || c->GetNode().IsDestroyed() || !(mask & (1u << c->layer))) return -1;
      hits.push_back({c, V2(p), V2(n), fraction * length});
      return 1;  // keep going: every hit is wanted
    }
  } cb;
  cb.length = distance;
  cb.mask = mask;
  world->RayCast(&cb, B2(origin), B2(origin + dir * distance));
  std::sort(cb.hits.begin(), cb.hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.collider->id < b.collider->id;
  });
  // A body can report several fixtures; one hit per collider.
  for (auto& h : cb.hits)
    if (std::none_of(out.begin(), out.end(), [&](const RaycastHit2D& o) { return o.collider == h.collider; }))
      out.push_back(h);
  return out;
}

}  // namespace ev
