/*
 * Checks a parsed JSON record field by field and copies into the owner's variables only values of
 * the right kind and range. An owner starts at Root, gets a RecordFields view, and reads plain
 * fields from it or descends through Object and ForEach, which build further views with longer
 * paths. The typed reads share Field for the lookup. Refusals go through RecordFields::Problem,
 * which adds the path, to the one RecordReader, which counts and logs them. Views hold only
 * pointers to the reader and the JSON, so both must outlive them.
 */
#include "core/record_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/log.h"

namespace ev {

namespace {
// The root has an empty path, so its fields get no leading dot: "" and "Tier" give "Tier",
// "MetaData[2]" and "Tier" give "MetaData[2].Tier".
std::string Join(const std::string& path, std::string_view field) {
  if (path.empty()) return std::string(field);
  return path + "." + std::string(field);
}

const char* KindName(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "a list";
    case nlohmann::json::value_t::string: return "a text";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::binary: return "binary";
    case nlohmann::json::value_t::discarded: return "unreadable";
    // Signed, unsigned and floating values all end up here.
    default: return "a number";
  }
}

// 17 significant digits tell any two doubles apart, so a value just past a bound never prints the
// same as the bound. The price is text such as 0.10000000000000001 for 0.1.
std::string Number(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}
}  // namespace

// ------------------------------------------------------------------ RecordFields

RecordFields::RecordFields(RecordReader& r, const nlohmann::json* o, std::string p)
    : reader(&r), object(o && o->is_object() ? o : nullptr), path(std::move(p)) {}

// The copy shares the reader and the JSON object. As the name becomes part of the path, warnings
// about fields below it carry the name too.
RecordFields RecordFields::Named(const std::string& name) const {
  RecordFields named = *this;
  named.path += " (" + name + ")";
  return named;
}

const nlohmann::json& RecordFields::Json() const {
  static const nlohmann::json empty = nlohmann::json::object();
  return object ? *object : empty;
}

// A field stored as JSON null counts as present and gives a non-null pointer, so the typed reads
// refuse it by kind even when it is OPTIONAL.
const nlohmann::json* RecordFields::Raw(std::string_view field) const {
  if (!object) return nullptr;
  auto it = object->find(field);
  return it == object->end() ? nullptr : &*it;
}

void RecordFields::Problem(std::string_view field, const std::string& what) {
  reader->Problem(Join(path, field), what);
}

// An absent OPTIONAL field returns null without a warning. The reads turn both cases into false,
// so false alone does not tell whether a problem was counted.
const nlohmann::json* RecordFields::Field(std::string_view field, Presence p, const char* expected) {
  const nlohmann::json* v = Raw(field);
  if (!v) {
    if (p == Presence::REQUIRED) Problem(field, std::string("is missing (") + expected + " expected)");
    return nullptr;
  }
  return v;
}

bool RecordFields::Read(std::string_view field, std::string& out, Presence p) {
  const nlohmann::json* v = Field(field, p, "a text");
  if (!v) return false;
  if (!v->is_string()) {
    Problem(field, std::string("is ") + KindName(*v) + ", not a text");
    return false;
  }
  out = v->get<std::string>();
  return true;
}

bool RecordFields::Read(std::string_view field, bool& out, Presence p) {
  const nlohmann::json* v = Field(field, p, "a boolean");
  if (!v) return false;
  if (!v->is_boolean()) {
    Problem(field, std::string("is ") + KindName(*v) + ", not a boolean");
    return false;
  }
  out = v->get<bool>();
  return true;
}

