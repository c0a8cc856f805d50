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
//
// The folder is a view: every entry of the runtime folder but those two and
// the program's folders is in it as a link. What it costs:
// - The links are made once, when the folder is made. An entry the runtime
//   folder gains later (a socket of a service started after the program,
//   dconf/ made by the first write of a setting) is missing from the view,
//   and a removed one is a dangling link.
// - One run has two runtime folders. Only the program's own process asks
//   GLib for it (set_glib_runtime_folder leaves XDG_RUNTIME_DIR as it is), so
//   the view serves the toolkit and the engine's launcher in that process;
//   the network process, a web process started without the sandbox and every
//   other child see the runtime folder itself.
// - What looks for the engine's .flatpak/webkit-PID-N in the runtime folder
//   itself (the desktop portal's check of a sandboxed caller, `flatpak ps`)
//   no longer finds it there.
//
// While the run lasts the folder is open and locked, so a later start knows
// it from the folder of a run that was killed or aborted, and removes only
// those: through the folder it has locked, never following a link, and never
// into a folder on another file system or mount.
class EngineRuntimeFolder {
  struct Made {};  // only make() makes one

 public:
  // Removes the folders of runs that are gone, then makes the new one in
  // `runtime`. Nothing when that cannot be done (a relative `runtime`, whose
  // links would point nowhere, among the causes), and the engine then uses
  // the runtime folder itself, as it would on its own.
  static std::unique_ptr<EngineRuntimeFolder> make(const std::string& runtime);
  EngineRuntimeFolder(Made, std::string path, int runtime, int lock);
  // Removes the folder, then lets its lock go.
  ~EngineRuntimeFolder();
  EngineRuntimeFolder(const EngineRuntimeFolder&) = delete;
  EngineRuntimeFolder& operator=(const EngineRuntimeFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int runtime_;  // the runtime folder, open
  int lock_;     // the folder itself, open and locked
};

// Makes `folder` the user's runtime folder that GLib gives this process from
// now on (GLib works it out once, at the first question), and leaves the
// environment as it was: the processes the program starts still get the
// runtime folder itself. False when GLib had already been asked.
bool set_glib_runtime_folder(const std::string& folder);

}  // namespace marzelis
