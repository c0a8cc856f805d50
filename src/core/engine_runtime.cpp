#include "core/engine_runtime.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/environment.h"

namespace marzelis {
namespace {

constexpr std::string_view kPrefix = "marzelis-engine-";
// What the engine writes in its runtime folder, which stays the program's own.
constexpr std::string_view kEngineEntries[] = {".flatpak", "webkitgtk"};
// The lock on the runtime folder is held only while a start removes old
// folders and makes its own; a start that cannot get it in this time goes on
// without a folder of its own.
constexpr auto kLockWait = std::chrono::milliseconds(1000);
constexpr auto kLockRetry = std::chrono::milliseconds(10);

// An open file descriptor, closed with its owner.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ != -1) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

int open_folder_at(int parent, const char* name) {
  return openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The names in the folder open as `fd`, less "." and "..".
std::vector<std::string> names_in(int fd) {
  std::vector<std::string> names;
  const int copy = dup(fd);
  if (copy == -1) return names;
  DIR* dir = fdopendir(copy);
  if (dir == nullptr) {
    close(copy);
    return names;
  }
  // The copy shares the position of `fd`, which an earlier reading left at the end.
  rewinddir(dir);
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(dir);
  return names;
}

// Removes `name` in the folder `parent`, and all it holds; links are removed,
// never followed.
void remove_tree(int parent, const std::string& name) {
  struct stat st = {};
  if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    const Fd folder(open_folder_at(parent, name.c_str()));
    if (folder.get() == -1) return;
    for (const std::string& inner : names_in(folder.get())) remove_tree(folder.get(), inner);
    unlinkat(parent, name.c_str(), AT_REMOVEDIR);
  } else {
    unlinkat(parent, name.c_str(), 0);
  }
}

bool is_ours(std::string_view name) {
  return name.starts_with(kPrefix) && name.size() == kPrefix.size() + 6;
}

bool lock_within(int fd, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kLockRetry);
  }
  return true;
}

// Removes the folders of earlier runs that are gone: a folder of this user's
// whose lock is free. Runs under the lock on the runtime folder, so no start
// is between making its folder and locking it.
void remove_gone_runs(int runtime) {
  for (const std::string& name : names_in(runtime)) {
    if (!is_ours(name)) continue;
    struct stat st = {};
    if (fstatat(runtime, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != geteuid()) {
      continue;
    }
    const Fd folder(open_folder_at(runtime, name.c_str()));
    if (folder.get() != -1 && flock(folder.get(), LOCK_EX | LOCK_NB) == 0) {
      remove_tree(runtime, name);
    }
  }
}

// Links every entry of the runtime folder but the engine's own and the
// program's folders into `view`.
bool link_entries(int runtime, const std::string& runtime_path, int view) {
  for (const std::string& name : names_in(runtime)) {
    bool skip = is_ours(name);
    for (const std::string_view engine : kEngineEntries) skip = skip || name == engine;
    if (skip) continue;
    const std::string target = runtime_path + "/" + name;
    if (symlinkat(target.c_str(), view, name.c_str()) != 0) return false;
  }
  return true;
}

}  // namespace

std::string user_runtime_folder() {
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] != '\0') return runtime;
  const std::string cache = g_get_user_cache_dir();
  g_mkdir(cache.c_str(), 0700);
  return cache;
}

std::unique_ptr<EngineRuntimeFolder> EngineRuntimeFolder::make(const std::string& runtime) {
  const Fd parent(open(runtime.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.get() == -1 || !lock_within(parent.get(), kLockWait)) return nullptr;
  remove_gone_runs(parent.get());

  std::string path = runtime + "/" + std::string(kPrefix) + "XXXXXX";
  if (g_mkdtemp_full(path.data(), 0700) == nullptr) return nullptr;
  const std::string name = path.substr(runtime.size() + 1);
  Fd folder(open_folder_at(parent.get(), name.c_str()));
  if (folder.get() == -1 || flock(folder.get(), LOCK_EX | LOCK_NB) != 0 ||
      !link_entries(parent.get(), runtime, folder.get())) {
    remove_tree(parent.get(), name);
    return nullptr;
  }
  return std::make_unique<EngineRuntimeFolder>(Made{}, path, folder.release());
}

EngineRuntimeFolder::EngineRuntimeFolder(Made, std::string path, int lock)
    : path_(std::move(path)), lock_(lock) {}

EngineRuntimeFolder::~EngineRuntimeFolder() {
  const std::size_t slash = path_.rfind('/');
  const Fd parent(open(path_.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.get() != -1) remove_tree(parent.get(), path_.substr(slash + 1));
  close(lock_);
}

bool set_glib_runtime_folder(const std::string& folder) {
  bool taken = false;
  with_environment("XDG_RUNTIME_DIR", folder.c_str(), true,
                   [&] { taken = folder == g_get_user_runtime_dir(); });
  return taken;
}

}  // namespace marzelis
