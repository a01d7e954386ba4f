/*
 * Builds dvdauthor's control file as text, and the command that runs dvdauthor on it. Menu and
 * titles steer each other through two registers: a title's end stores its button in one and calls
 * the menu, whose first commands read it back, while with play-all the other names the title to
 * jump to next. Titles are numbered by their place in the vector, so buttons, jumps and title sets
 * must keep that one order.
 */
#include "cli/disc/authoring_xml.h"

#include <sstream>

#include "cli/dvd/buttons.h"

namespace tamomakemenu {

namespace {

std::string Video(DvdStandard standard, const Ratio& aspect) {
    const std::string format = standard == DvdStandard::Pal ? "pal" : "ntsc";
    // Every shape that does not equal 16:9 is declared 4:3.
    if (aspect == Ratio{16, 9}) return "<video format=\"" + format + "\" aspect=\"16:9\" widescreen=\"nopanscan\"/>";
    return "<video format=\"" + format + "\" aspect=\"4:3\"/>";
}

// The menu's first commands with play-all: the title the register names,
// the register set to the one after it (0 after the last).
std::string PlayAllCommands(size_t titles) {
    const std::string reg = kPlayAllRegister;
    std::string commands;
    for (size_t index = 0; index < titles; ++index) {
        const std::string number = std::to_string(index + 1);
        // The register moves on before the jump, which leaves the command list. Two titles give
        // "g1 eq 1: g1 = 2, jump title 1" and "g1 eq 2: g1 = 0, jump title 2"; at 0 no test
        // matches and the menu shows.
        const size_t next = index + 1 < titles ? index + 2 : 0;
        commands += "if (" + reg + " eq " + number + ") { " + reg + " = " + std::to_string(next) + "; jump title " +
                    number + "; } ";
    }
    return commands;
}

std::string ChaptersAttribute(const AuthoredTitle& title) {
    return title.chapters.empty() ? "" : " chapters=\"" + title.chapters + "\"";
}

}  // namespace

std::string DvdauthorCommand(DvdStandard standard) {
    // The separators let dvdauthor run even when the removal fails because there is no VIDEO_TS
    // yet.
    const std::string format = standard == DvdStandard::Pal ? "PAL" : "NTSC";
    // dvdauthor adds title sets to a VIDEO_TS that is there: it goes first.
#ifdef _WIN32
    // In cmd, with the package's bin folder (dvdauthor.exe) on PATH.
    return "rmdir /s /q VIDEO_TS & set VIDEO_FORMAT=" + format + "& dvdauthor -x dvdauthor.xml";
#else
    return "rm -r VIDEO_TS; VIDEO_FORMAT=" + format + " dvdauthor -x dvdauthor.xml";
#endif
}

std::string DvdauthorXml(const std::string& menuVob, DvdStandard standard, const std::vector<AuthoredTitle>& titles,
                         bool playAll) {
    const std::string reg = kButtonRegister;
    const std::string firstPlay = playAll ? std::string(kPlayAllRegister) + " = 1; jump menu 1;" : "jump menu 1;";
    std::ostringstream xml;
    // The command stands inside an XML comment, so it must not contain two hyphens in a row. In
    // the pre block, play-all comes first, so a waiting title plays before a button is selected.
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!-- Made by tamomakemenu. To change the disc, edit this file and run in its folder:\n"
        << "     " << DvdauthorCommand(standard) << " -->\n"
        << "<dvdauthor dest=\".\">\n"
        << "  <vmgm>\n"
        << "    <fpc>" << firstPlay << "</fpc>\n"
        << "    <menus>\n"
        << "      " << Video(standard, Ratio{4, 3}) << "\n"
        << "      <pgc entry=\"title\">\n"
        << "        <pre>" << (playAll ? PlayAllCommands(titles.size()) : "") << "if (" << reg << " gt 0) button = "
        << reg << ";</pre>\n"
        << "        <vob file=\"" << EscapedForXml(menuVob) << "\"/>\n";
    for (size_t index = 0; index < titles.size(); ++index) {
        const std::string number = std::to_string(index + 1);
        xml << "        <button name=\"" << number << "\">jump title " << number << ";</button>\n";
    }
    // Jumping to the cell repeats the menu without running its pre commands again, which would
    // reset the viewer's selection.
    xml << "        <post>jump cell 1;</post>\n"
        << "      </pgc>\n"
        << "    </menus>\n"
        << "  </vmgm>\n";
    // Title 3 stores 3072, which selects button 3.
    for (size_t index = 0; index < titles.size(); ++index) {
        xml << "  <titleset>\n"
            << "    <titles>\n"
            << "      " << Video(standard, titles[index].displayAspect) << "\n"
            << "      <pgc>\n"
            << "        <vob file=\"" << EscapedForXml(titles[index].vob) << "\"" << ChaptersAttribute(titles[index])
            << "/>\n"
            << "        <post>" << reg << " = " << (index + 1) * 1024 << "; call vmgm menu 1;</post>\n"
            << "      </pgc>\n"
            << "    </titles>\n"
            << "  </titleset>\n";
    }
    xml << "</dvdauthor>\n";
    return xml.str();
}

}  // namespace tamomakemenu
