/* Draws words with the cross-built libass under Wine, as the tool does: the
 * fonts of a folder (the package's DejaVu Sans) loaded into libass, the
 * system's fonts through DirectWrite for what those lack. For English,
 * Arabic and Japanese text it checks that glyph pixels come out inside the
 * box the text was placed in, that no character was drawn as a missing
 * glyph, that HarfBuzz kerns, that Arabic letters join, and that the
 * Japanese characters are real glyphs (two in either order give different
 * pictures, which empty boxes would not).
 *
 *   text_render_host FONTS_FOLDER
 *
 * Prints one line per check and "text: ok" at the end; exit status 0 when
 * every check held. */
#include <ass/ass.h>

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kWidth = 720, kHeight = 576, kFontSize = 48, kCentreX = 360, kCentreY = 288 };

/* What libass said: how many characters no font had while drawing, and
 * whether it loaded DejaVu Sans from the folder it was given. */
static int missing_glyphs, folder_font_loaded;

static void on_message(int level, const char *format, va_list arguments, void *unused)
{
    char line[1024];
    (void)unused;
    vsnprintf(line, sizeof line, format, arguments);
    /* "Glyph ... not found, selecting one more font" is a fallback beginning;
     * these two say it found none. */
    char lower[sizeof line];
    for (size_t i = 0; i < sizeof line; ++i)
        lower[i] = (char)tolower((unsigned char)line[i]);
    if (strstr(lower, "not found in font") || strstr(lower, "failed to find any fallback"))
        ++missing_glyphs;
    if (strstr(line, "Loading font file") && strstr(line, "DejaVuSans.ttf"))
        folder_font_loaded = 1;
    /* The font choices say which font drew what (level 4 and below). */
    if (level <= 4 && strncmp(line, "fontselect:", 11) == 0)
        printf("libass: %s\n", line);
}

/* One drawn picture: the glyphs' coverage, the largest value of any image
 * at each pixel. */
typedef struct {
    unsigned char coverage[kHeight][kWidth];
    int left, top, right, bottom; /* the box of every covered pixel, right and bottom past it */
    long covered;                 /* pixels with any coverage */
} Picture;

static void add_image(Picture *picture, const ASS_Image *image)
{
    for (int y = 0; y < image->h; ++y) {
        for (int x = 0; x < image->w; ++x) {
            int px = image->dst_x + x, py = image->dst_y + y;
            unsigned char value = image->bitmap[y * image->stride + x];
            if (value == 0 || px < 0 || py < 0 || px >= kWidth || py >= kHeight)
                continue;
            if (picture->coverage[py][px] < value)
                picture->coverage[py][px] = value;
        }
    }
}

static void measure(Picture *picture)
{
    picture->left = kWidth, picture->top = kHeight, picture->right = 0, picture->bottom = 0;
    picture->covered = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (picture->coverage[y][x] == 0)
                continue;
            ++picture->covered;
            if (x < picture->left) picture->left = x;
            if (y < picture->top) picture->top = y;
            if (x + 1 > picture->right) picture->right = x + 1;
            if (y + 1 > picture->bottom) picture->bottom = y + 1;
        }
    }
}

/* Draws TEXT (UTF-8, libass's own markup) centred on the middle of the frame
 * in DejaVu Sans, white, without outline or shadow. Returns 0 when libass
 * gave no picture. */
static int draw(ASS_Library *library, ASS_Renderer *renderer, const char *text, Picture *picture)
{
    static const char header[] =
        "[Script Info]\nScriptType: v4.00+\nPlayResX: 720\nPlayResY: 576\nWrapStyle: 2\nKerning: yes\n\n"
        "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
        "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, "
        "Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
        "Style: Words,DejaVu Sans,48,&H00FFFFFF,&H00FFFFFF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,0,0,"
        "5,0,0,0,1\n\n"
        "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
        "Dialogue: 0,0:00:00.00,0:00:01.00,Words,,0,0,0,,{\\pos(360,288)}";
    char script[4096];
    int length = snprintf(script, sizeof script, "%s%s\n", header, text);
    ASS_Track *track = ass_read_memory(library, script, (size_t)length, "UTF-8");
    if (!track)
        return 0;
    memset(picture, 0, sizeof *picture);
    int changed = 0, images = 0;
    for (ASS_Image *image = ass_render_frame(renderer, track, 500, &changed); image; image = image->next) {
        add_image(picture, image);
        ++images;
    }
    ass_free_track(track);
    measure(picture);
    return images > 0;
}

static int failures;

static void check(int holds, const char *what, ...)
{
    va_list arguments;
    va_start(arguments, what);
    printf("%s: ", holds ? "ok" : "FAIL");
    vprintf(what, arguments);
    printf("\n");
    va_end(arguments);
    if (!holds)
        ++failures;
}

/* Text drawn centred at (360, 288): glyph pixels, all within the line's box
 * around that point, at least a glyph's height tall, as wide as CHARACTERS
 * glyphs of at least a third of the size each, and no glyph missing. */
