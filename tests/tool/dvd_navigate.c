/* Plays an authored DVD folder the way a player does, through libdvdnav,
 * and says what happened on standard output, one fact a line:
 *
 *   menu-video ASPECT DENY the menu's display aspect code (0: 4:3, 3: 16:9)
 *                          and what it denies (bit 0: letterbox, bit 1:
 *                          pan-scan), once
 *   menu-start CELL        a menu cell began (again, when the menu loops)
 *   menu-still SECONDS     the menu stopped on a still (255: for ever)
 *   button N X0 X1 Y0 Y1   button N's area as the highlight holds it
 *   colours N SELECT ACTION
 *                          button N's colours and contrasts when selected
 *                          and when activated, as eight hexadecimal digits
 *                          each: the colours' indices into the palette for
 *                          the pixel values 3, 2, 1 and 0, then their
 *                          contrasts (0: transparent, f: opaque)
 *   palette Y0CR0CB0 ...   the menu's sixteen subpicture colours, as six
 *                          hexadecimal digits each, Y Cr Cb
 *   activated N            button N was activated
 *   title T                playback reached title T (again for each title
 *                          that follows without the menu between)
 *   returned N             (with "back") after the title, the menu came back
 *                          with button N highlighted
 *   parts T N              at the end: title T has N chapters
 *
 * Usage: dvd_navigate DVD_FOLDER|IMAGE BUTTON [back]
 * BUTTON 0 presses none: the disc plays as its first play leads it.
 * Once a menu cell has begun twice (the menu came round again), the button
 * is activated; the program ends when a title plays (with "back": when the
 * menu has come back after it), at the DVD's end, or after a bounded number
 * of blocks. Exit status 0 when a title was reached (and, with "back", the
 * menu came back). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <dvdnav/dvdnav.h>

enum { kMostBlocks = 200000 };

/* The colours of the subpictures, as the last change of them gave them. */
static uint32_t g_palette[16];

static void PrintButtons(pci_t* pci) {
    for (int index = 0; index < pci->hli.hl_gi.btn_ns && index < 36; ++index) {
        const btni_t* button = &pci->hli.btnit[index];
        printf("button %d %u %u %u %u\n", index + 1, button->x_start, button->x_end, button->y_start, button->y_end);
        if (button->btn_coln > 0) {
            const uint32_t selected = pci->hli.btn_colit.btn_coli[button->btn_coln - 1][0];
            const uint32_t activated = pci->hli.btn_colit.btn_coli[button->btn_coln - 1][1];
            printf("colours %d %08x %08x\n", index + 1, (unsigned)selected, (unsigned)activated);
        }
    }
    printf("palette");
    for (int index = 0; index < 16; ++index) printf(" %06x", (unsigned)(g_palette[index] & 0xffffff));
    printf("\n");
}

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 4 && strcmp(argv[3], "back") == 0)) {
        fprintf(stderr, "usage: dvd_navigate DVD_FOLDER BUTTON [back]\n");
        return 2;
    }
    const int wanted = atoi(argv[2]);
    const int back = argc == 4;
    dvdnav_t* nav = NULL;
    if (dvdnav_open(&nav, argv[1]) != DVDNAV_STATUS_OK) {
        fprintf(stderr, "dvd_navigate: cannot open %s\n", argv[1]);
        return 1;
    }
    uint8_t block[DVD_VIDEO_LB_LEN];
    int menuStarts = 0, activated = 0, shown = 0, title = 0, returned = 0;
    for (int count = 0; count < kMostBlocks && (title == 0 || (back && returned != 1)); ++count) {
        int event = 0, length = 0;
        if (dvdnav_get_next_block(nav, block, &event, &length) != DVDNAV_STATUS_OK) {
            fprintf(stderr, "dvd_navigate: %s\n", dvdnav_err_to_string(nav));
            break;
        }
        if (event == DVDNAV_STOP) break;
        if (event == DVDNAV_WAIT) dvdnav_wait_skip(nav);
        if (event == DVDNAV_SPU_CLUT_CHANGE) memcpy(g_palette, block, sizeof g_palette);
        if (event == DVDNAV_STILL_FRAME) {
            const dvdnav_still_event_t* still = (const dvdnav_still_event_t*)block;
            if (dvdnav_is_domain_vtsm(nav) || dvdnav_is_domain_vmgm(nav)) printf("menu-still %d\n", still->length);
            dvdnav_still_skip(nav);
            /* A still for ever ends nothing on its own: a player waits. */
            if (still->length == 0xff) break;
        }
        if (event == DVDNAV_CELL_CHANGE) {
            const dvdnav_cell_change_event_t* cell = (const dvdnav_cell_change_event_t*)block;
            int32_t titleNumber = 0, part = 0;
            dvdnav_current_title_info(nav, &titleNumber, &part);
            if (dvdnav_is_domain_vts(nav) && titleNumber > 0) {
                if (titleNumber != title) printf("title %d\n", titleNumber);
                title = titleNumber;
            } else if (title != 0) {
                /* Back from the title: the highlight is read at the menu's
                 * first navigation packet. */
                returned = -1;
            } else if (dvdnav_is_domain_vtsm(nav) || dvdnav_is_domain_vmgm(nav)) {
                if (menuStarts == 0) {
                    printf("menu-video %u %u\n", dvdnav_get_video_aspect(nav),
                           dvdnav_get_video_scale_permission(nav));
                }
                ++menuStarts;
                printf("menu-start %d\n", cell->cellN);
            }
        }
        if (event == DVDNAV_NAV_PACKET && returned == -1) {
            int32_t button = 0;
            dvdnav_get_current_highlight(nav, &button);
            printf("returned %d\n", button);
            returned = 1;
        }
        if (event == DVDNAV_NAV_PACKET && !activated && menuStarts >= 2) {
            pci_t* pci = dvdnav_get_current_nav_pci(nav);
            if (pci != NULL && pci->hli.hl_gi.btn_ns > 0) {
                if (!shown) PrintButtons(pci);
                shown = 1;
                if (dvdnav_button_select_and_activate(nav, pci, wanted) == DVDNAV_STATUS_OK) {
                    activated = 1;
                    printf("activated %d\n", wanted);
                }
            }
        }
    }
    int32_t titles = 0;
    if (dvdnav_get_number_of_titles(nav, &titles) == DVDNAV_STATUS_OK) {
        for (int32_t number = 1; number <= titles; ++number) {
            int32_t parts = 0;
            if (dvdnav_get_number_of_parts(nav, number, &parts) == DVDNAV_STATUS_OK) printf("parts %d %d\n", number, parts);
        }
    }
    dvdnav_close(nav);
    return title > 0 && (!back || returned == 1) ? 0 : 1;
}
