// icongen: draws the program's icons and writes them as PNG files.
//
//   icongen --out <dir>       writes every icon into <dir>; a file that
//                             already holds the same bytes is left untouched
//                             (so that the build does not see it changed)
//   icongen --check <dir>     regenerates in memory and compares with <dir>:
//                             the same bytes, or (with another zlib) the same
//                             header, palette, transparency and pixel rows
//   icongen --sheet <file>    writes a contact sheet: each icon at its stored
//                             size and at the sizes the program shows it, on a
//                             light and a dark background, and magnified
//   icongen --only <a,b,..>   limits a following --sheet to the icons whose
//                             names contain one of the texts
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Icons.h"
#include "PngOut.h"
#include "Raster.h"

using namespace icongen;

namespace {

Canvas render(const Icon& icon) {
  Canvas c(icon.width, icon.height, icon.units);
  icon.draw(c);
  return c;
}

bool readFile(const std::string& path, std::vector<uint8_t>* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Writes bytes to path unless the file already holds exactly them. A new
// content goes to a temporary file beside it first, which then replaces the
// file in one step (keeping the old file's permission bits): an interrupted
// run never leaves a cut file.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> old;
  if (readFile(path, &old) && old == bytes)
    return true;
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      return false;
    }
  }
  struct stat st;
  if (stat(path.c_str(), &st) == 0)
    chmod(temp.c_str(), st.st_mode & 07777);
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

