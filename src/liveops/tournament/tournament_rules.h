// The arithmetic of a tournament, apart from any manager: places and percentile bands, the
// band texts, the date correction and the window. A window includes its start and excludes
// its end; bands are found in whole numbers (place x 100 <= band x players), so a place on
// a band's exact boundary falls into the band it names.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "economy/resource_data.h"
#include "engine/wall_clock.h"

namespace ev::tournament {

struct Rank {
  int32_t Percentile = 100;  // upper bound of the band, in percent
  std::vector<ResourceData> Prizes;
};

// The largest of the player count, 100 and the player's own place.
int TotalPlaces(int maxPlaces, int currentPlace);
// The Percentile of the first rank the place falls into; 100 when none does.
int PercentileFor(int place, int totalPlaces, const std::vector<Rank>& ranks);
// The first rank whose Percentile is at least the given one; -1 when none is.
int RankIndexFor(int percentile, const std::vector<Rank>& ranks);
// "Top {0}%" for the first rank, "{0}-{1}%" (previous bound + 1, own bound) for the others.
std::string BandText(const std::vector<Rank>& ranks, int index);

// The end before the start: end = start + length. Otherwise, both at or before now: the next
// tournament is expected after the pause, start = end + cooldown. One rule per call.
void CorrectDates(UtcTime& start, UtcTime& end, UtcTime now, int lengthMinutes, int cooldownMinutes);
inline bool WindowOpen(UtcTime start, UtcTime end, UtcTime now) { return now >= start && now < end; }

// Unix milliseconds as decimal text (what title data holds); empty when it is not that.
std::optional<UtcTime> ParseUnixMillis(const std::string& text);
// Whole decimal numbers and true/false, as title data holds them.
std::optional<int> ParseInt(const std::string& text);
std::optional<bool> ParseBool(const std::string& text);

}  // namespace ev::tournament