bool RecordFields::Read(std::string_view field, double& out, double min, double max, Bounds b, Presence p) {
  const nlohmann::json* v = Field(field, p, "a number");
  if (!v) return false;
  if (!v->is_number()) {
    Problem(field, std::string("is ") + KindName(*v) + ", not a number");
    return false;
  }
  const double d = v->get<double>();
  // Must come before the range test: NaN compares false with both bounds and would pass as in
  // range.
  if (!std::isfinite(d)) {
    Problem(field, "is not a finite number");
    return false;
  }
  if (d < min || d > max) {
    if (b == Bounds::REJECT) {
      Problem(field, "is " + Number(d) + ", outside " + Number(min) + " .. " + Number(max) + "; not taken");
      return false;
    }
    // A clamped value is taken and gives true, yet still counts as a problem: with max 1000, a
    // stored 1500 sets out to 1000 and TakenWhole() becomes false.
    out = std::clamp(d, min, max);
    Problem(field, "is " + Number(d) + ", outside " + Number(min) + " .. " + Number(max) + "; set to " + Number(out));
    return true;
  }
  out = d;
  return true;
}

template <class I>
bool RecordFields::ReadInteger(std::string_view field, I& out, I min, I max, Bounds b, Presence p) {
  const nlohmann::json* v = Field(field, p, "a whole number");
  if (!v) return false;
  if (!v->is_number()) {
    Problem(field, std::string("is ") + KindName(*v) + ", not a number");
    return false;
  }
  // Compared as doubles before any conversion: an out-of-range float cast is undefined.
  double d;
  // is_number_integer() is also true for unsigned values, so unsigned is tested first; read as
  // int64_t, 2^63 would turn negative.
  if (v->is_number_unsigned()) d = static_cast<double>(v->get<uint64_t>());
  else if (v->is_number_integer()) d = static_cast<double>(v->get<int64_t>());
  else d = v->get<double>();
  // A float form with no fraction is accepted: 3.0 passes, 3.5 does not. Infinity equals its own
  // floor, hence the separate finite test.
  if (!std::isfinite(d) || d != std::floor(d)) {
    Problem(field, "is " + Number(d) + ", not a whole number");
    return false;
  }
  const double lo = static_cast<double>(min), hi = static_cast<double>(max);
  if (d < lo || d > hi) {
    if (b == Bounds::REJECT) {
      Problem(field, "is " + Number(d) + ", outside " + std::to_string(min) + " .. " + std::to_string(max) +
                         "; not taken");
      return false;
    }
    out = d < lo ? min : max;
    Problem(field, "is " + Number(d) + ", outside " + std::to_string(min) + " .. " + std::to_string(max) +
                       "; set to " + std::to_string(out));
    return true;
  }
  // Exact for the 32-bit range; for 64-bit the integer forms are read directly.
  if (v->is_number_integer() && !v->is_number_unsigned()) out = static_cast<I>(v->get<int64_t>());
  else if (v->is_number_unsigned()) out = static_cast<I>(v->get<uint64_t>());
  else out = static_cast<I>(d);
  return true;
}

bool RecordFields::Read(std::string_view field, int32_t& out, int32_t min, int32_t max, Bounds b, Presence p) {
  return ReadInteger<int32_t>(field, out, min, max, b, p);
}
bool RecordFields::Read(std::string_view field, int64_t& out, int64_t min, int64_t max, Bounds b, Presence p) {
  // Doubles cannot hold every 64-bit bound exactly; keep the checked range inside 2^63.
  constexpr int64_t kSafe = int64_t{1} << 62;
  // INT64_MAX becomes 2^63 as a double, so a stored 2^63 would pass the check and overflow the
  // cast. Wider bounds from the caller are therefore narrowed to 2^62 either way.
  return ReadInteger<int64_t>(field, out, std::max(min, -kSafe), std::min(max, kSafe), b, p);
}

bool RecordFields::Read(std::string_view field, std::vector<std::string>& out, Presence p) {
  const nlohmann::json* v = Field(field, p, "a list of texts");
  if (!v) return false;
  if (!v->is_array()) {
    Problem(field, std::string("is ") + KindName(*v) + ", not a list of texts");
    return false;
  }
  // Collected apart so that the list replaces the owner's default instead of adding to it. Later
  // texts move up: ["a", 5, "b"] gives "a", "b" and a warning for element [1]. An empty list
  // empties out and still returns true.
  std::vector<std::string> taken;
  for (size_t i = 0; i < v->size(); ++i) {
    const nlohmann::json& e = (*v)[i];
    if (e.is_string()) taken.push_back(e.get<std::string>());
    else Problem(std::string(field) + "[" + std::to_string(i) + "]", std::string("is ") + KindName(e) + ", not a text");
  }
  out = std::move(taken);
  return true;
}

