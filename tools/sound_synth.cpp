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

void WriteWav(const std::filesystem::path& file, const Buffer& b) {
  double peak = 1e-9;
  for (double v : b) peak = std::max(peak, std::fabs(v));
  const double gain = 0.89 / peak;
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
    auto s = static_cast<int16_t>(std::lround(std::clamp(v * gain, -1.0, 1.0) * 32767));
    u16(static_cast<uint16_t>(s));
  }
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
    WriteWav(dir / "music_fight.wav", Tune(chords, lead, 128, 8));
  }
  {  // the title: slower, C, A minor, F, G
    std::vector<std::vector<int>> chords = {{48, 52, 55}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    std::vector<int> lead = {72, 0, 76, 79, 81, 79, 76, 72, 74, 0, 77, 74, 71, 74, 79, 0};
    WriteWav(dir / "music_title.wav", Tune(chords, lead, 96, 4));
  }
  std::printf("sounds written to %s\n", dir.string().c_str());
  return 0;
}
