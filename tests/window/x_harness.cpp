/*
 * Runs programs under test on a private virtual X display and acts as the desktop around them: it
 * finds, measures, captures, resizes, closes and drops files on their windows. XServer starts
 * Xvfb, waits for its display number and opens one connection that its window queries share.
 * Programs then start through spawn() with the environment from program_env(), and their process
 * id leads find_window() to the window that the other calls take. drop_file() and the full-screen
 * thread open connections of their own, so their events do not mix with the shared one. Waiting is
 * done by polling against a deadline on the steady clock.
 */
#include "x_harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

extern char** environ;

namespace window_test {
namespace {

Display* dpy(void* display) {
  return static_cast<Display*>(display);
}

// Xlib's default handler ends the process on a protocol error. A window may vanish between being
// listed and being queried, so errors are swallowed here and show up only as failed calls.
int ignore_x_errors(Display*, XErrorEvent*) {
  return 0;
}

// Gives the first executable match in PATH order, or an empty string when there is none, which
// callers take as "not installed".
std::string find_in_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// The test's own environment with the given "NAME=value" entries put in
// place of any entries of the same names.
std::vector<std::string> merged_environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  const auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    // Names are compared up to the first '=', so an extra "DISPLAY=:7" drops an inherited
    // "DISPLAY=:0" but leaves "DISPLAY_X=1" alone.
    for (const std::string& x : extra) replaced = replaced || name_of(x) == name_of(entry);
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The result points into the strings' own buffers, so the vector must outlive it and stay
// unchanged. The closing null is what execve needs to find the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Puts `path` (or /dev/null) on descriptor fd, in a child before exec.
bool redirect(int fd, const char* path, int flags) {
  const int opened = open(path, flags, 0644);
  if (opened < 0) return false;
  // open() takes the lowest free number, so it can return fd itself when that was closed in the
  // parent. It is then already in place and must not be closed below.
  const bool ok = opened == fd || dup2(opened, fd) == fd;
  if (opened != fd) ::close(opened);
  return ok;
}

// Starts binary with stdin from /dev/null and stdout, stderr to the files
// given ("" for /dev/null); extra_fd, if not -1, becomes descriptor 3. The
// child gets SIGTERM when the test dies, so that nothing outlives a test.
pid_t spawn(const std::string& binary, std::vector<std::string> args,
            const std::vector<std::string>& env, const std::string& out_path,
            const std::string& err_path, int extra_fd = -1, const std::string& cwd = {}) {
  args.insert(args.begin(), binary);
  // All strings and pointer arrays are built before the fork. Another thread may hold the
  // allocator's lock at that moment, and a child that then allocated could hang.
  std::vector<char*> argv = pointers(args);
  std::vector<std::string> env_strings = merged_environment(env);
  std::vector<char*> envp = pointers(env_strings);
  const char* out = out_path.empty() ? "/dev/null" : out_path.c_str();
  const char* err = err_path.empty() ? "/dev/null" : err_path.c_str();
  // Taken before the fork so that the child can tell whether its parent died before prctl() took
  // effect. In that case getppid() differs, no signal would ever come, and the child exits.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  // The parent leaves here, with -1 if the fork failed, so callers test the pid before they use
  // it.
  if (pid != 0) return pid;
  // In the child: only calls that are safe between fork and exec.
  const int write_flags = O_WRONLY | O_CREAT | O_TRUNC;
  // The death signal is tied to the thread that forked, so that thread must live as long as the
  // child should. dup2() clears close-on-exec on descriptor 3; when extra_fd is already 3 no copy
  // is made and fcntl() clears the flag instead. chdir() comes last, so relative output paths are
  // resolved from the old directory, but a relative binary from the new one.
  if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent ||
      !redirect(0, "/dev/null", O_RDONLY) || !redirect(1, out, write_flags) ||
      !redirect(2, err, write_flags) ||
      (extra_fd >= 0 && extra_fd != 3 && dup2(extra_fd, 3) != 3) ||
      (extra_fd == 3 && fcntl(3, F_SETFD, 0) != 0) || (!cwd.empty() && chdir(cwd.c_str()) != 0))
    _exit(127);
  // Returns only on failure. The child then leaves with 127, which the parent sees as an ordinary
  // exit code, and _exit() skips the exit handlers and buffered output copied from the parent.
  execve(binary.c_str(), argv.data(), envp.data());
  _exit(127);
}

// Gives the exit code, -1 for a process ended by a signal, or nothing on timeout or when waitpid()
// fails. Success reaps the process, so its pid must not be waited for or signalled again. A zero
// timeout still checks once.
std::optional<int> wait_pid(pid_t pid, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (true) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0 || std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
}

// Needs a pid above 0, since kill() treats 0 and negative values as groups of processes. The
// process gets three seconds to end by itself; the wait after SIGKILL reaps it so that no zombie
// stays.
void stop(pid_t pid) {
  kill(pid, SIGTERM);
  if (!wait_pid(pid, 3s)) {
    kill(pid, SIGKILL);
    wait_pid(pid, 3s);
  }
}

// Reads the display number that Xvfb writes when it is ready.
int read_display_number(int fd, std::chrono::milliseconds timeout) {
  std::string text;
  const auto end = std::chrono::steady_clock::now() + timeout;
  // The number can arrive in pieces, so only a newline ends it: "1" followed by "2\n" is display
  // 12, not display 1. Timeout, end of file and read errors all give -1.
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return -1;
    char buffer[32];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return -1;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return std::atoi(text.c_str());
}

// Counts the zero bits below the mask's lowest set bit: 0xff00 gives 8. A zero mask gives 0 rather
// than looping forever.
int mask_shift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

bool is_viewable(Display* d, Window window) {
  XWindowAttributes attributes;
  // IsViewable also requires the window's ancestors to be mapped. A window that has gone counts as
  // not viewable.
  return XGetWindowAttributes(d, window, &attributes) && attributes.map_state == IsViewable;
}

unsigned long window_pid(Display* d, Window window) {
  Atom type;
  int format;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
  if (XGetWindowProperty(d, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                         &after, &data) != Success ||
      !data)
    return 0;
  // Xlib hands over 32-bit property items as an array of longs, also where a long has 64 bits, so
  // the value is read as unsigned long. An absent or empty property gives 0.
  const unsigned long pid = items ? *reinterpret_cast<unsigned long*>(data) : 0;
  XFree(data);
  return pid;
}

// A shown top-level window of the process (there is no window manager, so
// top-level windows are the root's children); 0 when there is none.
Window viewable_window_of(Display* d, pid_t pid) {
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
  Window found = 0;
  // XQueryTree lists children from the bottom of the stack to the top, so with several matching
  // windows the lowest one is returned.
  for (unsigned int i = 0; i < count && !found; ++i) {
    if (window_pid(d, children[i]) == static_cast<unsigned long>(pid) &&
        is_viewable(d, children[i]))
      found = children[i];
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

XServer::XServer() {
  const std::string xvfb = find_in_path("Xvfb");
  if (xvfb.empty()) {
    failure_ = "Xvfb is not installed (Debian package xvfb)";
    return;
  }
  int fds[2];
  // Close-on-exec keeps both pipe ends out of programs started later. Xvfb still gets the write
  // end, because spawn() puts a copy without that flag on descriptor 3.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    failure_ = "no pipe for Xvfb";
    return;
  }
  // -terminate: the server ends when its last client goes, so that a test
  // that dies leaves no server behind; the test's own connection lasts.
  pid_ = spawn(
      xvfb, {"-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-terminate"},
      {}, "", "", fds[1]);
  ::close(fds[1]);
  // With the parent's copy of the write end closed, an Xvfb that dies early causes an end of file
  // here at once instead of a 15 second wait.
  if (pid_ > 0) number_ = read_display_number(fds[0], 15s);
  ::close(fds[0]);
  if (number_ < 0) {
    failure_ = "Xvfb did not start";
    return;
  }
  // Must come before the other Xlib calls, because the full-screen thread uses Xlib alongside the
  // main thread.
  XInitThreads();
  // The handler holds for the whole process, so it covers the connections opened later too.
  XSetErrorHandler(ignore_x_errors);
  display_ = XOpenDisplay(display_name().c_str());
  if (!display_) failure_ = "cannot connect to Xvfb on " + display_name();
}

XServer::~XServer() {
  // The thread is told to end and joined before the server goes away, since it still talks to the
  // server on its own connection. Closing the display may already end Xvfb through -terminate;
  // stop() makes sure of it and reaps it.
  stopping_ = true;
  if (full_screen_thread_.joinable()) full_screen_thread_.join();
  if (display_) XCloseDisplay(dpy(display_));
  if (pid_ > 0) stop(pid_);
}

unsigned long XServer::find_window(pid_t pid, std::chrono::milliseconds timeout) {
  if (!display_) return 0;
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    // The one that stays: a program may replace its first window.
    if (const Window found = viewable_window_of(dpy(display_), pid)) {
      std::this_thread::sleep_for(200ms);
      // Accepted only if it is still shown 200 ms later; otherwise the search starts again and can
      // pick up the replacement. The deadline is tested between rounds, so a call may run slightly
      // over it.
      if (is_viewable(dpy(display_), found)) return found;
    }
    std::this_thread::sleep_for(50ms);
  }
  return 0;
}

std::pair<int, int> XServer::window_size(unsigned long window) {
  XWindowAttributes attributes{};
  // {0, 0} stands for "no such window" as well as "no display", and capture() relies on that.
  if (!display_ || !XGetWindowAttributes(dpy(display_), window, &attributes)) return {0, 0};
  return {attributes.width, attributes.height};
}

std::pair<int, int> XServer::minimum_size(unsigned long window) {
  XSizeHints hints{};
  long supplied = 0;
  // Hints may be present without a minimum size. The flag tells whether the program set one, and
  // without it the two fields mean nothing.
  if (!display_ || !XGetWMNormalHints(dpy(display_), window, &hints, &supplied) ||
      !(hints.flags & PMinSize))
    return {0, 0};
  return {hints.min_width, hints.min_height};
}

std::pair<int, int> XServer::icon_size(unsigned long window) {
  if (!display_) return {0, 0};
  Display* d = dpy(display_);
  Atom type;
  int format;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom icon = XInternAtom(d, "_NET_WM_ICON", False);
  // The property holds width, height and then the pixels, for one icon after another. Reading two
  // items therefore gives the size of the first icon without fetching its image.
  if (XGetWindowProperty(d, window, icon, 0, 2, False, XA_CARDINAL, &type, &format, &items, &after,
                         &data) != Success ||
      !data || items < 2) {
    if (data) XFree(data);
    return {0, 0};
  }
  const auto* values = reinterpret_cast<const unsigned long*>(data);
  const std::pair<int, int> size(static_cast<int>(values[0]), static_cast<int>(values[1]));
  XFree(data);
  return size;
}

std::string XServer::title(unsigned long window) {
  if (!display_) return {};
  Display* d = dpy(display_);
  Atom type;
  int format;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom name = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  // The length is counted in 32-bit units, so 1024 allows 4096 bytes of title and cuts off the
  // rest. A property of another type than UTF8_STRING gives an empty title.
  if (XGetWindowProperty(d, window, name, 0, 1024, False, utf8, &type, &format, &items, &after,
                         &data) != Success ||
      !data) {
    if (data) XFree(data);
    return {};
  }
  std::string text(reinterpret_cast<const char*>(data), items);
  XFree(data);
  return text;
}

bool XServer::pointer_visible() {
  if (!display_) return false;
  XFixesCursorImage* image = XFixesGetCursorImage(dpy(display_));
  if (!image) return false;
  bool visible = false;
  // The top byte of each pixel is its alpha. A program can hide the pointer by setting a fully
  // transparent cursor, so one pixel with alpha above 0 makes it visible: 0x80000000 >> 24 is
  // 0x80.
  for (int i = 0; i < image->width * image->height && !visible; ++i)
    visible = (image->pixels[i] >> 24) != 0;
  XFree(image);
  return visible;
}

std::pair<int, int> XServer::window_position(unsigned long window) {
  int x = 0, y = 0;
  Window child = 0;
  if (!display_) return {0, 0};
  Display* d = dpy(display_);
  // A window's own x and y are relative to its parent. Translating its corner (0, 0) to the root
  // gives the place on the screen even for a nested window.
  XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return {x, y};
}

// The drag-and-drop protocol of X desktops, as a file manager speaks it:
// enter with the one type offered, a position over the window's middle, the
// drop, then the file's URI handed over through the selection when the
// window asks, until it says it has finished.
bool XServer::drop_file(unsigned long target, const std::string& host_path) {
  Display* d = XOpenDisplay(display_name().c_str());
  if (!d) return false;
  XSetErrorHandler(ignore_x_errors);
  auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
  const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom selection = atom("XdndSelection");
  const Atom uri_list = atom("text/uri-list");
  // The selection must be owned before the messages go out, since the target may ask for the data
  // as soon as it reads them.
  XSetSelectionOwner(d, selection, source, CurrentTime);
  auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = d;
    event.xclient.window = target;
    event.xclient.message_type = atom(type);
    event.xclient.format = 32;
    // In each of these messages the first item names the source window, which is where the target
    // sends its answers.
    event.xclient.data.l[0] = static_cast<long>(source);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(d, target, False, NoEventMask, &event);
    XFlush(d);
  };
  const auto [x, y] = window_position(target);
  const auto [width, height] = window_size(target);
  // The top byte of this item is the protocol version, 5. Its lowest bit is clear, which says that
  // the offered types all fit in the message itself.
  send("XdndEnter", 5L << 24, static_cast<long>(uri_list), 0, 0);
  // The position is in root coordinates, x in the high 16 bits and y in the low ones. A 640x480
  // window at (0, 0) gives (320 << 16) | 240 = 20971760.
  send("XdndPosition", 0, ((x + width / 2L) << 16) | (y + height / 2L), CurrentTime,
       static_cast<long>(atom("XdndActionCopy")));
  send("XdndDrop", 0, CurrentTime, 0, 0);
  const std::string uri = "file://" + host_path + "\r\n";
  bool finished = false;
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!finished && std::chrono::steady_clock::now() < end) {
    // XNextEvent() blocks on an empty queue and could overrun the deadline, so it is called only
    // when an event is waiting.
    if (!XPending(d)) {
      std::this_thread::sleep_for(10ms);
      continue;
    }
    XEvent event;
    XNextEvent(d, &event);
    if (event.type == SelectionRequest) {
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.display = d;
      reply.xselection.requestor = request.requestor;
      reply.xselection.selection = request.selection;
      reply.xselection.target = request.target;
      reply.xselection.time = request.time;
      // None tells the requestor that the conversion was refused, and it stays so for types other
      // than the one offered. A reply is sent either way, so that the requestor does not wait in
      // vain.
      reply.xselection.property = None;
      if (request.target == uri_list) {
        // The data has to be on the requestor's window before the notification is sent, because
        // the notification makes it read the property.
        XChangeProperty(d, request.requestor, request.property, uri_list, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uri.data()),
                        static_cast<int>(uri.size()));
        reply.xselection.property = request.property;
      }
      XSendEvent(d, request.requestor, False, NoEventMask, &reply);
      XFlush(d);
    } else if (event.type == ClientMessage && event.xclient.message_type == atom("XdndFinished")) {
      finished = true;
    }
  }
  XDestroyWindow(d, source);
  XCloseDisplay(d);
  return finished;
}

