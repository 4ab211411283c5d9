/*
 * Provides the display-mode layer as three std::function members, backed by a fake for tests or by
 * the system. With MORVELL_HAVE_XRANDR the system layer uses X RandR over a short-lived Xlib
 * connection; otherwise, and as a fallback, it uses Qt's primary screen. desktopDisplayMode and
 * setDisplayMode work on any layer. setDisplayMode asks for a change only when the current mode
 * differs, then reads the mode back through currentMode.
 */
#include "host/platform/display_modes.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>

#ifdef MORVELL_HAVE_XRANDR
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#endif

namespace {

DisplayMode qtScreenSize() {
  // Without a QGuiApplication there is no screen to ask, so the result is 0 x 0.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  // Logical size times the device pixel ratio gives pixels: 1280x720 at ratio 2 gives 2560x1440.
  QSize size = screen->size() * screen->devicePixelRatio();
  return {size.width(), size.height()};
}

#ifdef MORVELL_HAVE_XRANDR

// Returning normally tells Xlib the error was handled.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Our own connection, opened per call: the layer also works before or without Qt's. Xlib's
// default error handler ends the process, so a refused request is ignored here instead.
struct XConnection {
  Display* display = nullptr;
  XErrorHandler previousHandler = nullptr;
  XConnection() {
    const char* name = std::getenv("DISPLAY");
    // XOpenDisplay(nullptr) reads DISPLAY itself; it is only tried when that variable is set and
    // not empty.
    if (name && *name) display = XOpenDisplay(nullptr);
    if (display) previousHandler = XSetErrorHandler(ignoreXError);
  }
  ~XConnection() {
    if (!display) return;
    // Syncing first makes errors from this connection's requests arrive while the ignoring handler
    // is still installed.
    XSync(display, False);
    XSetErrorHandler(previousHandler);
    XCloseDisplay(display);
  }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;
};

bool hasRandr(Display* display) {
  int eventBase = 0, errorBase = 0;
  return display && XRRQueryExtension(display, &eventBase, &errorBase);
}

// The sizes the screen can take, in the order the server lists them.
std::vector<DisplayMode> randrSizes(Display* display) {
  std::vector<DisplayMode> modes;
  int count = 0;
  XRRScreenSize* sizes = XRRSizes(display, DefaultScreen(display), &count);
  for (int i = 0; i < count; ++i) modes.push_back({sizes[i].width, sizes[i].height});
  return modes;
}

DisplayMode randrCurrent(Display* display) {
  int screen = DefaultScreen(display);
  return {DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

bool randrChange(Display* display, DisplayMode mode) {
  Window root = DefaultRootWindow(display);
  XRRScreenConfiguration* config = XRRGetScreenInfo(display, root);
  if (!config) return false;
  int count = 0;
  XRRScreenSize* sizes = XRRConfigSizes(config, &count);
  int wanted = -1;
  // Takes the first size matching both width and height; XRRSetScreenConfig takes its index.
  for (int i = 0; i < count && wanted < 0; ++i)
    if (sizes[i].width == mode.width && sizes[i].height == mode.height) wanted = i;
  bool changed = false;
  if (wanted >= 0) {
    Rotation rotation = 0;
    // The current rotation is kept, so only the size changes.
    XRRConfigCurrentConfiguration(config, &rotation);
    changed = XRRSetScreenConfig(display, config, root, wanted, rotation, CurrentTime) ==
              RRSetConfigSuccess;
    XSync(display, False);
  }
  // Freed on both paths, whether or not a matching size was found.
  XRRFreeScreenConfigInfo(config);
  return changed;
}

#endif

}  // namespace

DisplayModes systemDisplayModes() {
  DisplayModes layer;
  layer.currentMode = [] {
#ifdef MORVELL_HAVE_XRANDR
    XConnection x;
    if (x.display) return randrCurrent(x.display);
#endif
    return qtScreenSize();
  };
  layer.listModes = [] {
#ifdef MORVELL_HAVE_XRANDR
    XConnection x;
    if (hasRandr(x.display)) {
      std::vector<DisplayMode> modes = randrSizes(x.display);
      // The server lists the largest size first; the program takes the list's last entry as
      // its default full-screen size, so the list runs from small to large.
      if (!modes.empty()) return std::vector<DisplayMode>(modes.rbegin(), modes.rend());
    }
#endif
    DisplayMode current = qtScreenSize();
    // Without a usable screen size the list is empty rather than holding 0 x 0.
    if (current.width <= 0 || current.height <= 0) return std::vector<DisplayMode>{};
    return std::vector<DisplayMode>{current};
  };
  layer.changeMode = [](DisplayMode mode) {
#ifdef MORVELL_HAVE_XRANDR
    XConnection x;
    if (hasRandr(x.display)) return randrChange(x.display, mode);
#endif
    (void)mode;
    return false;
  };
  return layer;
}

std::vector<DisplayMode> distinctDisplayModes(const std::vector<DisplayMode>& modes) {
  std::vector<DisplayMode> distinct;
  for (const DisplayMode& mode : modes) {
    bool seen = false;
    // The scan keeps first-occurrence order: 640x480, 800x600, 640x480 gives 640x480, 800x600.
    for (const DisplayMode& kept : distinct) seen = seen || kept == mode;
    if (!seen) distinct.push_back(mode);
  }
  return distinct;
}

QString displayModeText(DisplayMode mode) {
  return QString::number(mode.width) + 'x' + QString::number(mode.height);
}

DisplayMode displayModeFromText(const QString& text) {
  int x = text.indexOf('x');
  // Splits at the first lower-case x; "640X480" or "640" gives 0 x 0.
  if (x < 0) return {};
  bool widthOk = false, heightOk = false;
  int width = text.left(x).toInt(&widthOk);
  int height = text.mid(x + 1).toInt(&heightOk);
  // Negative sizes are refused like non-numbers.
  if (!widthOk || !heightOk || width < 0 || height < 0) return {};
  return {width, height};
}

DisplayMode desktopDisplayMode(const DisplayModes& layer) {
  DisplayMode mode;
  if (layer.currentMode) mode = layer.currentMode();
  if (mode.width <= 0 || mode.height <= 0) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      // This fallback takes the logical size, not multiplied by the pixel ratio as in
      // qtScreenSize.
      mode = DisplayMode{screen->size().width(), screen->size().height()};
    }
  }
  return mode;
}

bool setDisplayMode(DisplayModes& layer, DisplayMode mode) {
  // Already at the size: no change is requested and true is returned.
  if (layer.currentMode && layer.currentMode() == mode) return true;
  if (!layer.changeMode || !layer.changeMode(mode)) return false;
  // For a layer without currentMode, changeMode's result alone decides.
  return !layer.currentMode || layer.currentMode() == mode;
}

DisplayModes fakeDisplayModes(FakeDisplay& display) {
  DisplayModes layer;
  layer.listModes = [&display] { return display.modes; };
  layer.currentMode = [&display] { return display.current; };
  layer.changeMode = [&display](DisplayMode mode) {
    display.changeRequests.push_back(mode);
    // Refused requests are still recorded in changeRequests.
    if (display.refuseChanges) return false;
    for (const DisplayMode& offered : display.modes)
      if (offered == mode) {
        display.current = mode;
        return true;
      }
    return false;
  };
  return layer;
}
