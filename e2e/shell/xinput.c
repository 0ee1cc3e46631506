/* Real X input for the end-to-end checks: moves the pointer, presses and
   releases its first button and types keys on the test display through the
   XTEST extension, so the program sees what a user's mouse and keyboard do.
   Declares the few Xlib calls it uses itself: only the run-time libraries
   need to be installed.

     xinput move X Y | down | up | key KEYSYM-HEX ...  (steps run in order) */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef struct _XDisplay Display;
extern Display* XOpenDisplay(const char* name);
extern int XCloseDisplay(Display* display);
extern int XFlush(Display* display);
extern int XSync(Display* display, int discard);
extern unsigned char XKeysymToKeycode(Display* display, unsigned long keysym);
extern int XTestFakeMotionEvent(Display* display, int screen, int x, int y, unsigned long delay);
extern int XTestFakeButtonEvent(Display* display, unsigned int button, int is_press,
                                unsigned long delay);
extern int XTestFakeKeyEvent(Display* display, unsigned int keycode, int is_press,
                             unsigned long delay);

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "xinput: no display\n");
    return 1;
  }
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "move") == 0 && i + 2 < argc) {
      XTestFakeMotionEvent(display, -1, atoi(argv[i + 1]), atoi(argv[i + 2]), 0);
      i += 2;
    } else if (strcmp(argv[i], "down") == 0 || strcmp(argv[i], "up") == 0) {
      XTestFakeButtonEvent(display, 1, argv[i][0] == 'd', 0);
    } else if (strcmp(argv[i], "key") == 0 && i + 1 < argc) {
      unsigned char code = XKeysymToKeycode(display, strtoul(argv[i + 1], NULL, 16));
      XTestFakeKeyEvent(display, code, 1, 0);
      XTestFakeKeyEvent(display, code, 0, 0);
      i += 1;
    } else {
      fprintf(stderr, "xinput: cannot read step %s\n", argv[i]);
      XCloseDisplay(display);
      return 2;
    }
    XSync(display, 0);
    usleep(30000);
  }
  XCloseDisplay(display);
  return 0;
}