std::optional<Image> XServer::capture(unsigned long window) {
  const auto [width, height] = window_size(window);
  if (width <= 0 || height <= 0) return std::nullopt;
  // The server refuses this for a window that is partly off the screen, which then gives no image.
  // Calling resize() first puts the window at the top left.
  XImage* x_image = XGetImage(dpy(display_), window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!x_image) return std::nullopt;
  Image image{width, height, std::vector<uint8_t>(3 * static_cast<std::size_t>(width) * height)};
  // The server's pixel layout is taken from the masks rather than assumed. With a red mask of
  // 0xff0000 the shift is 16, and pixel 0x336699 gives red 0x33.
  const int shifts[3] = {mask_shift(x_image->red_mask), mask_shift(x_image->green_mask),
                         mask_shift(x_image->blue_mask)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(x_image, x, y);
      // Rows follow each other without padding: at width 100, the pixel x = 2, y = 1 starts at
      // byte 3 * (100 + 2) = 306.
      uint8_t* out = &image.rgb[3 * (static_cast<std::size_t>(y) * width + x)];
      out[0] = static_cast<uint8_t>((pixel & x_image->red_mask) >> shifts[0]);
      out[1] = static_cast<uint8_t>((pixel & x_image->green_mask) >> shifts[1]);
      out[2] = static_cast<uint8_t>((pixel & x_image->blue_mask) >> shifts[2]);
    }
  }
  XDestroyImage(x_image);
  return image;
}

