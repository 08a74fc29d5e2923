/* How long a window's program takes to answer an X event, measured continuously.
 *
 *   trx-stallprobe WINDOW [INTERVAL_MS]
 *
 * Sends the window _NET_WM_PING, one at a time, INTERVAL_MS (default 30) after the last
 * answer. A program answers from the thread that handles its windows (Qt: the GUI thread),
 * so the time to an answer is how long that thread was busy. The answer goes to the root
 * window for the window manager's masks (Qt names StructureNotify, others
 * SubstructureNotify): selecting the notify masks on the root sees it without taking the
 * window manager's part.
 *
 * Standard input names the steps: each line "step NAME" starts a step. At the end of
 * standard input it prints, for each step, the longest wait and the number of answers,
 * then the longest wait of all:
 *     step NAME: longest MS ms over N answers
 *     longest MS ms in NAME
 * A ping still unanswered at the end counts with the time it has waited so far, marked
 * "(unanswered)". Exit 0 once the report is out, 2 on a bad argument or a window that
 * does not take pings.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { kMaxSteps = 64, kNameLen = 64, kLineLen = 256 };

struct step
{
    char name[kNameLen];
    long longest; /* ms */
    long answers;
    int unanswered; /* the longest is a ping that never came back */
};

static struct step steps[kMaxSteps];
static int stepCount;
static int gone; /* an X error on the window: it was destroyed */

static long nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

static int onXError(Display *display, XErrorEvent *error)
{
    (void)display;
    if (error->error_code == BadWindow)
        gone = 1;
    return 0;
}

/* The step of that name, made when new; the last slot takes every name past the table. */
static int stepIndex(const char *name)
{
    for (int i = 0; i < stepCount; ++i) {
        if (strcmp(steps[i].name, name) == 0)
            return i;
    }
    if (stepCount == kMaxSteps)
        return kMaxSteps - 1;
    snprintf(steps[stepCount].name, kNameLen, "%s", name);
    return stepCount++;
}

static void record(int step, long ms, int unanswered)
{
    if (!unanswered)
        steps[step].answers++;
    if (ms > steps[step].longest) {
        steps[step].longest = ms;
        steps[step].unanswered = unanswered;
    }
}

static int takesPings(Display *display, Window window, Atom ping)
{
    Atom *protocols = NULL;
    int count = 0;
    int found = 0;
    if (XGetWMProtocols(display, window, &protocols, &count)) {
        for (int i = 0; i < count; ++i)
            found |= protocols[i] == ping;
        XFree(protocols);
    }
    return found;
}

static void sendPing(Display *display, Window window, Atom protocols, Atom ping, long serial)
{
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)ping;
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = (long)window;
    event.xclient.data.l[3] = serial; /* comes back untouched in the answer */
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: trx-stallprobe WINDOW [INTERVAL_MS]\n");
        return 2;
    }
    char *end = NULL;
    errno = 0;
    const unsigned long id = strtoul(argv[1], &end, 0);
    if (errno || !end || *end || id == 0) {
        fprintf(stderr, "trx-stallprobe: bad window id %s\n", argv[1]);
        return 2;
    }
    long interval = 30;
    if (argc == 3) {
        interval = strtol(argv[2], &end, 10);
        if (*end || interval < 1 || interval > 10000) {
            fprintf(stderr, "trx-stallprobe: bad interval %s\n", argv[2]);
            return 2;
        }
    }
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "trx-stallprobe: no display\n");
        return 2;
    }
    XSetErrorHandler(onXError);
    const Window window = (Window)id;
    const Window root = DefaultRootWindow(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    if (!takesPings(display, window, ping)) {
        fprintf(stderr, "trx-stallprobe: window 0x%lx takes no _NET_WM_PING\n", id);
        return 2;
    }
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    XSync(display, False);

    int current = stepIndex("start");
    int input = 1; /* standard input still open */
    char line[kLineLen];
    size_t lineLen = 0;
    long serial = 0;
    long sentAt = 0;
    int sentStep = 0;
    int waiting = 0;
    long nextAt = nowMs();

    while (input) {
        const long now = nowMs();
        if (!waiting && !gone && now >= nextAt) {
            sendPing(display, window, protocols, ping, ++serial);
            sentAt = now;
            sentStep = current;
            waiting = 1;
        }
        struct pollfd fds[2] = {{gone ? -1 : ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        long timeout = waiting || gone ? 100 : nextAt - now;
        if (timeout < 0)
            timeout = 0;
        if (!gone && XPending(display))
            timeout = 0;
        if (poll(fds, 2, (int)timeout) < 0 && errno != EINTR)
            break;

        while (!gone && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != ClientMessage || event.xclient.message_type != protocols ||
                (Atom)event.xclient.data.l[0] != ping || (Window)event.xclient.data.l[2] != window)
                continue;
            if (waiting && event.xclient.data.l[3] == serial) {
                const long answered = nowMs();
                record(sentStep, answered - sentAt, 0);
                waiting = 0;
                nextAt = answered + interval;
            }
        }

        /* A window that is gone answers nothing more; its last ping is no stall. */
        if (gone)
            waiting = 0;

        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[512];
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) {
                input = 0;
            }
            for (ssize_t i = 0; i < got; ++i) {
                if (buffer[i] != '\n') {
                    if (lineLen < sizeof line - 1)
                        line[lineLen++] = buffer[i];
                    continue;
                }
                line[lineLen] = '\0';
                lineLen = 0;
                if (strncmp(line, "step ", 5) == 0 && line[5])
                    current = stepIndex(line + 5);
            }
        }
    }
    if (waiting)
        record(sentStep, nowMs() - sentAt, 1);

    int worst = 0;
    for (int i = 0; i < stepCount; ++i) {
        printf("step %s: longest %ld ms over %ld answers%s\n", steps[i].name, steps[i].longest, steps[i].answers,
               steps[i].unanswered ? " (unanswered)" : "");
        if (steps[i].longest > steps[worst].longest)
            worst = i;
    }
    printf("longest %ld ms in %s\n", steps[worst].longest, steps[worst].name);
    if (gone)
        printf("window gone\n");
    XCloseDisplay(display);
    return 0;
}
