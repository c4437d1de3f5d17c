#pragma once

#include "songgen/song_plan.h"
#include "songgen/style.h"

namespace Songs {

// Lays out chords, lead, bass, pads, arpeggios and drums for every section.
SongPlan Compose(const SongDescription& description, const Style& style);

}  // namespace Songs
