#include "core/engine_runtime.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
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

// Where a file is: its file system, the mount it is reached through (a bind
// mount of the same file system has a mount of its own; 0 where the kernel
// does not tell) and its inode on that file system; and whose it is.
struct Place {
  dev_t device;
  std::uint64_t mount;
  ino_t inode;
  uid_t owner;

  bool same_mount(const Place& other) const {
    return device == other.device && mount == other.mount;
  }
  bool same_file(const Place& other) const {
    return device == other.device && inode == other.inode;
  }
};

// The place of `name` in the folder `folder` (itself with ""), never through a link.
std::optional<Place> place_of(int folder, const char* name = "") {
  struct statx st = {};
  const int flags = (name[0] == '\0' ? AT_EMPTY_PATH : 0) | AT_SYMLINK_NOFOLLOW;
  if (statx(folder, name, flags, STATX_INO | STATX_UID | STATX_MNT_ID, &st) != 0)
    return std::nullopt;
  return Place{makedev(st.stx_dev_major, st.stx_dev_minor),
               (st.stx_mask & STATX_MNT_ID) != 0 ? st.stx_mnt_id : 0, st.stx_ino, st.stx_uid};
}

// Removes all the folder open as `folder` holds: files and links (which are
// never followed) and the folders on the mount of `place` with all they hold;
// a folder that is another mount stays, with what it holds.
void empty_folder(int folder, const Place& place) {
  for (const std::string& name : names_in(folder)) {
    const Fd inner(open_folder_at(folder, name.c_str()));
    if (inner.get() == -1) {
      unlinkat(folder, name.c_str(), 0);
      continue;
    }
    const std::optional<Place> inner_place = place_of(inner.get());
    if (!inner_place || !inner_place->same_mount(place)) continue;
    empty_folder(inner.get(), place);
    unlinkat(folder, name.c_str(), AT_REMOVEDIR);
  }
}

// Removes the folder `name` in `parent`, open as `folder`, on the mount of
// `place`: what it holds through `folder` itself, then the folder, as long as
// `name` still names that folder.
void remove_folder(int parent, const std::string& name, int folder, const Place& place) {
  const std::optional<Place> opened = place_of(folder);
  if (!opened || !opened->same_mount(place)) return;
  empty_folder(folder, place);
  const std::optional<Place> named = place_of(parent, name.c_str());
  if (named && named->same_file(*opened)) unlinkat(parent, name.c_str(), AT_REMOVEDIR);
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

// Removes the folders of earlier runs that are gone: a folder of this user's,
// on the mount of the runtime folder, whose lock is free. A name that is a
// link or a file is left, whatever it points to. Runs under the lock on the
// runtime folder, so no start is between making its folder and locking it.
void remove_gone_runs(int runtime, const Place& place) {
  for (const std::string& name : names_in(runtime)) {
    if (!is_ours(name)) continue;
    const Fd folder(open_folder_at(runtime, name.c_str()));
    if (folder.get() == -1) continue;
    const std::optional<Place> found = place_of(folder.get());
    if (!found || found->owner != geteuid() || !found->same_mount(place)) continue;
    if (flock(folder.get(), LOCK_EX | LOCK_NB) == 0)
      remove_folder(runtime, name, folder.get(), place);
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
  if (!g_path_is_absolute(runtime.c_str())) return nullptr;
  Fd parent(open(runtime.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // flock on a folder fails on some network file systems (NFS takes it for a
  // POSIX lock, which a folder open for reading cannot have): the run then
  // goes on without a folder of its own, as on any failure here.
  if (parent.get() == -1 || !lock_within(parent.get(), kLockWait)) return nullptr;
  const std::optional<Place> place = place_of(parent.get());
  if (!place) return nullptr;
  remove_gone_runs(parent.get(), *place);

  std::string path = runtime + "/" + std::string(kPrefix) + "XXXXXX";
  if (g_mkdtemp_full(path.data(), 0700) == nullptr) return nullptr;
  const std::string name = path.substr(runtime.size() + 1);
  Fd folder(open_folder_at(parent.get(), name.c_str()));
  if (folder.get() == -1) {
    unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR);
    return nullptr;
  }
  if (flock(folder.get(), LOCK_EX | LOCK_NB) != 0 ||
      !link_entries(parent.get(), runtime, folder.get())) {
    remove_folder(parent.get(), name, folder.get(), *place);
    return nullptr;
  }
  // The lock on the runtime folder goes with `parent`'s descriptor, which the
  // folder keeps.
  flock(parent.get(), LOCK_UN);
  return std::make_unique<EngineRuntimeFolder>(Made{}, path, parent.release(), folder.release());
}

EngineRuntimeFolder::EngineRuntimeFolder(Made, std::string path, int runtime, int lock)
    : path_(std::move(path)), runtime_(runtime), lock_(lock) {}

EngineRuntimeFolder::~EngineRuntimeFolder() {
  if (const std::optional<Place> place = place_of(runtime_)) {
    remove_folder(runtime_, path_.substr(path_.rfind('/') + 1), lock_, *place);
  }
  // Only now: a folder whose lock is free is a gone run's, which a start that
  // comes in meanwhile would remove as well, while this removal still runs.
  close(lock_);
  close(runtime_);
}

bool set_glib_runtime_folder(const std::string& folder) {
  bool taken = false;
  with_environment("XDG_RUNTIME_DIR", folder.c_str(), true,
                   [&] { taken = folder == g_get_user_runtime_dir(); });
  return taken;
}

}  // namespace marzelis
