// A built-in player for balancing runs. Every decision tick it tries its moves in order
// (each a small rule: prestige, move zone, heroes, research, ...) and repeats a move while it
// still finds something to do. Beside playing it keeps the pacing log: a row every few game
// minutes, every prestige and zone change, and each wave's result with how long the wave
// took and how much soft currency it brought in (kills and payout).
//
// A new move is one entry in the move list (autoplayer_moves.cpp): a name and a function
// that makes one decision and says whether it did something.
#pragma once
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"

namespace ev {

class ResourceType;

class Autoplayer : public Component {
 public:
  struct Move {
    std::string name;
    // One decision; true when it changed something (the move is then tried again).
    std::function<bool(Autoplayer&)> apply;
  };
  // A row of the pacing table.
  struct Mark {
    double gameSeconds = 0;
    int wave = 0, highestWave = 0, zone = 0;
    std::map<std::string, int> levels, prestiges;  // by track name
    std::map<std::string, double> resources;       // soft currencies and what the report names
  };
  // One fought wave, from its start to the start of the next.
  struct WaveRecord {
    int wave = 0;
    bool won = false;
    double start = 0, seconds = 0;
    double softCurrency = 0;  // earned meanwhile (spending not subtracted)
  };

  std::string Strategy = "greedy";
  std::vector<Move> Moves;
  double DecisionInterval = 1.0;  // game seconds between decision ticks
  double MarkInterval = 300.0;    // game seconds between pacing rows
  int MaxRepeatsPerTick = 200;    // a move that keeps succeeding stops here
  bool PrintLines = true;         // print each row and event on the console

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // One decision tick now (tests call it directly).
  void Decide();
  // Noted in the log with the game time: "prestige", "zone", ...
  void LogEvent(const std::string& kind, nlohmann::json details);
  nlohmann::json Report() const;

  const std::vector<Mark>& Marks() const { return marks; }
  const std::vector<WaveRecord>& Waves() const { return waves; }
  const nlohmann::json& Events() const { return events; }
  // How often each move did something.
  const std::map<std::string, int>& MoveCounts() const { return moveCounts; }

 private:
  Mark TakeMark() const;
  void PollEarnings();
  void NoteMaxedStrength();
  void WaveStarted();
  void WaveEnded();
  std::vector<ResourceType*> SoftCurrencies() const;

  double nextDecision = 0;
  double nextMark = 0;
  std::vector<Mark> marks;
  std::vector<WaveRecord> waves;
  nlohmann::json events = nlohmann::json::array();
  std::map<std::string, int> moveCounts;
  std::map<const ResourceType*, double> lastAmounts;
  double earned = 0;  // soft currency since the current wave started
  double waveStart = 0;
  bool resultPending = false;
  bool strengthMaxedNoted = false;
  int maxedNotedAt = -1;
  WaveRecord pending;
  std::vector<Subscription> subscriptions;
};

// The moves of a strategy, in the order they are tried: "greedy" buys, prestiges and moves
// on; "idle" makes no decision at all (the run only claims its results, in idle mode).
std::vector<Autoplayer::Move> AutoplayMoves(const std::string& strategy);
// The strategies AutoplayMoves knows.
std::vector<std::string> AutoplayStrategies();

}  // namespace ev
