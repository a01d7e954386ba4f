#include "cli/words/word_layout.h"

#include <algorithm>
#include <cstdlib>

#include "cli/layout/grid.h"
#include "cli/words/utf8_text.h"

namespace tamomakemenu {

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";

int RoundUpToEven(int value) { return (value + 1) / 2 * 2; }
int RoundDownTo4(int value) { return value / 4 * 4; }
// Room between a video and its label, and under a title.
int Gap(int size) { return std::max(2, size / 5); }
// Between the lines of one label or title.
int LineGap(int size) { return std::max(1, size / 8); }
// How small a line may shrink before it breaks or is cut.
int FloorSize(int size) { return std::max(10, size * 2 / 3); }

std::string Describe(const Rect& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.width) + "x" +
           std::to_string(rect.height);
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.width > 0 && b.width > 0 && a.left < b.left + b.width && b.left < a.left + a.width &&
           a.top < b.top + b.height && b.top < a.top + a.height;
}

Rect Union(const Rect& a, const Rect& b) {
    const int left = std::min(a.left, b.left);
    const int top = std::min(a.top, b.top);
    return Rect{left, top, std::max(a.left + a.width, b.left + b.width) - left,
                std::max(a.top + a.height, b.top + b.height) - top};
}

// Words fitted into a width: their lines, each line's ink, the size.
struct Fitted {
    std::vector<std::string> lines;
    std::vector<Size> inks;
    int size = 0;
    bool cut = false;

    int Height() const {
        int height = 0;
        for (const Size& ink : inks) height += ink.height;
        return height + static_cast<int>(inks.size() > 1 ? (inks.size() - 1) * LineGap(size) : 0);
    }
};

class Fitter {
public:
    Fitter(const MeasureLine& measure, int width) : m_measure(measure), m_width(width) {}

    Fitted Fit(const std::string& text, int size, bool twoLines) {
        Fitted fitted;
        fitted.size = Shrunk(text, size);
        if (Width(text, fitted.size) <= m_width) return Lines(fitted, {text});
        if (twoLines) {
            if (auto pair = Broken(text, fitted.size)) return Lines(fitted, *pair);
            const size_t first = LongestFitting(text, fitted.size, "");
            const std::string rest = Trimmed(text.substr(first));
            fitted.cut = true;
            return Lines(fitted, {Trimmed(text.substr(0, first)), Cut(rest, fitted.size)});
        }
        fitted.cut = true;
        return Lines(fitted, {Cut(text, fitted.size)});
    }

private:
    int Width(const std::string& text, int size) { return m_measure(text, size).width; }

    Fitted Lines(Fitted fitted, const std::vector<std::string>& lines) {
        for (const auto& line : lines) {
            if (line.empty()) continue;
            fitted.lines.push_back(line);
            fitted.inks.push_back(m_measure(line, fitted.size));
        }
        return fitted;
    }

    // The largest size down to the floor at which the text fits, or the floor.
    int Shrunk(const std::string& text, int size) {
        const int floor = FloorSize(size);
        int width = Width(text, size);
        while (width > m_width && size > floor) {
            const int estimate = static_cast<int>(static_cast<long long>(size) * m_width / std::max(1, width));
            size = std::max(floor, std::min(size - 1, estimate));
            width = Width(text, size);
        }
        return size;
    }

    // Two lines broken at a space, the one nearest the middle that fits.
    std::optional<std::vector<std::string>> Broken(const std::string& text, int size) {
        std::vector<size_t> spaces;
        for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 1)) spaces.push_back(at);
        const auto middle = static_cast<long long>(text.size() / 2);
        std::sort(spaces.begin(), spaces.end(), [&](size_t a, size_t b) {
            return std::llabs(static_cast<long long>(a) - middle) < std::llabs(static_cast<long long>(b) - middle);
        });
        if (spaces.size() > 8) spaces.resize(8);
        for (const size_t space : spaces) {
            const std::string first = Trimmed(text.substr(0, space));
            const std::string second = Trimmed(text.substr(space + 1));
            if (Width(first, size) <= m_width && Width(second, size) <= m_width) {
                return std::vector<std::string>{first, second};
            }
        }
        return std::nullopt;
    }

    // The bytes of the longest start of `text` (whole characters, at a space
    // where one lies in it) that fits with `suffix` after it.
    size_t LongestFitting(const std::string& text, int size, const std::string& suffix) {
        const std::vector<size_t> starts = CharacterStarts(text);
        size_t low = 0;
        size_t high = starts.size() - 1;
        while (low < high) {
            const size_t middle = (low + high + 1) / 2;
            if (Width(text.substr(0, starts[middle]) + suffix, size) <= m_width) low = middle;
            else high = middle - 1;
        }
        const size_t fits = starts[low];
        if (suffix.empty() && fits < text.size()) {
            const auto space = text.rfind(' ', fits);
            if (space != std::string::npos && space > 0) return space;
        }
        return fits;
    }

    std::string Cut(const std::string& text, int size) {
        return Trimmed(text.substr(0, LongestFitting(text, size, kEllipsis))) + kEllipsis;
    }

    const MeasureLine& m_measure;
    int m_width;
};

