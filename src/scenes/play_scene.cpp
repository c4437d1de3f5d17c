/*
 * Assembles the play scene from its parts and wires them to each other. BuildPlayField creates the
 * chart player, scenery, lane, check box, aim and gun, and passes on the pointers that later parts
 * need from earlier ones. BuildPlayScene adds the HUD, links it with the chart player in both
 * directions, and creates the bot last because the bot reads nearly all of the rest. The scene
 * manager's callback discards the returned struct, so FindPlaySceneObjects collects the same
 * pointers again from the active scene.
 */
#include "scenes/play_scene.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "data/scene_index.h"
#include "foundation/object_pool_extensions.h"
#include "foundation/scene_lookup.h"
#include "gameplay/auto_player.h"
#include "gameplay/ball.h"
#include "gameplay/check_box.h"
#include "gameplay/falling_note.h"
#include "gameplay/game_controller.h"
#include "gameplay/gun.h"
#include "gameplay/input_handler.h"
#include "gameplay/moving_trail.h"
#include "gameplay/replay_tape.h"
#include "platform/core/component.h"
#include "platform/core/scene_manager.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/lane_renderer.h"
#include "platform/ui/button.h"
#include "play_screen/play_ui_controller.h"
#include "play_screen/ui_controller.h"
#include "scenes/play_hud_scene.h"
#include "scenes/play_layers.h"
#include "scenes/play_scenery.h"
#include "scenes/play_templates.h"
#include "scenes/play_values.h"

namespace {

using namespace Engine;
using namespace PlayValues;

// The controller receives addresses inside the shared template set rather than copies, so that set
// has to outlive it. Its fallingNote and playUI are filled in later by the two build functions,
// once those objects exist.
GameController& MakeChartPlayer() {
    const PlayTemplates& t = PlayTemplates::Get();
    auto& gc = SceneObject::Create("GameController").AddComponent<GameController>();
    gc.cube = &t.cube;
    gc.long1Cube = &t.long1Cube;
    gc.long2Cube = &t.long2Cube;
    gc.long3Cube = &t.long3Cube;
    gc.long4Cube = &t.long4Cube;
    gc.inviCube = &t.inviCube;
    gc.endCube = &t.endCube;
    gc.nextCube = &t.nextCube;
    gc.coinContainer = &t.coinContainer;
    gc.coinDistant = coinDistant;
    gc.coinSpeed = coinSpeed;
    gc.startPos = startPos;
    gc.baseSpeed = baseSpeed;
    gc.speedPlus = speedPlus;
    gc.longMeshRenderer = {t.longLook};
    return gc;
}

// The trigger mask takes all five layers, while the separate masks on the CheckBox let it tell
// them apart. A new layer has to be added in both places. The cross-hair is set later, after
// MakeAim.
CheckBox& MakeCheckBox() {
    SceneObject& obj = SceneObject::Create("CheckBox");
    auto& volume = obj.AddComponent<Collider>();
    volume.isTrigger = true;
    volume.triggerMask = PlayLayers::all;
    // Its top face is the hit line's front: kHitHalf above y 0. It reaches far below, so that
    // anything already past the line when it appears still enters it.
    volume.size = {2.f * kHitHalfWidth, kHitHalf + kHitDepth, 2.f};
    // Half the difference puts the top at kHitHalf and the bottom at -kHitDepth. With a half of
    // 0.2 and a depth of 3, the size is 3.2 and the centre -1.4, which spans -3 to 0.2.
    volume.center = {0.f, (kHitHalf - kHitDepth) * 0.5f, 0.f};
    auto& box = obj.AddComponent<CheckBox>();
    box.note = PlayLayers::note;
    box.end = PlayLayers::end;
    box.realEnd = PlayLayers::realEnd;
    box.next = PlayLayers::next;
    box.coin = PlayLayers::coin;
    return box;
}

// Ignores case by comparing lowered copies, so "HardButton" holds "hard". An empty word matches
// every name.
bool NameHas(std::string_view name, std::string_view word) {
    // tolower is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char first.
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    std::string a(name), b(word);
    std::transform(a.begin(), a.end(), a.begin(), lower);
    std::transform(b.begin(), b.end(), b.begin(), lower);
    return a.find(b) != std::string::npos;
}

// The first button at or under root whose object's name holds word.
SceneObject* FindButton(SceneObject* root, std::string_view word) {
    // A missing or destroyed root counts as not found, so MakeBot can pass the canvas and the
    // continue panel without checking them.
    if (!root || !root->IsAlive()) return nullptr;
    if (root->GetComponent<Button>() && NameHas(root->name, word)) return root;
    // Depth first: a child's whole subtree is searched before its next sibling, so with several
    // matches the order of the hierarchy decides.
    for (const auto& child : root->children())
        if (SceneObject* found = FindButton(child.get(), word)) return found;
    return nullptr;
}

// Needs s.checkBox with its cross-hair already set, since it is read without a check. The HUD and
// the outcome panels are optional; without them the bot's matching fields keep their defaults.
AutoPlayer& MakeBot(const PlaySceneObjects& s, const AutoPlaySettings& settings) {
    auto& bot = SceneObject::Create("AutoPlayer").AddComponent<AutoPlayer>();
    bot.mode = settings.mode;
    bot.fingerSpeed = settings.fingerSpeed;
    bot.reaction = settings.reaction;
    bot.lane = s.fallingNote;
    bot.crossHair = s.checkBox->crossHair;
    bot.aimLayers = PlayLayers::note | PlayLayers::coin;
    // Any mode other than Hard and Endless looks for the "normal" button. The word must occur in
    // the button object's name, so renaming those objects in the HUD breaks this lookup.
    const char* modeWord = settings.mode == PlayMode::Hard ? "hard" : settings.mode == PlayMode::Endless ? "endless"
                                                                                                      : "normal";
    bot.modeButton = FindButton(s.hudCanvas, modeWord);
    if (s.playUI) {
        bot.startButton = s.playUI->startBtn;
        bot.playButton = s.playUI->playBtn;
        bot.playPanel = s.playUI->playPanel;
        bot.handButton = s.playUI->handButton;
    }
    // The outcome panels sit on a root that survives scene loads, not on this scene's canvas, so
    // they are looked up across the loaded scenes.
    if (UIController* ui = GameCommon::FindInLoadedScenes<UIController>()) {
        bot.continuePanel = ui->continuePanel;
        bot.reviveButton = FindButton(ui->continuePanel.Get(), "revive");
        bot.winPanel = ui->winPanel;
        bot.losePanel = ui->losePanel;
    }
    return bot;
}

}  // namespace

