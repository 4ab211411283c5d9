#include "host/platform/screen_saver.h"

#include <cstdlib>

#ifdef MORVELL_HAVE_XRANDR
#include <X11/Xlib.h>
#endif

void keepScreenSaverOff() {
#ifdef MORVELL_HAVE_XRANDR
  // A connection of our own for the one request: it needs nothing from Qt and costs little
  // once a minute.
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  XResetScreenSaver(display);
  XFlush(display);
  XCloseDisplay(display);
#endif
}
