#pragma once

// True when the window system has events waiting (keys, mouse buttons, posted events), as
// far as the event dispatcher can tell without handling them. A dispatcher that cannot
// tell always answers true, so events are never left unhandled.
bool windowEventsPending();
