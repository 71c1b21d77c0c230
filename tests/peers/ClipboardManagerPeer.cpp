// A desktop's clipboard manager, as small as the tests need: it owns
// CLIPBOARD_MANAGER, and when a client that owns the clipboard asks it to
// SAVE_TARGETS (as an application does on its way out), it reads the
// clipboard's text from that owner, answers the client, and from then on
// owns the clipboard itself and serves the text it kept. Prints "ready" once
// it owns CLIPBOARD_MANAGER, "asked" at each SAVE_TARGETS request and "kept
// N bytes" after each hand-over; runs until it is ended. With --silent it
// never answers a SAVE_TARGETS request (nor reads the clipboard), as a
// manager that hangs.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Atoms {
    Atom clipboard, manager, saveTargets, targets, utf8, kept;
};

void answer(Display* dpy, const XSelectionRequestEvent& request, Atom property) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = dpy;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = property;
    reply.xselection.time = request.time;
    XSendEvent(dpy, request.requestor, False, NoEventMask, &reply);
    XFlush(dpy);
}

// The clipboard's text, as the owner sent it to our window.
std::string readKept(Display* dpy, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(dpy, window, property, 0, 1 << 24, True, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const bool silent = argc > 1 && std::strcmp(argv[1], "--silent") == 0;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const Atoms atom{XInternAtom(dpy, "CLIPBOARD", False),
                     XInternAtom(dpy, "CLIPBOARD_MANAGER", False),
                     XInternAtom(dpy, "SAVE_TARGETS", False), XInternAtom(dpy, "TARGETS", False),
                     XInternAtom(dpy, "UTF8_STRING", False),
                     XInternAtom(dpy, "ORMIL_PEER_KEPT", False)};
    const Window window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(dpy, atom.manager, window, CurrentTime);
    if (XGetSelectionOwner(dpy, atom.manager) != window) {
        std::fprintf(stderr, "another clipboard manager runs\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    std::string kept;
    bool saving = false;
    XSelectionRequestEvent saveRequest{};
    for (;;) {
        XEvent event;
        XNextEvent(dpy, &event);
        if (event.type == SelectionRequest) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            const bool save =
                request.selection == atom.manager && request.target == atom.saveTargets;
            if (save) {
                std::printf("asked\n");
                std::fflush(stdout);
                if (silent) continue;
            }
            if (save && !saving) {
                saving = true;
                saveRequest = request;
                XConvertSelection(dpy, atom.clipboard, atom.utf8, atom.kept, window, CurrentTime);
                XFlush(dpy);
            } else if (request.selection == atom.clipboard && request.target == atom.targets) {
                const Atom offered[] = {atom.targets, atom.utf8};
                XChangeProperty(dpy, request.requestor, request.property, XA_ATOM, 32,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(offered),
                                2);
                answer(dpy, request, request.property);
            } else if (request.selection == atom.clipboard &&
                       (request.target == atom.utf8 || request.target == XA_STRING)) {
                XChangeProperty(dpy, request.requestor, request.property, request.target, 8,
                                PropModeReplace,
                                reinterpret_cast<const unsigned char*>(kept.data()),
                                int(kept.size()));
                answer(dpy, request, request.property);
            } else {
                answer(dpy, request, None);
            }
        } else if (event.type == SelectionNotify && saving &&
                   event.xselection.selection == atom.clipboard) {
            saving = false;
            const bool got = event.xselection.property != None;
            if (got) {
                kept = readKept(dpy, window, atom.kept);
                XSetSelectionOwner(dpy, atom.clipboard, window, CurrentTime);
                std::printf("kept %zu bytes\n", kept.size());
                std::fflush(stdout);
            }
            answer(dpy, saveRequest, got ? saveRequest.property : None);
        }
    }
}
