// The engine's runtime folder: a view of the runtime folder that goes with
// the run, and the folders of killed runs removed by the next start.

#include "core/engine_runtime.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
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

TEST_F(EngineRuntime, ALinkNamedLikeAGoneRunsFolderIsNeitherFollowedNorRemoved) {
  // A folder elsewhere, unlocked, that a link of the program's name points to.
  const fs::path elsewhere = runtime_ / "elsewhere";
  fs::create_directories(elsewhere / ".flatpak");
  std::ofstream(elsewhere / "file") << "kept";
  const fs::path link = runtime_ / "marzelis-engine-Link01";
  fs::create_symlink(elsewhere, link);
  ASSERT_TRUE(EngineRuntimeFolder::make(runtime_.string()));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::exists(elsewhere / ".flatpak"));
  EXPECT_TRUE(fs::exists(elsewhere / "file"));
}

// A mount in a gone run's folder: in a child with a mount namespace of its
// own (and a user namespace where the test does not run as root), the
// runtime folder's dconf/ is bound into the folder, which is removed but for
// that mount. 0: as it should be; 1: the mount was crossed; 2: no namespace.
[[noreturn]] void remove_around_a_mount(const fs::path& runtime) {
  const fs::path gone = runtime / "marzelis-engine-Mount1";
  fs::create_directories(gone / "bound");
  std::ofstream(gone / "file") << "";
  const int user = geteuid() == 0 ? 0 : CLONE_NEWUSER;
  if (unshare(CLONE_NEWNS | user) != 0 ||
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount((runtime / "dconf").c_str(), (gone / "bound").c_str(), nullptr, MS_BIND, nullptr) !=
          0) {
    std::_Exit(2);
  }
  const bool made = EngineRuntimeFolder::make(runtime.string()) != nullptr;
  std::_Exit(made && fs::exists(gone / "bound" / "user") && !fs::exists(gone / "file") ? 0 : 1);
}

TEST_F(EngineRuntime, RemovalStaysOnTheRuntimeFoldersMount) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) remove_around_a_mount(runtime_);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the removal went into a bind mount";
  EXPECT_TRUE(fs::exists(runtime_ / "dconf" / "user"));
}

TEST_F(EngineRuntime, ViewKeepsTheEntriesOfItsStart) {
  fs::create_directories(runtime_ / "pulse");
  const auto folder = EngineRuntimeFolder::make(runtime_.string());
  ASSERT_TRUE(folder);
  const fs::path view = folder->path();
  // Gained after the view was made: missing from it. Removed: a link to nothing.
  std::ofstream(runtime_ / "bus") << "";
  fs::remove(runtime_ / "pulse");
  EXPECT_FALSE(fs::exists(fs::symlink_status(view / "bus")));
  EXPECT_TRUE(fs::is_symlink(view / "pulse"));
  EXPECT_FALSE(fs::exists(view / "pulse"));
  EXPECT_TRUE(fs::exists(view / "dconf" / "user"));
}

TEST_F(EngineRuntime, NoFolderWhereTheRuntimeFolderIsMissingOrRelative) {
  EXPECT_FALSE(EngineRuntimeFolder::make((runtime_ / "missing").string()));
  const auto before = names();
  // GLib takes a relative XDG_RUNTIME_DIR as it is; links to it would point
  // into the view itself.
  const fs::path start = fs::current_path();
  fs::current_path(runtime_.parent_path());
  const auto relative = EngineRuntimeFolder::make(runtime_.filename().string());
  fs::current_path(start);
  EXPECT_FALSE(relative);
  EXPECT_EQ(names(), before);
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
