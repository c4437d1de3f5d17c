/*
 * Declares functions that each return a new Patch by value, so a style can change its copy without
 * touching another style's sound.
 */
#pragma once

#include "synth/voice.h"

// Building blocks for the styles' instruments.
namespace Songs::Patches {

Synth::Patch SawLead(double cutoff, double vibrato);
Synth::Patch SquareLead(Synth::Wave wave, double vibrato);
Synth::Patch SuperSawLead();
Synth::Patch AcidLead();
Synth::Patch BrassLead();
Synth::Patch SoftLead();  // rounded triangle, flute-like
Synth::Patch Bell(double ratio, double index, double decay);
Synth::Patch Mallet(double ratio, double index);
Synth::Patch EPiano();
// The release and the filter's decay are fractions of decay, so it shapes the whole note.
Synth::Patch Pluck(double cutoff, double decay);
Synth::Patch SuperSawPad(double cutoff, double attack);
Synth::Patch WarmPad();
Synth::Patch Stab(double cutoff);
Synth::Patch SawBass(double cutoff, double envOctaves);
Synth::Patch SubBass();
Synth::Patch ReeseBass();
Synth::Patch Bass808();
Synth::Patch ChipBass();
Synth::Patch ChipArp();

}  // namespace Songs::Patches
