#pragma once

#include <string>
#include <vector>

#include "artgen/canvas.h"
#include "common/rng.h"

namespace Art {

struct GunLook {
    std::string name, description, sound, look;
    int price = 0, buyType = 0;
    double range = 0.15;
    Rgba body, trim, glow;
};

struct TileSkin {
    std::string name, description;
    // The face design: classic, glass, metal, crystal, neon, magma or stripes.
    std::string design = "classic";
    int price = 0, buyType = 0;
    Rgba variants[3][2];
    Rgba longColours[2];
};

struct CoverSong {
    std::string key, style;
    uint64_t seed = 1;
};

// Draws with a soft halo: the shapes are blurred and added as light under
// the sharp drawing.
void WithGlow(Canvas& target, double radius, float strength, const std::function<void(Canvas&)>& draw);
void DrawStars(Canvas& c, Content::Rng& rng, int count, double maxY);
void DrawNeonText(Canvas& c, const std::string& text, double x, double y, double letterH, double stroke,
                  const Rgba& colour);

Canvas Cover(const CoverSong& song, int index);
Canvas GunSprite(const GunLook& gun);
Canvas TileSprite(const TileSkin& skin);
// A skin's face, white and greys for the skin's colours to tint; 256 x 128.
Canvas TileFace(const std::string& design);
const std::vector<std::string>& TileDesigns();
// How a design's three variants glow, and whether it adds light rather than covering.
struct TileLook {
    double glow[3];
    bool additive;
};
TileLook TileLookOf(const std::string& design);
Canvas MenuBackground();
Canvas PlayBackground();
Canvas ShareImage();

// Plain white shapes for the interface, tinted by the game.
Canvas UiRound();
Canvas UiPanel();
Canvas UiButton();
Canvas UiGlow();
Canvas UiCrosshair();
Canvas UiStar();
Canvas UiCoin();
Canvas UiHeart();
Canvas TileLong();
// The menu's tab pictures and the daily-reward button.
Canvas UiTabSongs();
Canvas UiTabShop();
Canvas UiTabSettings();
Canvas UiGift();
Canvas UiSound();
Canvas UiVibration();

// Box parts of the gun's model in the play scene, from the same design.
struct ModelPart {
    double size[3], pos[3], rot[3];
    std::string material;
    // Drawn over the parts of lower layers.
    int layer = 0;
};
std::vector<ModelPart> GunModel(const GunLook& gun, int id);

}  // namespace Art
