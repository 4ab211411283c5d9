/*
 * Maps each console edition to the desktop release details that the shared front end reads.
 */
#include "host/desktop/edition.h"

namespace {
constexpr DesktopEdition kRelease321{Edition::Morvell321, "3.2.1", true,
                                     "&Sound disabled",   false,   false};
constexpr DesktopEdition kRelease320{Edition::Morvell320, "3.2", false,
                                     "&Disable audio",    true,  true};
}  // namespace

const DesktopEdition& desktopEditionFor(Edition edition) {
  // Any edition but Morvell320 gets the 3.2.1 details.
  return edition == Edition::Morvell320 ? kRelease320 : kRelease321;
}

const char* productName() { return "Morvell"; }
