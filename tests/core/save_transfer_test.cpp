/*
 * Checks the text form in which a whole preference store moves from one installation to another.
 * Export makes one line of a prefix, a format number, a checksum and a packed body, parted by
 * colons. Check takes such a line apart and gives either a save or a refusal with its message, and
 * Apply then replaces the contents of a target store. Check is handed no store, so damaged text is
 * turned away before a write can happen. Copies kept aside and export files go to a folder set
 * once for the class.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

#include "core/helper.h"
#include "core/save_transfer.h"
#include "engine/preference_store.h"
#include "support/scene_fixture.h"

namespace ev {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Refusal = SaveTransfer::Refusal;

class SaveTransferTest : public test::SceneFixture {
 protected:
  // The folder's name holds the process id and the test's name, so tests running side by side do
  // not meet. It is cleared but not created, so each test starts with a missing folder.
  void SetUp() override {
    SceneFixture::SetUp();
    folder = fs::temp_directory_path() / ("ev_transfer_" + std::to_string(getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
  }
  void TearDown() override {
    fs::remove_all(folder);
    SceneFixture::TearDown();
  }
  // A store as the game leaves it: scrambled records (one of them broken) and plain settings.
  void FillStore(PreferenceStore& s) {
    s.SetString("save_resources", Helper::EncryptDecrypt(R"({"AvailableResources":[{"TempID":"RT_Gold","Amount":1.5e12}]})"));
    // The entry with the ID "highest" is where the checked save gets its highest wave, 57, from.
    s.SetString("save_statistics",
                Helper::EncryptDecrypt(R"({"statistics":[{"Type":8,"ID":"highest","Value":57}],"AllowStatistics":true})"));
    // Cut off in the middle, so it unscrambles to text that is not JSON. A transfer has to carry
    // it as it is instead of failing on it.
    s.SetString("save_heroes", Helper::EncryptDecrypt("{\"Heroes\": [broken"));
    s.SetString("save_tasks", Helper::EncryptDecrypt(R"({"title":"Ëmber ✓ 火"})"));
    s.SetInt("currentZone", 3);
    s.SetFloat("playTime", 12345.5f);
    // JSON has no NaN, and nlohmann::json writes one as null, so this setting is lost unless the
    // format treats it separately.
    s.SetFloat("odd", std::nanf(""));
    s.SetString("lastTimePlayed", "2026-01-02T03:04:05.000Z");
  }
  SaveTransfer::Checked CheckPayload(const json& doc, int format = SaveTransfer::kFormat) {
    return SaveTransfer::Check(SaveTransfer::Pack(doc.dump(), format));
  }
  // The smallest document that Check accepts. The bad cases below spoil one field of it at a time,
  // so the refusal can be put down to that field. Its format has to match the number in the text's
  // header.
  static json Doc() {
    return {{"game", "embervault"}, {"format", 1}, {"exported", "2026-01-01T00:00:00.000Z"},
            {"records", json::object()}, {"prefs", json::object()}};
  }
  fs::path folder;
};

// A format-1 text with a correct checksum around any payload text.
std::string Checksummed(const std::string& payload) {
  // The sum covers the format number as well as the payload: for the payload "@@@@" it is taken
  // over "1:@@@@". Changing the format digit therefore breaks the checksum too.
  const std::string covered = "1:" + payload;
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(covered.data()), static_cast<uInt>(covered.size()));
  char sum[16];
  // Eight hex digits with leading zeros, which together with the ending zero fit the buffer.
  std::snprintf(sum, sizeof sum, "%08lx", static_cast<unsigned long>(crc));
  return std::string("embervault-save:1:") + sum + ":" + payload;
}

// Two snapshots equal, reading NaN as equal to NaN.
void ExpectSameStore(const PreferenceStore& a, const PreferenceStore& b) {
  const auto sa = a.Snapshot(), sb = b.Snapshot();
  // Equal sizes, plus each key of the first found in the second, make the two key sets the same.
  ASSERT_EQ(sa.size(), sb.size());
  for (const auto& [key, value] : sa) {
    ASSERT_TRUE(sb.count(key)) << key;
    const auto& other = sb.at(key);
    // NaN is unequal to itself, so the plain comparison below would fail on the "odd" setting even
    // after a perfect transfer.
    if (auto* f = std::get_if<float>(&value); f && std::isnan(*f)) {
      ASSERT_TRUE(std::holds_alternative<float>(other)) << key;
      EXPECT_TRUE(std::isnan(std::get<float>(other))) << key;
    } else {
      EXPECT_EQ(value, other) << key;
    }
  }
}

TEST_F(SaveTransferTest, ExportThenImportGivesTheSameStoreBrokenRecordsIncluded) {
  MemoryPreferenceStore source, target;
  FillStore(source);
  target.SetInt("somethingElse", 9);  // replaced, not merged
  const std::string text = SaveTransfer::Export(source);
  // Searching backwards from position 0 can match at the very start alone, so this tests the
  // prefix.
  EXPECT_EQ(text.rfind("embervault-save:1:", 0), 0u);
  EXPECT_EQ(text.find_first_of(" \n\t"), std::string::npos) << "one line, easy to paste";

  const auto checked = SaveTransfer::Check("\n  " + text + "\r\n");  // as pasted
  ASSERT_TRUE(checked.ok()) << checked.message;
  // Resources, statistics, heroes and tasks: the broken heroes record is counted as well.
  EXPECT_EQ(checked.save->records, 4);
  EXPECT_EQ(checked.save->highestWave, 57.0);
  EXPECT_NE(checked.save->Summary().find("4 records, highest wave 57"), std::string::npos) << checked.save->Summary();
  ASSERT_TRUE(SaveTransfer::Apply(*checked.save, target));
  ExpectSameStore(source, target);
}

TEST_F(SaveTransferTest, ASaveMovesBetweenBuildsWithOtherScramblingKeys) {
  MemoryPreferenceStore source, target;
  FillStore(source);
  const std::string text = SaveTransfer::Export(source);
  const int key = Helper::key;
  // Picks a key that differs from the present one in either case: 93 becomes 17, and another value
  // becomes 93.
  Helper::key = key == 93 ? 17 : 93;
  const auto checked = SaveTransfer::Check(text);
  ASSERT_TRUE(checked.ok());
  // Runs under the new key, so the records have to be scrambled again for the receiving build
  // rather than copied as stored bytes.
  SaveTransfer::Apply(*checked.save, target);
  const std::string stored = target.GetString("save_resources");
  const std::string plain = Helper::EncryptDecrypt(stored);
  // Put back before the parse below, which throws if the text is unreadable and would otherwise
  // leave the changed key to later tests.
  Helper::key = key;
  EXPECT_EQ(json::parse(plain)["AvailableResources"][0]["Amount"], 1.5e12);
}

TEST_F(SaveTransferTest, EveryChangedByteIsRefused) {
  MemoryPreferenceStore source;
  FillStore(source);
  const std::string text = SaveTransfer::Export(source);
  int accepted = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Three changes per position: the lowest bit flipped, another letter, and a space. Spaces at
    // the two ends are trimmed by Check, so there they act as a missing character, which has to be
    // refused as well.
    for (char replacement : {static_cast<char>(text[i] ^ 0x01), static_cast<char>(text[i] == 'A' ? 'B' : 'A'), ' '}) {
      // A replacement equal to the original would leave a valid text, and its acceptance would be
      // no failure.
      if (replacement == text[i]) continue;
      std::string changed = text;
      changed[i] = replacement;
      const auto c = SaveTransfer::Check(changed);
      if (c.ok()) {
        ++accepted;
        ADD_FAILURE() << "byte " << i << " changed to '" << replacement << "' was accepted";
      } else {
        EXPECT_NE(c.message.find("Nothing was changed."), std::string::npos) << c.message;
      }
    }
  }
  EXPECT_EQ(accepted, 0);
}

TEST_F(SaveTransferTest, BadTextsAreRefusedWithTheirReason) {
  json recordNotText = Doc();
  recordNotText["records"]["heroes"] = 5;
  json badPref = Doc();
  badPref["prefs"]["currentZone"] = json{{"int", "three"}};
  json formatTwo = Doc();
  formatTwo["format"] = 2;
  json otherGame = Doc();
  otherGame["game"] = "something else";
  json deep = Doc();
  json* at = &deep["prefs"];
  // The pointer moves into the child it has just made, so the result is one chain of 200 objects
  // under "prefs" rather than 200 siblings.
  for (int i = 0; i < 200; ++i) at = &((*at)["k"] = json::object());
  const std::string good = SaveTransfer::Export(MemoryPreferenceStore{});
  // The packed body holds no colon, so what follows the last one is the whole body. Put behind a
  // wrong sum, it leaves the checksum as the one thing amiss.
  const std::string body = good.substr(good.rfind(':') + 1);

  // The last field is a fragment the message has to contain; it is not looked at when the text is
  // expected to pass.
  struct Case {
    std::string name, text;
    Refusal refusal;
    std::string says;
  };
  // The cases follow the stages of Check: emptiness, prefix, format number, parts, checksum,
  // unpacking, document and single entries. Texts made by Checksummed or Pack carry a correct sum,
  // so they get past that stage and are stopped by a later one.
  const std::vector<Case> cases = {
      {"empty", "", Refusal::EMPTY, "is empty"},
      {"only whitespace", " \n\t ", Refusal::EMPTY, "is empty"},
      {"another program's text", R"({"coins": 500, "level": 3})", Refusal::NOT_A_SAVE, "does not hold an Embervault save"},
      {"garbage", "\x01\x02\xff\xfe garbage", Refusal::NOT_A_SAVE, "does not hold an Embervault save"},
      {"newer format", SaveTransfer::Pack(Doc().dump(), 2), Refusal::NEWER, "newer version of Embervault (save format 2"},
      {"far newer format", SaveTransfer::Pack(Doc().dump(), 999999999), Refusal::NEWER, "Update the game"},
      {"format zero", SaveTransfer::Pack(Doc().dump(), 0), Refusal::DAMAGED, "format number"},
      {"format not a number", "embervault-save:x:00000000:AAAA", Refusal::DAMAGED, "format number"},
      {"parts missing", "embervault-save:1:abc", Refusal::DAMAGED, "a part is missing"},
      {"checksum wrong", "embervault-save:1:00000000:" + body, Refusal::DAMAGED, "checksum"},
      {"checksummed but not base64", Checksummed("@@@@"), Refusal::DAMAGED, "cannot be unpacked"},
      {"base64 with stray bits", Checksummed("AB=="), Refusal::DAMAGED, "cannot be unpacked"},
      {"base64 but not compressed", Checksummed("aGVsbG8h"), Refusal::DAMAGED, "cannot be unpacked"},
      {"not a save's document", SaveTransfer::Pack("[1, 2, 3]"), Refusal::DAMAGED, "not a save's"},
      {"not JSON", SaveTransfer::Pack("hello"), Refusal::DAMAGED, "not a save's"},
      {"another game's document", SaveTransfer::Pack(otherGame.dump()), Refusal::DAMAGED, "not a save's"},
      {"format inside differs", SaveTransfer::Pack(formatTwo.dump(), 1), Refusal::DAMAGED, "not a save's"},
      {"an empty save", SaveTransfer::Pack(Doc().dump()), Refusal::NONE, ""},
      {"record not text", SaveTransfer::Pack(recordNotText.dump()), Refusal::DAMAGED, "heroes is not text"},
      {"setting unreadable", SaveTransfer::Pack(badPref.dump()), Refusal::DAMAGED, "currentZone is unreadable"},
      {"nested far too deep", SaveTransfer::Pack(deep.dump()), Refusal::DAMAGED, "This save is damaged"},
  };
  for (const Case& c : cases) {
    // The second argument names the source of the text for use in the message.
    const auto checked = SaveTransfer::Check(c.text, "The clipboard");
    EXPECT_EQ(checked.refusal, c.refusal) << c.name << ": " << checked.message;
    if (c.refusal == Refusal::NONE) continue;
    EXPECT_NE(checked.message.find(c.says), std::string::npos) << c.name << ": " << checked.message;
    EXPECT_NE(checked.message.find("Nothing was changed."), std::string::npos) << c.name;
  }
}

TEST_F(SaveTransferTest, APayloadThatUnpacksBeyondTheCapIsRefused) {
  // Zeros compress a thousandfold: the text is small, its content would not be.
  const std::string zeros(SaveTransfer::kMaxPayloadBytes + 1, '0');
  // Packs content one byte over the cap, with a correct checksum, so that size is the reason for
  // the refusal.
  const std::string text = SaveTransfer::Pack(zeros);
  // Makes sure the premise holds: a limit on the length of the text would not notice this one, so
  // the limit has to apply to the unpacked size.
  ASSERT_LT(text.size(), zeros.size() / 100);
  const auto checked = SaveTransfer::Check(text);
  EXPECT_EQ(checked.refusal, Refusal::DAMAGED) << checked.message;
  EXPECT_NE(checked.message.find("cannot be unpacked"), std::string::npos);
}

TEST_F(SaveTransferTest, AStoreThatRefusesTheWritesIsLeftAsItWas) {
  MemoryPreferenceStore source, target;
  FillStore(source);
  // Both keys also occur in the source with other values, so a half-done import would show as an
  // overwritten entry.
  target.SetInt("currentZone", 1);
  target.SetString("save_resources", "mine");
  const auto before = target.Snapshot();
  const auto checked = SaveTransfer::Check(SaveTransfer::Export(source));
  ASSERT_TRUE(checked.ok());
  target.failWrites = true;
  // Failure is reported by the return value, not by an exception as in a save pass.
  EXPECT_FALSE(SaveTransfer::Apply(*checked.save, target));
  target.failWrites = false;
  EXPECT_EQ(target.Snapshot(), before);
}

TEST_F(SaveTransferTest, KeptAsideCopiesReadBackAndNeverReplaceEachOther) {
  MemoryPreferenceStore store;
  FillStore(store);
  SaveTransfer::SetFolder(folder);
  const auto first = SaveTransfer::KeepAside(store, "before-import");
  store.SetInt("currentZone", 4);
  const auto second = SaveTransfer::KeepAside(store, "before-import");  // same clock time
  ASSERT_TRUE(first && second);
  // The clock has not moved between the two copies, so a name built from reason and time alone
  // would make the second overwrite the first.
  EXPECT_NE(*first, *second);
  const auto back = SaveTransfer::CheckFile(*first);
  ASSERT_TRUE(back.ok()) << back.message;
  // Taken before the zone was set to 4, so the first copy has to hold 3.
  EXPECT_EQ(std::get<int>(back.save->values.at("currentZone")), 3);
  EXPECT_EQ(std::get<int>(SaveTransfer::CheckFile(*second).save->values.at("currentZone")), 4);

  SaveTransfer::SetFolder(std::nullopt);  // a memory-only session
  // Without a folder the copy stays in memory, and the word "memory" comes back in place of a
  // path.
  EXPECT_EQ(SaveTransfer::KeepAside(store, "before-reset"), "memory");
  ASSERT_EQ(SaveTransfer::KeptInMemory().size(), 1u);
  EXPECT_TRUE(SaveTransfer::Check(SaveTransfer::KeptInMemory()[0]).ok());
}

TEST_F(SaveTransferTest, FilesThatAreMissingOrFoldersAreRefused) {
  EXPECT_EQ(SaveTransfer::CheckFile(folder / "none.txt").refusal, Refusal::UNREADABLE);
  fs::create_directories(folder);
  // A folder does exist, so testing for existence alone would not refuse it.
  EXPECT_EQ(SaveTransfer::CheckFile(folder).refusal, Refusal::UNREADABLE);
  // Opening and closing the stream leaves a file of length zero.
  std::ofstream(folder / "empty.txt").close();
  const auto empty = SaveTransfer::CheckFile(folder / "empty.txt");
  EXPECT_EQ(empty.refusal, Refusal::EMPTY);
  EXPECT_NE(empty.message.find("The file empty.txt is empty"), std::string::npos) << empty.message;
}

TEST_F(SaveTransferTest, ExportFilesGoToTheFolderAndTheNewestIsFound) {
  EXPECT_FALSE(SaveTransfer::WriteExportFile("x")) << "no folder: nothing written";
  SaveTransfer::SetFolder(folder);
  // With nothing exported yet the answer is empty rather than an error.
  EXPECT_FALSE(SaveTransfer::NewestExportFile());
  const auto a = SaveTransfer::WriteExportFile("first");
  // Gives the second file a later time, so that "newest" has one clear answer.
  Clock().Advance(60);
  const auto b = SaveTransfer::WriteExportFile("second");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->parent_path(), folder / "exports");
  EXPECT_EQ(SaveTransfer::NewestExportFile(), b);
}

}  // namespace
}  // namespace ev