// Places the lines of `fitted` one under the other from `top`, each centred
// on `centre`; returns the bottom.
int Stack(const Fitted& fitted, int video, int centre, int top, std::vector<PlacedLine>& lines) {
    int y = top;
    for (size_t index = 0; index < fitted.lines.size(); ++index) {
        const Size ink = fitted.inks[index];
        lines.push_back(PlacedLine{fitted.lines[index], fitted.size, video, Rect{centre - ink.width / 2, y, ink.width, ink.height}});
        y += ink.height + LineGap(fitted.size);
    }
    return fitted.lines.empty() ? top : y - LineGap(fitted.size);
}

class Layout {
public:
    Layout(const Options& options, const MeasureLine& measure)
        : m_options(options), m_measure(measure), m_safe(TitleSafeArea(options.size)) {}

    WordLayout Run(const Placement& placement, const std::vector<std::optional<Ratio>>& aspects) {
        m_result.rects = placement.rects;
        const int titleBottom = PlaceTitle();
        if (!m_result.error.empty()) return m_result;
        if (m_options.grid) PlaceGrid(titleBottom, aspects);
        if (!m_result.error.empty()) return m_result;
        for (size_t index = 0; index < m_options.videos.size(); ++index) {
            if (m_options.videos[index].rect) PlaceUnderExplicit(index);
        }
        WarnOfOverlaps();
        return m_result;
    }

private:
    const WordOptions& Words() const { return m_options.words; }
    std::string Label(size_t video) const { return video < Words().labels.size() ? Words().labels[video] : ""; }

    // The title's bottom, with the gap under it; the area's top without one.
    int PlaceTitle() {
        const auto& title = Words().titleLines;
        if (title.empty()) return m_safe.top;
        const int size = TitleSize(m_options);
        Fitter fitter(m_measure, m_safe.width);
        int y = m_safe.top;
        for (size_t index = 0; index < title.size(); ++index) {
            const Fitted fitted = fitter.Fit(title[index], size, false);
            if (fitted.cut) {
                m_result.warnings.push_back("line " + std::to_string(index + 1) +
                                            " of the title is too wide for the title-safe area; it ends in an ellipsis");
            }
            // An empty line keeps its place.
            const int bottom = fitted.lines.empty() ? y + size / 2 : Stack(fitted, -1, m_safe.left + m_safe.width / 2, y, m_result.lines);
            y = bottom + LineGap(size);
        }
        const int bottom = RoundUpToEven(y - LineGap(size) + Gap(size));
        if (bottom >= m_safe.top + m_safe.height) {
            m_result.error = "--title: its " + std::to_string(title.size()) +
                             " lines do not fit the title-safe area's height; give fewer lines or a smaller --title-size";
        }
        return bottom;
    }

    Rect GridArea(int titleBottom) const {
        if (!m_options.margin) return Rect{m_safe.left, titleBottom, m_safe.width, m_safe.top + m_safe.height - titleBottom};
        const int margin = *m_options.margin;
        const int top = std::max(margin, titleBottom);
        return Rect{margin, top, m_options.size.width - 2 * margin, m_options.size.height - margin - top};
    }

    Rect FittedVideo(const Rect& place, const std::optional<Ratio>& aspect) const {
        if (m_options.fit == Fit::Stretch || !aspect) return place;
        return FitKeepingShape(place, *aspect, OutputPixelAspect(m_options.size, OutputDisplayAspect(m_options)));
    }