void XServer::resize(unsigned long window, int width, int height) {
  // At the top left, so that the whole window is on the screen, which a
  // screenshot needs. A program that has just mapped its window may still
  // move it into place: try again until it stays.
  for (int attempt = 0; attempt < 20; ++attempt) {
    XMoveResizeWindow(dpy(display_), window, 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    // Waits until the server has handled the request; the sleep after it leaves the program time
    // to react and perhaps move the window again.
    XSync(dpy(display_), False);
    std::this_thread::sleep_for(100ms);
    XWindowAttributes a{};
    XGetWindowAttributes(dpy(display_), window, &a);
    if (a.x == 0 && a.y == 0 && a.width == width && a.height == height) return;
  }
}

void XServer::focus(unsigned long window) {
  XRaiseWindow(dpy(display_), window);
  // With no window manager to hand out the focus, it is set directly. If the window goes away, the
  // focus reverts to whatever window is under the pointer.
  XSetInputFocus(dpy(display_), window, RevertToPointerRoot, CurrentTime);
  XSync(dpy(display_), False);
}

void XServer::close(unsigned long window) {
  Display* d = dpy(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  // Asks the program to close its window, as a window manager's close button does, instead of
  // destroying it. The program decides what to do, so the window may still be there on return.
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &event);
  XSync(d, False);
}

void XServer::serve_full_screen() {
  // A second call does nothing, so there is at most one thread.
  if (!display_ || full_screen_thread_.joinable()) return;
  // A window manager names its own window on the root window; programs look
  // there to tell whether one runs.
  Display* d = dpy(display_);
  const Window root = DefaultRootWindow(d);
  const Window own = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  // The window carries the same property pointing at itself. Programs follow the root's entry and
  // check it there, to tell a live window manager from a leftover entry.
  for (const Window w : {root, own}) {
    XChangeProperty(d, w, check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&own), 1);
  }
  XSync(d, False);
  full_screen_thread_ = std::thread([this] { full_screen_loop(); });
}

