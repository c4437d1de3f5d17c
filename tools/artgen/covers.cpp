#include <map>

#include "artgen/art.h"

namespace Art {
namespace {

constexpr int kSize = 512;

struct Palette {
    Rgba deep, mid, hot, accent, light;
};

Palette MakePalette(Content::Rng& rng, int index) {
    // Hues walk around the wheel so neighbouring covers never match.
    const float base = static_cast<float>(std::fmod(index * 0.37 + rng.Range(0.0, 0.08), 1.0));
    Palette p;
    p.deep = Hsv(base + 0.62f, 0.75f, 0.12f);
    p.mid = Hsv(base + 0.7f, 0.7f, 0.35f);
    p.hot = Hsv(base, 0.75f, 1.0f);
    p.accent = Hsv(base + 0.45f, 0.7f, 1.0f);
    p.light = Hsv(base + 0.08f, 0.25f, 1.0f);
    return p;
}

void Backdrop(Canvas& c, const Palette& p) { c.VerticalGradient({p.deep, p.mid, p.deep}); }

void SunsetGrid(Canvas& c, const Palette& p, Content::Rng& rng) {
    c.VerticalGradient({p.deep, p.mid, Mix(p.mid, p.hot, 0.35f)});
    DrawStars(c, rng, 90, 260);
    WithGlow(c, 30, 0.9f, [&](Canvas& l) {
        l.Fill(100, 60, 412, 372,
               [](double x, double y) {
                   double d = CircleDistance(x, y, 256, 216, 150);
                   const double rel = (y - 216) / 150.0;
                   if (rel > 0.0 && std::fmod(y - 216, 26.0) < 4 + 12 * rel) d = std::max(d, 1.0);
                   return d;
               },
               Linear({0, 66}, p.light, {0, 366}, p.hot));
    });
    FillRoundedBox(c, 256, 440, 300, 80, 0, Solid(p.deep));
    WithGlow(c, 4, 1.0f, [&](Canvas& l) {
        for (int i = -10; i <= 10; ++i) StrokeLine(l, {256.0 + i * 10, 360}, {256.0 + i * 60, 520}, 1.6, Solid(p.accent));
        for (int k = 1; k < 8; ++k) {
            const double y = 360 + 160 * std::pow(k / 8.0, 2.0);
            StrokeLine(l, {0, y}, {512, y}, 1.4, Solid(p.accent.WithAlpha(0.8f)));
        }
    });
}

void Rings(Canvas& c, const Palette& p, Content::Rng& rng) {
    Backdrop(c, p);
    const double cx = rng.Range(200, 312), cy = rng.Range(200, 312);
    WithGlow(c, 10, 1.0f, [&](Canvas& l) {
        for (int i = 0; i < 7; ++i) {
            const double r = 40 + i * 34;
            const double ox = cx + std::sin(i * 0.9) * 12, oy = cy + std::cos(i * 1.3) * 12;
            const Rgba col = Mix(p.hot, p.accent, i / 6.0f);
            l.Fill(0, 0, kSize, kSize, [=](double x, double y) { return std::fabs(CircleDistance(x, y, ox, oy, r)) - 3.5; },
                   Solid(col));
        }
    });
    for (int i = 0; i < 40; ++i) FillCircle(c, rng.Range(0, 512), rng.Range(0, 512), rng.Range(1.5, 4), Solid(p.light.WithAlpha(0.6f)), Blend::Add);
}

void Waves(Canvas& c, const Palette& p, Content::Rng& rng) {
    Backdrop(c, p);
    DrawStars(c, rng, 60, 200);
    for (int band = 0; band < 6; ++band) {
        const double base = 190 + band * 55;
        const double amp = rng.Range(18, 40), freq = rng.Range(0.012, 0.024), ph = rng.Range(0, 6.28);
        const Rgba top = Mix(p.hot, p.accent, band / 5.0f);
        std::vector<Vec2> pts{{-5, 520}};
        for (int x = -5; x <= 517; x += 8) pts.push_back({double(x), base + amp * std::sin(x * freq + ph)});
        pts.push_back({517, 520});
        FillPolygon(c, pts, Linear({0, base - amp}, top.WithAlpha(0.85f), {0, base + 140}, p.deep.WithAlpha(0.95f)));
        WithGlow(c, 5, 1.0f, [&](Canvas& l) {
            for (size_t i = 1; i + 2 < pts.size(); ++i) StrokeLine(l, pts[i], pts[i + 1], 2.2, Solid(Mix(top, p.light, 0.4f)));
        });
    }
}

void Shards(Canvas& c, const Palette& p, Content::Rng& rng) {
    Backdrop(c, p);
    // A low-poly field: a jittered grid split into triangles.
    const int n = 7;
    std::vector<Vec2> v;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const bool edge = i == 0 || j == 0 || i == n || j == n;
            v.push_back({i * 512.0 / n + (edge ? 0 : rng.Range(-25, 25)), j * 512.0 / n + (edge ? 0 : rng.Range(-25, 25))});
        }
    Canvas edges(kSize, kSize);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const Vec2 a = v[j * (n + 1) + i], b = v[j * (n + 1) + i + 1], cc = v[(j + 1) * (n + 1) + i],
                       d = v[(j + 1) * (n + 1) + i + 1];
            for (const auto& tri : {std::vector<Vec2>{a, b, d}, std::vector<Vec2>{a, d, cc}}) {
                const double mx = (tri[0].x + tri[1].x + tri[2].x) / 3, my = (tri[0].y + tri[1].y + tri[2].y) / 3;
                const float t = static_cast<float>(std::clamp((mx + my) / 1024.0 + rng.Range(-0.15, 0.15), 0.0, 1.0));
                const Rgba col = Mix(Mix(p.mid, p.hot, t), p.accent, static_cast<float>(rng.Range(0, 0.3)));
                FillPolygon(c, tri, Solid(Scale(col, static_cast<float>(rng.Range(0.55, 1.0)))));
                for (int k = 0; k < 3; ++k) StrokeLine(edges, tri[k], tri[(k + 1) % 3], 1.2, Solid(p.light.WithAlpha(0.35f)));
            }
        }
    c.Composite(edges, Blend::Add);
}

