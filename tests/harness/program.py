"""The program seen from outside, as the X tools and the process table show it:
its start with a home of its own (in a mount namespace after setup commands,
with environment changes, as another user), its window, whether its page is
drawn, its web process and whether that runs confined, and its close.

Imported by the program tests and by show-window. Every wait is bounded and
every failure ends the test through `fail`.
"""

import fcntl
import os
import re
import shutil
import subprocess
import sys
import tempfile
import termios
import time

TIMEOUT = 60.0
NAME = os.path.basename(sys.argv[0])
# The page's surface colour, which the window shows in the toolkit's light
# grey until the page is drawn.
SURFACE = (30, 30, 30)
WEB_PROCESS = "WebKitWebProces"
BWRAP = "/usr/bin/bwrap"
# The processes a run of the program may start: itself (or a variant that
# shows a test page), the engine's, bwrap and the session bus proxy.
PROCESS_NAMES = ("marzelis", "WebKit", "bwrap", "xdg-dbus-proxy")
# The folders of a home of its own, each where it is by default, named all
# the same: some libraries look up the user's home in the password database
# rather than in HOME (Mesa's shader cache), and would write past it.
HOME_FOLDERS = {"XDG_CACHE_HOME": ".cache", "XDG_CONFIG_HOME": ".config", "XDG_DATA_HOME": ".local/share"}
# The environment changes for a run without the test's runtime folder and
# session bus.
WITHOUT_SESSION = {"XDG_RUNTIME_DIR": None, "DBUS_SESSION_BUS_ADDRESS": None}