std::optional<RecordFields> RecordFields::Object(std::string_view field, Presence p) {
  const nlohmann::json* v = Field(field, p, "an object");
  if (!v) return std::nullopt;
  if (!v->is_object()) {
    Problem(field, std::string("is ") + KindName(*v) + ", not an object");
    return std::nullopt;
  }
  return RecordFields(*reader, v, Join(path, field));
}

bool RecordFields::ForEach(std::string_view field, const std::function<void(RecordFields&)>& fn, Presence p) {
  const nlohmann::json* v = Field(field, p, "a list");
  if (!v) return false;
  if (!v->is_array()) {
    Problem(field, std::string("is ") + KindName(*v) + ", not a list");
    return false;
  }
  // The index in the path is the stored position, skipped elements included. True means only that
  // the field was a list; fn may not have run at all.
  for (size_t i = 0; i < v->size(); ++i) {
    const nlohmann::json& e = (*v)[i];
    const std::string where = std::string(field) + "[" + std::to_string(i) + "]";
    if (!e.is_object()) {
      Problem(where, std::string("is ") + KindName(e) + ", not an object; left out");
      continue;
    }
    // Lives for one call of fn; a callback that wants to keep the view must copy it.
    RecordFields entry(*reader, &e, Join(path, where));
    fn(entry);
  }
  return true;
}

// Looks at this object's own names only. Nested objects need their own call.
void RecordFields::OnlyKnown(std::initializer_list<std::string_view> known) {
  if (!object || known.size() == 0) return;
  for (auto it = object->begin(); it != object->end(); ++it)
    if (std::find(known.begin(), known.end(), std::string_view(it.key())) == known.end())
      Problem(it.key(), "is not a field of this record; ignored");
}

// ------------------------------------------------------------------ RecordReader

RecordReader::RecordReader(std::string recordId, const nlohmann::json& r) : id(std::move(recordId)), record(r) {}

// The total is known only once reading has ended, so the remainder is reported here: 15 problems
// give 12 warnings and "3 more".
RecordReader::~RecordReader() {
  if (problems > kWarningsPerRecord)
    Log::Warning("Stored record " + id + ": " + std::to_string(problems - kWarningsPerRecord) +
                 " more problems not listed");
}

RecordFields RecordReader::Root(std::initializer_list<std::string_view> known) {
  const nlohmann::json* root = &record;
  if (record.is_array() && record.size() == 1 && record[0].is_object()) {
    // Counts as a problem even if all fields then read well, so an unwrapped record is never
    // TakenWhole().
    Problem("", "is wrapped in a list; its one element is read");
    root = &record[0];
  } else if (!record.is_object()) {
    Problem("", std::string("is ") + KindName(record) + ", not an object; nothing in it is taken");
    // With no object behind the view, REQUIRED reads will each add a "is missing" problem of their
    // own.
    root = nullptr;
  }
  RecordFields fields(*this, root, "");
  // Runs before the owner reads anything, so unknown fields use up the printed warnings first.
  // Calling Root again counts them again.
  fields.OnlyKnown(known);
  return fields;
}

void RecordReader::Problem(const std::string& path, const std::string& what) {
  ++problems;
  std::string text = "Stored record " + id + ": " + (path.empty() ? std::string("the record") : "field " + path) +
                     " " + what;
  // The count has already gone up, so problems past the limit still reach Problems() and
  // TakenWhole(). The 12th is printed, the 13th is not.
  if (problems > kWarningsPerRecord) return;
  Log::Warning(text);
  texts.push_back(std::move(text));
}

}  // namespace ev