int writeAll(const std::string& dir) {
  for (const Icon& icon : icons()) {
    std::string path = dir + "/" + icon.file;
    if (!writeFile(path, encodePng(render(icon), icon.kind))) {
      fprintf(stderr, "icongen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

int checkAll(const std::string& dir) {
  int failures = 0;
  for (const Icon& icon : icons()) {
    std::string path = dir + "/" + icon.file;
    std::vector<uint8_t> stored;
    if (!readFile(path, &stored)) {
      fprintf(stderr, "icongen: %s is missing\n", path.c_str());
      ++failures;
      continue;
    }
    std::vector<uint8_t> fresh = encodePng(render(icon), icon.kind);
    if (fresh == stored)
      continue;
    PngContent a, b;
    std::string error;
    if (!decodePng(stored, &a, &error)) {
      fprintf(stderr, "icongen: %s does not decode: %s\n", path.c_str(), error.c_str());
      ++failures;
    } else if (!decodePng(fresh, &b, &error) || !(a == b)) {
      fprintf(stderr, "icongen: %s differs from what the generator draws; run the icons target\n",
              path.c_str());
      ++failures;
    } else {
      printf("icongen: %s holds the same image, compressed differently\n", icon.file);
    }
  }
  if (failures == 0)
    printf("icongen: all %zu icons match\n", icons().size());
  return failures ? 1 : 0;
}

// An opaque picture that cells are composed into.
class Sheet {
public:
  Sheet(int width, int height, uint32_t background) : canvas_(width, height, 1) {
    rect(0, 0, width, height, background);
  }

  void rect(int x0, int y0, int w, int h, uint32_t rgb) {
    Colour c = hex(rgb);
    for (int y = y0; y < y0 + h && y < canvas_.height(); ++y) {
      for (int x = x0; x < x0 + w && x < canvas_.width(); ++x)
        canvas_.at(x, y) = {c.r, c.g, c.b, 1};
    }
  }

  // Draws the picture over what is there, each pixel as a zoom x zoom block.
  void put(const Canvas& pic, int x0, int y0, int zoom) {
    for (int y = 0; y < pic.height() * zoom; ++y) {
      for (int x = 0; x < pic.width() * zoom; ++x) {
        int tx = x0 + x, ty = y0 + y;
        if (tx >= canvas_.width() || ty >= canvas_.height())
          continue;
        const Canvas::Pixel& s = pic.at(x / zoom, y / zoom);
        Canvas::Pixel& d = canvas_.at(tx, ty);
        for (int c = 0; c < 4; ++c)
          d[c] = s[c] + d[c] * (1 - s[3]);
      }
    }
  }

  const Canvas& canvas() const { return canvas_; }

private:
  Canvas canvas_;
};

// Whether `name` contains one of the comma-separated texts (any name when empty).
bool matches(const char* name, const std::string& texts) {
  if (texts.empty())
    return true;
  size_t start = 0;
  for (;;) {
    size_t comma = texts.find(',', start);
    std::string text = texts.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!text.empty() && strstr(name, text.c_str()))
      return true;
    if (comma == std::string::npos)
      return false;
    start = comma + 1;
  }
}

struct Cell {
  Canvas pic;
  int zoom;
  bool dark;
};

int writeSheet(const std::string& path, const std::string& only) {
  constexpr int kPad = 8;
  constexpr uint32_t kLight = 0xFFFFFF, kDark = 0x202124, kBack = 0xB8BCC2;
  std::vector<std::vector<Cell>> rows;
  for (const Icon& icon : icons()) {
    if (!matches(icon.file, only))
      continue;
    Canvas stored = render(icon);
    std::vector<Cell> row;
    if (icon.width > 128) {
      row.push_back({resample(stored, 256, 256), 1, false});
    } else {
      row.push_back({stored, 1, false});
      row.push_back({stored, 1, true});
    }
    for (int size : icon.shownSizes) {
      int h = icon.height * size / icon.width;
      if (icon.width == 97)
        h = 49;  // the program rounds each side on its own
      Canvas shown = resample(stored, size, h);
      row.push_back({shown, 1, false});
      row.push_back({shown, 1, true});
      int zoom = std::max(1, 64 / size);
      row.push_back({shown, zoom, false});
      row.push_back({shown, zoom, true});
    }
    rows.push_back(std::move(row));
  }
  if (rows.empty()) {
    fprintf(stderr, "icongen: no icon name contains any of \"%s\"\n", only.c_str());
    return 1;
  }
  int width = 0, height = kPad;
  for (const auto& row : rows) {
    int w = kPad, h = 0;
    for (const Cell& cell : row) {
      w += cell.pic.width() * cell.zoom + 2 * kPad + kPad;
      h = std::max(h, cell.pic.height() * cell.zoom + 2 * kPad);
    }
    width = std::max(width, w);
    height += h + kPad;
  }
  Sheet sheet(width, height, kBack);
  int y = kPad;
  for (const auto& row : rows) {
    int x = kPad, h = 0;
    for (const Cell& cell : row)
      h = std::max(h, cell.pic.height() * cell.zoom + 2 * kPad);
    for (const Cell& cell : row) {
      int w = cell.pic.width() * cell.zoom + 2 * kPad;
      sheet.rect(x, y, w, h, cell.dark ? kDark : kLight);
      sheet.put(cell.pic, x + kPad, y + (h - cell.pic.height() * cell.zoom) / 2, cell.zoom);
      x += w + kPad;
    }
    y += h + kPad;
  }
  if (!writeFile(path, encodePng(sheet.canvas(), PngKind::Rgba))) {
    fprintf(stderr, "icongen: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

int usage() {
  fprintf(stderr, "usage: icongen [--out <dir>] [--check <dir>] [--only <text>] [--sheet <file>]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0)
    return usage();
  int status = 0;
  std::string only;
  try {
    for (int i = 1; i + 1 < argc && status == 0; i += 2) {
      if (!strcmp(argv[i], "--out"))
        status = writeAll(argv[i + 1]);
      else if (!strcmp(argv[i], "--check"))
        status = checkAll(argv[i + 1]);
      else if (!strcmp(argv[i], "--sheet"))
        status = writeSheet(argv[i + 1], only);
      else if (!strcmp(argv[i], "--only"))
        only = argv[i + 1];
      else
        return usage();
    }
  } catch (const std::exception& e) {
    fprintf(stderr, "icongen: %s\n", e.what());
    return 1;
  }
  return status;
}
