#pragma once

#include <memory>
#include <string>

namespace marzelis {

// The user's runtime folder as GLib works it out: XDG_RUNTIME_DIR, or where
// that is not set, the user's cache folder, made when it is missing as GLib
// makes it.
std::string user_runtime_folder();

// A folder of the program's own in the user's runtime folder, that the
// engine takes for the runtime folder. The engine writes a launch folder
// there for every confined process it starts (.flatpak/webkit-PID-N with
// bwrap's information file) and the sockets of its D-Bus proxies (webkitgtk/),
// and removes neither: in the user's own runtime folder they would pile up,
// one pair a start, where they cannot be told from another WebKit program's.
// Everything else the runtime folder holds (the display's, the bus's and the
// sound server's sockets, dconf's folder, ...) is in it as a link, so that
// whatever is found through it is found as before. The folder goes with this
// object. While the run lasts it holds a lock on the folder, so a later start
// knows it from the folder of a run that was killed and removes only those.
class EngineRuntimeFolder {
  struct Made {};  // only make() makes one

 public:
  // Removes the folders of runs that are gone, then makes the new one in
  // `runtime`; nothing when that cannot be done, and the engine then uses the
  // runtime folder itself, as it would on its own.
  static std::unique_ptr<EngineRuntimeFolder> make(const std::string& runtime);
  EngineRuntimeFolder(Made, std::string path, int lock);
  ~EngineRuntimeFolder();
  EngineRuntimeFolder(const EngineRuntimeFolder&) = delete;
  EngineRuntimeFolder& operator=(const EngineRuntimeFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int lock_;  // the folder itself, open and locked
};

// Makes `folder` the user's runtime folder that GLib gives this process from
// now on (GLib works it out once, at the first question), and leaves the
// environment as it was: the processes the program starts still get the
// runtime folder itself. False when GLib had already been asked.
bool set_glib_runtime_folder(const std::string& folder);

}  // namespace marzelis