void XServer::full_screen_loop() {
  Display* d = XOpenDisplay(display_name().c_str());
  if (!d) return;
  const Window root = DefaultRootWindow(d);
  const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
  const Atom full = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
  // Requests to change a window's state are sent to the root window with the substructure masks,
  // so this selection is what delivers them here.
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);
  // Holds the geometry from before full screen. A window is in the map exactly while this loop
  // regards it as full screen.
  std::map<Window, XWindowAttributes> windowed;
  while (!stopping_) {
    while (XPending(d)) {
      XEvent event;
      XNextEvent(d, &event);
      const XClientMessageEvent& m = event.xclient;
      if (event.type != ClientMessage || m.message_type != state) continue;
      // One message can change two states at once, so full screen may be named in either item.
      if (static_cast<Atom>(m.data.l[1]) != full && static_cast<Atom>(m.data.l[2]) != full)
        continue;
      // The first item is 0 to remove, 1 to add and 2 to toggle. A toggle turns full screen on
      // only for a window not yet in the map.
      const bool on = m.data.l[0] == 1 || (m.data.l[0] == 2 && !windowed.count(m.window));
      // A repeated request to turn it on is ignored; otherwise the full-screen size would
      // overwrite the saved one and the window could not go back.
      if (on && !windowed.count(m.window)) {
        XGetWindowAttributes(d, m.window, &windowed[m.window]);
        XChangeProperty(d, m.window, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&full), 1);
        XMoveResizeWindow(d, m.window, 0, 0, static_cast<unsigned>(DisplayWidth(d, 0)),
                          static_cast<unsigned>(DisplayHeight(d, 0)));
      } else if (!on && windowed.count(m.window)) {
        // This refers into the map, so the entry may be erased only after the window has been
        // moved back.
        const XWindowAttributes& old = windowed[m.window];
        XDeleteProperty(d, m.window, state);
        XMoveResizeWindow(d, m.window, old.x, old.y, static_cast<unsigned>(old.width),
                          static_cast<unsigned>(old.height));
        windowed.erase(m.window);
      }
      XFlush(d);
    }
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    // The short timeout bounds how long the destructor waits for stopping_ to be noticed.
    poll(&p, 1, 20);
  }
  XCloseDisplay(d);
}