void Orbs(Canvas& c, const Palette& p, Content::Rng& rng) {
    Backdrop(c, p);
    Canvas soft(kSize, kSize);
    for (int i = 0; i < 16; ++i) {
        const double x = rng.Range(0, 512), y = rng.Range(0, 512), r = rng.Range(30, 110);
        FillCircle(soft, x, y, r, Solid(Mix(p.hot, p.accent, static_cast<float>(rng.Uniform())).WithAlpha(0.35f)), Blend::Add);
    }
    soft.Blur(22);
    c.Composite(soft, Blend::Add);
    WithGlow(c, 8, 0.8f, [&](Canvas& l) {
        for (int i = 0; i < 9; ++i) {
            const double x = rng.Range(40, 472), y = rng.Range(40, 472), r = rng.Range(10, 42);
            const Rgba col = Mix(p.light, p.hot, static_cast<float>(rng.Uniform()));
            FillCircle(l, x, y, r, Radial({x - r * 0.3, y - r * 0.3}, r * 1.3, col.WithAlpha(0.95f), col.WithAlpha(0.35f)));
        }
    });
}

void Bars(Canvas& c, const Palette& p, Content::Rng& rng) {
    Backdrop(c, p);
    DrawStars(c, rng, 50, 240);
    WithGlow(c, 12, 0.9f, [&](Canvas& l) {
        const int n = 14;
        for (int i = 0; i < n; ++i) {
            const double x = 40 + i * (432.0 / (n - 1));
            const double h = 40 + 200 * std::pow(std::sin(i * 0.55 + rng.Range(0, 0.6)) * 0.5 + 0.5, 1.3) + rng.Range(0, 30);
            const Rgba col = Mix(p.accent, p.hot, i / float(n - 1));
            FillRoundedBox(l, x, 330 - h / 2, 11, h / 2, 10, Linear({0, 330 - h}, Mix(col, p.light, 0.4f), {0, 330}, col));
            FillRoundedBox(l, x, 342 + h / 4, 11, h / 4, 10, Linear({0, 342}, col.WithAlpha(0.35f), {0, 342 + h / 2}, col.WithAlpha(0)));
        }
    });
}

void Pixels(Canvas& c, const Palette& p, Content::Rng& rng) {
    Backdrop(c, p);
    const int cell = 32;
    for (int y = 0; y < kSize / cell; ++y)
        for (int x = 0; x < kSize / cell; ++x) {
            const double dx = x - 7.5, dy = y - 7.5;
            const double wave = std::sin(std::hypot(dx, dy) * 0.9 - rng.Range(0, 0.4));
            if (wave < 0.1 && !rng.Chance(0.08)) continue;
            const Rgba col = Mix(p.hot, p.accent, static_cast<float>((wave + 1) / 2));
            FillRoundedBox(c, x * cell + cell / 2.0, y * cell + cell / 2.0, cell / 2.0 - 3, cell / 2.0 - 3, 4,
                           Solid(Scale(col, static_cast<float>(0.6 + 0.4 * wave))));
        }
    Canvas glow = c;
    glow.Blur(14);
    c.Composite(glow, Blend::Add, 0.5f);
}