// Leaves playUI, hudCanvas and autoPlayer null. The steps depend on one another: the backdrop
// needs the chart player, and the gun needs both the aim's ball object and the check box.
PlaySceneObjects BuildPlayField() {
    // The pools come first because LaunchTrails, at the end of this build, already spawns a trail
    // through the pool extensions.
    RegisterPlayPools();
    // Before anything else, so that the recording (or a replay) starts with the scene.
    SceneObject::Create("ReplayTape").AddComponent<ReplayTape>();
    PlaySceneObjects s;
    // First, so that its start step runs before the HUD's.
    s.gameController = &MakeChartPlayer();

    s.camera = &PlayScenery::MakeCamera();
    PlayScenery::MakeBackdrop(*s.gameController);

    SceneObject& lane = SceneObject::Create("Lane");
    auto& laneLook = lane.AddComponent<LaneRenderer>();
    PlayScenery::StyleLane(laneLook);

    s.fallingNote = &SceneObject::Create("FallingNote");
    s.fallingNote->AddComponent<FallingNote>();
    s.gameController->fallingNote = s.fallingNote;
    // The lane surface scrolls with the same container that the chart player holds as fallingNote,
    // so both have to point at one object.
    laneLook.scrollWith = s.fallingNote;

    s.checkBox = &MakeCheckBox();

    const PlayScenery::Aim aim = PlayScenery::MakeAim();
    s.inputHandler = aim.inputHandler;
    s.ball = aim.ball;
    // The check box is made before the aim, so its cross-hair can be filled in only here; MakeBot
    // copies it from there.
    s.checkBox->crossHair = aim.crossHair;

    s.gun = &PlayScenery::MakeGun(*aim.ballObject, *s.checkBox);
    PlayScenery::LaunchTrails();
    return s;
}

PlaySceneObjects BuildPlayScene() {
    PlaySceneObjects s = BuildPlayField();
    PlayHudRefs hud;
    BuildPlayHud(hud);
    s.playUI = hud.playUI;
    s.hudCanvas = hud.canvas;
    // Both directions are set together, so neither side knows the other when the HUD gives no
    // controller.
    if (s.playUI) {
        s.playUI->gameController = s.gameController;
        s.gameController->playUI = s.playUI;
    }

    // The bot comes after the HUD links because MakeBot takes its buttons and panels from s.playUI
    // and s.hudCanvas.
    const AutoPlaySettings& bot = AutoPlaySettings::Current();
    // A replay plays its own recorded input.
    if (bot.enabled && !ReplayPlayback::Active()) s.autoPlayer = &MakeBot(s, bot);
    return s;
}

void RegisterPlayScene() {
    SceneManager::Register(static_cast<int>(SceneIndex::Play), {"Play", [] { BuildPlayScene(); }, {}});
}

// Works on whatever scene is active, so call it once the play scene has been built. The note
// container has no component lookup here: it is found by the name "FallingNote", which must match
// the one BuildPlayField gives it.
PlaySceneObjects FindPlaySceneObjects() {
    Scene& scene = SceneManager::GetActiveScene();
    PlaySceneObjects s;
    s.gameController = scene.FindComponent<GameController>(false);
    s.fallingNote = scene.Find("FallingNote");
    s.checkBox = scene.FindComponent<CheckBox>(false);
    s.inputHandler = scene.FindComponent<InputHandler>(false);
    s.ball = scene.FindComponent<Ball>(false);
    s.gun = scene.FindComponent<Gun>(false);
    s.camera = scene.FindComponent<Camera>(false);
    s.playUI = scene.FindComponent<PlayUIController>(false);
    // The canvas is taken to be the object that carries the PlayUIController.
    s.hudCanvas = s.playUI ? &s.playUI->gameObject() : nullptr;
    s.autoPlayer = scene.FindComponent<AutoPlayer>(false);
    return s;
}
