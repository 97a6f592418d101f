// The synthesised sounds as a player hears them side by side: every effect within a few dB
// of the others and the music pieces at one level (the RMS level over the whole clip, as
// `sox FILE -n stats` reports it), and every clip the fight's looks ask for exists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/prefab.h"
#include "support/scene_fixture.h"
#include "ui/hud/fight_feedback.h"
#include "ui/overlays/fighter_look_binder.h"

namespace ev {
namespace {

namespace fs = std::filesystem;

// The RMS level in dB of full scale of a 16-bit PCM WAV file; nullopt when it is not one.
std::optional<double> RmsDb(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string head(12, '\0');
  if (!in.read(head.data(), 12) || head.compare(0, 4, "RIFF") != 0 || head.compare(8, 4, "WAVE") != 0) return std::nullopt;
  uint16_t bits = 0;
  while (in) {
    char id[4];
    uint32_t size = 0;
    if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(&size), 4)) break;
    if (std::string(id, 4) == "fmt ") {
      std::string fmt(size, '\0');
      in.read(fmt.data(), size);
      bits = static_cast<uint16_t>(static_cast<unsigned char>(fmt[14]) | static_cast<unsigned char>(fmt[15]) << 8);
    } else if (std::string(id, 4) == "data") {
      if (bits != 16 || size < 2) return std::nullopt;
      double sum = 0;
      const size_t n = size / 2;
      for (size_t i = 0; i < n; ++i) {
        int16_t v = 0;
        in.read(reinterpret_cast<char*>(&v), 2);
        const double x = v / 32768.0;
        sum += x * x;
      }
      return 10 * std::log10(std::max(1e-20, sum / static_cast<double>(n)));
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return std::nullopt;
}

fs::path Sounds() { return ResolveContentDir(std::nullopt) / "sounds"; }

TEST(SoundLevelsTest, EffectsSitWithinAFewDecibelsAndMusicAtOneLevel) {
  std::map<std::string, double> effects, music;
  for (const auto& f : fs::directory_iterator(Sounds())) {
    if (f.path().extension() != ".wav") continue;
    const std::string id = f.path().stem().string();
    auto level = RmsDb(f.path());
    ASSERT_TRUE(level) << id << " is not a 16-bit WAV";
    (id.rfind("music_", 0) == 0 ? music : effects)[id] = *level;
  }
  ASSERT_GE(effects.size(), 20u);
  ASSERT_GE(music.size(), 3u);
  auto spread = [](const std::map<std::string, double>& m, std::string& loud, std::string& quiet) {
    loud = quiet = m.begin()->first;
    for (auto& [id, db] : m) {
      if (db > m.at(loud)) loud = id;
      if (db < m.at(quiet)) quiet = id;
    }
    return m.at(loud) - m.at(quiet);
  };
  std::string loud, quiet;
  EXPECT_LE(spread(effects, loud, quiet), 3.0) << loud << " against " << quiet;
  EXPECT_LE(spread(music, loud, quiet), 2.0) << loud << " against " << quiet;
  // Music sits under the effects, never over them.
  double quietestEffect = 0, loudestMusic = -200;
  for (auto& [id, db] : effects) quietestEffect = std::min(quietestEffect, db);
  for (auto& [id, db] : music) loudestMusic = std::max(loudestMusic, db);
  EXPECT_LT(loudestMusic, quietestEffect + 0.5);
}

class FightSoundsTest : public test::SceneFixture {};

TEST_F(FightSoundsTest, EveryClipTheFightAsksForExists) {
  LoadGameData();
  Node* n = GetScene().Instantiate(*Assets().Get<Prefab>("P_FightPresentation"));
  ASSERT_NE(n, nullptr);
  const FighterLookSettings& s = n->GetComponent<FighterLookBinder>()->Settings;
  std::vector<std::string> clips = {s.HeroHitSound, s.EnemyDefault.HitSound, s.EnemyDefault.DeathSound,
                                    s.HeroDefault.HitSound, s.HeroDefault.DeathSound};
  for (auto& [id, kind] : s.Kinds) {
    clips.push_back(kind.HitSound);
    clips.push_back(kind.DeathSound);
  }
  const FightFeedback* fb = n->GetComponent<FightFeedback>();
  clips.insert(clips.end(), {fb->BossMusic, fb->BossMusicIntro, fb->CritSound});
  for (const std::string& c : clips) {
    EXPECT_FALSE(c.empty());
    EXPECT_TRUE(fs::exists(Sounds() / (c + ".wav"))) << c;
  }
}

}  // namespace
}  // namespace ev
