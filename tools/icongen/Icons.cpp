/*
 * Describes the icon set. Each Icon pairs a file name and pixel size with a PNG kind, unit values
 * and a drawing function that composes Sdf shapes and fills them on a Canvas. Most icons are built
 * from shaded badges with a darker rim and white glyphs. The glyph helpers lay out their shapes on
 * a 16-unit grid scaled by u/16, so the same coordinates serve sizes 16 and 48. icons() builds the
 * list once, on its first call.
 */
#include "Icons.h"

#include <cmath>

namespace icongen {

namespace {

// One style for the whole set: flat shapes with a soft top-to-bottom shade,
// a darker rim of the same hue, and white (or, on amber, dark) glyphs drawn
// as round-capped strokes.
struct Hue {
  // top and bottom are the ends of the vertical shade; rim is the outline colour.
  uint32_t top, bottom, rim;
};

constexpr Hue kRed{0xEE5A4E, 0xD93025, 0xA8221A};
constexpr Hue kGreen{0x3DB35E, 0x1E8E3E, 0x137333};
constexpr Hue kBlue{0x5B95F5, 0x1A73E8, 0x1558B0};
constexpr Hue kIndigo{0x7986D6, 0x5565C4, 0x3B489E};
constexpr Hue kAmber{0xFDCB3C, 0xF9AB00, 0xC48400};
constexpr Hue kOrange{0xF8923F, 0xE8710A, 0xB45309};
constexpr Hue kSlate{0x7D8994, 0x5F6B76, 0x434C55};
constexpr Hue kGrey{0xA3A9AF, 0x858B91, 0x63686D};
constexpr Hue kTeal{0x35BFD2, 0x12A0B3, 0x0B7585};
constexpr Hue kLightBlue{0xA9C8FA, 0x86AFF3, 0x5F8ED8};
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kAmberGlyph = 0x3D2B00;

Paint shade(const Hue& h, double y0, double y1) { return Paint(hex(h.top), hex(h.bottom), y0, y1); }

// The shape in its rim colour, and the shape shrunk by the rim width in its shade.
void badge(Canvas& c, const Sdf& shape, const Hue& h, double rim, double y0, double y1) {
  // The rim is filled first and the shrunk shape is painted over it, leaving only a band of width
  // `rim` in the rim colour.
  c.fill(shape, hex(h.rim));
  c.fill(grow(shape, -rim), shade(h, y0, y1));
}

// A disc badge in a square of `u` units.
void disc(Canvas& c, double u, const Hue& h) {
  // For u = 48 this gives radius 22.56 and rim 1.75, and the shade spans the disc from y = 1.44 to
  // y = 46.56.
  double r = u * 0.47;
  badge(c, circle({u / 2, u / 2}, r), h, u / 32 + 0.25, u / 2 - r, u / 2 + r);
}

// The glyphs, in a square of `u` units around its centre.
Sdf crossGlyph(double u) {
  // Two capsules along the diagonals, each reaching a = 0.18u from the centre. For u = 16, a is
  // 2.88.
  double m = u / 2, a = u * 0.18, w = u * 0.062;
  return unite({capsule({m - a, m - a}, {m + a, m + a}, w), capsule({m - a, m + a}, {m + a, m - a}, w)});
}

Sdf checkGlyph(double u) {
  double k = u / 16;
  return polyline({{4.5 * k, 8.4 * k}, {6.9 * k, 10.8 * k}, {11.5 * k, 5.6 * k}}, 1.05 * k);
}

Sdf infoGlyph(double u) {
  double k = u / 16;
  return unite({circle({8 * k, 4.75 * k}, 1.1 * k), capsule({8 * k, 7.3 * k}, {8 * k, 11.6 * k}, 1.0 * k)});
}

Sdf questionGlyph(double u) {
  double k = u / 16;
  Vec centre{8 * k, 6.15 * k};
  double r = 2.35 * k, w = 0.98 * k;
  // The arc runs from 195 to 400 degrees, wrapping past 360 to end at 40 degrees. The stem starts
  // at that computed end point, so the two strokes join.
  double endAngle = 40 * 3.14159265358979323846 / 180;
  Vec end{centre.x + r * std::cos(endAngle), centre.y + r * std::sin(endAngle)};
  return unite({arc(centre, r, 195, 400, w), polyline({end, {8 * k, 9.0 * k}, {8 * k, 9.5 * k}}, w),
                circle({8 * k, 12.05 * k}, 1.1 * k)});
}

// `top` is the stem's upper end in grid units; the warning badge passes 6.2.
Sdf exclamationGlyph(double u, double top) {
  double k = u / 16;
  return unite({capsule({8 * k, top * k}, {8 * k, 9.7 * k}, 1.0 * k), circle({8 * k, 12.25 * k}, 1.08 * k)});
}

Sdf barGlyph(double u) {
  double k = u / 16;
  return box(3.7 * k, 6.9 * k, 12.3 * k, 9.1 * k, 1.1 * k);
}

// A padlock: body and shackle; the keyhole is drawn separately.
Sdf padlockGlyph(double u) {
  double k = u / 16;
  return unite({box(4.5 * k, 7.4 * k, 11.5 * k, 12.6 * k, 1.0 * k),
                arc({8 * k, 6.9 * k}, 2.35 * k, 180, 360, 0.78 * k),
                capsule({5.65 * k, 6.9 * k}, {5.65 * k, 7.8 * k}, 0.78 * k),
                capsule({10.35 * k, 6.9 * k}, {10.35 * k, 7.8 * k}, 0.78 * k)});
}

Sdf keyholeGlyph(double u) {
  double k = u / 16;
  return unite({circle({8 * k, 9.4 * k}, 0.85 * k), capsule({8 * k, 9.4 * k}, {8 * k, 11.0 * k}, 0.42 * k)});
}

Sdf bellGlyph(double u) {
  double k = u / 16;
  return unite({circle({8 * k, 7.0 * k}, 3.05 * k), box(4.95 * k, 7.0 * k, 11.05 * k, 10.6 * k),
                box(3.7 * k, 10.05 * k, 12.3 * k, 11.45 * k, 0.7 * k), circle({8 * k, 3.7 * k}, 0.8 * k),
                circle({8 * k, 12.35 * k}, 1.15 * k)});
}

Sdf gearGlyph(double u) {
  double k = u / 16;
  std::vector<Sdf> parts{circle({8 * k, 8 * k}, 3.3 * k)};
  for (int i = 0; i < 6; ++i) {
    // The six teeth sit at 30, 90 and so on up to 330 degrees, 3.7 units from the centre, each box
    // turned to its own angle.
    double a = i * 60.0 + 30;
    double rad = a * 3.14159265358979323846 / 180;
    Vec centre{8 * k + 3.7 * k * std::cos(rad), 8 * k + 3.7 * k * std::sin(rad)};
    parts.push_back(turnedBox(centre, 1.05 * k, 0.95 * k, a, 0.35 * k));
  }
  // The hole is subtracted after the union, so it cuts through the whole gear.
  return subtract(unite(std::move(parts)), circle({8 * k, 8 * k}, 1.55 * k));
}

// A warning triangle in a square of `u` units: the rounded outline shape.
Sdf triangle(double u) {
  double k = u / 16;
  // Growing the polygon by 1.05 units rounds its corners.
  return grow(polygon({{8 * k, 2.35 * k}, {1.75 * k, 13.55 * k}, {14.25 * k, 13.55 * k}}), 1.05 * k);
}

void warningBadge(Canvas& c, double u) {
  double k = u / 16;
  badge(c, triangle(u), kAmber, u / 32 + 0.25, 1.3 * k, 14.6 * k);
  // On amber, the glyph is dark instead of white.
  c.fill(exclamationGlyph(u, 6.2), hex(kAmberGlyph));
}

void glyphOnDisc(Canvas& c, double u, const Hue& h, const Sdf& glyph) {
  disc(c, u, h);
  c.fill(glyph, hex(kWhite));
}

void padlockOnDisc(Canvas& c, double u) {
  disc(c, u, kSlate);
  c.fill(padlockGlyph(u), hex(kWhite));
  if (u >= 32)  // too fine to read at 16 pixels
    c.fill(keyholeGlyph(u), hex(kSlate.bottom));
}

// A person, head and shoulders, in a square of 14 units scaled by `s` around
// (cx, cy) = the centre of that square.
Sdf person(double cx, double cy, double s) {
  // Maps coordinates on the 14-unit grid so that (7, 7) lands on (cx, cy). With cx = 9.2 and s =
  // 0.8, x = 2 maps to 5.2.
  auto at = [&](double x, double y) { return Vec{cx + (x - 7) * s, cy + (y - 7) * s}; };
  Sdf head = circle(at(7, 4.35), 2.65 * s);
  // The box cuts the ellipse at cy + 6.1s, which gives the shoulders a flat bottom edge.
  Sdf body = intersect(ellipse(at(7, 13.7), 5.35 * s, 5.05 * s), box(0, 0, 1e3, cy + 6.1 * s));
  return unite({head, body});
}

void personBadge(Canvas& c, const Sdf& shape, const Hue& h, double y0, double y1) {
  badge(c, shape, h, 0.6, y0, y1);
}

void globe(Canvas& c) {
  Vec m{7, 7};
  double r = 6.45;
  Sdf ball = circle(m, r);
  badge(c, ball, kTeal, 0.6, 0.5, 13.5);
  Sdf inside = circle(m, r - 0.6);
  double w = 0.46;
  // The lines are intersected with a circle 0.6 smaller than the ball, so they stop at the rim.
  Sdf lines = unite({outline(ellipse(m, 2.75, r - 0.6), w), capsule({0, 7}, {14, 7}, w),
                     capsule({7, 0}, {7, 14}, w)});
  c.fill(intersect(lines, inside), hex(kWhite, 0.92));
}

// The deny badge, small, over the bottom right corner.
void denyCorner(Canvas& c) {
  Vec m{10.4, 10.4};
  double r = 3.45;
  // Erasing a disc 0.75 larger than the badge leaves a clear ring between the badge and the figure
  // beneath it.
  c.erase(circle(m, r + 0.75));
  c.fill(circle(m, r), shade(kRed, m.y - r, m.y + r));
  c.fill(box(m.x - 2.05, m.y - 0.6, m.x + 2.05, m.y + 0.6, 0.6), hex(kWhite));
}

// The program icon: a blue tile with a white shield that carries a check.
void programIcon(Canvas& c) {
  Sdf tile = box(2.5, 2.5, 45.5, 45.5, 9.5);
  badge(c, tile, kBlue, 0.9, 2.5, 45.5);
  // The shield outline starts at the top point and the right shoulder, follows two 12-point curves
  // down to the bottom tip and back up, and closes at the left shoulder.
  std::vector<Vec> outline{{24, 8.6}, {36.2, 12.6}, {36.2, 22.6}};
  for (Vec p : bezier({36.2, 22.6}, {35.6, 34.6}, {24, 40.4}, 12))
    outline.push_back(p);
  for (Vec p : bezier({24, 40.4}, {12.4, 34.6}, {11.8, 22.6}, 12))
    outline.push_back(p);
  outline.push_back({11.8, 12.6});
  Sdf shield = grow(polygon(outline), 1.2);
  // A band 0.9 wider than the shield, in the rim colour, is painted before the shield so it shows
  // around it.
  c.fill(grow(shield, 0.9), hex(kBlue.rim, 0.35));
  c.fill(shield, Paint(hex(0xFFFFFF), hex(0xE3EDFD), 8, 41));
  c.fill(polyline({{17.4, 24.6}, {22.0, 29.2}, {30.8, 19.4}}, 2.3), hex(kBlue.bottom));
}

std::vector<Icon> makeIcons() {
  // These helpers set the shared size and unit values for each group of icons.
  auto status = [](const char* file, std::function<void(Canvas&)> draw) {
    return Icon{file, 96, 96, PngKind::Rgba, 48, std::move(draw), {48}};
  };
  auto small = [](const char* file, PngKind kind, std::function<void(Canvas&)> draw) {
    return Icon{file, 32, 32, kind, 16, std::move(draw), {16}};
  };
  auto principal = [](const char* file, PngKind kind, std::function<void(Canvas&)> draw) {
    return Icon{file, 28, 28, kind, 14, std::move(draw), {14}};
  };
  const PngKind rgba = PngKind::Rgba;
  return {
      status("statusError@2x.png", [](Canvas& c) { glyphOnDisc(c, 48, kRed, crossGlyph(48)); }),
      status("statusWarning@2x.png", [](Canvas& c) { warningBadge(c, 48); }),
      status("statusInfo@2x.png", [](Canvas& c) { glyphOnDisc(c, 48, kBlue, infoGlyph(48)); }),
      status("statusQuestion@2x.png", [](Canvas& c) { glyphOnDisc(c, 48, kIndigo, questionGlyph(48)); }),
      Icon{"statusPrivate@2x.png", 97, 98, PngKind::Palette8, 48, [](Canvas& c) { padlockOnDisc(c, 48); }, {49}},
      small("infoframe_success@2x.png", rgba, [](Canvas& c) { glyphOnDisc(c, 16, kGreen, checkGlyph(16)); }),
      small("infoframe_warning@2x.png", rgba, [](Canvas& c) { warningBadge(c, 16); }),
      small("infoframe_error@2x.png", rgba, [](Canvas& c) { glyphOnDisc(c, 16, kRed, crossGlyph(16)); }),
      small("infoframe_locked@2x.png", rgba, [](Canvas& c) { padlockOnDisc(c, 16); }),
      small("infoframe_notify@2x.png", rgba, [](Canvas& c) { glyphOnDisc(c, 16, kBlue, bellGlyph(16)); }),
      small("infoframe_preference@2x.png", rgba, [](Canvas& c) { glyphOnDisc(c, 16, kGrey, gearGlyph(16)); }),
      small("infoframe_default@2x.png", rgba, [](Canvas& c) { glyphOnDisc(c, 16, kGrey, infoGlyph(16)); }),
      small("accept@2x.png", rgba, [](Canvas& c) { glyphOnDisc(c, 16, kGreen, checkGlyph(16)); }),
      small("deny@2x.png", rgba, [](Canvas& c) { glyphOnDisc(c, 16, kRed, barGlyph(16)); }),
      small("prompt@2x.png", rgba, [](Canvas& c) { glyphOnDisc(c, 16, kOrange, questionGlyph(16)); }),
      small("entryup@2x.png", PngKind::GreyAlpha,
            [](Canvas& c) { c.fill(polyline({{4.7, 10.1}, {8, 6.8}, {11.3, 10.1}}, 0.95), hex(0x71767B)); }),
      small("entrydown@2x.png", PngKind::GreyAlpha,
            [](Canvas& c) { c.fill(polyline({{4.7, 5.9}, {8, 9.2}, {11.3, 5.9}}, 0.95), hex(0x71767B)); }),
      principal("user@2x.png", PngKind::Palette8,
                [](Canvas& c) { personBadge(c, person(7, 7, 1), kBlue, 1.5, 13); }),
      principal("group@2x.png", PngKind::Palette8,
                [](Canvas& c) {
                  // The back figure is drawn first. Erasing around the grown outline of the front
                  // figure cuts it where the two overlap, and the front figure is then drawn into
                  // the gap.
                  personBadge(c, person(9.2, 5.6, 0.8), kLightBlue, 1, 11);
                  Sdf front = person(5.6, 7.6, 0.9);
                  c.erase(grow(front, 0.75));
                  personBadge(c, front, kBlue, 2.5, 13.5);
                }),
      principal("global@2x.png", rgba, [](Canvas& c) { globe(c); }),
      principal("guest@2x.png", PngKind::Palette8,
                [](Canvas& c) { personBadge(c, person(7, 7, 1), kGrey, 1.5, 13); }),
      principal("noguest@2x.png", PngKind::Palette4,
                [](Canvas& c) {
                  personBadge(c, person(6.4, 6.6, 0.92), kGrey, 1.5, 13);
                  denyCorner(c);
                }),
      Icon{"wylpermissionscreator.png", 512, 512, PngKind::Palette8, 48, programIcon, {48, 16}},
  };
}

}  // namespace

const std::vector<Icon>& icons() {
  // Built on the first call, then the same list is returned to every caller.
  static const std::vector<Icon> all = makeIcons();
  return all;
}

}  // namespace icongen
