/*
 * Holds the program's help text as one constant and writes it, or a single version line, to a
 * stream the caller chooses. The two functions share no state and can be called in any order.
 * Nothing here reads the options or the values the program really uses: the defaults, ranges and
 * exit codes in the text are typed by hand, so a change to one of them elsewhere has to be
 * repeated here. Neither function ends the program or flushes the stream; both are left to the
 * caller.
 */
#include "cli/usage.h"

#ifndef TAMOMAKEMENU_VERSION
// Stands in only when the build defines no version, so that a plain compile still works. A
// definition must come from the compiler's command line, as the one header included above sets
// none. It is streamed as an expression and therefore needs its quotes: "1.2.3" in quotes prints
// as it stands, while a bare 1.2.3 is no valid C++ and stops the build. Defined without a value
// (-D and the name alone) it becomes 1, and the version line reads "tamomakemenu 1".
#define TAMOMAKEMENU_VERSION "unknown"
#endif

namespace tamomakemenu {

namespace {

// A raw string: quotes, backslashes and line ends are printed as typed, so the \n under --title,
// the '\001' for printf and the backslashes that continue the example commands need no doubling.
// The text must not contain a closing parenthesis directly followed by a double quote, which would
// end the literal there. It opens right after the parenthesis to avoid a blank first line and ends
// with a line break. Descriptions start in column 26; a longer option pushes its own to the right,
// after two spaces. Sizes given as fractions follow the picture: at 576 lines, labels are 24
// pixels high and titles 36.
constexpr const char* kHelp = R"(Usage: tamomakemenu -b PICTURE -o OUTPUT [OPTION]... VIDEO...
       tamomakemenu --demo FOLDER
Renders a menu video: a still background picture on which up to twenty
videos play at once, each scaled into its own place.

Each VIDEO is a file name, placed either explicitly as
FILE@LEFT,TOP,WIDTHxHEIGHT (in pixels of the output picture; width and height
are rounded up to a multiple of 4) or, without "@...", by --grid. Video 1
comes first and sets the length: the menu ends when video 1 ends, or after
--length seconds, whichever comes first. A video that ends earlier stays on
its last picture.

Two more "@" parts may follow a video, in any order: "@SECONDSs" starts it
at the picture of that time (such as @12.5s; at most three decimals; a start
past its end shows its last picture), and "@loop" lets it begin again there
when it ends instead of staying on its last picture (video 1 looped runs the
full --length). So: clip.mp4@40,60,400x300@12.5s@loop.

Options:
  -b, --background FILE  the background: a picture, or the first picture of a
                         video, in any format FFmpeg reads
  -o, --output FILE      the menu to write; its extension picks the kind of
                         file (.mpg, .vob, .mp4, .avi, .mkv, ...); - for
                         standard output
  -f, --format NAME      the kind of file by FFmpeg's short name (mpeg, dvd,
                         mp4, avi, matroska, ...) in place of the extension:
                         for an output without one, such as -, /dev/stdout
                         or NUL
  -s, --size WxH         size of the output picture (default 720x576); the
                         background is scaled to it; even, 16 to 8192
  -r, --fps RATE         frames per second, such as 25, 29.97 or 30000/1001
                         (default 25); .mpg and .vob allow only the DVD rates
  -t, --length SECONDS   the menu's length at most (default 20)
      --grid COLSxROWS   lay the videos without a place out in an even grid,
                         row by row from the top left, inside the title-safe
                         area (10 % of width and height in from the edges)
      --margin PIXELS    the grid's margin at the edges and between the
                         cells instead
      --fit keep|stretch keep: each video in the largest part of its place
                         that shows it in its own shape, centred (default);
                         stretch: each video fills its place
      --dvd pal|ntsc     a DVD menu: 720x576 at 25 or 720x480 at 29.97 frames
                         per second, MPEG-2 in a DVD program stream (name the
                         output .vob or .dvd); a place outside the title-safe
                         area gets a warning
      --audio FILE       add the first sound of FILE, cut or padded with
                         silence to the menu's length, 48 kHz stereo
      --silence          add a silent sound track
      --audio-codec mp2|ac3  the sound's codec (default mp2 for --dvd pal,
                         ac3 otherwise and for --disc)
      --buttons FILE.xml write beside the menu what spumux needs to add one
                         button per video: FILE.xml, FILE-highlight.png and
                         FILE-select.png
      --highlight-color COLOUR[,SELECT]  the buttons' outline colours, as
                         RRGGBB or a name such as yellow (default
                         ffff00,ff4040)
      --highlight frame|text|both  what a selected button shows: its outline
                         (default), its label's letters in those colours, or
                         both; with labels a button covers its video and label
      --disc FOLDER      make a whole DVD in FOLDER (no -o): the menu with its
                         buttons (--dvd pal unless ntsc is given), one title
                         per video played in full, VIDEO_TS authored with
                         dvdauthor and the dvdauthor.xml it came from; button
                         N plays title N, whose end returns to the menu; a
                         FOLDER there (a disc or empty) is replaced whole
      --iso FILE         with --disc, also write the disc's image to FILE
                         (ISO 9660 and UDF, by genisoimage)
      --volume NAME      the image's label (default: FOLDER's name); letters
                         raised to capitals, other characters _, 32 at most
      --disc-size 4.7G|8.5G|BYTES  with --disc, choose the titles' average
                         bit rate (2 to 8 Mbit/s) so that the disc fits;
                         refused before any work when it cannot
      --chapters MINUTES a chapter every MINUTES in each title (0.05 to 600;
                         99 a title at most)
      --play-all         the disc first plays every title in turn, then
                         shows the menu

