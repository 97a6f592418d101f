/*
 * Runs the tournament screen: event name, countdown, place, prize list, and joining or leaving
 * behind a confirmation. Create builds the widgets once; Refresh then works out the state from
 * TournamentManager into member fields and copies those fields to the widgets. The button handlers
 * decide by the same fields, so a press acts on what was last drawn. While the panel is open,
 * Refresh runs on tournament updates and twice a second for the countdown. The prize rows are
 * rebuilt only when the event id changes.
 */
#include "ui/tournament/ui_tournament_panel.h"

#include "core/helper.h"
#include "economy/resource_type.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "liveops/tournament/tournament_manager.h"
#include "ui/common/screen_frame.h"
#include "ui/common/ui_build.h"
#include "ui/panel_manager.h"
#include "ui/tournament/tournament_service_note.h"
#include "ui/tournament/ui_tournament_upgrade_button.h"

namespace ev {

using Status = TournamentManager::EventStatusTypes;

namespace {

constexpr float kEntryHeight = 120, kEntryGap = 14;

// A yes / no pop-up over the screen.
Node* Confirmation(Node* parent, const std::string& name, const std::string& question, std::function<void()> yes,
                   std::function<void()> no) {
  // The shade is the root of the pop-up and catches taps, so the screen beneath cannot be used
  // while a question is open. Card and buttons are its children, which lets one SetActive show or
  // hide the whole pop-up; it starts hidden.
  Image* shade = ui::Block(parent, name, ui::Palette::Shade);
  shade->raycastTarget = true;
  ui::Fill(&shade->GetNode());
  Image* card = ui::Block(&shade->GetNode(), "Card", ui::Palette::Surface);
  ui::At(&card->GetNode(), {0.5f, 0.5f}, {0, 0}, {860, 480});
  Text* q = ui::Label(&card->GetNode(), "Question", question, ui::Fonts::Body);
  ui::At(&q->GetNode(), {0.5f, 1}, {0, -40}, {780, 240});
  Button* y = ui::MakeButton(&shade->GetNode(), "Yes", "Yes", ui::Palette::Accent, ui::Fonts::Heading);
  ui::At(&y->GetNode(), {0.5f, 0.5f}, {-190, -150}, {320, 130});
  Button* n = ui::MakeButton(&shade->GetNode(), "No", "No", ui::Palette::SurfaceHigh, ui::Fonts::Heading);
  ui::At(&n->GetNode(), {0.5f, 0.5f}, {190, -150}, {320, 130});
  y->onClick.Subscribe(std::move(yes));
  n->onClick.Subscribe(std::move(no));
  shade->GetNode().SetActive(false);
  return &shade->GetNode();
}

}  // namespace

// Lays out the screen and stores a reference to each part Refresh has to change. Some parts share
// a place on purpose and rely on Refresh to show one at a time.
UITournamentPanel* UITournamentPanel::Create(Scene& scene, Node* parent) {
  const ScreenFrame f = ScreenFrame::Make(scene, parent, kPanelName, "Tournament");
  auto* self = f.root->AddComponent<UITournamentPanel>();
  // Kept because the update handler and Update ask it whether the screen is open.
  self->MyPanel = f.panel;
  Widget* content = ui::Group(f.root, "Content");
  ui::Fill(&content->GetNode(), 30, 20, 30, ScreenFrame::kHeaderHeight + 20);
  Node* c = &content->GetNode();
  self->Content = c;

  Text* name = ui::Label(c, "EventName", "", ui::Fonts::Title, ui::Palette::Accent);
  name->bold = true;
  ui::At(&name->GetNode(), {0.5f, 1}, {0, 0}, {1000, 90});
  self->EventNameText = name;
  Text* info = ui::Label(c, "Info",
                         "Every player starts again at wave 1 in the arena. Each new highest wave is your score; "
                         "your place when the tournament ends decides your prize.",
                         ui::Fonts::Small, ui::Palette::TextDim);
  ui::At(&info->GetNode(), {0.5f, 1}, {0, -96}, {980, 150});
  self->Info = &info->GetNode();
  Text* connection = ui::Label(c, "Connection", "", ui::Fonts::Small, ui::Palette::Bad);
  // Same place and size as the info text above, so the two must not be visible together.
  ui::At(&connection->GetNode(), {0.5f, 1}, {0, -96}, {980, 150});
  connection->GetNode().SetActive(false);
  self->ConnectionText = connection;
  Text* timer = ui::Label(c, "Timer", "", ui::Fonts::Heading, ui::Palette::Text);
  timer->bold = true;
  ui::At(&timer->GetNode(), {0.5f, 1}, {0, -250}, {980, 70});
  self->TimerText = timer;
  Text* place = ui::Label(c, "Place", "", ui::Fonts::Body, ui::Palette::Good);
  ui::At(&place->GetNode(), {0.5f, 1}, {0, -324}, {980, 60});
  self->PlaceText = place;

  Widget* joinArea = ui::Group(c, "JoinArea");
  ui::At(joinArea, {0.5f, 1}, {-230, -400}, {400, 170});
  self->JoinArea = &joinArea->GetNode();
  Button* join = ui::MakeButton(&joinArea->GetNode(), "JoinButton", "Join\nEvent", ui::Palette::Accent, ui::Fonts::Heading);
  ui::Fill(&join->GetNode());
  join->onClick.Subscribe([self] { self->PressJoinLeave(); });
  self->JoinButton = join;
  Text* offline = ui::Label(c, "Offline", "", ui::Fonts::Body, ui::Palette::Bad);
  // Lies across the strip of the join button. Refresh shows one or the other, depending on the
  // login.
  ui::At(&offline->GetNode(), {0.5f, 1}, {0, -400}, {980, 170});
  self->Offline = &offline->GetNode();
  self->OfflineText = offline;

  Widget* upgrades = ui::Group(c, "UpgradesArea");
  ui::At(upgrades, {0.5f, 1}, {230, -400}, {400, 170});
  self->UpgradesArea = &upgrades->GetNode();
  Button* up = ui::MakeButton(&upgrades->GetNode(), "UpgradesButton", "Arena\nUpgrades", ui::Palette::AccentDark,
                              ui::Fonts::Heading);
  ui::Fill(&up->GetNode());
  up->onClick.Subscribe([self] { self->OpenUpgrades(); });
  self->UpgradesButton = up;

  Widget* prizes = ui::Group(c, "Prizes");
  ui::Fill(&prizes->GetNode(), 0, 0, 0, 600);
  self->Prizes = &prizes->GetNode();
  // A half-clear dark sheet over exactly the area of the prizes; both leave 600 at the top, so a
  // change to one inset belongs in the other too.
  Image* cover = ui::Block(c, "Cover", {0, 0, 0, 0.45f});
  ui::Fill(&cover->GetNode(), 0, 0, 0, 600);
  self->Cover = &cover->GetNode();

  // Pressing the join button only opens this question; the event is joined from its Yes.
  self->JoinConfirm = Confirmation(f.root, "JoinConfirm",
                                   "Join the tournament?\nYour run is put aside and comes back when you leave.",
                                   [self] { self->ConfirmJoin(); }, [self] { self->CloseConfirmations(); });
  self->LeaveConfirm = Confirmation(f.root, "LeaveConfirm",
                                    "Leave the tournament early?\nYour tournament run is kept while it lasts.",
                                    [self] { self->ConfirmLeave(); }, [self] { self->CloseConfirmations(); });
  return self;
}

void UITournamentPanel::OnEnable() {
  eventWatch = Subscription(TournamentManager::OnEventUpdated(), [this] {
    // Updates to a closed screen are dropped, since ShowPanel redraws it on opening.
    if (Panel* p = MyPanel.Get(); p && p->IsOpen()) Refresh();
  });
}

void UITournamentPanel::OnDisable() { eventWatch.Reset(); }

void UITournamentPanel::Update() {
  Panel* p = MyPanel.Get();
  if (!p || !p->IsOpen()) return;
  sinceRefresh += Time::unscaledDeltaTime;
  // Refresh sets the counter back to 0 itself, so a redraw for another reason also puts off this
  // one.
  if (sinceRefresh >= 0.5) Refresh();  // the countdown, in real time
}

void UITournamentPanel::ShowPanel() {
  // A question left open when the screen was last closed must not greet the player again.
  CloseConfirmations();
  if (Node* cnt = Content.Get()) cnt->SetActive(true);
  Refresh();
}

void UITournamentPanel::CloseConfirmations() {
  if (Node* n = JoinConfirm.Get()) n->SetActive(false);
  if (Node* n = LeaveConfirm.Get()) n->SetActive(false);
}

// Works in two steps: first the fields, then the widgets, each checked for being there. Without a
// manager it returns early and the screen keeps its last contents.
void UITournamentPanel::Refresh() {
  sinceRefresh = 0;
  TournamentManager* tm = TournamentManager::Ins();
  if (!tm) return;
  // Has to come before the highlight loop below, which walks Entries and would otherwise mark rows
  // of the previous event.
  if (builtEventId != tm->CurrentEventID) RebuildPrizes();
  const TournamentManager::EventData* ev = tm->GetCurrentEventData();
  eventName = ev ? ev->EventName : "";
  const bool inProcess = tm->EventStatus == Status::EVENT_IN_PROCESS;
  const bool playing = tm->JoinedEvent();
  joinAreaShown = tm->IsLoggedIn;
  const TournamentServiceNote note = ServiceNoteFor(*tm);
  serviceText = note.text;
  // For a player who is logged in while the service fails. One who is not logged in reads the same
  // note in the Offline text instead.
  connectionShown = tm->IsLoggedIn && note.problem;
  leaving = inProcess && playing;
  joinLabel = leaving ? "Leave\nEvent" : "Join\nEvent";
  // Leaving is possible throughout a joined event in process; joining only while the event is
  // ready. In any other state the button is shown but dead.
  joinInteractable = leaving || tm->EventStatus == Status::EVENT_READY;

  // Negative times are raised to 0 before formatting.
  auto timer = [](const char* label, float left) {
    return std::string(label) + ": " + Helper::FormatTime(std::max(0.0f, left), false, false);
  };
  if (playing) {
    infoShown = false;
    upgradesShown = upgradesInteractable = true;
    placeText = "Current Place: " + std::to_string(tm->CurrentPlace) + "/" + std::to_string(tm->TotalPlaces());
    // Once the reward screen is offered the time counts as 0, so the text reads "Event Ended!"
    // even if the manager still reports time left.
    const float left = tm->RewardScreenOffered() ? 0.0f : tm->TimeLeftTillEnd();
    timerText = left > 0 ? timer("Ends In", left) : "Event Ended!";
  } else {
    infoShown = true;
    upgradesShown = upgradesInteractable = false;
    placeText.clear();
    // The start is tested before the end, because an event that has not begun may have both times
    // ahead: with 60 s to the start and 3660 s to the end the text counts down the 60.
    const float untilStart = tm->TimeLeftTillStart();
    const float untilEnd = tm->TimeLeftTillEnd();
    if (!tm->IsLoggedIn) timerText.clear();  // nothing the service said counts down here
    else if (untilStart > 0) timerText = timer("Starts In", untilStart);
    else if (untilEnd > 0) timerText = timer("Ends In", untilEnd);
    else timerText = "Event Ready!";
  }
  // The prizes are dimmed unless an event is in process, when the player's band is marked among
  // them.
  coverShown = !inProcess;

  // No row has index -1, so without a running event or its data the loop clears the mark, scale
  // and colour from all rows.
  int highlight = -1;
  if (inProcess && ev) highlight = tournament::RankIndexFor(tm->CurrentPercentile, ev->Ranks);
  for (size_t i = 0; i < Entries.size(); ++i) {
    TournamentPrizeRow& e = Entries[i];
    e.highlighted = static_cast<int>(i) == highlight;
    if (Node* r = e.Root.Get()) r->SetLocalScale(e.highlighted ? Vec3{1.05f, 1.05f, 1} : Vec3{1, 1, 1});
    if (Text* b = e.Band.Get()) b->color = e.highlighted ? ui::Palette::Good : ui::Palette::Text;
    if (Node* m = e.Mark.Get()) m->SetActive(e.highlighted);
  }

  if (Text* t = EventNameText.Get()) t->text = eventName;
  if (Node* n = JoinArea.Get()) n->SetActive(joinAreaShown);
  if (Node* n = Offline.Get()) n->SetActive(!joinAreaShown);
  if (Button* b = JoinButton.Get()) {
    b->interactable = joinInteractable;
    if (Text* l = ui::ButtonLabel(b)) l->text = joinLabel;
  }
  // Gives way to the connection warning, which occupies the same place.
  if (Node* n = Info.Get()) n->SetActive(infoShown && !connectionShown);
  if (Text* t = OfflineText.Get()) {
    t->text = serviceText;
    // The colour follows the note because this text also carries states that are no fault, such as
    // connecting. The connection text keeps the Bad colour it was made with, as it appears only
    // for problems.
    t->color = note.color;
  }
  if (Text* t = ConnectionText.Get()) {
    t->GetNode().SetActive(connectionShown);
    t->text = serviceText;
  }
  if (Node* n = UpgradesArea.Get()) n->SetActive(upgradesShown);
  if (Button* b = UpgradesButton.Get()) b->interactable = upgradesInteractable;
  if (Text* t = PlaceText.Get()) t->text = placeText;
  if (Text* t = TimerText.Get()) t->text = timerText;
  if (Node* n = Cover.Get()) n->SetActive(coverShown);
}

// Throws away the rows of the last event and makes one for each rank of the current one.
void UITournamentPanel::RebuildPrizes() {
  TournamentManager* tm = TournamentManager::Ins();
  Node* list = Prizes.Get();
  // Returns before the id is noted, so a missing list or manager leaves the rebuild to be tried at
  // the next Refresh.
  if (!tm || !list) return;
  for (TournamentPrizeRow& e : Entries)
    if (Node* r = e.Root.Get()) r->GetScene().Destroy(r);
  // The entries hold only references, so the nodes are destroyed first; clearing alone would leave
  // the old rows on the screen.
  Entries.clear();
  // Noted even when the event has no data: the list is then empty, and Refresh does not ask again
  // for the same id.
  builtEventId = tm->CurrentEventID;
  const TournamentManager::EventData* ev = tm->GetCurrentEventData();
  if (!ev) return;
  for (size_t i = 0; i < ev->Ranks.size(); ++i) {
    // Rows go down in steps of 120 + 14 = 134, so the third, index 2, is at -268.
    const float y = -static_cast<float>(i) * (kEntryHeight + kEntryGap);
    Entries.push_back(TournamentPrizeRow::Make(list, "Entry" + std::to_string(i + 1), ev->Ranks, static_cast<int>(i),
                                               {0, y}, {1000, kEntryHeight}));
  }
}

void UITournamentPanel::PressJoinLeave() {
  // Checks the field from the last Refresh, so a call that does not come through the button obeys
  // the same rule.
  if (!joinInteractable) return;
  // Both questions are closed first, so at most one is open even if the button changed from
  // joining to leaving in between.
  CloseConfirmations();
  if (Node* n = (leaving ? LeaveConfirm : JoinConfirm).Get()) n->SetActive(true);
}

void UITournamentPanel::ConfirmJoin() {
  CloseConfirmations();
  if (TournamentManager* tm = TournamentManager::Ins()) tm->JoinEvent();
  // Redraws at once, so the button label and the countdown do not wait for the timer or an update.
  Refresh();
}

void UITournamentPanel::ConfirmLeave() {
  CloseConfirmations();
  if (TournamentManager* tm = TournamentManager::Ins()) tm->LeaveEvent(false);
  Refresh();
}

void UITournamentPanel::OpenUpgrades() {
  // The field is true only while the player is in the event, so the arena upgrades cannot be
  // opened from here otherwise.
  if (!upgradesInteractable) return;
  if (PanelManager* pm = PanelManager::Ins()) pm->ShowPanel(UITournamentUpgradeButton::kResearchPanel);
}

}  // namespace ev
