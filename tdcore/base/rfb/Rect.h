// Point and Rect: the coordinate value types of the pixel layer. A Rect's
// right and bottom edges are exclusive.
#pragma once

#include <algorithm>

namespace rfb {

// A position, or a size (x = width, y = height).
struct Point {
  int x = 0;
  int y = 0;

  constexpr Point() = default;
  constexpr Point(int x_, int y_) : x(x_), y(y_) {}

  constexpr bool operator==(const Point&) const = default;
  constexpr Point operator+(const Point& p) const { return {x + p.x, y + p.y}; }
  constexpr Point operator-(const Point& p) const { return {x - p.x, y - p.y}; }
  constexpr Point operator-() const { return {-x, -y}; }

  constexpr void translate(const Point& d) {
    x += d.x;
    y += d.y;
  }
  [[nodiscard]] constexpr Point translated(const Point& d) const { return *this + d; }
};

struct Rect {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;

  constexpr Rect() = default;
  constexpr Rect(int x1_, int y1_, int x2_, int y2_) : x1(x1_), y1(y1_), x2(x2_), y2(y2_) {}
  constexpr Rect(const Point& tl, const Point& br) : x1(tl.x), y1(tl.y), x2(br.x), y2(br.y) {}

  constexpr bool operator==(const Rect&) const = default;

  constexpr Point tl() const { return {x1, y1}; }
  constexpr Point br() const { return {x2, y2}; }
  constexpr int width() const { return x2 - x1; }
  constexpr int height() const { return y2 - y1; }
  constexpr Point size() const { return {x2 - x1, y2 - y1}; }
  constexpr bool isEmpty() const { return x2 <= x1 || y2 <= y1; }
  // r's top-left is at or right of and below ours and r's bottom-right at or
  // left of and above ours (an empty r counts too when it lies within).
  constexpr bool encloses(const Rect& r) const {
    return r.x1 >= x1 && r.y1 >= y1 && r.x2 <= x2 && r.y2 <= y2;
  }
  constexpr bool contains(const Point& p) const { return p.x >= x1 && p.x < x2 && p.y >= y1 && p.y < y2; }

  constexpr void translate(const Point& d) {
    x1 += d.x;
    y1 += d.y;
    x2 += d.x;
    y2 += d.y;
  }
  [[nodiscard]] constexpr Rect translated(const Point& d) const {
    return {x1 + d.x, y1 + d.y, x2 + d.x, y2 + d.y};
  }
  // The common part; may be empty (then its edges need not be ordered).
  [[nodiscard]] constexpr Rect intersected(const Rect& r) const {
    return {std::max(x1, r.x1), std::max(y1, r.y1), std::min(x2, r.x2), std::min(y2, r.y2)};
  }
};

// "left,top to right,bottom" in buf (replacing its text); returns buf.
const char* rectText(char (&buf)[64], const Rect& r);

}  // namespace rfb
