/*
 * Exercises plat::DynFn, which tries each comma-separated library entry and, within it, each
 * comma-separated symbol name until one resolves, and plat::DynLibrary, which opens one library
 * and looks up symbols in it.
 */
#include "plat/DynFn.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DynFn, FindsSymbolInVersionedLibrary) {
  // A short name with a bracketed list of versions stands for several candidate libraries.
  plat::DynFn fn("c[6,7]", "accept4");
  EXPECT_TRUE(fn);
  EXPECT_NE(fn.get(), nullptr);
}

TEST(DynFn, TriesAlternativeSymbolNamesInOrder) {
  // The first name fails, so the second one is taken, and as<> gives it a callable type.
  plat::DynFn fn("c[6]", "no_such_function_x,strlen");
  ASSERT_TRUE(fn);
  auto len = fn.as<size_t (*)(const char*)>();
  EXPECT_EQ(len("abc"), 3u);
}

TEST(DynFn, MissingSymbolLeavesNothingOpen) {
  // When no library yields the symbol, the object tests false and holds no pointer.
  plat::DynFn fn("c[6,7],m", "no_such_function_x");
  EXPECT_FALSE(fn);
  EXPECT_EQ(fn.get(), nullptr);
}

TEST(DynFn, MissingLibrariesAndRawEntries) {
  plat::DynFn none("nosuchlib[1,2],/no/such/path.so", "strlen");
  EXPECT_FALSE(none);
  // In raw mode brackets are not special: "c[6" and "7]" are file names.
  plat::DynFn raw("c[6,7]", "strlen", true);
  EXPECT_FALSE(raw);
  plat::DynFn rawPlain("libc.so.6", "strlen", true);
  EXPECT_TRUE(rawPlain);
}

TEST(DynFn, PathEntryIsOpenedUnchanged) {
  // A path entry is tried exactly as written; when it fails, the search goes on to the next entry.
  plat::DynFn fn("/nonexistent/libc.so.6,c[6]", "strlen");
  EXPECT_TRUE(fn);
  // Closing drops the resolved symbol, so the object tests false again.
  fn.close();
  EXPECT_FALSE(fn);
}

TEST(DynLibrary, OpenSymbolClose) {
  plat::DynLibrary lib;
  EXPECT_FALSE(lib.isOpen());
  ASSERT_TRUE(lib.open("libc.so.6"));
  EXPECT_NE(lib.symbol("strlen"), nullptr);
  EXPECT_EQ(lib.symbol("no_such_function_x"), nullptr);
  lib.close();
  EXPECT_FALSE(lib.isOpen());
  // Once closed, the library gives no symbols even for names it found before.
  EXPECT_EQ(lib.symbol("strlen"), nullptr);
}

}  // namespace
