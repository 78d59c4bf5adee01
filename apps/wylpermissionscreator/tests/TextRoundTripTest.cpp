// Text mode gives back what it was given: for many generated principal lists
// of either scheme (odd characters, backslashes, percent signs, long names),
// reading the text box into the editor and the editor back into the text box
// yields the same principals, none lost, in the list's order: users before
// groups, each by the name the list shows, ASCII letters in any case.

#include <algorithm>
#include <random>
#include <set>

#include "DialogTestUtil.h"
#include "plat/SettingsMap.h"

namespace {

using apptest::DialogSetup;
using wylpermissionscreator::PermissionsDialog;

struct Entry {
  std::string text;  // as written in the value
  std::string key;   // what the list sorts by
  bool group = false;
};

// strcmp order with ASCII letters folded to lower case.
bool lessFolded(const std::string& a, const std::string& b) {
  auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char x, char y) {
                                        return fold(static_cast<unsigned char>(x)) <
                                               fold(static_cast<unsigned char>(y));
                                      });
}

class Generator {
public:
  explicit Generator(unsigned seed) : random_(seed) {}

  // Characters a name may hold: letters of both cases, digits, blanks inside,
  // backslashes (also before 'n', 'r' and another backslash), percent signs,
  // quotes, brackets and UTF-8 beyond ASCII.
  std::string name(size_t minimum) {
    static const std::vector<std::string> pieces = {
        "a", "B", "z", "Q", "7", "0", " ", "\\", "\\n", "\\r", "\\\\", "%", "%%", "%s", ".", "-", "_", "@",
        "\"", "'", "#", "!", "(", ")", "[", "]", "=", "+", "é", "ß", "Ω", "日本", "~", "$", "&"};
    const size_t length = pick(8) == 0 ? 100 + pick(300) : 1 + pick(12);
    std::string out = "zq";
    while (out.size() < std::max(length, minimum))
      out += pieces[pick(pieces.size())];
    // No blank at the end (the text box trims the whole text).
    while (out.back() == ' ')
      out.pop_back();
    return out;
  }
  std::string permissions() {
    static const std::vector<std::string> levels = {"f", "d", "v", "s", "skp", "sk-p", "-c", "lht-rw"};
    return tdauth::Permissions(levels[pick(levels.size())].c_str()).toString();
  }
  std::string uuid() {
    static const char hex[] = "0123456789abcdefABCDEF";
    std::string out;
    for (int part : {8, 4, 4, 4, 12}) {
      if (!out.empty())
        out += '-';
      for (int i = 0; i < part; i++)
        out += hex[pick(sizeof hex - 1)];
    }
    return out;
  }
  size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

private:
  std::mt19937 random_;
};

// A System value: users "name:perms" and groups "%name:perms".
std::vector<Entry> systemList(Generator& g) {
  std::vector<Entry> out;
  std::set<std::pair<bool, std::string>> seen;
  const size_t count = g.pick(12);
  while (out.size() < count) {
    Entry e;
    e.group = g.pick(3) == 0;
    const std::string name = g.name(3);
    if (!seen.insert({e.group, name}).second)
      continue;
    e.text = (e.group ? "%" : "") + name + ":" + g.permissions();
    e.key = (e.group ? "Unknown group (" : "Unknown user (") + name + ")";
    out.push_back(e);
  }
  return out;
}

// A CloudSso value: "uuid:display name:perms".
std::vector<Entry> cloudList(Generator& g) {
  std::vector<Entry> out;
  std::set<std::string> seen;
  const size_t count = g.pick(10);
  while (out.size() < count) {
    Entry e;
    const std::string id = g.uuid();
    if (!seen.insert(id).second)
      continue;
    std::string display = g.name(1).substr(2);
    if (g.pick(4) == 0)
      display += ":with:colons";
    while (!display.empty() && display.front() == ' ')
      display.erase(0, 1);
    if (display.empty())
      display = "x";
    e.text = id + ":" + display + ":" + g.permissions();
    e.key = "Unknown user (" + id + ")";
    out.push_back(e);
  }
  return out;
}

std::string joined(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& e : entries)
    out += (out.empty() ? "" : ",") + e.text;
  return out;
}

std::string sorted(std::vector<Entry> entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.group != b.group)
      return !a.group;
    return lessFolded(a.key, b.key);
  });
  return joined(entries);
}

std::string unescaped(std::string text) {
  plat::strUnescape(text.data());
  text.resize(std::strlen(text.c_str()));
  return text;
}

TEST(TextRoundTrip, BothSchemesGiveBackEveryPrincipalInListOrder) {
  for (int scheme = 0; scheme < 2; scheme++) {
    DialogSetup setup("");
    PermissionsDialog& d = *setup.dialog;
    if (scheme == 1) {
      ASSERT_TRUE(d.getSchemeChoice()->action("select", "1"));
    }
    Generator g(1234u + scheme);
    for (int round = 0; round < 150; round++) {
      const std::vector<Entry> entries = scheme == 0 ? systemList(g) : cloudList(g);
      const std::string value = joined(entries);
      SCOPED_TRACE(testing::Message() << (scheme ? "CloudSso" : "System") << " round " << round << ": "
                                      << value);
      // What the text box shows for the value, read into the editor.
      setup.type(PermissionsDialog::escapeForTextBox(value.c_str()));
      setup.click(d.getSecondButton());
      ASSERT_TRUE(setup.messages.empty() || value.empty()) << setup.messages.back();
      EXPECT_EQ(setup.value(), value);
      EXPECT_EQ(d.getList()->rowCount(), static_cast<int>(entries.size()));
      // And back into the text box.
      setup.click(d.getFirstButton());
      EXPECT_EQ(setup.value(), sorted(entries));
      EXPECT_EQ(unescaped(setup.text()), sorted(entries));
      EXPECT_EQ(setup.text(), PermissionsDialog::escapeForTextBox(sorted(entries).c_str()));
      setup.messages.clear();
    }
  }
}

// A value given at start-up shows in the text box in its escaped form, and
// the first button gives it back in list order.
TEST(TextRoundTrip, StartValueComesBackSorted) {
  Generator g(99u);
  for (int round = 0; round < 25; round++) {
    const std::vector<Entry> entries = systemList(g);
    const std::string value = joined(entries);
    SCOPED_TRACE(value);
    DialogSetup setup(value.c_str());
    EXPECT_EQ(unescaped(setup.text()), value);
    EXPECT_EQ(setup.dialog->getList()->rowCount(), static_cast<int>(entries.size()));
    setup.click(setup.dialog->getFirstButton());
    EXPECT_EQ(unescaped(setup.text()), sorted(entries));
  }
}

}  // namespace
