/*
 * Turns a whole preference store into one checked line of text and back. Export splits the store
 * into unscrambled records and typed prefs and passes the JSON to Pack, which deflates, encodes
 * and adds the header. Check undoes these steps in reverse and builds an Imported without touching
 * a store; only Apply writes it. Apply keeps no copy of what it replaces, so a caller that wants
 * the old content has to call KeepAside first. The folder set by SetFolder decides whether such
 * copies go to disk or into memory, and exports need it to be set.
 */
#include "core/save_transfer.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "core/helper.h"
#include "engine/log.h"
#include "engine/process_reset.h"
#include "engine/wall_clock.h"

namespace ev {

namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

// Export cuts this prefix off with substr(5), so its length and that number have to change
// together.
constexpr const char* kRecordPrefix = "save_";
constexpr int kMaxNesting = 64;

// An empty folder means a session that keeps nothing on disk: KeepAside then appends to
// keptInMemory, and the export functions return nothing.
struct State {
  std::optional<fs::path> folder;
  std::vector<std::string> keptInMemory;
};
State& S() {
  static State s;
  return s;
}
EV_PROCESS_RESET("save transfer", [] { SaveTransfer::Reset(); });

// ---- base64 (standard alphabet, padded); decoding refuses anything not produced by encoding
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ToBase64(const std::string& bytes) {
  std::string out;
  // Four characters for every three bytes begun: 1 byte gives 4 characters, 4 bytes give 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because size() - 2 would wrap round to a huge number for inputs of 0
  // or 1 byte.
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts matter where char is signed: a byte from 0x80 up would be sign-extended and
    // overwrite the bits of its neighbours.
    const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                       static_cast<uint8_t>(bytes[i + 2]);
    // Takes the 24 bits six at a time from the top: "Man" is 0x4D616E, giving 19, 22, 5 and 46, or
    // "TWFu".
    for (int s : {18, 12, 6, 0}) out += kAlphabet[v >> s & 63];
  }
  // One or two bytes are left over; the missing bits are zero and the missing characters become
  // '='. "M" gives "TQ==" and "Ma" gives "TWE=".
  if (const size_t rest = bytes.size() - i; rest > 0) {
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

// The value 0 to 63 of a character, or -1 for one outside the alphabet. '=' also gives -1, which
// is how padding anywhere but at the very end gets refused.
int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::optional<std::string> FromBase64(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Only the last group may be padded: 2 for "TQ==", 1 for "TWE=", 0 for "TWFu".
    const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
    if (pad == 1 && text[i + 2] == '=') return std::nullopt;  // "x=y=" style
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      // Padding counts as zero bits, so v is always a full 24-bit group. "TQ==" gives 0x4D0000,
      // the byte 'M'. "TR==" would give 0x4D1000, and its stray low bit gets it refused below
      // instead of being read as 'M' too.
      const int s = k >= 4 - pad ? 0 : Sextet(text[i + k]);
      if (s < 0) return std::nullopt;
      v = v << 6 | static_cast<uint32_t>(s);
    }
    // Bits below the last whole byte must be zero, so each text has one reading.
    if ((pad == 1 && (v & 0xFF)) || (pad == 2 && (v & 0xFFFF))) return std::nullopt;
    out += static_cast<char>(v >> 16 & 0xFF);
    if (pad < 2) out += static_cast<char>(v >> 8 & 0xFF);
    if (pad < 1) out += static_cast<char>(v & 0xFF);
  }
  return out;
}

// ---- compression
std::string Deflate(const std::string& bytes) {
  // compressBound gives the worst-case size, so the buffer is large enough for any input.
  // compress2 then overwrites size with the length really used, and the string is cut to that.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

// Nothing when the data is not one complete zlib stream or inflates beyond the cap.
std::optional<std::string> Inflate(const std::string& bytes, size_t cap) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  char chunk[16384];
  int rc = Z_OK;
  // Inflates in 16 KB steps and checks the total after each one, so a small text that unpacks to
  // something huge is stopped at most one chunk past the cap. The codes assigned to rc inside the
  // loop only serve to end it.
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(chunk, sizeof chunk - z.avail_out);
    if (out.size() > cap) rc = Z_MEM_ERROR;
    else if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) rc = Z_DATA_ERROR;  // stream cut short
  }
  // Input left over after the end of the stream also counts as incomplete, so nothing can be
  // appended to the compressed data unnoticed.
  const bool complete = rc == Z_STREAM_END && z.avail_in == 0;
  // Comes before the result is judged, so zlib's memory is released for refused data as well.
  inflateEnd(&z);
  if (!complete) return std::nullopt;
  return out;
}

