// Reading a stored record field by field. A record on disk may be damaged, hand-edited or
// written by another version; whatever cannot be taken is warned about by record and field
// name and left at the owner's default, and the rest of the record is kept. The save store
// keeps the original text aside whenever anything was not taken (see SaveManager::LoadRecord).
//
//   SaveManager::LoadRecord("heroes", [&](RecordReader& r) {
//     RecordFields root = r.Root({"UnlockedHeroes", "MetaData"});
//     root.Read("UnlockedHeroes", w.UnlockedHeroes);
//     root.ForEach("MetaData", [&](RecordFields& m) {
//       HeroMetaData d;
//       if (!m.Read("ID", d.ID)) return;  // no identity: nothing to keep in play
//       m.Read("Tier", d.Tier, 0, 1000);
//       w.MetaData.push_back(d);
//     });
//   });
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ev {

class RecordReader;

// One object inside a stored record.
class RecordFields {
 public:
  enum class Presence { REQUIRED, OPTIONAL };  // a missing REQUIRED field is a problem
  enum class Bounds { CLAMP, REJECT };          // a number outside the range: clamped, or not taken

  RecordFields(RecordReader& reader, const nlohmann::json* object, std::string path);

  const std::string& Path() const { return path; }
  // The same object, named in warnings by what it holds: "AvailableResources[3] (RT_Gems)".
  RecordFields Named(const std::string& name) const;
  // The object as stored (an empty object when the record was not one).
  const nlohmann::json& Json() const;
  bool Has(std::string_view field) const { return Raw(field) != nullptr; }
  // The field as stored (null pointer when absent): for owners that keep unknown parts as they are.
  const nlohmann::json* Raw(std::string_view field) const;

  // Each Read takes the field into out and returns true. Otherwise out keeps the value it had
  // (the owner's default), a warning names the record and the field, and the record counts as
  // not taken whole. Numbers must be finite; integers must be whole.
  bool Read(std::string_view field, std::string& out, Presence p = Presence::REQUIRED);
  bool Read(std::string_view field, bool& out, Presence p = Presence::REQUIRED);
  bool Read(std::string_view field, double& out, double min = std::numeric_limits<double>::lowest(),
            double max = std::numeric_limits<double>::max(), Bounds b = Bounds::CLAMP,
            Presence p = Presence::REQUIRED);
  bool Read(std::string_view field, int32_t& out, int32_t min = std::numeric_limits<int32_t>::min(),
            int32_t max = std::numeric_limits<int32_t>::max(), Bounds b = Bounds::REJECT,
            Presence p = Presence::REQUIRED);
  bool Read(std::string_view field, int64_t& out, int64_t min, int64_t max, Bounds b = Bounds::REJECT,
            Presence p = Presence::REQUIRED);
  // A list of texts. A field that is not a list keeps out; elements that are not texts are left
  // out, each warned about, and the texts are taken.
  bool Read(std::string_view field, std::vector<std::string>& out, Presence p = Presence::REQUIRED);

  // A nested object; nothing (after a warning) when it is absent or not an object.
  std::optional<RecordFields> Object(std::string_view field, Presence p = Presence::REQUIRED);
  // Calls fn for every element of a list field that is an object (path "field[i]"); other
  // elements are warned about and skipped. False when the field is absent or not a list.
  bool ForEach(std::string_view field, const std::function<void(RecordFields&)>& fn,
               Presence p = Presence::REQUIRED);

  // Fields of this object that the owner does not read are not taken: each is warned about.
  void OnlyKnown(std::initializer_list<std::string_view> known);
  // A problem the owner found itself (an unknown id, a duplicate entry).
  void Problem(std::string_view field, const std::string& what);

 private:
  const nlohmann::json* Field(std::string_view field, Presence p, const char* expected);
  template <class I>
  bool ReadInteger(std::string_view field, I& out, I min, I max, Bounds b, Presence p);

  RecordReader* reader;
  const nlohmann::json* object;  // null: an empty object (the record was not one)
  std::string path;
};

class RecordReader {
 public:
  RecordReader(std::string recordId, const nlohmann::json& record);
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;
  ~RecordReader();

  const std::string& Id() const { return id; }
  const nlohmann::json& Json() const { return record; }
  // The record as an object. A list holding exactly one object (a wrapped record) is read as
  // that object; anything else that is not an object is a problem and reads as empty.
  // Fields outside known are problems (an empty list checks nothing).
  RecordFields Root(std::initializer_list<std::string_view> known = {});

  // path: where in the record ("MetaData[2].Tier"), empty for the whole record.
  void Problem(const std::string& path, const std::string& what);
  bool TakenWhole() const { return problems == 0; }
  int Problems() const { return problems; }
  // The warnings printed (the first kWarningsPerRecord problems).
  const std::vector<std::string>& ProblemTexts() const { return texts; }

  // Problems beyond this many are counted, not each printed.
  static constexpr int kWarningsPerRecord = 12;

 private:
  std::string id;
  const nlohmann::json& record;
  int problems = 0;
  std::vector<std::string> texts;
};

}  // namespace ev