Program::Program(const std::string& binary, const std::vector<std::string>& args,
                 const std::vector<std::string>& env, const std::string& cwd) {
  pid_ = spawn(binary, args, env, (dir_.path() / "out").string(), (dir_.path() / "err").string(),
               -1, cwd);
}

Program::~Program() {
  // Once a status is known the process has been reaped and its pid may belong to another one, so
  // it is not signalled.
  if (pid_ > 0 && !status_) stop(pid_);
}

std::optional<int> Program::wait(std::chrono::milliseconds timeout) {
  // The status is kept because a process can be reaped only once; later calls return it at once.
  // After a timeout it stays empty and the call can be repeated.
  if (!status_ && pid_ > 0) status_ = wait_pid(pid_, timeout);
  return status_;
}

std::vector<std::string> Program::lines(const std::string& prefix, std::size_t count,
                                        std::chrono::milliseconds timeout) const {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (true) {
    std::vector<std::string> found;
    std::istringstream text(output());
    for (std::string line; std::getline(text, line);) {
      // True only when the line starts with the prefix; a match further along does not count.
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    // On timeout this returns what there is, which may be fewer than count lines, so callers must
    // check the size. It can also return more.
    if (found.size() >= count || std::chrono::steady_clock::now() >= end) return found;
    std::this_thread::sleep_for(20ms);
  }
}

double Program::cpu_seconds() const {
  // The process's CPU clock counts in nanoseconds; /proc's figures only in
  // clock ticks (10 ms), too coarse for a short measurement.
  clockid_t clock = 0;
  timespec used{};
  if (clock_getcpuclockid(pid_, &clock) == 0 && clock_gettime(clock, &used) == 0)
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
  std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The program name stands in parentheses and may itself contain spaces or parentheses, so
  // counting starts after the last one. A process that is gone has no such text and gives 0.
  const std::size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return 0.0;
  std::istringstream fields(stat.substr(paren + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) utime = std::stoull(field);
    if (index == 15) stime = std::stoull(field);
  }
  // At 100 ticks per second, 150 user and 50 system ticks give 2.0 seconds.
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool xdotool(const XServer& server, const std::vector<std::string>& args) {
  const std::string binary = find_in_path("xdotool");
  if (binary.empty()) return false;
  const pid_t pid = spawn(binary, args, {"DISPLAY=" + server.display_name()}, "", "");
  if (pid <= 0) return false;
  const auto status = wait_pid(pid, 30s);
  if (!status) stop(pid);
  // An empty status never equals 0, so a timeout counts as failure, as do a nonzero exit code and
  // the -1 for a signal.
  return status == 0;
}

bool wait_for_file(const std::filesystem::path& path, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // Only the file's existence is tested, so its writer may not have finished when this returns
  // true.
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

std::vector<std::string> program_env(const XServer& server) {
  // The X and GL libraries that SDL loads leave a few hundred bytes behind
  // when SDL unloads them at the end; the leak checker of the sanitizer
  // build cannot name the unloaded code, so no suppression can match it.
  // The programs' own leaks are checked by the headless tests.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Existing options are kept and ours goes last, where it overrides an earlier setting of the
  // same name: "a=1" becomes "a=1:detect_leaks=0".
  const std::string asan_options =
      std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
  // These entries replace inherited ones of the same names in merged_environment(), so the desktop
  // the tests are run from does not decide which display or drivers the program uses.
  return {"DISPLAY=" + server.display_name(),
          "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy",
          "ASAN_OPTIONS=" + asan_options};
}

}  // namespace window_test