std::string Checksum(const std::string& covered) {
  // The inner call returns zlib's starting value. The result is always eight lower-case hex
  // digits, padded with zeros; Check compares it as text, so upper-case digits would not match.
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(covered.data()),
                          static_cast<uInt>(covered.size()));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08lx", static_cast<unsigned long>(crc & 0xFFFFFFFFul));
  return buf;
}

// ---- store values as JSON: {"int": 3}, {"float": 1.5} (non-finite as text), {"text": "..."}
json ValueJson(const PreferenceStore::Value& v) {
  // The single key names the type, so an int 3 and a float 3 come back as what they were.
  if (auto* i = std::get_if<int>(&v)) return {{"int", *i}};
  if (auto* f = std::get_if<float>(&v)) {
    // JSON has no NaN or infinity: the library would write null, which ValueFromJson refuses, and
    // with it the whole save.
    if (std::isfinite(*f)) return {{"float", *f}};
    return {{"float", std::isnan(*f) ? "nan" : (*f > 0 ? "inf" : "-inf")}};
  }
  return {{"text", std::get<std::string>(v)}};
}

std::optional<PreferenceStore::Value> ValueFromJson(const json& j) {
  // Exactly one key is required, so a value carrying both "int" and "text" is refused and no order
  // of preference is needed.
  if (!j.is_object() || j.size() != 1) return std::nullopt;
  if (auto it = j.find("int"); it != j.end()) {
    if (!it->is_number_integer()) return std::nullopt;
    const auto n = it->get<int64_t>();
    if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
    return PreferenceStore::Value{static_cast<int>(n)};
  }
  if (auto it = j.find("float"); it != j.end()) {
    if (it->is_number()) return PreferenceStore::Value{it->get<float>()};
    if (!it->is_string()) return std::nullopt;
    const std::string s = it->get<std::string>();
    if (s == "nan") return PreferenceStore::Value{std::nanf("")};
    if (s == "inf") return PreferenceStore::Value{HUGE_VALF};
    if (s == "-inf") return PreferenceStore::Value{-HUGE_VALF};
    return std::nullopt;
  }
  if (auto it = j.find("text"); it != j.end() && it->is_string()) return PreferenceStore::Value{it->get<std::string>()};
  return std::nullopt;
}

// Removes whitespace everywhere, not just at the ends, so a save that was wrapped over several
// lines when mailed still reads. Nothing is lost, since neither the header nor base64 contains
// any. The cast is needed because isspace is undefined for negative values.
std::string Trimmed(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) out += c;
  return out;
}

// Leaves save empty, so ok() is false and there is nothing to apply. The closing sentence is added
// here, so the messages passed in must end as full sentences.
SaveTransfer::Checked Refuse(SaveTransfer::Refusal r, const std::string& message) {
  SaveTransfer::Checked c;
  c.refusal = r;
  c.message = message + " Nothing was changed.";
  return c;
}

// Only for the summary: a record that does not read simply gives no wave.
std::optional<double> HighestWave(const std::string& statisticsRecord) {
  // With false as the last argument a syntax error gives a discarded value instead of an
  // exception, and the is_object test then turns it away. Keys are checked with contains first
  // because operator[] on a const json must not be given a missing key.
  const json j = json::parse(statisticsRecord, nullptr, false);
  if (!j.is_object() || !j.contains("statistics") || !j["statistics"].is_array()) return std::nullopt;
  for (const json& s : j["statistics"]) {
    if (!s.is_object()) continue;
    const auto type = s.find("Type"), id = s.find("ID"), value = s.find("Value");
    // Each iterator is compared with end() before it is used, so entries lacking a field are
    // passed over. The first entry that fits decides.
    if (type != s.end() && *type == 8 && id != s.end() && *id == "highest" && value != s.end() && value->is_number())
      return value->get<double>();
  }
  return std::nullopt;
}

