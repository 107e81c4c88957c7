// Test equipment: asks the shown top-level window whose title starts with a given text to close, the
// way a window manager does (a WM_DELETE_WINDOW message), or prints its title or its size.
// Usage: x_close_window close|title|size <title prefix>
#include <cstdio>
#include <cstring>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

std::string titleOf(Display* display, Window window)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return title;
}

Window find(Display* display, Window root, const std::string& prefix)
{
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            // A closed dialog may keep its hidden window (and its title) for a while: only a
            // shown window counts.
            XWindowAttributes attributes{};
            const bool shown = XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                               attributes.map_state == IsViewable;
            if (shown && titleOf(display, children[i]).rfind(prefix, 0) == 0) {
                found = children[i];
            } else {
                found = find(display, children[i], prefix);
            }
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
    return found;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: x_close_window close|title|size <title prefix>\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 3;
    }
    const Window window = find(display, DefaultRootWindow(display), argv[2]);
    if (window == 0) {
        XCloseDisplay(display);
        return 1;
    }
    if (std::strcmp(argv[1], "title") == 0) {
        std::printf("%s\n", titleOf(display, window).c_str());
    } else if (std::strcmp(argv[1], "size") == 0) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        std::printf("%d %d\n", attributes.width, attributes.height);
    } else {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }
    XCloseDisplay(display);
    return 0;
}