Words (drawn into the background once, with libass):
      --title TEXT       a title centred at the top of the title-safe area;
                         a line break or the two characters \n starts a line
      --label TEXT       the label under a video, once per video in order
                         ('' for none); too wide, it shrinks, takes two lines,
                         then ends in an ellipsis; braces, backslashes and \N
                         are shown as typed
      --labels-from-names  each label is its file's name without extension
      --font FAMILY|FILE an installed family or a font file (default DejaVu
                         Sans); missing characters come from another font
      --text-color COLOUR  the words' colour (default white)
      --text-size PIXELS the labels' height, 8 to 200 (default: a 24th of the
                         picture's height)
      --title-size PIXELS  the title's height, 8 to 200 (default: half as
                         large again)
      --outline COLOUR|none  the words' outline and soft shadow (default black)

      --preview FILE.png render only the first frame, with the same layout, and
                         save it as a picture; no menu is written (-o may
                         be left out)
  -j, --threads N        make the menu with N threads (default: every
                         processor this program may use); -j 1 renders on
                         one thread, the library's own default
      --aspect 16:9|4:3  the display aspect the menu declares in its stream
                         (default: none of its own, 4:3 with --dvd); --fit
                         keep uses it
  -q, --quiet            show no progress
      --progress json    report on standard error in JSON, one object a line:
                         percent, frame, frames, elapsed_s, eta_s while
                         rendering, then status, output and, on failure,
                         code and message (--progress text: the default)
  -v, --verbose          let FFmpeg print its own messages
      --demo FOLDER      make a background and four test clips in FOLDER and
                         render FOLDER/menu.mpg from them in a 2x2 grid
  -h, --help             show this help and exit
  -V, --version          show the version and exit

Progress goes to standard error: a bar on a terminal, otherwise a line at
each tenth. Ctrl-C stops the render and finishes a valid, shorter file; a
second Ctrl-C quits at once.

Exit status: 0 the menu was written; 1 something failed (the message names
the file and the library's error code); 2 the command line is wrong; 130
(143 for SIGTERM) stopped by Ctrl-C, the file is valid but shorter.

Debug trace: the library writes trace lines to standard error when the
registry value "wind" of the key SOFTWARE/Tamoline/Debug holds a byte that is
not zero. Here the registry is the folder /etc/tamoline/registry, or the one
named by TAMOLINE_REGISTRY; a key is a folder, a value a file:
  export TAMOLINE_REGISTRY=$HOME/.tamoline
  mkdir -p "$TAMOLINE_REGISTRY/SOFTWARE/Tamoline/Debug"
  printf '\001' > "$TAMOLINE_REGISTRY/SOFTWARE/Tamoline/Debug/wind"
Remove the file "wind" to switch the trace off again.

Examples:
  tamomakemenu -b back.png -o menu.mpg --grid 2x2 a.mp4 b.mp4 c.mp4 d.mp4
  tamomakemenu -b back.jpg -o menu.vob -s 720x480 -r 29.97 -t 30 \
      main.mpg@40,60,400x300 extra.mpg@480,60,200x152
  tamomakemenu -b back.png -o menu.vob --aspect 16:9 --grid 2x1 \
      film.mp4@754s trailer.mp4@loop
  tamomakemenu -b back.png --disc holiday --grid 2x2 --audio theme.flac \
      --labels-from-names beach.mp4 hills.mp4 party.mov boat.mp4
)";

}  // namespace

// The text goes out through operator<< and not as a printf format, so the single percent sign in
// "10 %" is right and must not be doubled. The stream is a parameter so that the caller decides
// where help goes, standard output or a string stream alike. A field width left set on the stream
// would apply to the whole text as one item, and is reset to 0 by the write.
void PrintHelp(std::ostream& out) { out << kHelp; }

// Prints one line, the program's name, a space and the version, so that a script can take the
// version as the second word. The name is written out here and again in the help text; a renamed
// program needs both changed.
void PrintVersion(std::ostream& out) {
    // The three parts are separate stream items, not literals joined by the compiler, which is why
    // the macro may also be a number. The "\n" ends the line without forcing a flush, unlike
    // std::endl; the stream's own buffering decides when the line appears.
    out << "tamomakemenu " << TAMOMAKEMENU_VERSION << "\n";
}

}  // namespace tamomakemenu