static void check_drawn(ASS_Library *library, ASS_Renderer *renderer, const char *name, const char *text,
                        int characters, Picture *picture)
{
    missing_glyphs = 0;
    int drawn = draw(library, renderer, text, picture);
    check(drawn && picture->covered > 0, "%s: glyph pixels come out (%ld)", name, picture->covered);
    int half_line = kFontSize * 3 / 2;
    check(picture->top >= kCentreY - half_line && picture->bottom <= kCentreY + half_line &&
              picture->left >= 0 && picture->right <= kWidth,
          "%s: inside the line's box (%d,%d)-(%d,%d)", name, picture->left, picture->top, picture->right,
          picture->bottom);
    check(picture->bottom - picture->top >= kFontSize / 3 &&
              picture->right - picture->left >= characters * kFontSize / 3,
          "%s: as large as its %d characters (%dx%d)", name, characters, picture->right - picture->left,
          picture->bottom - picture->top);
    int middle = (picture->left + picture->right) / 2;
    check(abs(middle - kCentreX) <= kFontSize / 2, "%s: centred on %d (%d)", name, kCentreX, middle);
    check(missing_glyphs == 0, "%s: every character had a glyph (%d missing)%s", name, missing_glyphs,
          missing_glyphs ? "; Wine's DirectWrite takes Chinese and Japanese from Noto Sans CJK (fonts-noto-cjk)"
                         : "");
}

static int same_picture(const Picture *one, const Picture *other)
{
    return memcmp(one->coverage, other->coverage, sizeof one->coverage) == 0;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: text_render_host FONTS_FOLDER\n");
        return 2;
    }
    setvbuf(stdout, NULL, _IONBF, 0);
    int directwrite = 0;
    ASS_DefaultFontProvider *providers = NULL;
    size_t provider_count = 0;
    ass_get_available_font_providers(NULL, &providers, &provider_count);
    for (size_t i = 0; i < provider_count; ++i)
        directwrite |= providers[i] == ASS_FONTPROVIDER_DIRECTWRITE;
    free(providers);
    check(directwrite, "libass has DirectWrite as a font provider");

    ASS_Library *library = ass_library_init();
    ASS_Renderer *renderer = library ? ass_renderer_init(library) : NULL;
    if (!renderer) {
        printf("FAIL: libass did not start\n");
        return 1;
    }
    ass_set_message_cb(library, on_message, NULL);
    ass_set_fonts_dir(library, argv[1]);
    ass_set_frame_size(renderer, kWidth, kHeight);
    ass_set_shaper(renderer, ASS_SHAPING_COMPLEX);
    ass_set_fonts(renderer, NULL, "DejaVu Sans", ASS_FONTPROVIDER_DIRECTWRITE, NULL, 1);
    check(folder_font_loaded, "DejaVu Sans loaded from %s", argv[1]);

    static Picture picture, other;
    check_drawn(library, renderer, "English", "Holiday Menu", 12, &picture);

    /* HarfBuzz's own work: shaped by it, kerning pairs sit closer than
     * FriBidi's simple shaping sets them. */
    const char *kerning_pairs = "AVAVAV Tyo";
    check_drawn(library, renderer, "Kerning pairs", kerning_pairs, 10, &picture);
    ass_set_shaper(renderer, ASS_SHAPING_SIMPLE);
    int unshaped = draw(library, renderer, kerning_pairs, &other);
    ass_set_shaper(renderer, ASS_SHAPING_COMPLEX);
    check(unshaped && picture.right - picture.left < other.right - other.left,
          "Kerning pairs: closer shaped than unshaped (%d < %d)", picture.right - picture.left,
          other.right - other.left);

    /* "Marhaban" joined, and its letters kept apart by zero-width
     * non-joiners: joined, the word is narrower than its isolated forms. */
    const char *arabic = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7";
    const char *arabic_apart = "\xd9\x85\xe2\x80\x8c\xd8\xb1\xe2\x80\x8c\xd8\xad\xe2\x80\x8c\xd8\xa8\xe2\x80\x8c"
                               "\xd8\xa7";
    check_drawn(library, renderer, "Arabic", arabic, 5, &picture);
    check_drawn(library, renderer, "Arabic apart", arabic_apart, 5, &other);
    check(picture.right - picture.left < other.right - other.left,
          "Arabic: joined letters are narrower than apart (%d < %d)", picture.right - picture.left,
          other.right - other.left);

    /* "Nihon" and "hon-nichi": the same two characters in either order. */
    check_drawn(library, renderer, "Japanese", "\xe6\x97\xa5\xe6\x9c\xac", 2, &picture);
    check_drawn(library, renderer, "Japanese reversed", "\xe6\x9c\xac\xe6\x97\xa5", 2, &other);
    check(!same_picture(&picture, &other), "Japanese: two characters in either order differ (real glyphs)");
    /* Kana fall back on their own: "nihon" in hiragana, "menyu" in katakana. */
    check_drawn(library, renderer, "Japanese kana", "\xe3\x81\xab\xe3\x81\xbb\xe3\x82\x93 "
                "\xe3\x83\xa1\xe3\x83\x8b\xe3\x83\xa5\xe3\x83\xbc", 8, &picture);

    ass_renderer_done(renderer);
    ass_library_done(library);
    printf("%s\n", failures ? "text: failed" : "text: ok");
    return failures ? 1 : 0;
}
