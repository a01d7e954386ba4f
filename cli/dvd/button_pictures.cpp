/*
 * Produces the three files that describe a menu's buttons: a highlight picture, a select picture
 * and the XML that goes with them. Each is a staged file: Write fills the paths the staged files
 * give it, and Commit then puts the results under their final names. Prepare, Reserve, Write and
 * Commit each return an exit status, and the failures they handle are reported through Failed.
 */
#include "cli/dvd/button_pictures.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "cli/exit_status.h"
#include "cli/file_path.h"
#include "cli/run/resource_shortage.h"
#include "cli/media/media_writer.h"

namespace tamomakemenu {

namespace {

// How thick an outline is, inside the button's rectangle.
constexpr int kOutline = 4;

// The outlines of the rectangles `framed` marks.
std::vector<uint8_t> Outlines(const Size& picture, const std::vector<Rect>& rects, const std::vector<bool>& framed,
                              const Colour& colour) {
    // Four zero bytes a pixel: whatever is not painted stays fully transparent.
    std::vector<uint8_t> rgba(static_cast<size_t>(picture.width) * picture.height * 4, 0);
    // Works on rows from the top, four bytes a pixel: in a picture 720 wide, (10, 2) starts at
    // byte (2 * 720 + 10) * 4 = 5800. The rectangles must lie inside the picture, since the index
    // comes straight from x and y.
    const auto paint = [&](int x, int y) {
        uint8_t* pixel = &rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
        pixel[0] = static_cast<uint8_t>(colour.red);
        pixel[1] = static_cast<uint8_t>(colour.green);
        pixel[2] = static_cast<uint8_t>(colour.blue);
        pixel[3] = 255;
    };
    for (size_t index = 0; index < rects.size(); ++index) {
        if (!framed[index]) continue;
        const Rect& rect = rects[index];
        // Thinned for small buttons so that opposite edges never overlap: one of 100x6 gets min(4,
        // 50, 3) = 3 and is filled whole, while a side of one pixel gives 0 and paints nothing.
        const int thickness = std::min({kOutline, rect.width / 2, rect.height / 2});
        for (int y = rect.top; y < rect.top + rect.height; ++y) {
            for (int x = rect.left; x < rect.left + rect.width; ++x) {
                const bool edge = x < rect.left + thickness || x >= rect.left + rect.width - thickness ||
                                  y < rect.top + thickness || y >= rect.top + rect.height - thickness;
                if (edge) paint(x, y);
            }
        }
    }
    return rgba;
}

}  // namespace

// The two pictures take their names from `m_names`, so the class must declare it before them:
// members are initialised in the order of declaration.
ButtonFiles::ButtonFiles(const Options& options)
    : m_options(options),
      m_names(PicturesBeside(options.buttons)),
      m_xml(options.buttons, "buttons.xml"),
      m_highlight(m_names.highlight, "buttons-highlight.png"),
      m_select(m_names.select, "buttons-select.png") {}

std::vector<WrittenName> ButtonFiles::Written() const {
    const std::string hint = "choose another name for --buttons";
    std::vector<WrittenName> written;
    for (const StagedFile* file : {&m_xml, &m_highlight, &m_select}) {
        written.push_back({file == &m_xml ? "the buttons' XML" : "the buttons' picture", file->Name(), hint});
    }
    return written;
}

// Stops at the first file that fails. Only a std::system_error becomes a report and a status;
// other exceptions pass to the caller.
int ButtonFiles::Prepare(RunFolders& folders, std::ostream& report) {
    for (StagedFile* file : {&m_xml, &m_highlight, &m_select}) {
        try {
            file->Prepare(folders);
        } catch (const std::system_error& error) {
            return Failed("'" + file->Name() + "': " + CannotCreate(error.code()), report);
        }
    }
    return kExitSuccess;
}

// Returns the failing status itself, so that a caller can report and return in one statement.
int ButtonFiles::Failed(const std::string& what, std::ostream& report) const {
    report << "tamomakemenu: buttons '" << m_options.buttons << "': " << what << std::endl;
    return kExitFailure;
}

int ButtonFiles::Reserve(std::ostream& report) {
    for (StagedFile* file : {&m_xml, &m_highlight, &m_select}) {
        std::error_code error;
        file->Reserve(error);
        if (error) {
            return Failed("'" + file->ShownTemporary() + "' cannot be created; check that its folder exists and can be "
                          "written (" + error.message() + ")",
                          report);
        }
    }
    return kExitSuccess;
}

// `words` may be null: every button then gets a frame, no letters are painted and the XML is given
// no label rectangles.
int ButtonFiles::Write(const std::vector<Rect>& rects, std::ostream& report, MenuWords* words) {
    const Size& size = m_options.size;
    // A button without letters to recolour keeps its frame.
    std::vector<bool> framed(rects.size(), true);
    if (words && m_options.highlightLook == HighlightLook::Text) {
        for (size_t index = 0; index < rects.size(); ++index) framed[index] = !words->HasLetters(index);
    }
    // A look that is neither Text nor Frame gets both, the outline of every button and its
    // letters.
    const bool letters = words && m_options.highlightLook != HighlightLook::Frame;
    // Both pictures come from the same shapes and differ only in colour.
    const auto picture = [&](const Colour& colour) {
        std::vector<uint8_t> rgba = Outlines(size, rects, framed, colour);
        if (letters) words->PaintLabelShapes(colour, rgba);
        return rgba;
    };
    try {
        WriteRgbaPng(size.width, size.height, picture(m_options.highlight), m_highlight.WritePath());
        WriteRgbaPng(size.width, size.height, picture(m_options.select), m_select.WritePath());
        std::ofstream xml(FilePath(m_xml.WritePath()), std::ios::binary | std::ios::trunc);
        xml << SpumuxXml(rects, m_names, size, words ? words->Layout().rects : std::vector<Rect>());
        // Closed before the test, because buffered text may fail to reach the disk only at this
        // point.
        xml.close();
        if (!xml) throw std::runtime_error("the file cannot be written");
    } catch (const std::exception& error) {
        return Failed(m_highlight.Shown(m_xml.Shown(error.what())), report);
    }
    return kExitSuccess;
}

int ButtonFiles::Commit(std::ostream& report) {
    // The XML goes last: it is made with the pictures' names, so it is put in place only once both
    // pictures are.
    for (StagedFile* file : {&m_highlight, &m_select, &m_xml}) {
        std::error_code error;
        file->Commit(error);
        if (error) return Failed("'" + file->Name() + "' cannot be put in place (" + error.message() + ")", report);
    }
    return kExitSuccess;
}

}  // namespace tamomakemenu
