#pragma once

#include "songgen/song_plan.h"
#include "songgen/style.h"

namespace Songs {

// Drum parts per section: patterns, fills at phrase ends, crashes on new
// sections, snare rolls and risers into the chorus.
void WriteDrums(const SongDescription& description, const Style& style, SongPlan& plan);

}  // namespace Songs
