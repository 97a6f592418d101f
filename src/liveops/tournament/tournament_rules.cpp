/*
 * Turns a leaderboard place into a percentile band and its label, repairs a tournament's start and
 * end, and parses the text values of title data. The functions keep no state: PercentileFor's
 * result feeds RankIndexFor, whose index feeds BandText. The ranks must be sorted by ascending
 * Percentile, because the searches stop at the first match.
 */
#include "liveops/tournament/tournament_rules.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace ev::tournament {

int TotalPlaces(int maxPlaces, int currentPlace) { return std::max({maxPlaces, 100, currentPlace}); }

int PercentileFor(int place, int totalPlaces, const std::vector<Rank>& ranks) {
  // With bands 1, 5 and 25 and 200 places, place 5 gives 500: more than 1 x 200, but not more than
  // 5 x 200, so the answer is 5. The 64-bit products keep large places from overflowing.
  for (const Rank& r : ranks)
    if (int64_t(place) * 100 <= int64_t(r.Percentile) * totalPlaces) return r.Percentile;
  return 100;
}

int RankIndexFor(int percentile, const std::vector<Rank>& ranks) {
  for (size_t i = 0; i < ranks.size(); ++i)
    if (ranks[i].Percentile >= percentile) return static_cast<int>(i);
  // Reached when the percentile lies beyond the last band, such as 100 with bands 1, 5 and 25;
  // BandText turns the -1 into empty text.
  return -1;
}

std::string BandText(const std::vector<Rank>& ranks, int index) {
  if (index < 0 || index >= static_cast<int>(ranks.size())) return "";
  if (index == 0) return "Top " + std::to_string(ranks[0].Percentile) + "%";
  // Bands 1, 5 and 25 at index 2 give "6-25%".
  return std::to_string(ranks[index - 1].Percentile + 1) + "-" + std::to_string(ranks[index].Percentile) + "%";
}

void CorrectDates(UtcTime& start, UtcTime& end, UtcTime now, int lengthMinutes, int cooldownMinutes) {
  if (end < start) {
    end = start + std::chrono::minutes(lengthMinutes);
  } else if (start <= now && end <= now) {
    // The end stays as it is: an end of 12:00 and a 30 minute cooldown give a start of 12:30. The
    // end now lies before the start, so the window is closed and a further call sets the end to
    // 12:30 plus the length.
    start = end + std::chrono::minutes(cooldownMinutes);
  }
}

std::optional<UtcTime> ParseUnixMillis(const std::string& text) {
  // The largest 64-bit value has 19 digits; a 19-digit number above it is caught by errno below.
  if (text.empty() || text.size() > 19) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  errno = 0;
  const long long ms = std::strtoll(text.c_str(), nullptr, 10);
  if (errno != 0) return std::nullopt;
  return UtcTime(std::chrono::milliseconds(ms));
}

std::optional<int> ParseInt(const std::string& text) {
  if (text.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The end check refuses trailing text such as "12a", and the int limits matter where long is
  // wider than int.
  if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return std::nullopt;
  return static_cast<int>(v);
}

std::optional<bool> ParseBool(const std::string& text) {
  std::string t = text;
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (t == "true" || t == "1") return true;
  if (t == "false" || t == "0") return false;
  return std::nullopt;
}

}  // namespace ev::tournament