std::string Stamp(UtcTime t) {
  std::string s = FormatUtc(t);  // 2026-01-01T00:00:00.000Z -> 20260101-000000000
  std::string out;
  for (char c : s)
    if (std::isdigit(static_cast<unsigned char>(c))) out += c;
  return out.substr(0, 8) + "-" + out.substr(8);
}

// A fresh file name in folder: base-<time>.txt, with -2, -3 ... when taken.
std::optional<fs::path> FreshFile(const fs::path& folder, const std::string& base) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::nullopt;
  const std::string stem = base + "-" + Stamp(WallClock::Current().UtcNow());
  // Tries the plain name and then the suffixes -2 to -999; if all are taken the caller gets
  // nothing, and no existing file is picked.
  for (int n = 1; n < 1000; ++n) {
    fs::path p = folder / (stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".txt");
    if (!fs::exists(p, ec)) return p;
  }
  return std::nullopt;
}
}  // namespace

std::string SaveTransfer::Imported::Summary() const {
  std::string when = exported;
  // Check accepts any text as the export time. One that does not parse is shown as it stands, and
  // an empty one becomes "an unknown date".
  if (auto t = ParseUtc(exported)) {
    // The first 16 characters are 2026-01-01T00:00, and position 10 is the T, so the player sees
    // "2026-01-01 00:00 UTC".
    when = FormatUtc(*t).substr(0, 16);  // to the minute
    when[10] = ' ';
    when += " UTC";
  }
  std::string s = "Save of " + (when.empty() ? std::string("an unknown date") : when) + ", " +
                  std::to_string(records) + (records == 1 ? " record" : " records");
  if (highestWave) s += ", highest wave " + Helper::FormatFixed(*highestWave, 0, 0);
  return s;
}

