// Writes the game's sound effects and music as 16-bit mono WAV files, synthesised from
// oscillators, noise and envelopes. Deterministic: the same build writes the same bytes.
//   sound_synth <output folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<double>;

struct Noise {
  uint32_t s = 0x12345678u;
  double Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return (s / 4294967295.0) * 2.0 - 1.0;
  }
};

double Square(double phase, double duty = 0.5) { return std::fmod(phase, 1.0) < duty ? 1.0 : -1.0; }
double Triangle(double phase) {
  double p = std::fmod(phase, 1.0);
  return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
}
double Sine(double phase) { return std::sin(2 * kPi * phase); }

// Attack/decay envelope over a note of length len seconds.
double Env(double t, double len, double attack = 0.005, double release = 0.05) {
  if (t < 0 || t > len) return 0;
  if (t < attack) return t / attack;
  if (t > len - release) return std::max(0.0, (len - t) / release);
  return 1;
}

Buffer Make(double seconds) { return Buffer(static_cast<size_t>(seconds * kRate), 0.0); }

// A tone whose frequency slides from f0 to f1, shaped by an exponential decay.
void Sweep(Buffer& b, double start, double len, double f0, double f1, double vol, double decay,
           const std::function<double(double)>& wave) {
  double phase = 0;
  size_t i0 = static_cast<size_t>(start * kRate);
  size_t n = static_cast<size_t>(len * kRate);
  for (size_t i = 0; i < n && i0 + i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = f0 + (f1 - f0) * (t / len);
    phase += f / kRate;
    b[i0 + i] += wave(phase) * vol * std::exp(-decay * t) * Env(t, len);
  }
}

void NoiseBurst(Buffer& b, double start, double len, double vol, double decay, double lowpass) {
  Noise n;
  double y = 0;
  size_t i0 = static_cast<size_t>(start * kRate);
  size_t count = static_cast<size_t>(len * kRate);
  for (size_t i = 0; i < count && i0 + i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    y += lowpass * (n.Next() - y);
    b[i0 + i] += y * vol * std::exp(-decay * t) * Env(t, len, 0.002, 0.02);
  }
}

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

void Note(Buffer& b, double start, double len, int midi, double vol, const std::function<double(double)>& wave,
          double decay = 2.0) {
  if (midi <= 0) return;
  Sweep(b, start, len, NoteHz(midi), NoteHz(midi), vol, decay, wave);
}

// Loudness: every clip is brought to a target level measured over the whole clip (the RMS
// level, what `sox FILE -n stats` reports as "RMS lev dB"), so effects sit within a few dB of
// each other whatever their shape; peaks are rounded off by a soft limiter under the ceiling.
constexpr double kEffectRmsDb = -15.0;
constexpr double kMusicRmsDb = -17.0;
constexpr double kCeiling = 0.89;  // about -1 dBFS

double RmsDb(const Buffer& b) {
  double sum = 0;
  for (double v : b) sum += v * v;
  return b.empty() || sum <= 0 ? -200.0 : 10.0 * std::log10(sum / static_cast<double>(b.size()));
}

Buffer Leveled(const Buffer& in, double targetDb) {
  double peak = 1e-9;
  for (double v : in) peak = std::max(peak, std::fabs(v));
  Buffer out(in.size());
  double gain = kCeiling / peak;
  for (int pass = 0; pass < 8; ++pass) {
    for (size_t i = 0; i < in.size(); ++i) out[i] = kCeiling * std::tanh(in[i] * gain / kCeiling);
    const double off = targetDb - RmsDb(out);
    if (std::fabs(off) < 0.2) break;
    gain *= std::pow(10.0, off / 20.0);
  }
  return out;
}

void WriteWav(const std::filesystem::path& file, const Buffer& raw, double targetDb = kEffectRmsDb) {
  const Buffer b = Leveled(raw, targetDb);
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t dataBytes = static_cast<uint32_t>(b.size() * 2);
  out.write("RIFF", 4);
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  for (double v : b) {
    auto s = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
    u16(static_cast<uint16_t>(s));
  }
}

double Saw(double phase) { return 2.0 * std::fmod(phase, 1.0) - 1.0; }

// Metal: a few inharmonic partials that die fast, over a click.
void Clank(Buffer& b, double start, double base, double vol) {
  const double partials[] = {1.0, 2.37, 3.61, 5.12};
  for (int i = 0; i < 4; ++i) Sweep(b, start, 0.35, base * partials[i], base * partials[i] * 0.99, vol / (1 + i), 9 + 4 * i, Sine);
  NoiseBurst(b, start, 0.03, vol, 60, 0.9);
}

