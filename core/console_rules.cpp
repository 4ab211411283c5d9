/*
 * Holds one constant rule set per edition and returns the matching one by reference. The 3.2.0 set
 * is a copy of the 3.2.1 set with only the edition changed, while the two smaller editions spell
 * out their own fields. Each returned reference points at a namespace-scope constant, so callers
 * may keep it for the whole run.
 */
#include "core/console_rules.h"

namespace {
// Fields not named here (pause within frame, events only when input pending, reset keeps
// controller bytes, start button at power on) take the header's defaults: false, false, false and
// 0x00.
constexpr ConsoleRules kMorvell321{.edition = Edition::Morvell321,
                                   .ports = PortDecoding::Full,
                                   .hasPsg = true,
                                   .firstControlByteSetsAddress = true,
                                   .gameGearColours = true,
                                   .gameGearRenderPath = true,
                                   .displayNeedsRegister2Bit0 = true,
                                   .blankLeftColumnsOnGameGear = false,
                                   .blankLeftColumnsNeedsBackgroundLayer = true,
                                   .spriteCollision = true,
                                   .hasQuirkTable = true};
// Built by copying inside a constexpr lambda, so the two builds can differ in no field but the
// edition.
constexpr ConsoleRules kMorvell320 = [] {
  ConsoleRules rules = kMorvell321;
  rules.edition = Edition::Morvell320;
  return rules;
}();
// Pauses between instructions mid-frame, yet still pumps window events at every frame end, since
// it keeps the default for input-pending events.
constexpr ConsoleRules kBrannockPlus{.edition = Edition::BrannockPlus,
                                     .ports = PortDecoding::BrannockPlus,
                                     .hasPsg = false,
                                     .firstControlByteSetsAddress = false,
                                     .gameGearColours = false,
                                     .gameGearRenderPath = false,
                                     .displayNeedsRegister2Bit0 = false,
                                     .blankLeftColumnsOnGameGear = true,
                                     .blankLeftColumnsNeedsBackgroundLayer = true,
                                     .spriteCollision = true,
                                     .hasQuirkTable = true,
                                     .pauseWithinFrame = true};
// Of the four sets, only this one has no quirk table and no sprite collision, keeps the controller
// bytes on reset, and starts with 0xFF as the start-button value.
constexpr ConsoleRules kHalberd{.edition = Edition::Halberd,
                                .ports = PortDecoding::Halberd,
                                .hasPsg = false,
                                .firstControlByteSetsAddress = false,
                                .gameGearColours = false,
                                .gameGearRenderPath = false,
                                .displayNeedsRegister2Bit0 = false,
                                .blankLeftColumnsOnGameGear = true,
                                .blankLeftColumnsNeedsBackgroundLayer = false,
                                .spriteCollision = false,
                                .hasQuirkTable = false,
                                .pauseWithinFrame = true,
                                .eventsOnlyWhenInputPending = true,
                                .resetKeepsControllerBytes = true,
                                .startButtonAtPowerOn = 0xFF};
}  // namespace

// Morvell321 breaks out to the final return, which also answers any value outside the four
// enumerators with the 3.2.1 rules.
const ConsoleRules& consoleRulesFor(Edition edition) {
  switch (edition) {
    case Edition::Morvell320: return kMorvell320;
    case Edition::BrannockPlus: return kBrannockPlus;
    case Edition::Halberd: return kHalberd;
    case Edition::Morvell321: break;
  }
  return kMorvell321;
}
