/*
 * Holds the table of musical styles: one function per style fills a Style with patches, drum
 * parameters, step patterns and mix levels. Each begins with the Style defaults or with
 * AcousticBase, so an unset field keeps the value from there. Patches come from the builders in
 * Songs::Patches and are then adjusted field by field, so an edit must follow the assignment it
 * changes. StyleByName builds the table on first use and hands out references into it; a new style
 * can be found only once its function is in that list.
 */
#include <map>
#include <stdexcept>

#include "songgen/patches.h"
#include "songgen/style.h"

namespace Songs {
namespace {

using namespace Patches;
using Synth::Wave;

// Drums that are not listed keep an empty string and so have no steps. Listing a drum twice would
// keep only its last string.
DrumPattern Pattern(std::initializer_list<std::pair<Drum, const char*>> parts) {
    DrumPattern p;
    for (const auto& [drum, steps] : parts) p.steps[drum] = steps;
    return p;
}

Style Synthwave() {
    Style s;
    s.name = "synthwave";
    s.lead = SawLead(1800.0, 0.16);
    s.leadChorus = SawLead(2600.0, 0.18);
    s.leadSoft = Bell(3.5, 2.6, 1.1);
    s.bass = SawBass(380.0, 2.2);
    s.pad = SuperSawPad(1500.0, 0.5);
    s.arp = Pluck(700.0, 0.18);
    s.kick = {150.0, 46.0, 0.04, 0.42, 0.4, 0.5, 7000.0};
    s.snare = {190.0, 0.1, 0.22, 1500.0, 0.9, 0.55, 9000.0};
    // A step is a sixteenth, a quarter of a beat: kicks on steps 0, 8 and 10 fall on beats 0, 2
    // and 2.5, and the snare on steps 4 and 12 marks beats 1 and 3.
    s.full = Pattern({{Kick, "X.......X.x....."}, {Snare, "....X.......X..."}, {ClosedHat, "x.o.x.o.x.o.x.o."}, {OpenHat, "..............x."}});
    s.light = Pattern({{Kick, "X.......X......."}, {ClosedHat, "x...x...x...x..."}});
    s.breakdown = Pattern({{ClosedHat, "....x.......x..."}});
    // Rests on steps 1, 5, 9 and 13 break up the run of roots, and the last step jumps to the
    // octave before the bar repeats.
    s.bassPattern = "R.RRR.RRR.RRR.RO";
    s.arpPattern = "0123432101234321";
    s.leadCentre = 74;
    s.bassOctave = 33;
    s.reverb = {0.86, 0.45, 1.0, 0.02};
    // Given in beats, so the echoes follow the song's tempo. The left side waits three sixteenths
    // and the right side two, so their first echoes fall apart.
    s.delayBeatsL = 0.75;
    s.delayBeatsR = 0.5;
    s.delayFeedback = 0.35;
    s.duckDepth = 0.45;
    s.levelArp = 0.16;
    s.sendSnare = 0.55;
    s.chorusPad = 0.4;
    return s;
}

Style Electropop() {
    Style s;
    s.name = "electropop";
    s.lead = SquareLead(Wave::Pulse25, 0.1);
    // SquareLead leaves the second oscillator alone; these lines mix in a saw one octave up.
    s.lead.osc2Mix = 0.3;
    s.lead.wave2 = Wave::Saw;
    s.lead.osc2Semis = 12.0;
    // Copied after the edits above, so the chorus lead has the octave saw too. A later edit to
    // s.lead would not reach it.
    s.leadChorus = s.lead;
    s.leadChorus.cutoff = 7000.0;
    s.leadSoft = Mallet(4.0, 2.5);
    s.bass = SawBass(520.0, 2.0);
    // Pluck derives a release of 0.14 and a filter decay of 0.168 from 0.28, so the chords die
    // away by themselves.
    s.chords = Pluck(1100.0, 0.28);
    s.pad = WarmPad();
    s.kick = {170.0, 52.0, 0.035, 0.32, 0.55, 0.35, 9000.0};
    s.clap = {1400.0, 0.14, 4, 0.008};
    s.full = Pattern({{Kick, "X.....x.X......."}, {Clap, "....X.......X..."}, {ClosedHat, "x.xox.xox.xox.xo"},
                      {Shaker, "..x...x...x...x."}});
    s.light = Pattern({{Kick, "X.......X......."}, {Shaker, "..x...x...x...x."}});
    s.breakdown = Pattern({{Shaker, "..x...x...x...x."}, {Rim, "....x.......x..."}});
    s.bassPattern = "R..R..R.R..R..R.";
    s.chordPattern = "x..x..x...x..x..";
    s.leadCentre = 76;
    s.bassOctave = 36;
    s.reverb = {0.75, 0.4, 1.0, 0.015};
    s.levelChords = 0.3;
    s.levelPad = 0.2;
    s.duckDepth = 0.35;
    return s;
}

Style Disco() {
    Style s;
    s.name = "disco";
    s.lead = BrassLead();
    // A second call gives an independent patch, so raising the cutoff from 900 to 1300 brightens
    // only the chorus.
    s.leadChorus = BrassLead();
    s.leadChorus.cutoff = 1300.0;
    s.leadSoft = EPiano();
    // Lifts the electric piano from 0.4 to 0.7 for the melody. The chords come from their own
    // EPiano call and stay at 0.4.
    s.leadSoft.gain = 0.7;
    s.bass = SawBass(650.0, 1.6);
    // Decay 0.15 and sustain 0.5, against 0.25 and 0.7 from SawBass, keep the quick octave jumps
    // apart.
    s.bass.amp = Synth::Adsr{0.002, 0.15, 0.5, 0.04};
    s.chords = EPiano();
    s.pad = WarmPad();
    s.kick = {140.0, 50.0, 0.03, 0.3, 0.45, 0.3, 8000.0};
    s.clap = {1200.0, 0.18, 4, 0.01};
    s.openHat = {0.22, 7000.0, 0.6};
    // The kick falls on each beat and the open hat on the half beats between.
    s.full = Pattern({{Kick, "X...X...X...X..."}, {Clap, "....X.......X..."}, {ClosedHat, "x.o.x.o.x.o.x.o."},
                      {OpenHat, "..x...x...x...x."}, {Shaker, "oxoxoxoxoxoxoxox"}});
    s.light = Pattern({{Kick, "X...X...X...X..."}, {ClosedHat, "x.x.x.x.x.x.x.x."}});
    s.breakdown = Pattern({{Shaker, "oxoxoxoxoxoxoxox"}, {Clap, "............X..."}});
    // Roots on the beats alternate with octaves on the half beats; step 13 slips in a fifth.
    s.bassPattern = "R.O.R.O.R.O.RFO.";
    s.chordPattern = "..x...x..x..x...";
    s.leadCentre = 72;
    s.bassOctave = 36;
    s.reverb = {0.7, 0.5, 0.9, 0.01};
    s.levelChords = 0.32;
    s.levelPad = 0.16;
    s.duckDepth = 0.3;
    return s;
}

Style Lofi() {
    Style s;
    s.name = "lofi";
    s.lead = Bell(4.0, 1.4, 0.9);
    s.lead.fmDetuneCents = 3.0;
    s.leadChorus = SoftLead();
    s.leadSoft = Bell(4.0, 1.2, 1.2);
    s.bass = SubBass();
    s.chords = EPiano();
    // Only the sustain changes, from 0.35 to 0.45; the other stages of EPiano's envelope stay.
    s.chords.amp.sustain = 0.45;
    s.pad = WarmPad();
    s.pad.cutoff = 700.0;
    s.kick = {110.0, 48.0, 0.05, 0.35, 0.15, 0.2, 2500.0};
    s.snare = {200.0, 0.08, 0.2, 900.0, 0.7, 0.5, 4500.0};
    s.hat = {0.035, 5000.0, 0.3};
    s.full = Pattern({{Kick, "X.........X..x.."}, {Snare, "....X.......X..."}, {ClosedHat, "x.x.x.x.x.x.x.xo"},
                      {Rim, "..........o....."}});
    s.light = Pattern({{ClosedHat, "x.x.x.x.x.x.x.x."}, {Kick, "X..........x...."}});
    s.breakdown = Pattern({{ClosedHat, "x...x...x...x..."}});
    // A hold extends the note before it: the first root covers steps 0 to 5, which is 1.5 beats,
    // then two steps rest. The root on step 8 lasts one beat and the fifth on step 12 half a beat.
    s.bassPattern = "R-----..R---F-..";
    s.chordPattern = "x-------..x-----";
    // Moves the second eighth of each beat from 0.5 to 0.58, and the sixteenths with it: one at
    // 0.25 lands at 0.29. Notes on the beat do not move.
    s.swing = 0.08;
    s.leadCentre = 76;
    s.bassOctave = 36;
    s.chordCentre = 62;
    s.reverb = {0.78, 0.7, 0.8, 0.02};
    s.levelLead = 1.0;
    s.levelChords = 0.42;
    s.levelBass = 0.7;
    s.duckDepth = 0.15;
    s.melodyDensity = 0.9;
    return s;
}

Style Ambient() {
    Style s;
    s.name = "ambient";
    s.lead = Bell(3.0, 2.2, 1.4);
    s.leadChorus = Bell(3.5, 2.8, 1.6);
    s.leadSoft = Bell(7.0, 1.6, 1.8);
    s.bass = SubBass();
    // An attack of 1.2 also sets the filter's attack to 1.8, so the filter is still opening when
    // the pad reaches full level.
    s.pad = SuperSawPad(1100.0, 1.2);
    s.arp = Pluck(1200.0, 0.35);
    s.kick = {120.0, 44.0, 0.05, 0.5, 0.1, 0.3, 4000.0};
    s.snare = {240.0, 0.05, 0.15, 2500.0, 0.6, 0.3, 8000.0};
    s.full = Pattern({{Kick, "X.......X..x...."}, {Rim, "....x.......x..."}, {Shaker, "oxoxoxoxoxoxoxox"}});
    s.light = Pattern({{Shaker, "o.x.o.x.o.x.o.x."}});
    // No drum is listed, so this pattern is silent.
    s.breakdown = Pattern({});
    s.bassPattern = "R-------R-------";
    s.arpPattern = "0.2.4.2.1.3.2.1.";
    s.arpInVerse = true;
    s.leadCentre = 79;
    s.bassOctave = 33;
    s.reverb = {0.93, 0.35, 1.0, 0.04};
    s.levelPad = 0.3;
    s.levelArp = 0.18;
    s.sendLead = 0.45;
    // A kick at velocity 1 takes the ducked parts down to 0.9 at most, a barely noticeable dip.
    s.duckDepth = 0.1;
    s.chorusPad = 0.5;
    s.melodyDensity = 0.85;
    s.levelBass = 0.5;
    return s;
}

Style BoomBap() {
    Style s;
    s.name = "boombap";
    // RenderSong scales the reverb send by the level, so 0 removes the pad from the reverb as well
    // as from the dry mix.
    s.levelPad = 0.0;
    s.lead = Mallet(3.0, 2.0);
    s.leadChorus = BrassLead();
    s.leadChorus.cutoff = 1100.0;
    // The horns are sampled: a muted trumpet in the verse, the brass section on the hook, with
    // a plucked bass under them so every note starts sharply.
    s.gmLead = 59;
    s.gmLeadChorus = 61;
    s.gmLeadDouble = 0;  // a piano under the horns marks each note's start
    // Horns and piano are both brought to the same loudness first, so the piano sits at 0.6 of the
    // horns' level.
    s.levelLeadDouble = 0.6;
    // gmLeadSoft is not set, so this layer is still synthesised while the verse and chorus leads
    // come from the soundfont.
    s.leadSoft = Mallet(3.0, 1.6);
    s.bass = SawBass(300.0, 1.2);
    // Decay is doubled from SawBass's 0.25 to 0.5, which suits the long held roots in the bass
    // pattern below.
    s.bass.amp = Synth::Adsr{0.003, 0.5, 0.6, 0.08};
    s.chords = EPiano();
    s.kick = {120.0, 50.0, 0.045, 0.38, 0.35, 0.5, 5000.0};
    s.snare = {180.0, 0.1, 0.2, 1200.0, 0.95, 0.6, 7000.0};
    s.openHat = {0.18, 6500.0, 0.5};
    s.full = Pattern({{Kick, "X.....X...X....."}, {Snare, "....X.......X..."}, {ClosedHat, "x.x.x.x.x.x.x.x."},
                      {OpenHat, "..............x."}});
    s.light = Pattern({{Kick, "X.....X...X....."}, {ClosedHat, "x...x...x...x..."}});
    s.breakdown = Pattern({{ClosedHat, "x.x.x.x.x.x.x.x."}});
    s.bassPattern = "R-----R.-.R-----";
    s.chordPattern = "x-----x---------";
    s.swing = 0.1;
    s.leadCentre = 74;
    s.bassOctave = 36;
    s.reverb = {0.6, 0.55, 0.8, 0.01};
    s.levelChords = 0.36;
    s.duckDepth = 0.2;
    return s;
}

Style House() {
    Style s;
    s.name = "house";
    s.lead = Bell(1.0, 3.0, 0.7);
    // Bell would set 0.45, 15 percent of the index 3.0; the higher value keeps more overtones in
    // held notes.
    s.lead.fmSustainIndex = 0.6;
    s.lead.gain = 0.6;
    s.leadChorus = Stab(1800.0);
    // Stab has sustain 0, so long melody notes would fade out; 0.3 lets them last.
    s.leadChorus.amp = Synth::Adsr{0.002, 0.3, 0.3, 0.15};
    s.leadChorus.gain = 0.5;
    s.leadSoft = Bell(1.0, 2.0, 0.9);
    s.bass = SawBass(450.0, 1.8);
    s.bass.amp = Synth::Adsr{0.002, 0.18, 0.4, 0.05};
    s.chords = Stab(1400.0);
    s.pad = WarmPad();
    s.kick = {150.0, 48.0, 0.035, 0.36, 0.4, 0.45, 7000.0};
    s.clap = {1300.0, 0.16, 4, 0.009};
    s.openHat = {0.16, 8000.0, 0.6};
    s.full = Pattern({{Kick, "X...X...X...X..."}, {Clap, "....X.......X..."}, {OpenHat, "..x...x...x...x."},
                      {ClosedHat, "o.o.o.o.o.o.o.oo"}, {Shaker, ".x.x.x.x.x.x.x.x"}});
    s.light = Pattern({{Kick, "X...X...X...X..."}, {ClosedHat, "..x...x...x...x."}});
    s.breakdown = Pattern({{Shaker, ".x.x.x.x.x.x.x.x"}, {Clap, "....x.......x..."}});
    // Roots on steps 2, 6 and 10 sit between the kicks on 0, 4, 8 and 12, so the two do not start
    // together. Steps 13 and 14 add a turn into the next bar.
    s.bassPattern = "..R...R...R..RO.";
    s.chordPattern = "..x...x...x...x.";
    s.leadCentre = 72;
    s.bassOctave = 33;
    s.reverb = {0.72, 0.5, 1.0, 0.01};
    s.levelChords = 0.24;
    s.levelPad = 0.16;
    // At 120 bpm a kick at velocity 1 pulls the ducked parts to 0.45, and they are back near 0.94
    // half a beat later, in time for the off-beat bass and chords.
    s.duckDepth = 0.55;
    return s;
}

Style Techno() {
    Style s;
    s.name = "techno";
    s.lead = AcidLead();
    s.leadChorus = AcidLead();
    // The chorus starts from a more open filter, 650 against 420, and sweeps 3.8 octaves instead
    // of 3.4.
    s.leadChorus.cutoff = 650.0;
    s.leadChorus.envOctaves = 3.8;
    s.leadSoft = Bell(2.0, 1.8, 0.8);
    s.bass = SawBass(240.0, 1.5);
    s.bass.amp = Synth::Adsr{0.002, 0.12, 0.3, 0.04};
    s.pad = SuperSawPad(900.0, 0.8);
    s.chords = Stab(900.0);
    s.kick = {155.0, 44.0, 0.03, 0.45, 0.5, 0.7, 6000.0};
    s.clap = {1100.0, 0.2, 3, 0.011};
    s.hat = {0.03, 8500.0, 0.7};
    s.openHat = {0.12, 8000.0, 0.7};
    // The rim falls on steps 3, 6, 11 and 14, none of them on a beat, so it plays across the
    // steady kick.
    s.full = Pattern({{Kick, "X...X...X...X..."}, {Clap, "....x.......x..."}, {OpenHat, "..x...x...x...x."},
                      {ClosedHat, "xoxoxoxoxoxoxoxo"}, {Rim, "...x..x....x..x."}});
    s.light = Pattern({{Kick, "X...X...X...X..."}, {ClosedHat, "..x...x...x...x."}});
    s.breakdown = Pattern({{ClosedHat, "xoxoxoxoxoxoxoxo"}});
    // Only the last two sixteenths of each beat sound, which leaves the first half of the beat to
    // the kick.
    s.bassPattern = "..RR..RR..RR..RR";
    s.chordPattern = "...x.....x......";
    s.leadCentre = 62;
    s.bassOctave = 31;
    s.reverb = {0.8, 0.6, 1.0, 0.02};
    s.delayBeatsL = 0.75;
    // The same time as the left side, so both echoes arrive together.
    s.delayBeatsR = 0.75;
    s.levelChords = 0.18;
    s.levelPad = 0.14;
    s.levelLead = 0.85;
    s.delayLead = 0.25;
    s.duckDepth = 0.5;
    return s;
}

Style Trance() {
    Style s;
    s.name = "trance";
    s.lead = SuperSawLead();
    s.leadChorus = SuperSawLead();
    s.leadChorus.cutoff = 4500.0;
    s.leadSoft = Pluck(1400.0, 0.4);
    s.bass = SawBass(500.0, 1.8);
    // A decay of 0.1 and a release of 0.03 separate the running bass notes: at 140 bpm a sixteenth
    // lasts only about 0.107 s.
    s.bass.amp = Synth::Adsr{0.002, 0.1, 0.5, 0.03};
    s.pad = SuperSawPad(2000.0, 0.4);
    s.arp = Pluck(900.0, 0.14);
    s.kick = {165.0, 47.0, 0.032, 0.34, 0.5, 0.45, 8000.0};
    s.clap = {1350.0, 0.15, 4, 0.008};
    s.openHat = {0.14, 8500.0, 0.6};
    s.full = Pattern({{Kick, "X...X...X...X..."}, {Clap, "....X.......X..."}, {OpenHat, "..x...x...x...x."},
                      {ClosedHat, "oxoooxoooxoooxoo"}});
    s.light = Pattern({{Kick, "X...X...X...X..."}, {OpenHat, "..x...x...x...x."}});
    s.breakdown = Pattern({});
    // The first sixteenth of each beat is empty because the kick falls there, and the three notes
    // after it rise out of the ducking.
    s.bassPattern = ".RRR.RRR.RRR.RRR";
    s.arpPattern = "0120312041203142";
    s.arpInVerse = true;
    s.leadCentre = 74;
    s.bassOctave = 33;
    s.reverb = {0.9, 0.4, 1.0, 0.02};
    s.levelArp = 0.13;
    s.levelPad = 0.2;
    s.sendLead = 0.35;
    s.duckDepth = 0.6;
    s.chorusPad = 0.3;
    return s;
}

Style Chiptune() {
    Style s;
    s.name = "chiptune";
    s.levelPad = 0.0;
    s.lead = SquareLead(Wave::Pulse25, 0.2);
    s.lead.cutoff = 12000.0;
    // With a range of 0 octaves the filter envelope moves nothing, so the cutoff does not sweep
    // during a note.
    s.lead.envOctaves = 0.0;
    s.leadChorus = SquareLead(Wave::Square, 0.22);
    s.leadChorus.cutoff = 12000.0;
    s.leadChorus.envOctaves = 0.0;
    s.leadSoft = SquareLead(Wave::Pulse12, 0.12);
    // Only amp is replaced, so the soft lead keeps SquareLead's cutoff of 5200 and its filter
    // sweep, unlike the other two leads.
    s.leadSoft.amp = Synth::Adsr{0.001, 0.3, 0.3, 0.08};
    s.bass = ChipBass();
    s.arp = ChipArp();
    s.kick = {220.0, 55.0, 0.02, 0.18, 0.8, 1.0, 6000.0};
    s.snare = {240.0, 0.05, 0.12, 2000.0, 1.0, 0.4, 12000.0};
    s.hat = {0.02, 9000.0, 0.0};
    s.full = Pattern({{Kick, "X.....x.X......."}, {Snare, "....X.......X..o"}, {ClosedHat, "x.x.x.x.x.x.x.x."}});
    s.light = Pattern({{Kick, "X.......X......."}, {ClosedHat, "x...x...x...x..."}});
    s.breakdown = Pattern({{ClosedHat, "x...x...x...x..."}});
    s.bassPattern = "R.O.R.O.R.O.F.O.";
    s.arpPattern = "0246024602460246";
    s.arpInVerse = true;
    s.leadCentre = 76;
    s.bassOctave = 36;
    s.reverb = {0.5, 0.5, 0.7, 0.0};
    s.delayBeatsL = 0.5;
    s.delayBeatsR = 0.75;
    s.levelArp = 0.1;
    s.levelBass = 0.6;
    s.sendLead = 0.12;
    s.sendArp = 0.15;
    s.delayLead = 0.15;
    s.duckDepth = 0.1;
    return s;
}

Style FutureBass() {
    Style s;
    s.name = "futurebass";
    s.lead = SoftLead();
    // The sign is opposite to that of Bass808, so the pitch moves the other way at the start of
    // the note.
    s.lead.pitchEnvSemis = -1.5;
    s.lead.pitchEnvTime = 0.03;
    // Replaces the triangle only: SoftLead's sine an octave up and its touch of noise remain.
    s.lead.wave = Wave::Square;
    s.lead.cutoff = 2600.0;
    s.lead.gain = 0.5;
    s.leadChorus = SuperSawLead();
    s.leadChorus.cutoff = 3800.0;
    s.leadSoft = Bell(3.5, 2.0, 1.0);
    s.bass = Bass808();
    s.chords = SuperSawPad(2600.0, 0.01);
    // Replaces the loudness envelope only. filterEnv keeps the attack of 0.015 that SuperSawPad
    // derived from 0.01.
    s.chords.amp = Synth::Adsr{0.004, 0.6, 0.7, 0.2};
    s.chords.gain = 0.28;
    s.pad = WarmPad();
    s.kick = {180.0, 50.0, 0.03, 0.3, 0.55, 0.5, 9000.0};
    s.snare = {210.0, 0.09, 0.26, 1400.0, 1.0, 0.55, 11000.0};
    s.clap = {1500.0, 0.2, 4, 0.008};
    // Snare and clap fall together once a bar, on step 8, so the beat feels half as fast as the
    // tempo.
    s.full = Pattern({{Kick, "X.........X....."}, {Snare, "........X......."}, {Clap, "........X......."},
                      {ClosedHat, "x.x.x.x.x.x.xxxx"}});
    s.light = Pattern({{ClosedHat, "x...x...x...x..."}, {Kick, "X..............."}});
    s.breakdown = Pattern({{Snare, "........o......."}});
    // The roots last two beats, one beat and, on step 14, half a beat, with a half-beat fifth
    // before the last.
    s.bassPattern = "R-------R---F-R-";
    s.chordPattern = "x-.x-.x-..x-.x-.";
    s.leadCentre = 76;
    s.bassOctave = 33;
    s.reverb = {0.85, 0.45, 1.0, 0.02};
    s.levelChords = 0.32;
    s.levelBass = 0.6;
    // The deepest ducking among these styles: a kick at velocity 1 drops the chords to a quarter
    // of their level, which makes them pump.
    s.duckDepth = 0.75;
    s.melodyDensity = 0.95;
    return s;
}

Style DrumAndBass() {
    Style s;
    s.name = "dnb";
    s.lead = SawLead(2200.0, 0.14);
    // Two voices instead of SawLead's three, and a transient of 0.45 instead of 0.3, give a harder
    // attack over the busy drums.
    s.lead.unison = 2;
    s.lead.transient = 0.45;
    s.leadChorus = SawLead(3200.0, 0.16);
    s.leadChorus.transient = 0.45;
    s.levelLead = 1.15;
    s.leadSoft = Bell(3.5, 2.4, 1.2);
    s.bass = ReeseBass();
    s.pad = SuperSawPad(1600.0, 0.7);
    s.chords = EPiano();
    s.kick = {175.0, 52.0, 0.025, 0.26, 0.6, 0.5, 9000.0};
    s.snare = {210.0, 0.08, 0.2, 1700.0, 1.0, 0.6, 12000.0};
    s.hat = {0.03, 8500.0, 0.4};
    // Accented snares on steps 4 and 12 keep the backbeat; the ghost notes on 7 and 15 are quiet
    // fills after them.
    s.full = Pattern({{Kick, "X.........X....."}, {Snare, "....X..o....X..o"}, {ClosedHat, "x.x.x.x.x.x.x.x."},
                      {Shaker, "oooooooooooooooo"}});
    s.light = Pattern({{ClosedHat, "x.x.x.x.x.x.x.x."}, {Shaker, "oooooooooooooooo"}});
    s.breakdown = Pattern({{Shaker, "o.o.o.o.o.o.o.o."}});
    s.bassPattern = "R-------..R-----";
    s.chordPattern = "x-------x-------";
    s.leadCentre = 74;
    s.bassOctave = 33;
    s.reverb = {0.85, 0.5, 1.0, 0.02};
    s.levelChords = 0.26;
    s.levelPad = 0.2;
    s.levelBass = 0.75;
    s.duckDepth = 0.4;
    s.chorusPad = 0.3;
    return s;
}


// Acoustic styles: the soundfont plays the instruments and the drums.
Style AcousticBase(const char* name) {
    Style s;
    s.name = name;
    // The synthesiser patches act as a fallback: RenderSong uses one only for a part whose program
    // is still -1.
    s.lead = SoftLead();
    s.leadChorus = SoftLead();
    s.leadSoft = Bell(3.5, 1.6, 1.0);
    s.bass = SubBass();
    s.chords = EPiano();
    s.pad = WarmPad();
    // One soundfont kit plays the drum hits, so the synthesised drum parameters and sendSnare do
    // not shape the sound of these styles.
    s.gmDrums = true;
    s.reverb = {0.8, 0.5, 0.9, 0.02};
    // DuckEnvelope returns a flat gain for 0, so the kick does not pump the acoustic parts.
    s.duckDepth = 0.0;
    s.sendLead = 0.22;
    // With both delay sends at 0 nothing reaches the echo. A style built on this one must set them
    // again to hear any.
    s.delayLead = 0.0;
    s.delayArp = 0.0;
    return s;
}

Style PianoBallad() {
    // The base must come first, because later lines override parts of it, such as reverb and
    // sendLead.
    Style s = AcousticBase("pianoballad");
    s.gmLead = 0;
    s.gmLeadChorus = 0;
    s.gmLeadSoft = 0;
    // The same program as the melody, but on a track of its own, with its own level and a pan of
    // -0.2 while the melody stays centred.
    s.gmChords = 0;
    s.gmPad = 48;  // strings
    s.gmBass = 32;
    s.gmArp = 46;  // harp
    s.gmDrumKit = 40;  // brushes
    s.full = Pattern({{Kick, "X.......X......."}, {Snare, "....x.......x..."}, {ClosedHat, "x.x.x.x.x.x.x.x."}});
    // The verse swaps the snare for a rim click and halves the hats. As soon as one step string
    // here is filled, the verse uses this pattern alone; nothing is merged in from full.
    s.versePattern = Pattern({{Kick, "X.......X......."}, {Rim, "....x.......x..."}, {ClosedHat, "x...x...x...x..."}});
    s.light = Pattern({{Kick, "X.......X......."}, {ClosedHat, "x...x...x...x..."}});
    s.breakdown = Pattern({{ClosedHat, "x...x...x...x..."}});
    // Root and fifth each last eight steps, two beats.
    s.bassPattern = "R-------F-------";
    s.chordPattern = "x---x---x---x---";
    s.arpPattern = "0.1.2.3.4.3.2.1.";
    s.leadCentre = 74;
    s.bassOctave = 36;
    s.chordCentre = 60;
    s.levelChords = 0.35;
    s.levelPad = 0.3;
    s.levelArp = 0.22;
    s.levelDrums = 0.6;
    s.reverb = {0.86, 0.45, 0.9, 0.025};
    s.sendLead = 0.3;
    s.leadLegato = 0.95;
    return s;
}

Style Gospel() {
    Style s = AcousticBase("gospel");
    s.gmLead = 0;         // piano carries the tune in the verse
    s.gmLeadChorus = 52;  // the choir sings the hook
    s.gmLeadSoft = 53;
    s.gmLeadDouble = 0;   // the piano doubles the choir, so each sung note starts crisply
    s.levelLeadDouble = 0.75;
    s.gmChords = 16;  // drawbar organ
    s.gmPad = 52;     // choir aahs
    s.gmBass = 33;
    s.gmDrumKit = 8;  // room kit
    s.full = Pattern({{Kick, "X.....x.X......."}, {Snare, "....X.......X..."}, {Clap, "....x.......x..."},
                      {ClosedHat, "x.x.x.x.x.x.x.x."}});
    // The verse leaves out the clap and plays the snare without accents, so the full pattern
    // sounds bigger when it enters.
    s.versePattern = Pattern({{Kick, "X.......X......."}, {Snare, "....x.......x..."}, {ClosedHat, "x...x...x...x..."}});
    s.light = Pattern({{Kick, "X.......X......."}, {Clap, "....x.......x..."}});
    s.breakdown = Pattern({{Clap, "....x.......x..."}});
    // The first root is held for six steps, the second for two, then the fifth and the octave take
    // one beat each.
    s.bassPattern = "R-----R-F---O---";
    s.chordPattern = "x-----x---x-----";
    s.swing = 0.06;
    s.leadCentre = 72;
    s.bassOctave = 36;
    s.levelChords = 0.3;
    s.levelPad = 0.28;
    s.levelDrums = 0.7;
    return s;
}

Style Orchestral() {
    Style s = AcousticBase("orchestral");
    s.gmLead = 60;        // french horn
    s.gmLeadChorus = 61;  // brass section
    s.gmLeadSoft = 73;    // flute
    // The doubling track takes the notes of all three lead layers, so it plays under horn, brass
    // and flute alike.
    s.gmLeadDouble = 45;  // pizzicato strings mark every note of the tune
    s.levelLeadDouble = 0.7;
    s.gmChords = 48;      // string ensemble
    s.gmPad = 52;         // choir
    s.gmBass = 43;        // contrabass
    s.gmArp = 45;         // pizzicato
    s.gmDrumKit = 48;     // orchestra kit: timpani and cymbals
    // The low tom on step 14 is a pickup, half a beat before the next bar's accent.
    s.full = Pattern({{Kick, "X.......X......."}, {Snare, "....X.......X..."}, {TomLow, "X.............x."},
                      {ClosedHat, "x.x.x.x.x.x.x.x."}});
    s.versePattern = Pattern({{Kick, "X.......X......."}, {Snare, "............x..."}});
    s.light = Pattern({{Kick, "X.......X......."}});
    s.breakdown = Pattern({{TomLow, "X..............."}});
    s.bassPattern = "R---R---F---R---";
    s.chordPattern = "x-------x-------";
    s.arpPattern = "0.2.4.2.0.2.4.2.";
    s.leadCentre = 72;
    s.bassOctave = 36;
    s.levelChords = 0.32;
    s.levelPad = 0.22;
    s.levelArp = 0.2;
    s.levelDrums = 0.7;
    s.reverb = {0.9, 0.4, 1.0, 0.03};
    s.sendLead = 0.32;
    return s;
}

Style Folk() {
    Style s = AcousticBase("folk");
    s.gmLead = 25;        // steel-string guitar picks the tune
    s.gmLeadChorus = 25;
    s.gmLeadSoft = 22;    // harmonica
    s.gmLeadDouble = 40;  // the fiddle bows it along
    s.levelLeadDouble = 0.55;
    // Lead, chorus lead and chords share one program but are separate tracks, so their levels stay
    // independent.
    s.gmChords = 25;
    s.gmBass = 32;
    s.gmArp = 105;        // banjo
    s.gmDrumKit = 0;
    // No gmPad is set, so a pad would come from the synthesiser's WarmPad; a level of 0 keeps it
    // out of the mix.
    s.levelPad = 0.0;
    s.full = Pattern({{Kick, "X.......X.x....."}, {Snare, "....X.......X..."}, {ClosedHat, "x.x.x.x.x.x.x.x."},
                      {Shaker, "oxoxoxoxoxoxoxox"}});
    s.versePattern = Pattern({{Kick, "X.......X......."}, {Rim, "....x.......x..."}, {Shaker, "..x...x...x...x."}});
    s.light = Pattern({{Kick, "X.......X......."}, {Shaker, "..x...x...x...x."}});
    s.breakdown = Pattern({{Shaker, "..x...x...x...x."}});
    // Root and fifth alternate on the beats, and the rests between keep the notes short.
    s.bassPattern = "R...F...R...F...";
    s.chordPattern = "x.x.x.x.x.x.x.x.";
    s.arpPattern = "0.2.4.2.0.2.4.2.";
    s.leadCentre = 76;
    s.bassOctave = 36;
    s.levelChords = 0.3;
    s.levelArp = 0.16;
    s.levelDrums = 0.65;
    return s;
}

Style Latin() {
    Style s = AcousticBase("latin");
    s.gmLead = 56;        // trumpet
    s.gmLeadChorus = 61;  // brass section
    s.gmLeadSoft = 73;
    s.gmLeadDouble = 11;  // vibraphone under the horns
    s.levelLeadDouble = 0.55;
    s.gmChords = 0;       // piano montuno
    s.gmBass = 33;
    s.gmArp = 12;         // marimba
    s.gmDrumKit = 0;
    s.levelPad = 0.0;
    // The kick plays steps 0, 3, 6, 8, 11 and 14: groups of three, three and two sixteenths. The
    // rim on 2, 5, 10 and 13 falls between those hits.
    s.full = Pattern({{Kick, "X..x..X.X..x..X."}, {Rim, "..x..x....x..x.."}, {TomHigh, "......x.......x."},
                      {ClosedHat, "x.x.x.x.x.x.x.x."}, {Shaker, "xoxoxoxoxoxoxoxo"}});
    s.versePattern = Pattern({{Kick, "X.....X.X.....X."}, {Rim, "..x..x....x..x.."}, {Shaker, "xoxoxoxoxoxoxoxo"}});
    s.light = Pattern({{Kick, "X.....X.X.....X."}, {Shaker, "xoxoxoxoxoxoxoxo"}});
    s.breakdown = Pattern({{Rim, "..x..x....x..x.."}, {Shaker, "xoxoxoxoxoxoxoxo"}});
    // Uses the same steps as the kick in full, so a change to one should be matched in the other
    // to keep them locked.
    s.bassPattern = "R..F..O.R..F..O.";
    s.chordPattern = "x.x..x.x.x..x.x.";
    s.arpPattern = "0.2.4.6.4.2.0.2.";
    s.leadCentre = 74;
    s.bassOctave = 36;
    s.levelChords = 0.3;
    s.levelArp = 0.15;
    s.levelDrums = 0.7;
    return s;
}

Style Swing() {
    Style s = AcousticBase("swing");
    s.gmLead = 65;        // alto sax
    s.gmLeadChorus = 61;  // the whole brass section
    s.gmLeadSoft = 0;
    s.gmLeadDouble = 0;   // the piano doubles the horn line, so each note starts crisply
    s.levelLeadDouble = 0.6;
    s.gmChords = 0;       // piano comping
    s.gmBass = 32;        // upright bass
    s.gmDrumKit = 32;     // jazz kit
    s.levelPad = 0.0;
    // The open hat plays the part of a jazz ride cymbal, with an extra eighth after the second and
    // fourth beats, where the closed hat falls.
    s.full = Pattern({{Kick, "X.......X......."}, {Snare, "....x.......x..."}, {OpenHat, "x...x.x.x...x.x."},
                      {ClosedHat, "....x.......x..."}});
    s.versePattern = Pattern({{Kick, "X.......X......."}, {OpenHat, "x...x.x.x...x.x."}, {ClosedHat, "....x.......x..."}});
    s.light = Pattern({{OpenHat, "x...x.x.x...x.x."}, {Kick, "X.......X......."}});
    s.breakdown = Pattern({{ClosedHat, "....x.......x..."}});
    // One note a beat climbs through root, third, fifth and octave, in the manner of a walking
    // bass.
    s.bassPattern = "R...T...F...O...";
    s.chordPattern = "..x.....x.x.....";
    // Puts the off-beat eighth at 0.62 of the beat, between straight time at 0.5 and full triplet
    // swing at about 0.67.
    s.swing = 0.12;
    s.leadCentre = 72;
    s.bassOctave = 36;
    s.levelChords = 0.32;
    s.levelDrums = 0.7;
    return s;
}

Style Rock() {
    Style s = AcousticBase("rock");
    s.gmLead = 30;        // distortion guitar
    s.gmLeadChorus = 30;
    s.gmLeadSoft = 27;    // clean guitar
    s.gmChords = 29;      // overdriven rhythm guitar
    s.gmBass = 34;        // picked bass
    s.gmDrumKit = 16;     // power kit
    s.levelPad = 0.0;
    s.full = Pattern({{Kick, "X.....X.X.X....."}, {Snare, "....X.......X..."}, {ClosedHat, "x.x.x.x.x.x.x.x."},
                      {OpenHat, "..............x."}});
    // The verse drops the kick on step 6 and the open hat, but keeps the accented snare.
    s.versePattern = Pattern({{Kick, "X.......X.X....."}, {Snare, "....X.......X..."}, {ClosedHat, "x.x.x.x.x.x.x.x."}});
    s.light = Pattern({{Kick, "X.......X......."}, {ClosedHat, "x.x.x.x.x.x.x.x."}});
    s.breakdown = Pattern({{Kick, "X..............."}, {ClosedHat, "x...x...x...x..."}});
    s.bassPattern = "R.R.R.R.R.R.R.R.";
    // Each chord is held until the next, so the guitar drives in eighths without gaps, while the
    // bass on the same steps leaves a sixteenth of rest.
    s.chordPattern = "x-x-x-x-x-x-x-x-";
    s.leadCentre = 71;
    // MIDI note 28 is E1, the lowest open string of a standard bass guitar.
    s.bassOctave = 28;
    s.chordCentre = 52;
    s.levelChords = 0.3;
    s.levelDrums = 0.85;
    s.reverb = {0.6, 0.5, 0.9, 0.01};
    s.sendLead = 0.15;
    return s;
}

Style Celtic() {
    Style s = AcousticBase("celtic");
    s.gmLead = 15;        // hammered dulcimer: every note of the reel struck
    s.gmLeadChorus = 15;
    s.gmLeadSoft = 75;    // pan flute
    s.gmLeadDouble = 40;  // the fiddle plays the tune with it
    s.levelLeadDouble = 0.55;
    s.gmChords = 24;
    s.gmBass = 32;
    s.gmPad = 109;        // bagpipe drone
    s.gmDrumKit = 0;
    // The low tom groups the bar into three, three and two sixteenths, twice over, and the chord
    // pattern below strikes on the same steps.
    s.full = Pattern({{Kick, "X.......X......."}, {TomLow, "X..x..x.X..x..x."}, {Snare, "....x.......x..."},
                      {Shaker, "x.x.x.x.x.x.x.x."}});
    s.versePattern = Pattern({{Kick, "X.......X......."}, {TomLow, "X.....x.X.....x."}, {Shaker, "x.x.x.x.x.x.x.x."}});
    s.light = Pattern({{TomLow, "X.......X......."}, {Shaker, "x.x.x.x.x.x.x.x."}});
    s.breakdown = Pattern({{Shaker, "x...x...x...x..."}});
    s.bassPattern = "R...R...F...R...";
    s.chordPattern = "x..x..x.x..x..x.";
    s.leadCentre = 76;
    s.bassOctave = 36;
    s.levelChords = 0.3;
    s.levelPad = 0.12;
    s.levelDrums = 0.7;
    return s;
}

}  // namespace

// The reference points into a static table that lives until the program ends, so a caller may keep
// it instead of copying the style.
const Style& StyleByName(const std::string& name) {
    // Built once, on the first call; C++ guarantees a single build even when several threads
    // arrive together.
    static const std::map<std::string, Style> kStyles = [] {
        std::map<std::string, Style> m;
        // Styles are keyed by their own name field, and emplace keeps the first of two equal
        // names, so each name must be unique.
        for (Style s : {Synthwave(), Electropop(), Disco(), Lofi(), Ambient(), BoomBap(), House(), Techno(), Trance(),
                        Chiptune(), FutureBass(), DrumAndBass(), PianoBallad(), Gospel(), Orchestral(), Folk(), Latin(),
                        Swing(), Rock(), Celtic()})
            m.emplace(s.name, s);
        return m;
    }();
    const auto it = kStyles.find(name);
    // The match is exact and uses the name field, not the function's name: DrumAndBass is found as
    // "dnb".
    if (it == kStyles.end()) throw std::runtime_error("unknown style '" + name + "'");
    return it->second;
}

}  // namespace Songs
