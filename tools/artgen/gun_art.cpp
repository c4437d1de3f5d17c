#include <stdexcept>

#include "artgen/art.h"

namespace Art {
namespace {

enum class Role { Body, Trim, Glow, Dark };

// One piece of a gun in the 512 x 512 side view (pointing right).
struct Piece {
    Role role;
    double cx, cy, hw, hh, radius, angle;
};

std::vector<Piece> Pieces(const std::string& look) {
    using R = Role;
    if (look == "pistol")
        return {{R::Body, 175, 300, 34, 78, 14, 0.28}, {R::Body, 240, 215, 130, 42, 18, 0},
                {R::Dark, 375, 205, 60, 22, 8, 0},     {R::Trim, 230, 180, 85, 7, 3, 0},
                {R::Glow, 250, 222, 90, 8, 4, 0},      {R::Glow, 440, 205, 10, 16, 6, 0}};
    if (look == "smg")
        return {{R::Body, 70, 225, 45, 30, 10, 0},    {R::Body, 150, 300, 30, 66, 12, 0.3},
                {R::Dark, 270, 305, 26, 70, 8, 0.12}, {R::Body, 255, 215, 160, 40, 14, 0},
                {R::Dark, 440, 208, 50, 16, 6, 0},    {R::Trim, 280, 165, 46, 11, 5, 0},
                {R::Glow, 240, 212, 110, 6, 3, 0},    {R::Glow, 240, 232, 70, 4, 2, 0},
                {R::Glow, 492, 208, 6, 12, 4, 0}};
    if (look == "blaster")
        return {{R::Body, 200, 320, 34, 78, 14, 0.25}, {R::Body, 310, 225, 140, 42, 20, 0},
                {R::Trim, 450, 225, 44, 28, 12, 0},    {R::Body, 230, 225, 82, 82, 82, 0},
                {R::Glow, 230, 225, 46, 46, 46, 0},    {R::Glow, 360, 225, 70, 6, 3, 0},
                {R::Glow, 497, 225, 6, 18, 5, 0}};
    if (look == "shotgun")
        return {{R::Body, 60, 250, 55, 34, 12, -0.18}, {R::Body, 175, 235, 80, 42, 14, 0},
                {R::Body, 150, 305, 28, 56, 12, 0.3},  {R::Dark, 350, 205, 150, 17, 8, 0},
                {R::Dark, 335, 242, 135, 15, 7, 0},    {R::Trim, 330, 242, 52, 24, 9, 0},
                {R::Glow, 190, 222, 50, 6, 3, 0},      {R::Glow, 500, 205, 5, 14, 4, 0}};
    if (look == "rifle")
        return {{R::Body, 55, 240, 50, 36, 12, -0.12}, {R::Body, 150, 300, 26, 60, 11, 0.3},
                {R::Dark, 230, 290, 22, 50, 7, 0.1},   {R::Body, 260, 222, 175, 30, 12, 0},
                {R::Dark, 465, 218, 45, 10, 4, 0},     {R::Trim, 255, 162, 85, 19, 10, 0},
                {R::Glow, 335, 162, 8, 14, 6, 0},      {R::Glow, 290, 222, 150, 5, 2, 0},
                {R::Glow, 505, 218, 4, 10, 3, 0}};
    if (look == "cannon")
        return {{R::Body, 170, 320, 36, 70, 14, 0.25}, {R::Body, 120, 240, 80, 62, 22, 0},
                {R::Body, 310, 215, 165, 58, 28, 0},   {R::Trim, 220, 215, 12, 66, 6, 0},
                {R::Trim, 330, 215, 12, 66, 6, 0},     {R::Trim, 430, 215, 16, 72, 8, 0},
                {R::Glow, 470, 215, 18, 44, 16, 0},    {R::Glow, 275, 215, 40, 6, 3, 0}};
    throw std::runtime_error("unknown gun look '" + look + "'");
}

Rgba RoleColour(const GunLook& g, Role r) {
    switch (r) {
        case Role::Body:
            return g.body;
        case Role::Trim:
            return g.trim;
        case Role::Glow:
            return g.glow;
        case Role::Dark:
            return Scale(g.body, 0.55f);
    }
    return g.body;
}

}  // namespace

Canvas GunSprite(const GunLook& gun) {
    Canvas c(512, 512);
    const std::vector<Piece> pieces = Pieces(gun.look);
    // A halo in the gun's energy colour behind everything.
    FillCircle(c, 270, 240, 230, Radial({270, 240}, 230, gun.glow.WithAlpha(0.22f), gun.glow.WithAlpha(0)));
    const Rgba outline = Hex("#05040f");
    for (const Piece& p : pieces)
        FillRoundedBox(c, p.cx, p.cy, p.hw + 6, p.hh + 6, p.radius + 6, Solid(outline), p.angle);
    Canvas glowLayer(512, 512);
    for (const Piece& p : pieces) {
        const Rgba base = RoleColour(gun, p.role);
        if (p.role == Role::Glow) {
            FillRoundedBox(glowLayer, p.cx, p.cy, p.hw, p.hh, p.radius, Solid(base), p.angle);
            FillRoundedBox(c, p.cx, p.cy, p.hw, p.hh, p.radius,
                           Linear({0, p.cy - p.hh}, Mix(base, Hex("#ffffff"), 0.75f), {0, p.cy + p.hh}, base),
                           p.angle);
            continue;
        }
        // Lit from above: a light top edge, a dark underside.
        FillRoundedBox(
            c, p.cx, p.cy, p.hw, p.hh, p.radius,
            Linear({0, p.cy - p.hh}, Mix(base, Hex("#ffffff"), 0.35f), {0, p.cy + p.hh}, Scale(base, 0.45f)),
            p.angle);
        FillRoundedBox(c, p.cx, p.cy - p.hh * 0.55, p.hw * 0.86, std::max(2.0, p.hh * 0.16), p.radius * 0.5,
                       Solid(Hex("#ffffff", 0.22f)), p.angle, Blend::Add);
    }
    Canvas halo = glowLayer;
    halo.Blur(18);
    c.Composite(halo, Blend::Add, 1.0f);
    halo = glowLayer;
    halo.Blur(6);
    c.Composite(halo, Blend::Add, 0.8f);
    return c;
}

std::vector<ModelPart> GunModel(const GunLook& gun, int id) {
    // Side view x -> forward (z), y -> up; 1 px = 0.001 world units, centred. The model is drawn
    // by layers, not by depth alone, so each piece is shaped to show what the picture shows:
    // energy lines and discs are thin plates on the body's sides (the one facing the camera
    // over the body, the far one under it), rails run narrow along the top, rings wrap round.
    constexpr double kBody = 0.042, kDark = 0.036, kPlate = 0.003;
    // The side the play scene's pose turns towards the camera.
    constexpr double kNearSide = -1.0;
    std::vector<ModelPart> parts;
    const std::string n = std::to_string(id);
    auto add = [&](const Piece& p, double width, double x, double lift, const char* role, int layer) {
        ModelPart m;
        m.size[0] = width;
        m.size[1] = p.hh * 2 * 0.001;
        m.size[2] = p.hw * 2 * 0.001;
        m.pos[0] = x;
        m.pos[1] = -(p.cy - 240) * 0.001 + lift;
        m.pos[2] = (p.cx - 256) * 0.001;
        m.rot[0] = p.angle * 57.29578;
        m.rot[1] = 0.0;
        m.rot[2] = 0.0;
        m.material = "gun" + n + role;
        m.layer = layer;
        parts.push_back(m);
    };
    for (const Piece& p : Pieces(gun.look)) {
        switch (p.role) {
            case Role::Dark:
                add(p, kDark, 0.0, 0.0, "_dark", 0);
                break;
            case Role::Body:
                add(p, kBody, 0.0, 0.0, "_body", 1);
                break;
            case Role::Trim:
                if (p.hh < p.hw)
                    add(p, kBody * 0.45, 0.0, 0.004, "_trim", 2);  // a rail on the top
                else
                    add(p, kBody + 0.008, 0.0, 0.0, "_trim", 2);  // a ring round the barrel
                break;
            case Role::Glow:
                if (p.hw <= 12) {
                    add(p, kBody * 0.7, 0.0, 0.0, "_glow", 3);  // the muzzle's light
                } else {
                    add(p, kPlate, kNearSide * (kBody + kPlate) * 0.5, 0.0, "_glow", 3);
                    add(p, kPlate, -kNearSide * (kBody + kPlate) * 0.5, 0.0, "_glow", 0);
                }
                break;
        }
    }
    return parts;
}

}  // namespace Art
