// The engine's runtime folder: a view of the runtime folder that goes with
// the run, and the folders of killed runs removed by the next start.

#include "core/engine_runtime.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace marzelis {
namespace {

namespace fs = std::filesystem;

// A fresh folder standing in for the runtime folder, with what a session
// holds there: a socket's stand-in, a folder with a file, the engine's two.
class EngineRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "engine-runtime-XXXXXX").string();
    ASSERT_NE(g_mkdtemp(name.data()), nullptr);
    runtime_ = name;
    std::ofstream(runtime_ / "wayland-0") << "";
    fs::create_directories(runtime_ / "dconf");
    std::ofstream(runtime_ / "dconf" / "user") << "kept";
    fs::create_directories(runtime_ / ".flatpak" / "org.other.App");
    fs::create_directories(runtime_ / "webkitgtk");
  }
  void TearDown() override { fs::remove_all(runtime_); }

  // The names in the runtime folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(runtime_)) {
      found.push_back(entry.path().filename().string());
    }
    std::ranges::sort(found);
    return found;
  }

  fs::path runtime_;
};

TEST_F(EngineRuntime, ViewLinksAllButTheEnginesOwnAndGoesWithItsOwner) {
  const auto before = names();
  {
    const auto folder = EngineRuntimeFolder::make(runtime_.string());
    ASSERT_TRUE(folder);
    const fs::path view = folder->path();
    EXPECT_EQ(view.parent_path(), runtime_);
    EXPECT_EQ(fs::status(view).permissions() & fs::perms::all, fs::perms::owner_all);
    std::vector<std::string> linked;
    for (const auto& entry : fs::directory_iterator(view)) {
      ASSERT_TRUE(entry.is_symlink()) << entry.path();
      EXPECT_EQ(fs::read_symlink(entry.path()), runtime_ / entry.path().filename());
      linked.push_back(entry.path().filename().string());
    }
    std::ranges::sort(linked);
    EXPECT_EQ(linked, (std::vector<std::string>{"dconf", "wayland-0"}));
    // What the engine writes there, which goes with the folder.
    fs::create_directories(view / ".flatpak" / "webkit-1-4");
    std::ofstream(view / ".flatpak" / "webkit-1-4" / "bwrapinfo.json") << "{}";
    fs::create_directories(view / "webkitgtk");
  }
  EXPECT_EQ(names(), before);
  std::ifstream kept(runtime_ / "dconf" / "user");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept") << "a link was followed";
}

TEST_F(EngineRuntime, NextStartRemovesTheFoldersOfGoneRunsOnly) {
  // A run that was killed: its folder, with a link into the runtime folder.
  const fs::path gone = runtime_ / "marzelis-engine-Gone01";
  fs::create_directories(gone / ".flatpak" / "webkit-7-4");
  fs::create_symlink(runtime_ / "dconf", gone / "dconf");
  // Names that are not the program's folders stay.
  fs::create_directories(runtime_ / "marzelis-engine-toolong");
  const auto live = EngineRuntimeFolder::make(runtime_.string());
  ASSERT_TRUE(live);
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(fs::exists(runtime_ / "dconf" / "user"));
  EXPECT_TRUE(fs::exists(runtime_ / "marzelis-engine-toolong"));

  // Two copies at once: the second start leaves the first one's folder.
  const auto second = EngineRuntimeFolder::make(runtime_.string());
  ASSERT_TRUE(second);
  EXPECT_NE(second->path(), live->path());
  EXPECT_TRUE(fs::exists(live->path()));
}

TEST_F(EngineRuntime, NoFolderWhereTheRuntimeFolderIsMissing) {
  EXPECT_FALSE(EngineRuntimeFolder::make((runtime_ / "missing").string()));
}

// GLib works the runtime folder out once per process, so each case runs in a
// child of its own.
[[noreturn]] void take_runtime_folder(const char* set) {
  if (set != nullptr) g_setenv("XDG_RUNTIME_DIR", set, TRUE);
  const bool first = set_glib_runtime_folder("/engine/view");
  const bool second = set_glib_runtime_folder("/another/view");
  const char* now = g_getenv("XDG_RUNTIME_DIR");
  const bool environment_kept = set == nullptr ? now == nullptr : now == std::string(set);
  std::_Exit(first && !second && g_get_user_runtime_dir() == std::string("/engine/view") &&
                     environment_kept
                 ? 0
                 : 1);
}

TEST(GlibRuntimeFolder, IsTakenOnceAndTheEnvironmentStays) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(take_runtime_folder("/run/user/1000"), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT((g_unsetenv("XDG_RUNTIME_DIR"), take_runtime_folder(nullptr)),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace marzelis
