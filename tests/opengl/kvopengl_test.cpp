/*
 * Tests the loader that fills the OpenGL, GLX, GLU and X11 entry tables by opening the system
 * libraries with the dynamic linker and looking up each name. The tables are observed through
 * EntryStates, one name and resolved flag per entry, and EntryTableModule, the library handle or
 * null, and are checked against dlopen and dlsym of the same files. The OpenGL and GLX tables come
 * from one library, so loading or clearing one changes both. The fixture starts each test from the
 * tables as first use fills them and reloads the system libraries afterwards, so a test may clear
 * or misload tables freely. A last test reads the ELF dynamic section of the built shared library
 * to check it links none of these libraries.
 */
#include "opengl/kvopengl.h"

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "opengl/kvopengl_x11.h"
#include "support/KvError.h"

namespace {

using kv::EntryStates;
using kv::EntryTableModule;
using kv::TEntryTable;

// The four tables every per-table check walks; their order only affects the order of failure
// messages.
const TEntryTable kAllTables[] = {kv::kOpenGLTable, kv::kGLXTable, kv::kGLUTable, kv::kX11Table};

// Names of the entry points of table whose variables are null.
std::vector<std::string> Unresolved(TEntryTable table) {
  std::vector<std::string> names;
  // EntryStates returns a fresh vector per call, so each helper sees the tables as they are at
  // that moment.
  for (const kv::TEntryState &e : EntryStates(table))
    if (!e.Resolved) names.push_back(e.Name);
  return names;
}

// Number of entry points of table whose variables are set.
int ResolvedCount(TEntryTable table) {
  const std::vector<kv::TEntryState> states = EntryStates(table);
  return static_cast<int>(
      std::count_if(states.begin(), states.end(), [](const kv::TEntryState &e) { return e.Resolved; }));
}

// Whether the dynamic linker holds fileName loaded in this process.
bool IsLoaded(const char *fileName) {
  // RTLD_NOLOAD returns a handle only for a library that is already loaded and never loads one;
  // the handle still counts as a reference, hence the dlclose.
  void *h = dlopen(fileName, RTLD_LAZY | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

// Starts from the tables as their first use leaves them, and restores them so whatever a test did
// to them.
class Kvopengl : public ::testing::Test {
 protected:
  // Brings the tables to their first-use state before each test.
  void SetUp() override { kv::EnsureOpenGLLibraries(); }
  // Reloads all four system libraries so the next test does not inherit a cleared or misloaded
  // table.
  void TearDown() override { kv::LoadOpenGLLibraries(kv::kSystemOpenGLLibraries); }
};

TEST_F(Kvopengl, NameListsHoldOpenGL11AndGLU) {
  const std::vector<kv::TEntryState> gl = EntryStates(kv::kOpenGLTable);
  ASSERT_EQ(gl.size(), 336u);
  EXPECT_STREQ(gl.front().Name, "glAccum");
  EXPECT_STREQ(gl[gl.size() - 2].Name, "glVertexPointer");
  EXPECT_STREQ(gl.back().Name, "glViewport");
  // Alphabetical, without regard to case, and so every name once.
  EXPECT_TRUE(std::is_sorted(gl.begin(), gl.end(), [](const kv::TEntryState &a, const kv::TEntryState &b) {
    return strcasecmp(a.Name, b.Name) < 0;
  }));
  const std::vector<kv::TEntryState> glu = EntryStates(kv::kGLUTable);
  ASSERT_EQ(glu.size(), 52u);
  // The GLU list is not checked for order; only its ends and size are.
  EXPECT_STREQ(glu.front().Name, "gluErrorString");
  EXPECT_STREQ(glu.back().Name, "gluEndPolygon");
  EXPECT_EQ(kv::kOpenGLEntryCount, 336);
  EXPECT_EQ(kv::kGLUEntryCount, 52);
}

TEST_F(Kvopengl, FirstUseFillsTheTablesFromTheSystemLibraries) {
  for (TEntryTable t : kAllTables)
    ASSERT_NE(EntryTableModule(t), nullptr) << "table " << t << ": libGL.so.1, libGLU.so.1 and libX11.so.6 "
                                            << "must be installed (scripts/install-deps.sh)";
  EXPECT_NE(kv::gl::glBegin, nullptr);
  EXPECT_NE(kv::gl::glPolygonOffset, nullptr);
  EXPECT_NE(kv::gl::gluSphere, nullptr);
  EXPECT_NE(kv::gl::glXChooseVisual, nullptr);
  EXPECT_NE(kv::gl::glXCreateContext, nullptr);
  EXPECT_NE(kv::x11::XOpenDisplay, nullptr);

  // Each variable holds the library's own function of that name.
  void *gl = dlopen(kv::kOpenGLLibraryName, RTLD_LAZY);
  // The libraries are already loaded, so these dlopen calls add references to the same objects
  // rather than loading copies.
  void *glu = dlopen(kv::kGLULibraryName, RTLD_LAZY);
  ASSERT_NE(gl, nullptr);
  ASSERT_NE(glu, nullptr);
  EXPECT_EQ(reinterpret_cast<void *>(kv::gl::glBegin), dlsym(gl, "glBegin"));
  EXPECT_EQ(reinterpret_cast<void *>(kv::gl::glViewport), dlsym(gl, "glViewport"));
  EXPECT_EQ(reinterpret_cast<void *>(kv::gl::glXChooseVisual), dlsym(gl, "glXChooseVisual"));
  EXPECT_EQ(reinterpret_cast<void *>(kv::gl::gluPickMatrix), dlsym(glu, "gluPickMatrix"));
  // Closing drops only the references taken above; the tables' own module handles keep the
  // libraries mapped.
  dlclose(glu);
  dlclose(gl);
}

TEST_F(Kvopengl, EveryOpenGLNameResolvesAgainstMesa) {
  EXPECT_EQ(ResolvedCount(kv::kOpenGLTable), 336);
  // Comparing against an empty vector makes a failure print the names that did not resolve.
  EXPECT_EQ(Unresolved(kv::kOpenGLTable), std::vector<std::string>{});
  EXPECT_EQ(Unresolved(kv::kGLXTable), std::vector<std::string>{});
  EXPECT_EQ(Unresolved(kv::kX11Table), std::vector<std::string>{});
  // The Unicode error text is an extension of the Windows GLU only.
  EXPECT_EQ(ResolvedCount(kv::kGLUTable), 51);
  EXPECT_EQ(Unresolved(kv::kGLUTable), std::vector<std::string>{"gluErrorUnicodeStringEXT"});
}

// Loads fileName into table (the GLX table goes with the OpenGL table).
void LoadTable(TEntryTable table, const std::string &fileName) {
  switch (table) {
    case kv::kOpenGLTable:
    case kv::kGLXTable:
      kv::LoadOpenGL(fileName);
      break;
    case kv::kGLUTable:
      kv::LoadGLU(fileName);
      break;
    case kv::kX11Table:
      kv::LoadX11(fileName);
      break;
  }
}

TEST_F(Kvopengl, LoadLeavesItsTableNullForAMissingLibraryOrMissingNames) {
  struct Row {
    const char *name;
    TEntryTable table;
    const char *fileName;
    const char *error;  // nullptr: the library loads
  } rows[] = {
      {"no such OpenGL", kv::kOpenGLTable, "libGL-missing.so.1",
       "Could not load OpenGL from libGL-missing.so.1"},
      {"OpenGL by a path that does not exist", kv::kOpenGLTable, "/nonexistent/libGL.so.1",
       "Could not load OpenGL from /nonexistent/libGL.so.1"},
      {"empty OpenGL name", kv::kOpenGLTable, "", "Could not load OpenGL from "},
      {"no such GLU", kv::kGLUTable, "libGLU-missing.so.1", "Could not load GLu from libGLU-missing.so.1"},
      {"no such X11", kv::kX11Table, "libX11-missing.so.6", "Could not load X11 from libX11-missing.so.6"},
      {"OpenGL from a library without GL", kv::kOpenGLTable, "libm.so.6", nullptr},
      {"GLU from the OpenGL library", kv::kGLUTable, kv::kOpenGLLibraryName, nullptr},
      {"X11 from a library without Xlib", kv::kX11Table, "libm.so.6", nullptr},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    // Refills every table before each row; otherwise a table cleared by an earlier row would fail
    // the greater-than-zero checks below.
    kv::LoadOpenGLLibraries(kv::kSystemOpenGLLibraries);
    if (r.error) {
      try {
        LoadTable(r.table, r.fileName);
        // Reached only when the load returned normally instead of raising EKvError.
        ADD_FAILURE() << "no error raised";
      } catch (const kv::EKvError &e) {
        EXPECT_STREQ(e.what(), r.error);
      }
      // A failed load leaves no module behind: the previous handle is not kept.
      EXPECT_EQ(EntryTableModule(r.table), nullptr);
    } else {
      EXPECT_NO_THROW(LoadTable(r.table, r.fileName));
      // libm.so.6 and the OpenGL library do load, so the module is set, but the names they lack
      // stay null; the loop below expects a count of 0 for that table.
      EXPECT_NE(EntryTableModule(r.table), nullptr);
    }
    const bool glTables = r.table == kv::kOpenGLTable || r.table == kv::kGLXTable;
    for (TEntryTable t : kAllTables) {
      // Example: the "no such GLU" row clears only the GLU table, while an OpenGL row clears both
      // the OpenGL and GLX tables and X11 stays above zero.
      const bool cleared = t == r.table || (glTables && (t == kv::kOpenGLTable || t == kv::kGLXTable));
      // The table loaded is entirely null (no fallback for the pixel-format chooser either); the
      // other tables keep what they had.
      if (cleared)
        EXPECT_EQ(ResolvedCount(t), 0) << "table " << t;
      else
        EXPECT_GT(ResolvedCount(t), 0) << "table " << t;
    }
  }
}

TEST_F(Kvopengl, ClearSetsEveryVariableOfItsTableToNull) {
  kv::ClearGLU();
  EXPECT_EQ(kv::gl::gluSphere, nullptr);
  EXPECT_EQ(ResolvedCount(kv::kGLUTable), 0);
  EXPECT_EQ(EntryTableModule(kv::kGLUTable), nullptr);
  EXPECT_EQ(ResolvedCount(kv::kOpenGLTable), 336);

  kv::ClearOpenGL();
  EXPECT_EQ(kv::gl::glBegin, nullptr);
  EXPECT_EQ(kv::gl::glXChooseVisual, nullptr);
  EXPECT_EQ(ResolvedCount(kv::kOpenGLTable), 0);
  EXPECT_EQ(ResolvedCount(kv::kGLXTable), 0);
  EXPECT_EQ(EntryTableModule(kv::kOpenGLTable), nullptr);
  EXPECT_GT(ResolvedCount(kv::kX11Table), 0);

  kv::ClearX11();
  kv::ClearOpenGLLibraries();  // a second clear finds nothing to do
  for (TEntryTable t : kAllTables) {
    EXPECT_EQ(ResolvedCount(t), 0) << "table " << t;
    EXPECT_EQ(EntryTableModule(t), nullptr) << "table " << t;
  }

  // Loading again after a clear fills the tables as at start.
  kv::LoadOpenGL(kv::kOpenGLLibraryName);
  kv::LoadGLU(kv::kGLULibraryName);
  // 336 and 51 are the counts the first-use state has, GLU lacking only gluErrorUnicodeStringEXT.
  EXPECT_EQ(ResolvedCount(kv::kOpenGLTable), 336);
  EXPECT_EQ(ResolvedCount(kv::kGLUTable), 51);
}

TEST_F(Kvopengl, ClearReleasesItsLibraryExactlyOnce) {
  struct Row {
    const char *name;
    const char *fileName;
    void (*load)(const std::string &);
    void (*clear)();
  } rows[] = {
      {"GLU", kv::kGLULibraryName, kv::LoadGLU, kv::ClearGLU},
      {"OpenGL", kv::kOpenGLLibraryName, kv::LoadOpenGL, kv::ClearOpenGL},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    kv::ClearOpenGLLibraries();
    // Starting with no references makes the final IsLoaded checks meaningful; a library held
    // elsewhere would stay loaded whatever the clears do.
    ASSERT_FALSE(IsLoaded(r.fileName)) << "the library is held by someone else";
    // Loading twice releases the first handle before it takes the second.
    r.load(r.fileName);
    r.load(r.fileName);
    // Our reference keeps the library mapped across the clears. Trace: two loads leave the loader
    // one reference, plus this one gives 2; one clear gives 1 and the library stays loaded until
    // our dlclose. If the second clear also closed, the count would reach 0 before our dlclose; if
    // the second load kept the first handle, 1 would remain after it.
    void *own = dlopen(r.fileName, RTLD_LAZY);
    ASSERT_NE(own, nullptr);
    r.clear();
    r.clear();
    // Only our own reference is left: one clear released the loader's, the second did nothing.
    EXPECT_TRUE(IsLoaded(r.fileName));
    dlclose(own);
    EXPECT_FALSE(IsLoaded(r.fileName));
  }
}

TEST_F(Kvopengl, StartSequenceDropsErrorsAndNeedsOpenGLFirst) {
  struct Row {
    const char *name;
    kv::TOpenGLLibraryNames names;
    bool gl, glu, x11;  // which libraries end up loaded
  } rows[] = {
      {"all present", kv::kSystemOpenGLLibraries, true, true, true},
      {"no OpenGL: nothing else is tried",
       {"libGL-missing.so.1", kv::kGLULibraryName, kv::kX11LibraryName},
       false,
       false,
       false},
      {"no GLU", {kv::kOpenGLLibraryName, "libGLU-missing.so.1", kv::kX11LibraryName}, true, false, true},
      {"no X11", {kv::kOpenGLLibraryName, kv::kGLULibraryName, "libX11-missing.so.6"}, true, true, false},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    // Resets to full tables so a row's expectations do not depend on the previous row.
    kv::LoadOpenGLLibraries(kv::kSystemOpenGLLibraries);
    kv::LoadOpenGLLibraries(r.names);  // noexcept: a failure must not escape
    EXPECT_EQ(EntryTableModule(kv::kOpenGLTable) != nullptr, r.gl);
    EXPECT_EQ(ResolvedCount(kv::kOpenGLTable), r.gl ? 336 : 0);
    // The GLX table holds 8 entries, all resolved whenever the OpenGL library loads.
    EXPECT_EQ(ResolvedCount(kv::kGLXTable), r.gl ? 8 : 0);
    EXPECT_EQ(EntryTableModule(kv::kGLUTable) != nullptr, r.glu);
    EXPECT_EQ(ResolvedCount(kv::kGLUTable), r.glu ? 51 : 0);
    EXPECT_EQ(EntryTableModule(kv::kX11Table) != nullptr, r.x11);
    EXPECT_EQ(ResolvedCount(kv::kX11Table) > 0, r.x11);
  }
}

// The NEEDED entries of the ELF shared object at path.
std::vector<std::string> NeededLibraries(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> file(static_cast<size_t>(std::filesystem::file_size(path)));
  in.read(file.data(), static_cast<std::streamsize>(file.size()));
  std::vector<std::string> needed;
  Elf64_Ehdr header;
  // A file shorter than an ELF header yields an empty list.
  if (file.size() < sizeof header) return needed;
  std::memcpy(&header, file.data(), sizeof header);
  // Only 64-bit ELF files are parsed; anything else yields an empty list.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
    return needed;
  // Reads section i of the section header table.
  auto section = [&](size_t i) {
    Elf64_Shdr s{};
    // Section i's header lies at e_shoff + i * e_shentsize; one that would run past the file stays
    // zeroed, and its type 0 (SHT_NULL) is then skipped by the caller.
    const size_t at = header.e_shoff + i * header.e_shentsize;
    if (at + sizeof s <= file.size()) std::memcpy(&s, file.data() + at, sizeof s);
    return s;
  };
  for (size_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr dynamic = section(i);
    if (dynamic.sh_type != SHT_DYNAMIC) continue;
    // The dynamic section's sh_link is the index of its string table; each DT_NEEDED value is an
    // offset into that table.
    const Elf64_Shdr strings = section(dynamic.sh_link);
    for (size_t at = dynamic.sh_offset; at + sizeof(Elf64_Dyn) <= dynamic.sh_offset + dynamic.sh_size;
         at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn entry;
      std::memcpy(&entry, file.data() + at, sizeof entry);
      // DT_NULL marks the end of the dynamic array, ahead of any padding in the section.
      if (entry.d_tag == DT_NULL) break;
      // The name is read from the string table up to its terminating NUL.
      if (entry.d_tag == DT_NEEDED && strings.sh_offset + entry.d_un.d_val < file.size())
        needed.emplace_back(file.data() + strings.sh_offset + entry.d_un.d_val);
    }
  }
  return needed;
}

TEST_F(Kvopengl, SharedLibraryHasNoLinkDependencyOnOpenGLOrX11) {
  // The build puts the shared library next to the tests: <build>/library/libvislin.so.
  const std::filesystem::path library =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "library" /
      "libvislin.so";
  // The path is derived from the test binary's own location, so the test must run from the build
  // tree.
  ASSERT_TRUE(std::filesystem::exists(library)) << library;
  const std::vector<std::string> needed = NeededLibraries(library);
  // libc.so.6 is always needed, so its absence means the dynamic section was not found or parsed
  // rather than that the library has no dependencies.
  EXPECT_NE(std::find(needed.begin(), needed.end(), "libc.so.6"), needed.end()) << "dynamic section not read";
  for (const std::string &n : needed) {
    SCOPED_TRACE(n);
    // rfind(prefix, 0) returns 0 only when the name starts with the prefix;
    // "libGLU.so.1".rfind("libGL", 0) is 0 and would fail here.
    EXPECT_NE(n.rfind("libGL", 0), 0u);  // also libGLU, libGLX, libGLdispatch
    EXPECT_NE(n.rfind("libOpenGL", 0), 0u);
    EXPECT_NE(n.rfind("libX11", 0), 0u);
    EXPECT_NE(n.rfind("libxcb", 0), 0u);
  }
}

}  // namespace
