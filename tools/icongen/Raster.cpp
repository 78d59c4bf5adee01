/*
 * Builds shapes as closures that give the signed distance of a design-space point, combined with
 * min and max for union, intersection and difference. Canvas maps pixels to a square design space
 * scaled to its shorter side and centred. fill and erase ask coverage for each pixel: coverage
 * checks the distance at the pixel centre and supersamples only when the outline is within a
 * pixel. fill composites premultiplied colour over the pixel, erase scales it down, and resample
 * box-filters one canvas into another of a different size.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>

namespace icongen {

namespace {

constexpr double kPi = 3.14159265358979323846;

Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double length(Vec a) { return std::sqrt(dot(a, a)); }

// Projects p onto the segment, with t clamped to 0..1 so points past an end measure to that
// endpoint. A zero-length segment measures to a.
double segmentDistance(Vec p, Vec a, Vec b) {
  Vec pa = p - a;
  Vec ba = b - a;
  double len2 = dot(ba, ba);
  double t = len2 > 0 ? std::clamp(dot(pa, ba) / len2, 0.0, 1.0) : 0.0;
  return length(pa - ba * t);
}

}  // namespace

Sdf circle(Vec centre, double radius) {
  return [=](Vec p) { return length(p - centre) - radius; };
}

// k0 is 1 on the outline. Dividing by k1 approximates a distance: with rx 2, ry 1 and q (4, 0), k0
// = 2, k1 = 1 and the result 2 is exact. At the centre k1 is 0, so the smaller radius is returned
// as the inside depth.
Sdf ellipse(Vec centre, double rx, double ry) {
  // A bound that is exact on the axes and close elsewhere.
  return [=](Vec p) {
    Vec q = p - centre;
    double k0 = length({q.x / rx, q.y / ry});
    double k1 = length({q.x / (rx * rx), q.y / (ry * ry)});
    if (k1 == 0)
      return -std::min(rx, ry);
    return k0 * (k0 - 1.0) / k1;
  };
}

Sdf box(double x0, double y0, double x1, double y1, double radius) {
  Vec centre{(x0 + x1) / 2, (y0 + y1) / 2};
  // Half sizes shrink by the radius, and the radius is subtracted at the end, which rounds the
  // corners without changing the outer size. For 0..10 with radius 0 and point (12, 5): qx = 2, qy
  // = -5, so the result is 2.
  double hw = (x1 - x0) / 2 - radius;
  double hh = (y1 - y0) / 2 - radius;
  return [=](Vec p) {
    double qx = std::abs(p.x - centre.x) - hw;
    double qy = std::abs(p.y - centre.y) - hh;
    double outside = length({std::max(qx, 0.0), std::max(qy, 0.0)});
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
  };
}

Sdf turnedBox(Vec centre, double hw, double hh, double degrees, double radius) {
  double c = std::cos(degrees * kPi / 180);
  double s = std::sin(degrees * kPi / 180);
  Sdf plain = box(-hw, -hh, hw, hh, radius);
  return [=](Vec p) {
    Vec q = p - centre;
    // Rotates the point by minus `degrees` into the box's own frame, which turns the box by plus
    // `degrees`.
    return plain({q.x * c + q.y * s, -q.x * s + q.y * c});
  };
}

Sdf capsule(Vec a, Vec b, double hw) {
  return [=](Vec p) { return segmentDistance(p, a, b) - hw; };
}

Sdf polyline(std::vector<Vec> points, double hw) {
  return [points = std::move(points), hw](Vec p) {
    // Starts from the distance to the first point, so a single point gives a round dot; `points`
    // must not be empty.
    double d = length(p - points.front());
    for (size_t i = 1; i < points.size(); ++i)
      d = std::min(d, segmentDistance(p, points[i - 1], points[i]));
    return d - hw;
  };
}

Sdf polygon(std::vector<Vec> v) {
  return [v = std::move(v)](Vec p) {
    double d = dot(p - v[0], p - v[0]);
    double sign = 1;
    // Each edge runs from the previous vertex j to i, wrapping from last to first. The minimum
    // squared distance to any edge gives the size, and the sign flips at each edge that crosses
    // the horizontal through p with p on the matching side, so inside comes out negative.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
      Vec e = v[j] - v[i];
      Vec w = p - v[i];
      double t = std::clamp(dot(w, e) / dot(e, e), 0.0, 1.0);
      Vec b = w - e * t;
      d = std::min(d, dot(b, b));
      bool c1 = p.y >= v[i].y;
      bool c2 = p.y < v[j].y;
      bool c3 = e.x * w.y > e.y * w.x;
      if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
        sign = -sign;
    }
    return sign * std::sqrt(d);
  };
}

std::vector<Vec> bezier(Vec a, Vec c, Vec b, int steps) {
  std::vector<Vec> out;
  // Starts at i = 1 so `a` is left out and `b` is the last point, which lets chained curves share
  // endpoints. With steps 2 the points are a/4 + c/2 + b/4, then b.
  for (int i = 1; i <= steps; ++i) {
    double t = double(i) / steps;
    double u = 1 - t;
    out.push_back(a * (u * u) + c * (2 * u * t) + b * (t * t));
  }
  return out;
}

Sdf arc(Vec centre, double radius, double a0, double a1, double hw) {
  // End points are worked out once for the round caps.
  Vec e0 = centre + Vec{std::cos(a0 * kPi / 180), std::sin(a0 * kPi / 180)} * radius;
  Vec e1 = centre + Vec{std::cos(a1 * kPi / 180), std::sin(a1 * kPi / 180)} * radius;
  return [=](Vec p) {
    Vec q = p - centre;
    double angle = std::atan2(q.y, q.x) * 180 / kPi;
    // Moves the angle into [a0, a0 + 360) so sweeps past 360 work. For a0 350, a1 370 and a point
    // at 5 degrees, 365 <= 370 lies on the stroke.
    while (angle < a0)
      angle += 360;
    while (angle >= a0 + 360)
      angle -= 360;
    if (angle <= a1)
      return std::abs(length(q) - radius) - hw;
    // Outside the sweep the distance is to the nearer end cap.
    return std::min(length(p - e0), length(p - e1)) - hw;
  };
}

Sdf unite(std::vector<Sdf> parts) {
  return [parts = std::move(parts)](Vec p) {
    // `parts` must not be empty.
    double d = parts.front()(p);
    for (size_t i = 1; i < parts.size(); ++i)
      d = std::min(d, parts[i](p));
    return d;
  };
}

Sdf intersect(Sdf a, Sdf b) {
  return [a = std::move(a), b = std::move(b)](Vec p) { return std::max(a(p), b(p)); };
}

Sdf subtract(Sdf a, Sdf b) {
  // Negating b turns its inside into outside, so intersecting with it cuts b away.
  return [a = std::move(a), b = std::move(b)](Vec p) { return std::max(a(p), -b(p)); };
}

Sdf grow(Sdf a, double d) {
  return [a = std::move(a), d](Vec p) { return a(p) - d; };
}

Sdf outline(Sdf a, double hw) {
  // The absolute value makes the outline the zero set, so hw thickens it equally on both sides.
  return [a = std::move(a), hw](Vec p) { return std::abs(a(p)) - hw; };
}

Colour hex(uint32_t rgb, double alpha) {
  // Splits 0xRRGGBB into channels: 0xFF8000 gives 1, 128/255 and 0.
  return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, alpha};
}

Colour Paint::at(double y) const {
  // Linear in design y and clamped past either end; when y1 <= y0 the top colour is used
  // throughout.
  double t = y1 > y0 ? std::clamp((y - y0) / (y1 - y0), 0.0, 1.0) : 0.0;
  return {top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
          top.b + (bottom.b - top.b) * t, top.a + (bottom.a - top.a) * t};
}

Canvas::Canvas(int width, int height, double units)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), Pixel{0, 0, 0, 0}) {
  // Design space is scaled to the shorter side and centred on the longer one. For 64 x 32 with
  // units 16: scale 2, originX (64 - 32) / 2 = 16, originY 0.
  scale_ = std::min(width, height) / units;
  originX_ = (width - units * scale_) / 2;
  originY_ = (height - units * scale_) / 2;
  // Enough samples for 256 levels of coverage on small pictures; large ones
  // need fewer per pixel for the same smoothness.
  samples_ = std::max(width, height) > 128 ? 8 : 16;
}

Vec Canvas::design(double px, double py) const {
  return {(px - originX_) / scale_, (py - originY_) / scale_};
}

double Canvas::coverage(const Sdf& shape, int x, int y) const {
  // The centre distance is converted to pixels. A pixel's corners lie within about 0.71 pixels of
  // its centre, so at 1 pixel or more the pixel is entirely outside or inside, as long as the
  // shape does not overstate its distance.
  double d = shape(design(x + 0.5, y + 0.5)) * scale_;  // in pixels
  if (d >= 1.0)
    return 0;
  if (d <= -1.0)
    return 1;
  int inside = 0;
  for (int j = 0; j < samples_; ++j) {
    for (int i = 0; i < samples_; ++i) {
      Vec p = design(x + (i + 0.5) / samples_, y + (j + 0.5) / samples_);
      if (shape(p) < 0)
        ++inside;
    }
  }
  // An n x n grid of samples gives n * n + 1 coverage levels, for example 257 at n = 16.
  return double(inside) / (samples_ * samples_);
}

void Canvas::fill(const Sdf& shape, const Paint& paint) {
  for (int y = 0; y < height_; ++y) {
    // Paint depends only on y, so its colour is taken once per row at the row's centre.
    Colour c = paint.at(design(0, y + 0.5).y);
    for (int x = 0; x < width_; ++x) {
      double cov = coverage(shape, x, y);
      if (cov == 0)
        continue;
      // Straight colour times coverage-scaled alpha gives premultiplied source, composited with
      // new = src + dst * (1 - a) on all four channels.
      double a = c.a * cov;
      Pixel& p = at(x, y);
      p = {c.r * a + p[0] * (1 - a), c.g * a + p[1] * (1 - a), c.b * a + p[2] * (1 - a),
           a + p[3] * (1 - a)};
    }
  }
}

void Canvas::erase(const Sdf& shape) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      // Scaling every premultiplied channel, alpha included, by the uncovered fraction keeps the
      // pixel consistent.
      double keep = 1 - coverage(shape, x, y);
      for (double& v : at(x, y))
        v *= keep;
    }
  }
}

Canvas resample(const Canvas& src, int width, int height) {
  // The output's design mapping is never used; pixels are written directly.
  Canvas out(width, height, std::min(width, height));
  int sw = src.width();
  int sh = src.height();
  // Target pixel i covers [i * sw, (i + 1) * sw) and source pixel j covers
  // [j * width, (j + 1) * width), in units of 1 / (sw * width).
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Canvas::Pixel sum{0, 0, 0, 0};
      long y0 = long(y) * sh, y1 = y0 + sh;
      long x0 = long(x) * sw, x1 = x0 + sw;
      // Starts at the source pixel holding the target's start and continues while source pixels
      // begin before its end. From sw = 4 to width 3, target pixel 0 spans [0, 4) and source
      // pixels span [0, 3) and [3, 6), so the weights are 3 and 1.
      for (long sy = y0 / height; sy * height < y1; ++sy) {
        long wy = std::min(y1, (sy + 1) * height) - std::max(y0, sy * height);
        for (long sx = x0 / width; sx * width < x1; ++sx) {
          long wx = std::min(x1, (sx + 1) * width) - std::max(x0, sx * width);
          const Canvas::Pixel& p = src.at(int(sx), int(sy));
          for (int c = 0; c < 4; ++c)
            sum[c] += p[c] * double(wx * wy);
        }
      }
      for (int c = 0; c < 4; ++c)
        out.at(x, y)[c] = sum[c] / (double(sw) * sh);
    }
  }
  return out;
}

}  // namespace icongen
