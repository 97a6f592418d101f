// The parts of the game scene's interface that are built beside their screens; the ui
// module calls them in order (see ui_module.cpp).
#pragma once

namespace ev {
class Scene;
class AssetDatabase;
class RunnerHooks;

void BuildResearchScreens(Scene& scene, AssetDatabase& db);
void BuildHeroScreen(Scene& scene, AssetDatabase& db);
void BuildZoneScreen(Scene& scene, AssetDatabase& db);
void BuildMainMenuBar(Scene& scene, AssetDatabase& db);
void BuildLevelUpFanfare(Scene& scene, AssetDatabase& db);
void BuildChestScreen(Scene& scene, AssetDatabase& db);
// The mark on the menu's chest button (after the menu bar).
void BuildChestNotifier(Scene& scene, AssetDatabase& db);
// {"open_chest": kind}, {"open_all": true}; the "chests" section.
void RegisterChestHooks(RunnerHooks& hooks);
void BuildGeneratorScreen(Scene& scene, AssetDatabase& db);
// The gems tab and store of the premium research screen (after the research screens).
void BuildPremiumStore(Scene& scene, AssetDatabase& db);
// Buff icons, generator and speed-up buttons, free-gems reminder and the reward offer on the
// game screen (after it is built).
void BuildBoostHud(Scene& scene, AssetDatabase& db);
// The bug offer pop-up, above the menu bar.
void BuildBugOffer(Scene& scene, AssetDatabase& db);
// {"offer": ...}, {"bug_offer": true}, the "offers" section and the offer's debug timing.
void RegisterBoostUiHooks(RunnerHooks& hooks);
// The statistics and save-transfer screens (after the settings screen).
void BuildSettingsScreens(Scene& scene);
// {"clipboard": text}; the "statistics" and "save_transfer" sections.
void RegisterSettingsHooks(RunnerHooks& hooks);
// The "screens" report section: what the research, hero, zone and settings screens show.
void RegisterScreensReport(RunnerHooks& hooks);
}  // namespace ev
