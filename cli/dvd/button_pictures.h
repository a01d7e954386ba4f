// The highlight and select pictures of the menu's buttons, and the spumux
// XML beside them, each written under a temporary name and renamed into
// place with the menu.
#pragma once

#include <ostream>
#include <vector>

#include "cli/dvd/buttons.h"
#include "cli/options.h"
#include "cli/run/output_checks.h"
#include "cli/layout/rect.h"
#include "cli/run/run_folder.h"
#include "cli/run/staged_file.h"
#include "cli/words/menu_words.h"

namespace tamomakemenu {

class ButtonFiles {
public:
    // For options.buttons, the XML's name.
    explicit ButtonFiles(const Options& options);
    ButtonFiles(const ButtonFiles&) = delete;
    ButtonFiles& operator=(const ButtonFiles&) = delete;

    // The names written, for the checks before rendering.
    std::vector<WrittenName> Written() const;
    // After the checks: makes the run's folders. Returns the exit status,
    // after a message on `report` when one cannot be made.
    int Prepare(RunFolders& folders, std::ostream& report);
    // Before the render: creates the temporary files, so that a folder that
    // cannot be written is found before the menu is made. Returns the exit
    // status, after a message on `report` when it fails.
    int Reserve(std::ostream& report);
    // Writes the XML and its two pictures to their temporary files: the
    // rectangles' outlines in one colour each, transparent elsewhere (two of
    // spumux's four colours). With `words`, the rectangles hold the labels
    // too, and --highlight text draws the labels' letters in those colours,
    // hard-edged, in place of (or with, for both) the outlines; a button
    // without letters keeps its outline. The buttons' neighbours are found
    // from the videos' places.
    int Write(const std::vector<Rect>& rects, std::ostream& report, MenuWords* words = nullptr);
    // Renames the three into place.
    int Commit(std::ostream& report);

private:
    int Failed(const std::string& what, std::ostream& report) const;

    const Options& m_options;
    ButtonPictures m_names;  // as the XML refers to them
    StagedFile m_xml;
    StagedFile m_highlight;
    StagedFile m_select;
};

}  // namespace tamomakemenu
