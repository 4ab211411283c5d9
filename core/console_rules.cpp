#include "core/console_rules.h"

namespace {
constexpr ConsoleRules kMorvell321{
    Edition::Morvell321, PortDecoding::Full, true, true, true, true, true, false, true, true, true};
constexpr ConsoleRules kMorvell320{
    Edition::Morvell320, PortDecoding::Full, true, true, true, true, true, false, true, true, true};
constexpr ConsoleRules kBrannockPlus{Edition::BrannockPlus,
                                     PortDecoding::BrannockPlus,
                                     false,
                                     false,
                                     false,
                                     false,
                                     false,
                                     true,
                                     true,
                                     true,
                                     true};
constexpr ConsoleRules kHalberd{Edition::Halberd,
                                PortDecoding::Halberd,
                                false,
                                false,
                                false,
                                false,
                                false,
                                true,
                                false,
                                false,
                                false};
}  // namespace

const ConsoleRules& consoleRulesFor(Edition edition) {
  switch (edition) {
    case Edition::Morvell320: return kMorvell320;
    case Edition::BrannockPlus: return kBrannockPlus;
    case Edition::Halberd: return kHalberd;
    case Edition::Morvell321: break;
  }
  return kMorvell321;
}
