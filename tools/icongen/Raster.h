// Vector shapes as signed distance functions and a supersampling rasteriser
// that paints them, with smooth edges, into a premultiplied RGBA canvas.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace icongen {

struct Vec {
  double x = 0;
  double y = 0;
};

// A shape: the signed distance of a point from its outline, negative inside,
// in design units. A value may understate the true distance but should never
// overstate it by much: the rasteriser samples finely only near the outline.
using Sdf = std::function<double(Vec)>;

Sdf circle(Vec centre, double radius);
Sdf ellipse(Vec centre, double rx, double ry);
// The box (x0, y0)-(x1, y1) with corners rounded by `radius`.
Sdf box(double x0, double y0, double x1, double y1, double radius = 0);
// A box of half sizes (hw, hh) around `centre`, turned by `degrees`.
Sdf turnedBox(Vec centre, double hw, double hh, double degrees, double radius = 0);
// A stroke of half width hw between a and b, with round caps.
Sdf capsule(Vec a, Vec b, double hw);
// Strokes through every point in turn, with round joins and caps.
Sdf polyline(std::vector<Vec> points, double hw);
// A closed polygon (even-odd rule), exact distance.
Sdf polygon(std::vector<Vec> points);
// Points of the quadratic Bezier curve from a to b with control c, b included.
std::vector<Vec> bezier(Vec a, Vec c, Vec b, int steps);
// A stroke of half width hw along the circle of `radius` around `centre`, from
// angle a0 to a1 in degrees (0 = right, 90 = down, increasing clockwise on the
// screen), with round caps.
Sdf arc(Vec centre, double radius, double a0, double a1, double hw);

Sdf unite(std::vector<Sdf> parts);
Sdf intersect(Sdf a, Sdf b);
Sdf subtract(Sdf a, Sdf b);
// The shape grown by d (shrunk for negative d).
Sdf grow(Sdf a, double d);
// The outline of the shape as a stroke of half width hw.
Sdf outline(Sdf a, double hw);

// Straight (not premultiplied) colour, each channel 0..1.
struct Colour {
  double r = 0, g = 0, b = 0, a = 1;
};
Colour hex(uint32_t rgb, double alpha = 1);

// A vertical gradient from `top` at y0 to `bottom` at y1 (design units);
// solid when both colours are equal.
struct Paint {
  Colour top;
  Colour bottom;
  double y0 = 0;
  double y1 = 1;
  Paint(Colour c) : top(c), bottom(c) {}  // NOLINT: a colour is a solid paint
  Paint(Colour t, Colour b, double from, double to) : top(t), bottom(b), y0(from), y1(to) {}
  Colour at(double y) const;
};

// A picture of width x height pixels whose design space is `units` wide and
// high, scaled to the shorter side and centred.
class Canvas {
public:
  using Pixel = std::array<double, 4>;  // premultiplied r, g, b, a

  Canvas(int width, int height, double units);

  int width() const { return width_; }
  int height() const { return height_; }
  const Pixel& at(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
  Pixel& at(int x, int y) { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }

  // Paints the shape over what is there.
  void fill(const Sdf& shape, const Paint& paint);
  // Takes the shape's coverage out of what is there, leaving it transparent.
  void erase(const Sdf& shape);

private:
  // Fraction of pixel (x, y) inside the shape.
  double coverage(const Sdf& shape, int x, int y) const;
  Vec design(double px, double py) const;

  int width_;
  int height_;
  double scale_;    // pixels per design unit
  double originX_;  // pixel position of the design origin
  double originY_;
  int samples_;     // per side of a pixel, near the outline
  std::vector<Pixel> pixels_;
};

// Area-averaging resample of a premultiplied canvas to another size (each
// target pixel the exact mean of the source area it covers).
Canvas resample(const Canvas& src, int width, int height);

}  // namespace icongen