// A drum: a falling sine thump and a little noise.
void Drum(Buffer& b, double start, double vol) {
  Sweep(b, start, 0.3, 120, 45, vol, 9, Sine);
  NoiseBurst(b, start, 0.08, vol * 0.5, 40, 0.3);
}

// A looping tune: bass, arpeggio and a lead line over a short chord progression.
Buffer Tune(const std::vector<std::vector<int>>& chords, const std::vector<int>& lead, double bpm, int bars) {
  const double beat = 60.0 / bpm;
  Buffer b = Make(beat * 4 * bars);
  for (int bar = 0; bar < bars; ++bar) {
    const auto& ch = chords[bar % chords.size()];
    double t0 = bar * 4 * beat;
    for (int q = 0; q < 4; ++q) Note(b, t0 + q * beat, beat * 0.9, ch[0] - 12, 0.30, Triangle, 1.5);
    for (int e = 0; e < 8; ++e)
      Note(b, t0 + e * beat / 2, beat * 0.45, ch[e % ch.size()] + 12, 0.10,
           [](double p) { return Square(p, 0.25); }, 6.0);
    for (int s = 0; s < 4; ++s) {
      int m = lead[(bar * 4 + s) % lead.size()];
      Note(b, t0 + s * beat, beat * 0.95, m, 0.16, [](double p) { return Square(p, 0.5) * 0.6 + Sine(p) * 0.4; }, 1.0);
    }
    for (int k = 0; k < 4; ++k) NoiseBurst(b, t0 + k * beat + beat / 2, 0.05, 0.08, 40, 0.9);
    NoiseBurst(b, t0, 0.12, 0.25, 25, 0.15);
    NoiseBurst(b, t0 + 2 * beat, 0.12, 0.25, 25, 0.15);
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: sound_synth <output folder>\n");
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  auto square = [](double p) { return Square(p); };
  auto pulse = [](double p) { return Square(p, 0.125); };

  {  // a blunt melee hit
    Buffer b = Make(0.18);
    NoiseBurst(b, 0, 0.15, 0.8, 30, 0.35);
    Sweep(b, 0, 0.12, 180, 70, 0.6, 20, Sine);
    WriteWav(dir / "sfx_hit.wav", b);
  }
  {  // a critical hit: brighter, with a ring
    Buffer b = Make(0.3);
    NoiseBurst(b, 0, 0.12, 0.7, 25, 0.6);
    Sweep(b, 0, 0.28, 880, 1320, 0.35, 9, square);
    WriteWav(dir / "sfx_crit.wav", b);
  }
  {  // an enemy falls
    Buffer b = Make(0.45);
    Sweep(b, 0, 0.42, 320, 60, 0.6, 5, square);
    NoiseBurst(b, 0.05, 0.3, 0.3, 10, 0.2);
    WriteWav(dir / "sfx_death.wav", b);
  }
  {  // a bomb
    Buffer b = Make(0.9);
    NoiseBurst(b, 0, 0.85, 1.0, 5, 0.08);
    Sweep(b, 0, 0.5, 90, 35, 0.8, 6, Sine);
    WriteWav(dir / "sfx_bomb.wav", b);
  }
  {  // a shot
    Buffer b = Make(0.16);
    Sweep(b, 0, 0.14, 1400, 300, 0.5, 18, pulse);
    WriteWav(dir / "sfx_shoot.wav", b);
  }
  {  // a heal
    Buffer b = Make(0.5);
    for (int i = 0; i < 4; ++i) Note(b, i * 0.09, 0.2, 72 + i * 4, 0.3, Sine, 6);
    WriteWav(dir / "sfx_heal.wav", b);
  }
  {  // coins
    Buffer b = Make(0.3);
    Note(b, 0, 0.08, 88, 0.4, square, 20);
    Note(b, 0.07, 0.2, 93, 0.4, square, 12);
    WriteWav(dir / "sfx_coin.wav", b);
  }
  {  // button press and refusal
    Buffer b = Make(0.08);
    Sweep(b, 0, 0.07, 900, 700, 0.5, 30, square);
    WriteWav(dir / "sfx_button.wav", b);
    Buffer f = Make(0.22);
    Sweep(f, 0, 0.1, 220, 200, 0.5, 8, square);
    Sweep(f, 0.11, 0.1, 180, 160, 0.5, 8, square);
    WriteWav(dir / "sfx_fail.wav", f);
  }
  {  // level up / wave won fanfare
    Buffer b = Make(1.0);
    int notes[] = {67, 72, 76, 79};
    for (int i = 0; i < 4; ++i) Note(b, i * 0.11, i == 3 ? 0.55 : 0.12, notes[i], 0.35, square, 3);
    Note(b, 0.33, 0.6, 64, 0.2, Triangle, 2);
    WriteWav(dir / "sfx_levelup.wav", b);
  }
  {  // wave lost
    Buffer b = Make(1.0);
    int notes[] = {67, 63, 60, 55};
    for (int i = 0; i < 4; ++i) Note(b, i * 0.18, 0.3, notes[i], 0.35, Triangle, 2);
    WriteWav(dir / "sfx_lose.wav", b);
  }
  {  // the fight loop: A minor, F, C, G
    std::vector<std::vector<int>> chords = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
    std::vector<int> lead = {76, 72, 74, 76, 77, 76, 72, 69, 72, 74, 76, 79, 74, 71, 67, 71};
    WriteWav(dir / "music_fight.wav", Tune(chords, lead, 128, 8), kMusicRmsDb);
  }
  {  // the title: slower, C, A minor, F, G
    std::vector<std::vector<int>> chords = {{48, 52, 55}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    std::vector<int> lead = {72, 0, 76, 79, 81, 79, 76, 72, 74, 0, 77, 74, 71, 74, 79, 0};
    WriteWav(dir / "music_title.wav", Tune(chords, lead, 96, 4), kMusicRmsDb);
  }
  // ---- the fight's kinds: how each sounds when hit and when it falls
  {  // flesh: a wet slap
    Buffer b = Make(0.16);
    NoiseBurst(b, 0, 0.12, 0.7, 35, 0.25);
    Sweep(b, 0, 0.1, 170, 60, 0.7, 25, Sine);
    WriteWav(dir / "sfx_hit_flesh.wav", b);
  }
  {  // squelch: a bubbly, wobbling splat
    Buffer b = Make(0.22);
    NoiseBurst(b, 0, 0.18, 0.6, 18, 0.12);
    Sweep(b, 0, 0.2, 420, 110, 0.5, 12, [](double p) { return Sine(p) + 0.4 * Sine(p * 3.1); });
    WriteWav(dir / "sfx_hit_squelch.wav", b);
  }
  {  // heavy: a deep thump for the big ones
    Buffer b = Make(0.3);
    Sweep(b, 0, 0.28, 95, 38, 0.9, 10, Sine);
    NoiseBurst(b, 0, 0.16, 0.5, 20, 0.08);
    WriteWav(dir / "sfx_hit_heavy.wav", b);
  }
  {  // metal: a clank on plate
    Buffer b = Make(0.35);
    Clank(b, 0, 520, 0.6);
    WriteWav(dir / "sfx_hit_metal.wav", b);
  }
  {  // a groan that sinks away
    Buffer b = Make(0.6);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double f = 170 - 90 * t + 8 * std::sin(2 * kPi * 7 * t);
      phase += f / kRate;
      b[i] += (0.6 * Saw(phase) + 0.4 * Square(phase * 2, 0.3)) * 0.5 * Env(t, 0.58, 0.03, 0.2) * std::exp(-1.5 * t);
    }
    NoiseBurst(b, 0, 0.5, 0.12, 4, 0.1);
    WriteWav(dir / "sfx_death_groan.wav", b);
  }
  {  // skittering legs: quick chirps
    Buffer b = Make(0.45);
    for (int i = 0; i < 7; ++i) {
      const double t0 = i * 0.055;
      Sweep(b, t0, 0.04, 2200 - i * 160, 1500 - i * 120, 0.35, 40, Triangle);
      NoiseBurst(b, t0, 0.02, 0.4, 80, 0.8);
    }
    WriteWav(dir / "sfx_death_skitter.wav", b);
  }
  {  // a pop and a spatter
    Buffer b = Make(0.5);
    NoiseBurst(b, 0, 0.06, 1.0, 40, 0.7);
    Sweep(b, 0, 0.16, 650, 90, 0.7, 14, Sine);
    NoiseBurst(b, 0.05, 0.4, 0.35, 9, 0.18);
    WriteWav(dir / "sfx_death_pop.wav", b);
  }
  {  // a heavy body hits the ground twice
    Buffer b = Make(0.5);
    Drum(b, 0, 0.9);
    Drum(b, 0.14, 0.6);
    NoiseBurst(b, 0.14, 0.3, 0.25, 10, 0.1);
    WriteWav(dir / "sfx_death_thud.wav", b);
  }
  {  // a hex breaking up: falling notes and a shimmer
    Buffer b = Make(0.7);
    const int notes[] = {79, 75, 72, 67, 63};
    for (int i = 0; i < 5; ++i) Note(b, i * 0.08, 0.22, notes[i], 0.3, [](double p) { return Square(p, 0.25); }, 8);
    NoiseBurst(b, 0, 0.6, 0.15, 5, 0.95);
    WriteWav(dir / "sfx_death_hex.wav", b);
  }
  {  // armour falling apart
    Buffer b = Make(0.6);
    Clank(b, 0, 480, 0.6);
    Clank(b, 0.09, 610, 0.45);
    Clank(b, 0.22, 390, 0.5);
    Drum(b, 0.22, 0.5);
    WriteWav(dir / "sfx_death_clank.wav", b);
  }
  {  // a roar: a low, rough voice that swells and drops
    Buffer b = Make(0.9);
    Noise n;
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double f = 120 + 30 * std::sin(kPi * t / 0.9) - 50 * t;
      phase += f / kRate;
      const double rough = 0.7 + 0.3 * std::sin(2 * kPi * 31 * t);
      b[i] += (Saw(phase) * 0.6 + n.Next() * 0.25) * rough * Env(t, 0.88, 0.06, 0.3);
    }
    Drum(b, 0, 0.6);
    WriteWav(dir / "sfx_death_roar.wav", b);
  }
  {  // a hero takes a hit: a short grunt
    Buffer b = Make(0.14);
    Sweep(b, 0, 0.1, 320, 190, 0.6, 15, [](double p) { return Square(p, 0.4) * 0.6 + Sine(p) * 0.4; });
    NoiseBurst(b, 0, 0.06, 0.4, 50, 0.5);
    WriteWav(dir / "sfx_hero_hurt.wav", b);
  }
  {  // a hero falls: a sad falling line
    Buffer b = Make(1.0);
    const int notes[] = {69, 65, 62, 57};
    for (int i = 0; i < 4; ++i) Note(b, i * 0.16, i == 3 ? 0.5 : 0.2, notes[i], 0.35, Triangle, 2.5);
    Note(b, 0.48, 0.5, 45, 0.25, Sine, 2);
    WriteWav(dir / "sfx_hero_fall.wav", b);
  }
  {  // the boss arrives: three drum blows and a rising stab before its theme
    Buffer b = Make(2.2);
    Drum(b, 0, 1.0);
    Drum(b, 0.45, 1.0);
    Drum(b, 0.7, 1.0);
    const int chord[] = {38, 45, 50, 53};
    for (int m : chord) Sweep(b, 0.95, 1.2, NoteHz(m) * 0.98, NoteHz(m), 0.25, 1.6, Saw);
    NoiseBurst(b, 0.95, 1.0, 0.35, 3, 0.05);
    WriteWav(dir / "music_boss_intro.wav", b, kMusicRmsDb);
  }
  {  // the boss theme: D minor, driving eighths, heavier drums
    const double beat = 60.0 / 140;
    const int bars = 8;
    Buffer b = Make(beat * 4 * bars);
    const std::vector<std::vector<int>> chords = {{50, 53, 57}, {46, 50, 53}, {48, 52, 55}, {45, 49, 52}};
    const std::vector<int> lead = {74, 72, 69, 72, 74, 77, 76, 72, 70, 69, 65, 69, 73, 76, 73, 69};
    for (int bar = 0; bar < bars; ++bar) {
      const auto& ch = chords[bar % chords.size()];
      const double t0 = bar * 4 * beat;
      for (int e = 0; e < 8; ++e) Note(b, t0 + e * beat / 2, beat * 0.45, ch[0] - 12, 0.32, Saw, 3.0);
      for (int q = 0; q < 4; ++q) {
        const int m = lead[(bar * 4 + q) % lead.size()];
        Note(b, t0 + q * beat, beat * 0.9, m, 0.14, [](double p) { return Square(p, 0.5) * 0.5 + Saw(p) * 0.5; }, 1.2);
      }
      for (int q = 0; q < 4; ++q) Drum(b, t0 + q * beat, q % 2 == 0 ? 0.55 : 0.35);
      for (int k = 0; k < 8; ++k) NoiseBurst(b, t0 + k * beat / 2 + beat / 4, 0.04, 0.07, 50, 0.95);
    }
    WriteWav(dir / "music_boss.wav", b, kMusicRmsDb);
  }
  std::printf("sounds written to %s\n", dir.string().c_str());
  return 0;
}
