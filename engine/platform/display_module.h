/* The boundary between a program and a display module (the window, the
   terminal), in plain C. A module carries its own copy of the engine code
   and of the C++ runtime, so nothing of C++ crosses: the module exports one
   function, which returns a table of plain functions on C types, and the
   program uses the table only when its version is the program's.

   The program hands each call what it needs for that call (the screen, its
   keyboard); the module keeps nothing of the program's beyond the call. */
#ifndef LUXO_DISPLAY_MODULE_H
#define LUXO_DISPLAY_MODULE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Changes whenever a type or a function of the table changes meaning. */
#define LUXO_DISPLAY_MODULE_VERSION 5u

/* The command line's choices for the display. */
typedef struct luxo_display_options {
  int scale;             /* --scale=N for the window; 0: the display's choice */
  int scaling;           /* --scaling: 0 sharp, 1 integer, 2 nearest */
  int terminal_graphics; /* --terminal-graphics: 0 auto, 1 sixel, 2 kitty, 3 cells */
  int terminal_cells;    /* --terminal-cells: 0 by terminal, 1 braille, 2 blocks */
  int scripted;          /* the keys come from a key script */
} luxo_display_options;

/* The emulated screen as the program has it, valid during one call. */
typedef struct luxo_screen {
  const uint8_t* memory;       /* the 16,384 bytes of video memory */
  const int16_t* text_written; /* 25 x 80 cells of a graphics screen, row by row:
                                  the character written there, or -1 */
  int mode;                    /* 0 text, 1 two-colour, 2 four-colour */
  int cursor_row;              /* from 1 */
  int cursor_column;           /* from 1 */
  int cursor_visible;
  int cursor_first_line; /* the cursor's scan lines, 0 to 7 */
  int cursor_last_line;
  int foreground; /* text colours of later output */
  int text_background;
  int border;
  int background; /* four-colour screen: background colour and palette */
  int palette;
  uint64_t generation;       /* counts the changes to present */
  uint64_t repaint_requests; /* counts the requests to show all anew */
} luxo_screen;

/* The program's keyboard, valid during one call: the module pushes the keys
   the user typed and may ask whether the program has something to act on. */
typedef struct luxo_keyboard {
  void* context;
  void (*push)(void* context, uint8_t ch, uint8_t scan);
  int (*empty)(void* context);    /* no key in the buffer */
  int (*trap_due)(void* context); /* a trapped key waits for its handler */
} luxo_keyboard;

/* Receives one host path (not NUL-ended) of a file dropped on the display. */
typedef void (*luxo_take_path)(void* context, const char* path, size_t length);

/* Runs inside a signal handler: async-signal-safe calls only. */
typedef void (*luxo_signal_action)(int signal_number);

/* The program's one owner of the signals that end it (SIGINT, SIGQUIT,
   SIGTERM, SIGHUP, SIGPIPE; engine/host/fatal_signals.h). A module installs
   no handler of its own for them: it adds its actions to the program's
   list. */
typedef struct luxo_signal_owner {
  /* Adds an action run before the signal ends the program; with caught
     set, for SIGINT and SIGTERM, the action notes the signal instead and
     the program ends through its own exit. An id for remove, or -1. */
  int (*add)(luxo_signal_action action, int caught);
  void (*remove)(int id);
} luxo_signal_owner;

/* A started display, the module's own. */
typedef struct luxo_display luxo_display;

/* The functions of a display module. Numbers are 0 for no, else yes. */
typedef struct luxo_display_module {
  uint32_t version; /* LUXO_DISPLAY_MODULE_VERSION of the module's build */
  /* Whether a graphical display a person looks at is there; NULL for a
     module that is not asked (the terminal). */
  int (*present)(void);
  /* Starts the display: a handle, or NULL with a one-line reason in
     failure (NUL-ended, cut to failure_size bytes). */
  luxo_display* (*start)(const luxo_display_options* options, char* failure, size_t failure_size);
  /* Presents the screen and pushes typed keys; 0 once the user closed the
     display and the program should end. */
  int (*pump)(luxo_display* display, const luxo_screen* screen, const luxo_keyboard* keyboard,
              int waiting);
  /* After pump returned 0: the status to end with (128 + N for signal N). */
  int (*exit_status)(luxo_display* display);
  /* Sounds a tone and returns when it has ended (ticks of 1/18.2 s). */
  void (*tone)(luxo_display* display, int freq_hz, int ticks);
  /* The file whose picture is shown (length 0: none). */
  void (*set_viewed_file)(luxo_display* display, const char* name, size_t length);
  /* The files dropped since the last call, oldest first. */
  void (*take_dropped_files)(luxo_display* display, luxo_take_path take, void* context);
  /* Restores whatever the display changed; the handle stays valid. */
  void (*shutdown)(luxo_display* display);
  int (*pump_interval_steps)(luxo_display* display);
  int (*ends_when_idle)(luxo_display* display);
  /* Shuts the display down if it is not, and frees the handle. */
  void (*destroy)(luxo_display* display);
  /* Hands the module the program's owner of the ending signals; called
     once, before the first start. */
  void (*connect_signal_owner)(const luxo_signal_owner* owner);
} luxo_display_module;

/* The one function a module exports, under the name its loader looks up. */
typedef const luxo_display_module* (*luxo_display_module_entry)(void);

#ifdef __cplusplus
}
#endif

#endif /* LUXO_DISPLAY_MODULE_H */
