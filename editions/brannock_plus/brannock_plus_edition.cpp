/*
 * Fills in Brannock+'s edition description: names, version, the five working folders, and the
 * folders, extensions and bare forms for states and movies.
 */
#include "editions/brannock_plus/brannock_plus_edition.h"

const EditionDescription kBrannockPlusEdition{
    "Brannock+",
    "brannock-plus",
    "2.0",
    Edition::BrannockPlus,
    {"states", "movies", "screenshots", "bookmarks", "temporary"},
    "temporary",
    "screenshots",
    FileLayouts{"states", "movies", "", ".os", ".om", SnapshotForm::BareSaveState,
                SnapshotForm::BareMovieHeader},
    "",
    true,
    "brannock-plus"};