def fail(message):
    print(f"{NAME}: FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def wait_until(what, probe, timeout=TIMEOUT, interval=0.1):
    """Calls `probe` until it returns a true value, which it returns; fails
    after `timeout` seconds, naming `what` (or what it returns, when it is a
    function)."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() >= deadline:
            fail(f"timed out after {timeout:.0f} s waiting for {what() if callable(what) else what}")
        time.sleep(interval)


def output(*command):
    return subprocess.run(command, capture_output=True, text=True).stdout


def user_namespace():
    """What `unshare` needs besides: nothing for root, which makes namespaces
    as it is, and for anyone else a user namespace of their own."""
    return [] if os.geteuid() == 0 else ["--map-root-user"]


def in_namespaces(*kinds):
    """Starts this script again in namespaces of its own (`unshare` options
    such as --mount and --net). Returns at once in the new namespaces."""
    marker = f"{NAME.upper().replace('-', '_')}_NAMESPACES"
    if os.environ.get(marker) == "own":
        return
    os.environ[marker] = "own"
    os.execvp("unshare", ["unshare", *user_namespace(), *kinds, sys.executable, *sys.argv])


# ---- the screen ----

_gdk = None


def gdk():
    global _gdk
    if _gdk is None:
        import gi

        gi.require_version("Gdk", "3.0")
        from gi.repository import Gdk

        Gdk.init([])
        _gdk = Gdk
    return _gdk


def pixels(x, y, width, height):
    """The screen's RGB bytes in a rectangle, or None while it cannot be read."""
    Gdk = gdk()
    pixbuf = Gdk.pixbuf_get_from_window(Gdk.get_default_root_window(), x, y, width, height)
    return bytes(pixbuf.get_pixels()) if pixbuf else None


def screen_centre():
    screen = gdk().Screen.get_default()
    return screen.get_width() // 2, screen.get_height() // 2


def page_drawn(point=None):
    """The page is drawn: its surface shows at `point` (the middle of the
    screen, which the maximised window covers, unless told otherwise)."""
    found = pixels(*(point or screen_centre()), 1, 1)
    return found is not None and tuple(found[:3]) == SURFACE


# ---- windows ----


def prop(window, *names):
    return output("xprop", "-id", window, *names).strip()


def windows_of(pid):
    return [line.split()[0] for line in output("wmctrl", "-lp").splitlines() if line.split()[2:3] == [str(pid)]]


def geometry(window):
    """The window's (x, y, width, height) on the screen."""
    values = {}
    for line in output("xwininfo", "-id", window).splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return tuple(int(values[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def is_maximised(window):
    state = prop(window, "_NET_WM_STATE")
    return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state


# ---- processes ----


def process_table():
    """{pid: (parent, state, name)} of every process."""
    table = {}
    for line in output("ps", "-e", "-o", "pid=,ppid=,stat=,comm=").splitlines():
        pid, parent, state, name = line.split(None, 3)
        table[int(pid)] = (int(parent), state, name.strip())
    return table


def ancestors(pid, table):
    up = table.get(pid, (0,))[0]
    while up > 1:
        yield up
        up = table.get(up, (0,))[0]


def ended(pid):
    """True once the process has ended (a zombie not yet waited for counts as ended)."""
    entry = process_table().get(pid)
    return entry is None or entry[1].startswith("Z")


def environment_of(pid):
    try:
        with open(f"/proc/{pid}/environ", "rb") as file:
            return file.read().split(b"\0")
    except OSError:
        return []


def pid_namespace(pid):
    return os.readlink(f"/proc/{pid}/ns/pid")


class Program:
    """One run of the program.

    command: the program and its arguments. home: a folder to be its HOME,
    with its XDG folders in it; without one it keeps the test's. env:
    variables to set, or with None to unset. setup: shell commands run first
    as root in a mount namespace of its own (the test's paths hold no
    blanks), in which the program then runs. user: a uid the program runs as
    (with the same gid and no other groups); it then runs from a copy that
    any user can read. child: the name of the program when the
    command is not the program itself but starts it (`make run`).
    terminal: the program starts from a terminal of its own (a pseudo-terminal
    whose foreground process group it leads, its standard input and output),
    as from a shell; `interrupt` types Ctrl+C there.
    """

    def __init__(self, command, *, work, home=None, env=None, setup=None, user=None, child=None, terminal=False):
        self.home, self.child = home, child
        changes = dict(env or {})
        if home is not None:
            changes = {**{name: os.path.join(home, folder) for name, folder in HOME_FOLDERS.items()},
                       "HOME": home, **changes}
        if user is not None:
            copy = os.path.join(work, os.path.basename(command[0]))
            shutil.copy(command[0], copy)
            os.chmod(copy, 0o755)
            command = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", copy, *command[1:]]
            # A sanitizer build's leak suppressions, where that user can read them too.
            found = re.search(r"suppressions=([^:]*)", os.environ.get("LSAN_OPTIONS", ""))
            if found:
                suppressions = shutil.copy(found[1], work)
                os.chmod(suppressions, 0o644)
                changes["LSAN_OPTIONS"] = os.environ["LSAN_OPTIONS"].replace(found[1], suppressions)
        # Written in append mode, so that reading it never moves where the
        # program writes.
        descriptor, self.errors_path = tempfile.mkstemp(dir=work, prefix="errors-")
        os.close(descriptor)
        errors = open(self.errors_path, "a")
        self.terminal, streams = None, {}
        if terminal:
            self.terminal, tty = os.openpty()
            streams = {"stdin": tty, "stdout": tty, "start_new_session": True,
                       "preexec_fn": lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0)}
        self.started = time.monotonic()
        if setup is None:
            environment = dict(os.environ)
            for name, value in changes.items():
                if value is None:
                    environment.pop(name, None)
                else:
                    environment[name] = value
            self.process = subprocess.Popen(command, env=environment, stdout=errors if child else None,
                                            stderr=errors, **streams)
        else:
            # Each step execs the next, so the process started here is the program.
            unset = [arg for name, value in changes.items() if value is None for arg in ("-u", name)]
            assignments = [f"{name}={value}" for name, value in changes.items() if value is not None]
            self.process = subprocess.Popen(["unshare", "--mount", *user_namespace(), "sh", "-c",
                                             setup + ' && exec "$@"', "sh", "env", *unset, *assignments, *command],
                                            stderr=errors, **streams)
        errors.close()
        if terminal:
            os.close(tty)
        self.status = None
        self._pid = None if child else self.process.pid

    @property
    def pid(self):
        """The program's own process: with `child`, once the command has
        started it (a build may come first)."""
        if self._pid is None:
            self._pid = wait_until(f"{self.child} started by {self.process.args}", self._child, timeout=1800)
        return self._pid

    def _child(self):
        if self.process.poll() is not None:
            fail(f"{self.process.args} ended with status {self.process.returncode} before it started "
                 f"the program: {self.errors()}")
        return next((pid for pid, (parent, _, name) in process_table().items()
                     if parent == self.process.pid and name == self.child), None)

    def errors(self):
        """What the program has written to standard error so far."""
        with open(self.errors_path, errors="replace") as file:
            return file.read()

    def error_lines(self):
        return [line for line in self.errors().splitlines() if line]

    def window(self, timeout=TIMEOUT):
        """The program's top-level window once it is mapped, waited for."""
        pid = self.pid

        def mapped():
            if self.process.poll() is not None:
                fail(f"the program ended with status {self.process.returncode} before it showed its window: "
                     f"{self.errors()}")
            return next(iter(windows_of(pid)), None)
        return wait_until(f"a window of process {pid}", mapped, timeout)

    def wait_until_drawn(self):
        """Waits for the page to be drawn in the program's window and returns
        the seconds since the start (read every 10 ms, for the tests that
        time it)."""
        self.window()
        wait_until(lambda: f"the page to be drawn: {self.errors()}", page_drawn, interval=0.01)
        return time.monotonic() - self.started

    def web_process(self):
        """The program's live web process, if it has one: the engine starts it
        as the program's child, or under the sandbox as a grandchild of bwrap."""
        table = process_table()
        return next((pid for pid, (_, state, name) in table.items()
                     if name == WEB_PROCESS and not state.startswith("Z") and self.pid in ancestors(pid, table)),
                    None)

    def new_web_process(self, other_than=None):
        """Waits for a web process other than `other_than` and returns it."""
        def new():
            if self.process.poll() is not None:
                fail(f"the program ended with status {self.process.returncode} while it had no web process "
                     f"other than {other_than}: {self.errors()}")
            web = self.web_process()
            return web if web != other_than else None
        return wait_until(f"a web process of {self.pid} other than {other_than}", new)

    def confined(self, web):
        """True when the web process runs under bwrap (a process between it
        and the program) and in another PID namespace than the program's. The
        file is compared, not its name: the path /proc/PID/exe gives depends
        on the root the process was started from."""
        table = process_table()
        between = []
        for up in ancestors(web, table):
            if up == self.pid:
                break
            between.append(up)
        else:
            return False
        under_bwrap = any(os.path.exists(f"/proc/{up}/exe") and os.path.samefile(f"/proc/{up}/exe", BWRAP)
                          for up in between)
        return under_bwrap and pid_namespace(web) != pid_namespace(self.pid)

    def kill_web_process(self):
        """Kills the web process with SIGKILL once it has run a while (the
        engine itself aborts when a web process dies before it has finished
        starting: 2.52, on Debian testing, with "Connection: failed to receive
        credentials", which 2 s did not always clear on a busy machine), and
        returns the one killed (for new_web_process to wait for the next)."""
        self.new_web_process()
        time.sleep(5)
        old = self.web_process()
        os.kill(old, 9)
        return old

    def close_by_a_key(self, what):
        """A key press reaches the page without a click (a test page that
        closes its window at the first key), and the program then ends with
        status 0, leaving no process of its behind."""
        def pressed():
            subprocess.run(["xdotool", "key", "a"], check=True)
            return ended(self.pid)
        wait_until(f"a key press to reach the {what}", pressed)
        if self.wait() != 0:
            fail(f"the {what} closed its window at a key, exit status {self.status}: {self.errors()}")
        self.none_left(f"the {what} closed its window")

    def interrupt(self):
        """Types Ctrl+C in the program's terminal: the terminal sends SIGINT
        to its foreground process group, the program and every process it
        started there."""
        os.write(self.terminal, b"\x03")

    def wait(self, timeout=TIMEOUT):
        """Waits for the program's end (killing it after `timeout` seconds)
        and returns its exit status; a signal counts as 128 plus its number."""
        try:
            status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            status = self.process.wait()
        self.status = 128 - status if status < 0 else status
        return self.status

    def close(self, timeout=TIMEOUT):
        """Closes the window through the window manager, as a user does, and
        returns the exit status."""
        subprocess.run(["wmctrl", "-i", "-c", self.window()], check=True)
        return self.wait(timeout)

    def processes(self):
        """The program's processes (it, the engine's, bwrap's, the bus proxy's)
        still alive with its HOME in their environment; none are told without
        a home of its own."""
        if self.home is None:
            return []
        home = f"HOME={self.home}".encode()
        return [pid for pid, (_, state, name) in process_table().items()
                if not state.startswith("Z") and name.startswith(PROCESS_NAMES) and home in environment_of(pid)]

    def none_left(self, after):
        """No process of the run outlives it (its own home tells them)."""
        wait_until(lambda: f"the end of every process of the run ({after}): "
                   + output("ps", "-o", "pid,ppid,args", "-p", ",".join(map(str, self.processes()))),
                   lambda: not self.processes(), timeout=10)

    def close_cleanly(self, what="closed through the window manager"):
        """Closes the window: the program ends with status 0 and no process of
        it outlives it. Returns its standard error's lines, for the caller to
        check."""
        if self.close() != 0:
            fail(f"{what}, exit status {self.status}: {self.errors()}")
        self.none_left(what)
        return self.error_lines()

    def end(self):
        """Kills what is left of the run, for the end of a test however it ends."""
        if self.process.poll() is None:
            self.process.kill()
        if self.terminal is not None:
            os.close(self.terminal)
            self.terminal = None
        for pid in self.processes():
            try:
                os.kill(pid, 9)
            except ProcessLookupError:
                pass


class Runs:
    """The runs of one test case: each started with a home of its own in
    `work` (a folder of its own when none is given, removed at the end),
    and every one of them ended when the case ends, however it ends."""

    def __init__(self, program, work=None):
        self.program = program
        self.own_work = work is None
        self.work = tempfile.mkdtemp(prefix=f"{NAME}-") if work is None else work
        self.runs = []

    def start(self, **options):
        run = Program([self.program], work=self.work, home=tempfile.mkdtemp(dir=self.work, prefix="home-"),
                      **options)
        self.runs.append(run)
        return run

    def __enter__(self):
        return self

    def __exit__(self, *_):
        for run in self.runs:
            run.end()
        if self.own_work:
            shutil.rmtree(self.work, ignore_errors=True)


def run_case(cases):
    """Runs the case that the command line names (`<case> <program>`), one of
    `cases` (its name: a function of the case's Runs), and prints that it
    passed."""
    if len(sys.argv) != 3 or sys.argv[1] not in cases:
        fail(f"usage: {NAME} {{{','.join(cases)}}} PROGRAM")
    with Runs(sys.argv[2]) as runs:
        cases[sys.argv[1]](runs)
    print(f"ok: {sys.argv[1]}")
