// Watches the root window for what a launcher and the window manager would see of a start:
// startup-notification messages and requests to activate a window. Usage: startup_watch.
// Prints `time <t>` (the X server's time now) once it is watching, then one line for each
// message, as it comes: `startup <text>` (e.g. `startup remove: ID="..."`) and
// `activate <window> <source> <time>` for a _NET_ACTIVE_WINDOW request. Ends when killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <iostream>
#include <map>
#include <string>

int main(int argc, char**) {
  if (argc != 1) {
    std::cerr << "usage: startup_watch\n";
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::cerr << "startup_watch: cannot open the display\n";
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
  const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
  const Atom activate = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  // Startup messages are sent to the root with PropertyChangeMask, activation requests with
  // the substructure masks, of which only the notify one is open to more than one client.
  XSelectInput(display, root, PropertyChangeMask | SubstructureNotifyMask);

  // The server's time is only told in events: a change to a property of a window of our own.
  const Window own = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display, own, PropertyChangeMask);
  const Atom stamp = XInternAtom(display, "_CORVANE_STARTUP_WATCH", False);
  XChangeProperty(display, own, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);

  // A message comes in chunks of 20 bytes from one sender's window, ended by a NUL byte.
  std::map<Window, std::string> pending;
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == PropertyNotify && event.xproperty.window == own &&
        event.xproperty.atom == stamp) {
      std::cout << "time " << event.xproperty.time << std::endl;
      continue;
    }
    if (event.type != ClientMessage)
      continue;
    const XClientMessageEvent& message = event.xclient;
    if (message.message_type == activate) {
      std::cout << "activate " << message.window << ' ' << message.data.l[0] << ' '
                << static_cast<unsigned long>(message.data.l[1]) << std::endl;
      continue;
    }
    if (message.format != 8 || (message.message_type != begin && message.message_type != more))
      continue;
    std::string& text = pending[message.window];
    if (message.message_type == begin)
      text.clear();
    for (int i = 0; i < 20; ++i) {
      if (message.data.b[i] == '\0') {
        std::cout << "startup " << text << std::endl;
        pending.erase(message.window);
        break;
      }
      text += message.data.b[i];
    }
  }
}
