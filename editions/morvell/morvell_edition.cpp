/*
 * Describes the two Morvell releases to the shared edition layer. The two descriptions differ only
 * in their second and third strings and their Edition value. The folder list, the temporary and
 * screenshot folders and the file layouts are the same in both.
 */
#include "editions/morvell/morvell_edition.h"

namespace {
// One layout for both releases: folders for save states, movie states and rewinds, with the
// extensions ".vs" and ".vm".
constexpr FileLayouts kMorvellFiles{
    "folders/save states",   "folders/movie states",   "folders/rewinds", ".vs", ".vm",
    SnapshotForm::SaveState, SnapshotForm::MovieHeader};
}  // namespace

const EditionDescription kMorvellEdition{
    "Morvell",
    "morvell",
    "3.2.1",
    Edition::Morvell321,
    {"folders", "folders/save states", "folders/movie states", "folders/screenshots",
     "folders/bookmarks", "folders/temporary", "folders/pro action replay", "folders/rewinds"},
    "folders/temporary",
    "folders/screenshots",
    kMorvellFiles,
    "",
    false,
    "morvell"};

const EditionDescription kMorvell320Edition{
    "Morvell",
    "morvell-3.2.0",
    "3.2",
    Edition::Morvell320,
    {"folders", "folders/save states", "folders/movie states", "folders/screenshots",
     "folders/bookmarks", "folders/temporary", "folders/pro action replay", "folders/rewinds"},
    "folders/temporary",
    "folders/screenshots",
    kMorvellFiles,
    "",
    false,
    "morvell"};
