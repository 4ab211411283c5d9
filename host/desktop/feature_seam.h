#pragma once
#include <memory>
#include <string>
#include <vector>

class QMenu;
struct DesktopApp;

// Where a feature's entries go in the "&Game" menu. Features of one place appear in the
// order they were registered, each adding its entries (and separators) with plain QMenu
// calls when its buildMenu is asked for that place.
enum class FeatureMenuPlace {
  AfterPause,       // below "&Pause game": "&Pro Action Replay..."
  AfterManualStep,  // below "&Manual step": "&Save states", "&Movies", "&Rewinds"
  BeforeExit,       // above "&Exit": "&Memory editor..."
};

// The menu refresh runs its numbered steps 1 to 17 in order; after each step every feature's
// refreshMenus is called with that step's number, so a feature sets its entries at the
// point of the refresh that names them.
constexpr int kMenuRefreshSteps = 17;

// One feature of the desktop program: its own state record and the events it wants. Every
// call may be left null. Features live in their own files and are listed in
// desktop_features.cpp; the program only calls them through here.
struct DesktopFeature {
  std::string name;             // finds the feature's state (featureState)
  std::shared_ptr<void> state;  // the feature's own record, passed to every call
  // Start-up, once the window, its menus, the host hooks and the timers exist.
  void (*started)(DesktopApp& app, void* state) = nullptr;
  void (*buildMenu)(DesktopApp& app, void* state, QMenu* gameMenu,
                    FeatureMenuPlace place) = nullptr;
  void (*refreshMenus)(DesktopApp& app, void* state, int step) = nullptr;
  // A game was loaded: gameName is set, the machine is not yet reset.
  void (*gameLoaded)(DesktopApp& app, void* state) = nullptr;
  // A game was unloaded: the machine is reset and stopped, gameName still names the game.
  void (*gameUnloaded)(DesktopApp& app, void* state) = nullptr;
  // Every pass of the frame end's event processing (once a frame, repeatedly while paused),
  // before the window events are handled.
  void (*frameEnd)(DesktopApp& app, void* state) = nullptr;
  // Key-up command keys (Windows key codes; shift 1 Shift, 2 Ctrl, 4 Alt), after the
  // program's own and before the pads see the release.
  void (*keyUp)(DesktopApp& app, void* state, int code, int shift) = nullptr;
};

struct FeatureSeam {
  std::vector<DesktopFeature> features;
};

// The state record of the feature of that name, or null.
void* findFeatureState(DesktopApp& app, const std::string& name);
template <typename State>
State* featureState(DesktopApp& app, const std::string& name) {
  return static_cast<State*>(findFeatureState(app, name));
}

// The program's side of the seam: each passes its event to every feature in order.
void startFeatures(DesktopApp& app);
void buildFeatureMenus(DesktopApp& app, QMenu* gameMenu, FeatureMenuPlace place);
void refreshFeatureMenus(DesktopApp& app, int step);
void featuresGameLoaded(DesktopApp& app);
void featuresGameUnloaded(DesktopApp& app);
void featuresFrameEnd(DesktopApp& app);
void featuresKeyUp(DesktopApp& app, int code, int shift);