    void PlaceGrid(int titleBottom, const std::vector<std::optional<Ratio>>& aspects) {
        const Rect area = GridArea(titleBottom);
        const int between = m_options.margin ? *m_options.margin : GridMargin(m_options.size);
        const std::string gridText =
            std::to_string(m_options.grid->columns) + "x" + std::to_string(m_options.grid->rows);
        const auto cells = area.height > 0 ? GridLayout(Size{area.width, area.height}, *m_options.grid,
                                                        GridMargins{0, 0, between})
                                           : std::nullopt;
        if (!cells) {
            m_result.error = "--title leaves no room for the videos of --grid " + gridText +
                             "; give fewer title lines or a smaller --title-size";
            return;
        }
        // Every grid label fitted to its cell's width; the strip under each
        // video holds the tallest.
        std::vector<std::pair<size_t, Fitted>> labels;
        int strip = 0;
        Fitter fitter(m_measure, cells->front().width);
        for (size_t index = 0; index < m_options.videos.size(); ++index) {
            if (m_options.videos[index].rect || Label(index).empty()) continue;
            labels.emplace_back(index, Fit(fitter, index));
            strip = std::max(strip, labels.back().second.Height() + Gap(LabelSize(m_options)));
        }
        size_t next = 0;
        for (size_t index = 0; index < m_options.videos.size(); ++index) {
            if (m_options.videos[index].rect) continue;
            Rect cell = cells->at(next++);
            cell.left += area.left;
            cell.top += area.top;
            const Rect place{cell.left, cell.top, cell.width, RoundDownTo4(cell.height - strip)};
            if (place.height < 8) {
                m_result.error = "the labels leave no room for the videos in the cells of --grid " + gridText +
                                 "; give a smaller --text-size or fewer rows";
                return;
            }
            m_result.rects[index] = FittedVideo(place, index < aspects.size() ? aspects[index] : std::nullopt);
        }
        for (const auto& [index, fitted] : labels) {
            const Rect& video = m_result.rects[index];
            Stack(fitted, static_cast<int>(index), video.left + video.width / 2,
                  video.top + video.height + Gap(fitted.size), m_result.lines);
        }
    }

    Fitted Fit(Fitter& fitter, size_t index) {
        const Fitted fitted = fitter.Fit(Label(index), LabelSize(m_options), true);
        if (fitted.cut) {
            m_result.warnings.push_back("the label of video " + std::to_string(index + 1) +
                                        " is too long for its place; it ends in an ellipsis");
        }
        return fitted;
    }

    void PlaceUnderExplicit(size_t index) {
        if (Label(index).empty()) return;
        const Rect video = m_result.rects[index];
        Fitter fitter(m_measure, std::min(std::max(video.width, LabelSize(m_options) * 4), m_safe.width));
        const Fitted fitted = Fit(fitter, index);
        int widest = 0;
        for (const Size& ink : fitted.inks) widest = std::max(widest, ink.width);
        const int height = fitted.Height();
        const int gap = Gap(fitted.size);
        int top = video.top + video.height + gap;
        if (top + height > m_safe.top + m_safe.height) {
            top = std::max(m_safe.top, std::min(video.top + video.height, m_safe.top + m_safe.height) - gap - height);
            m_result.warnings.push_back("video " + std::to_string(index + 1) + " at " + Describe(video) +
                                        " leaves no room for its label under it inside the title-safe area; the label "
                                        "is drawn over the video's lower edge");
        }
        top = std::max(top, m_safe.top);
        const int half = widest / 2;
        const int centre = std::clamp(video.left + video.width / 2, m_safe.left + half,
                                      m_safe.left + m_safe.width - (widest - half));
        Stack(fitted, static_cast<int>(index), centre, top, m_result.lines);
    }

    std::string Owner(int video) const {
        return video < 0 ? "the title" : "the label of video " + std::to_string(video + 1);
    }

    void WarnOfOverlaps() {
        const auto& lines = m_result.lines;
        std::vector<std::string> said;
        const auto warn = [&](const std::string& warning) {
            if (std::find(said.begin(), said.end(), warning) == said.end()) said.push_back(warning);
        };
        for (size_t index = 0; index < lines.size(); ++index) {
            for (size_t video = 0; video < m_result.rects.size(); ++video) {
                if (static_cast<int>(video) == lines[index].video) continue;
                if (Overlap(lines[index].box, m_result.rects[video])) {
                    warn(Owner(lines[index].video) + " overlaps video " + std::to_string(video + 1));
                }
            }
            for (size_t other = index + 1; other < lines.size(); ++other) {
                if (lines[other].video != lines[index].video && Overlap(lines[index].box, lines[other].box)) {
                    warn(Owner(lines[index].video) + " overlaps " + Owner(lines[other].video));
                }
            }
        }
        m_result.warnings.insert(m_result.warnings.end(), said.begin(), said.end());
    }

    const Options& m_options;
    const MeasureLine& m_measure;
    Rect m_safe;
    WordLayout m_result;
};

}  // namespace

int LabelSize(const Options& options) {
    return options.words.size.value_or(std::max(12, options.size.height / 24));
}

int TitleSize(const Options& options) {
    return options.words.titleSize.value_or(LabelSize(options) * 3 / 2);
}

WordLayout LayOutWords(const Options& options, const Placement& placement,
                       const std::vector<std::optional<Ratio>>& videoAspects, const MeasureLine& measure) {
    return Layout(options, measure).Run(placement, videoAspects);
}

Rect ButtonArea(const WordLayout& layout, size_t video) {
    Rect area = layout.rects.at(video);
    for (const PlacedLine& line : layout.lines) {
        if (line.video == static_cast<int>(video)) area = Union(area, line.box);
    }
    return area;
}

}  // namespace tamomakemenu
