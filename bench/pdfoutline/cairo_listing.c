// (a) of the PDF writer choice: cairo's PDF surface with pango shaping, outline and title
// from cairo itself. cairo_listing PAGES OUT.pdf
#include "pagetext.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <stdlib.h>

int main(int argc, char **argv)
{
    const int pages = argc > 1 ? atoi(argv[1]) : 3000;
    const char *out = argc > 2 ? argv[2] : "cairo.pdf";
    // Cairo's PDF units are points. The last of 66 lines starts at 28.35 + 65 * 11.25 = 759.6,
    // still inside the page height.
    const double width = 595.28, height = 841.89, margin = 28.35, lineHeight = 11.25;
    cairo_surface_t *surface = cairo_pdf_surface_create(out, width, height);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "販売管理.vbp");
    cairo_t *cr = cairo_create(surface);
    PangoLayout *layout = pango_cairo_create_layout(cr);
    PangoFontDescription *font = pango_font_description_from_string("IPAGothic 9");
    pango_layout_set_font_description(layout, font);
    char text[256];
    // Outline id of the latest form entry, the parent of the procedure entries. Page 0 passes both
    // modulo tests, so it is set before its first use.
    int member = 0;
    for (int page = 0; page < pages; ++page) {
        if (page % kSectionPages == 0) {
            char name[64], link[64];
            // Link pages count from 1 while the loop counts from 0: page 30 links to "page=31" and
            // opens form 1 with procedure 10 beneath it.
            snprintf(link, sizeof link, "page=%d pos=[%g %g]", page + 1, margin, margin);
            if (page % (kSectionPages * 10) == 0) {
                snprintf(name, sizeof name, "frm受注%d.frm", page / (kSectionPages * 10));
                member = cairo_pdf_surface_add_outline(surface, CAIRO_PDF_OUTLINE_ROOT, name,
                                                       link, 0);
            }
            snprintf(name, sizeof name, "cmd登録%d_Click", page / kSectionPages);
            cairo_pdf_surface_add_outline(surface, member, name, link, 0);
        }
        for (int line = 0; line < kLinesPerPage; ++line) {
            pageLine(text, sizeof text, page, line);
            pango_layout_set_text(layout, text, -1);
            // Pango places the layout's top left corner here, not its baseline, so no font height
            // is added.
            cairo_move_to(cr, margin, margin + line * lineHeight);
            pango_cairo_show_layout(cr, layout);
        }
        cairo_show_page(cr);
    }
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    // Finishing writes out what is left of the PDF, so the status is read only afterwards, to
    // include errors from that step, and before destroy gives up the surface.
    cairo_surface_finish(surface);
    const int status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS ? 0 : 1;
}