void Tunnel(Canvas& c, const Palette& p, Content::Rng& rng) {
    Backdrop(c, p);
    const double cx = 256 + rng.Range(-30, 30), cy = 256 + rng.Range(-30, 30);
    WithGlow(c, 9, 1.0f, [&](Canvas& l) {
        for (int i = 0; i < 10; ++i) {
            const double t = std::pow(i / 9.0, 1.8);
            const double hw = 24 + 250 * t;
            const double ox = cx + (256 - cx) * t, oy = cy + (256 - cy) * t;
            const Rgba col = Mix(p.light, i % 2 ? p.hot : p.accent, 0.3f + 0.7f * static_cast<float>(t));
            l.Fill(0, 0, kSize, kSize,
                   [=](double x, double y) { return std::fabs(RoundedBoxDistance(x, y, ox, oy, hw, hw, hw * 0.2)) - (1.2 + 3 * t); },
                   Solid(col.WithAlpha(static_cast<float>(0.4 + 0.6 * t))));
        }
        for (int k = 0; k < 4; ++k) {
            const Vec2 corner{k % 2 ? 512.0 : 0.0, k / 2 ? 512.0 : 0.0};
            StrokeLine(l, {cx + (corner.x - 256) * 0.09, cy + (corner.y - 256) * 0.09}, corner, 2, Solid(p.accent.WithAlpha(0.6f)));
        }
    });
}

void Moon(Canvas& c, const Palette& p, Content::Rng& rng) {
    c.VerticalGradient({p.deep, p.mid, Mix(p.mid, p.hot, 0.2f)});
    DrawStars(c, rng, 120, 300);
    const double mx = rng.Range(200, 320), my = 170;
    WithGlow(c, 26, 0.8f, [&](Canvas& l) {
        l.Fill(0, 0, kSize, 330,
               [=](double x, double y) {
                   // A crescent: the disc minus an offset disc.
                   return std::max(CircleDistance(x, y, mx, my, 95), -CircleDistance(x, y, mx + 42, my - 26, 82));
               },
               Linear({mx, my - 95}, p.light, {mx, my + 95}, p.hot));
    });
    FillRoundedBox(c, 256, 430, 300, 100, 0, Linear({0, 330}, Scale(p.mid, 0.8f), {0, 512}, p.deep));
    // Its reflection broken into ripples.
    WithGlow(c, 6, 1.0f, [&](Canvas& l) {
        for (int k = 0; k < 14; ++k) {
            const double y = 345 + k * 12.0, half = 80 - k * 4.0 + rng.Range(-10, 10);
            if (half < 8) break;
            StrokeLine(l, {mx - half, y}, {mx + half, y}, 3.0, Solid(Mix(p.light, p.hot, k / 14.0f).WithAlpha(0.8f - k * 0.04f)));
        }
    });
}

void Streaks(Canvas& c, const Palette& p, Content::Rng& rng) {
    Backdrop(c, p);
    WithGlow(c, 8, 1.0f, [&](Canvas& l) {
        for (int i = 0; i < 46; ++i) {
            const double x = rng.Range(-200, 560), y = rng.Range(-60, 560), len = rng.Range(60, 260);
            const double w = rng.Range(1.5, 5.0);
            const Rgba col = Mix(p.hot, p.accent, static_cast<float>(rng.Uniform()));
            StrokeLine(l, {x, y}, {x + len, y - len * 0.55}, w,
                       Linear({x, y}, col.WithAlpha(0.0f), {x + len, y - len * 0.55}, Mix(col, p.light, 0.5f)));
        }
    });
    FillCircle(c, 330, 200, 60, Radial({330, 200}, 60, p.light.WithAlpha(0.9f), p.hot.WithAlpha(0.0f)), Blend::Add);
}

using Composition = void (*)(Canvas&, const Palette&, Content::Rng&);

Composition ForStyle(const std::string& style) {
    static const std::map<std::string, Composition> kMap = {
        {"synthwave", SunsetGrid}, {"electropop", Orbs},   {"disco", Rings},    {"boombap", Bars},
        {"house", Waves},          {"lofi", Moon},   {"ambient", Orbs},   {"techno", Tunnel},
        {"trance", Shards},        {"chiptune", Pixels},   {"futurebass", Waves}, {"dnb", Streaks}};
    const auto it = kMap.find(style);
    return it == kMap.end() ? Shards : it->second;
}

}  // namespace

Canvas Cover(const CoverSong& song, int index) {
    Canvas c(kSize, kSize);
    Content::Rng rng(song.seed * 101 + 7);
    const Palette p = MakePalette(rng, index);
    ForStyle(song.style)(c, p, rng);
    // A soft vignette and a thin frame keep every cover in one family.
    FillCircle(c, 256, 256, 380, Radial({256, 256}, 380, Hex("#000000", 0), Hex("#000000", 0.5f)));
    c.Fill(0, 0, kSize, kSize, [](double x, double y) { return std::fabs(RoundedBoxDistance(x, y, 256, 256, 246, 246, 24)) - 2; },
           Solid(p.light.WithAlpha(0.35f)));
    return c;
}

}  // namespace Art