std::string SaveTransfer::Export(const PreferenceStore& store) {
  json records = json::object(), prefs = json::object();
  for (const auto& [key, value] : store.Snapshot()) {
    // Only text is unscrambled. A number under a "save_" key goes to prefs with its full key and
    // type, so it returns unchanged. For records the prefix is dropped: save_statistics is
    // exported as statistics.
    if (key.rfind(kRecordPrefix, 0) == 0 && std::holds_alternative<std::string>(value))
      records[key.substr(5)] = Helper::EncryptDecrypt(std::get<std::string>(value));
    else
      prefs[key] = ValueJson(value);
  }
  // The format number is stored inside the document as well as in the header, and Check requires
  // the two to agree.
  const json doc = {{"game", "embervault"},
                    {"format", kFormat},
                    {"exported", FormatUtc(WallClock::Current().UtcNow())},
                    {"records", records},
                    {"prefs", prefs}};
  // A record that is already broken may hold bytes that are not UTF-8: those become U+FFFD
  // rather than stopping the export of everything else.
  return Pack(doc.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::string SaveTransfer::Pack(const std::string& payload, int format) {
  const std::string packed = ToBase64(Deflate(payload));
  const std::string f = std::to_string(format);
  // The checksum covers the format number together with the payload, so a changed number is
  // noticed too. Check rebuilds the same string, so both places must change together.
  return std::string(kPrefix) + ":" + f + ":" + Checksum(f + ":" + packed) + ":" + packed;
}

// Goes from the cheap checks to the costly ones: header, format, checksum, unpacking, JSON, then
// each value. The first failure returns its own refusal, and the Imported is handed out only after
// the last value has passed.
SaveTransfer::Checked SaveTransfer::Check(const std::string& rawText, const std::string& source) {
  const std::string text = Trimmed(rawText);
  if (text.empty()) return Refuse(Refusal::EMPTY, source + " is empty: there is no save in it.");
  const std::string prefix = std::string(kPrefix) + ":";
  if (text.rfind(prefix, 0) != 0) return Refuse(Refusal::NOT_A_SAVE, source + " does not hold an Embervault save.");

  const size_t a = prefix.size();
  const size_t b = text.find(':', a);
  // If there is no second colon, c takes over npos; searching from b + 1 would wrap to 0 and find
  // the first colon again. In "embervault-save:1:0a1b2c3d:TQ==" a is 16, b is 17 and c is 26,
  // which gives a format of one character and a sum of eight.
  const size_t c = b == std::string::npos ? b : text.find(':', b + 1);
  if (c == std::string::npos) return Refuse(Refusal::DAMAGED, "This save is damaged (a part is missing).");
  const std::string format = text.substr(a, b - a), sum = text.substr(b + 1, c - b - 1), payload = text.substr(c + 1);
  // At most nine digits keeps stoi within int, as 999999999 still fits. A leading zero is refused
  // below, so a format number has only one spelling.
  const bool digits = !format.empty() && format.size() <= 9 &&
                      std::all_of(format.begin(), format.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
  if (!digits || format[0] == '0') return Refuse(Refusal::DAMAGED, "This save is damaged (its format number is unreadable).");
  const int version = std::stoi(format);
  // Judged before the checksum, so a save of a later format is reported as newer whatever its
  // checksum says.
  if (version > kFormat)
    return Refuse(Refusal::NEWER, "This save comes from a newer version of Embervault (save format " + format +
                                      "; this version reads format " + std::to_string(kFormat) +
                                      "). Update the game to import it.");
  if (sum.size() != 8 || sum != Checksum(format + ":" + payload))
    return Refuse(Refusal::DAMAGED, "This save is damaged (its checksum does not match its content).");

  const auto packed = FromBase64(payload);
  const auto bytes = packed ? Inflate(*packed, kMaxPayloadBytes) : std::nullopt;
  if (!bytes) return Refuse(Refusal::DAMAGED, "This save is damaged (its content cannot be unpacked).");
  // The callback returns false for values nested deeper than kMaxNesting, and the parser drops
  // those. A syntax error gives a discarded value rather than an exception.
  const json doc = json::parse(
      *bytes, [](int depth, json::parse_event_t, json&) { return depth <= kMaxNesting; }, false);
  const auto isObject = [&](const char* k) { return doc.contains(k) && doc[k].is_object(); };
  // The order counts: isObject and the doc[...] lookups run only once doc is known to be an
  // object, because || stops at the first true term.
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("game") || doc["game"] != "embervault" ||
      !doc.contains("format") || doc["format"] != version || !isObject("records") || !isObject("prefs"))
    return Refuse(Refusal::DAMAGED, "This save is damaged (its content is not a save's).");

  Imported save;
  save.exported = doc.contains("exported") && doc["exported"].is_string() ? doc["exported"].get<std::string>() : "";
  for (const auto& [id, record] : doc["records"].items()) {
    if (!record.is_string() || id.empty())
      return Refuse(Refusal::DAMAGED, "This save is damaged (the record " + id + " is not text).");
    // Scrambled again with this build's own EncryptDecrypt, so the value looks as if SaveJson had
    // written it. The record's text is not parsed here.
    save.values[kRecordPrefix + id] = Helper::EncryptDecrypt(record.get<std::string>());
    ++save.records;
    // Uses the plain text from the document, not the scrambled value just stored.
    if (id == "statistics") save.highestWave = HighestWave(record.get<std::string>());
  }
  for (const auto& [key, value] : doc["prefs"].items()) {
    auto v = ValueFromJson(value);
    if (!v || key.empty()) return Refuse(Refusal::DAMAGED, "This save is damaged (the setting " + key + " is unreadable).");
    // Prefs are entered after the records, so a pref named save_statistics beside a record
    // statistics is caught here instead of silently replacing it.
    if (save.values.count(key)) return Refuse(Refusal::DAMAGED, "This save is damaged (" + key + " is there twice).");
    save.values[key] = *v;
  }
  Checked ok;
  ok.save = std::move(save);
  return ok;
}

SaveTransfer::Checked SaveTransfer::CheckFile(const fs::path& file) {
  // Only the file name goes into the messages, not the folders above it.
  const std::string source = "The file " + file.filename().string();
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return Refuse(Refusal::UNREADABLE, source + " does not exist or is not a file.");
  const auto size = fs::file_size(file, ec);
  // The text is base64 of the compressed payload: far smaller than the payload cap.
  if (ec || size > kMaxPayloadBytes) return Refuse(Refusal::UNREADABLE, source + " cannot be read or is far too large.");
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) return Refuse(Refusal::UNREADABLE, source + " cannot be read.");
  return Check(text, source);
}

bool SaveTransfer::Apply(const Imported& save, PreferenceStore& store) {
  try {
    store.BeginTransaction();
    // Keys missing from the save must disappear, hence the full delete. It lies inside the
    // transaction, so a Set that fails later can still be undone by the rollback.
    store.DeleteAll();
    for (const auto& [key, value] : save.values) store.Set(key, value);
    store.Commit();
    store.Save();
    return true;
  } catch (const std::exception& e) {
    // Rollback may throw as well, for instance when the transaction never began. That is swallowed
    // so that the caller gets false and the log names the first error.
    try {
      store.Rollback();
    } catch (const std::exception&) {
    }
    Log::Error(std::string("The save could not be written into the store (") + e.what() + "); the store is as it was");
    return false;
  }
}

void SaveTransfer::SetFolder(std::optional<fs::path> folder) { S().folder = std::move(folder); }
const std::optional<fs::path>& SaveTransfer::Folder() { return S().folder; }
const std::vector<std::string>& SaveTransfer::KeptInMemory() { return S().keptInMemory; }

std::optional<std::string> SaveTransfer::KeepAside(const PreferenceStore& store, const std::string& label) {
  // Taken before looking for a place to put it, so memory and disk receive the same text, one that
  // Check can read back.
  const std::string text = Export(store);
  if (!S().folder) {
    S().keptInMemory.push_back(text);
    Log::Info("The store's content before " + label + " is kept in memory (this session keeps nothing on disk)");
    return std::string("memory");
  }
  // With the label before-import this becomes kept-aside/before-import-20260101-000000000.txt.
  const auto file = FreshFile(*S().folder / "kept-aside", label);
  if (!file || !WriteTextFile(*file, text)) {
    Log::Warning("The store's content could not be kept aside in " + (*S().folder / "kept-aside").string());
    // An empty result tells the caller that no copy exists, so it can stop before wiping the
    // store.
    return std::nullopt;
  }
  Log::Info("The store's content before " + label + " is kept in " + file->string());
  return file->string();
}

std::optional<fs::path> SaveTransfer::WriteExportFile(const std::string& text) {
  if (!S().folder) return std::nullopt;
  const auto file = FreshFile(*S().folder / "exports", "embervault-save");
  if (!file || !WriteTextFile(*file, text)) return std::nullopt;
  return file;
}

std::optional<fs::path> SaveTransfer::NewestExportFile() {
  if (!S().folder) return std::nullopt;
  std::error_code ec;
  std::optional<fs::path> best;
  fs::file_time_type bestTime{};
  // A missing exports folder sets ec and the loop body never runs, so the result is simply
  // nothing.
  for (fs::directory_iterator it(*S().folder / "exports", ec), end; !ec && it != end; it.increment(ec)) {
    // The extension test also passes over the .txt.part files that WriteTextFile uses while
    // writing.
    if (!it->is_regular_file(ec) || it->path().extension() != ".txt") continue;
    const auto t = it->last_write_time(ec);
    // Same time: the later name (names carry the export time).
    if (!best || t > bestTime || (t == bestTime && it->path().filename() > best->filename())) {
      best = it->path();
      bestTime = t;
    }
  }
  return best;
}

bool SaveTransfer::WriteTextFile(const fs::path& file, const std::string& text) {
  // Written beside and renamed over, so a full disk never leaves half a file under the name.
  const fs::path tmp = file.string() + ".part";
  {
    // The inner block closes the stream before the rename, which Windows refuses for a file that
    // is still open. The flush brings out write errors in time for the test of out. The added
    // newline does no harm, as Check strips whitespace.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text << "\n";
    out.flush();
    if (!out) {
      std::error_code ec;
      fs::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, file, ec);
  if (ec) fs::remove(tmp, ec);
  return !ec;
}

// Copies held in memory are dropped for good here, and the session counts as memory-only until
// SetFolder is called again.
void SaveTransfer::Reset() {
  S().folder.reset();
  S().keptInMemory.clear();
}

}  // namespace ev
