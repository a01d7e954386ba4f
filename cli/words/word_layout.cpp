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

// Words fitted into a width: their lines, each line's ink and how far its
// top rises above the line's baseline, the size.
struct Fitted {
    std::vector<std::string> lines;
    std::vector<Size> inks;
    std::vector<int> rises;
    int size = 0;
    bool cut = false;

    // Between one line's baseline and the next; a title's empty lines keep
    // the same.
    int Pitch() const { return size + LineGap(size); }
    // From the top of the first line's ink down to its baseline.
    int Above() const { return rises.empty() ? 0 : rises.front(); }
    // From the first line's baseline down to the bottom of the lowest ink.
    int Below() const {
        int below = 0;
        for (size_t index = 0; index < inks.size(); ++index) {
            below = std::max(below, static_cast<int>(index) * Pitch() + inks[index].height - rises[index]);
        }
        return below;
    }
    int Height() const { return Above() + Below(); }
    int Widest() const {
        int widest = 0;
        for (const Size& ink : inks) widest = std::max(widest, ink.width);
        return widest;
    }
};

class Fitter {
public:
    Fitter(const MeasureLine& measure, const MeasureRise& rise, int width)
        : m_measure(measure), m_rise(rise), m_width(width) {}

    Fitted Fit(const std::string& text, int size, bool twoLines) {
        Fitted fitted;
        fitted.size = Shrunk(text, size);
        if (Width(text, fitted.size) <= m_width) return Lines(fitted, {text});
        if (twoLines) {
            if (auto pair = Broken(text, fitted.size)) return Lines(fitted, *pair);
            const size_t first = LongestFitting(text, fitted.size, "");
            const std::string rest = Trimmed(text.substr(first));
            // Text written without spaces breaks between its letters, and
            // what follows the break is cut only if it is still too wide.
            if (Width(rest, fitted.size) <= m_width) return Lines(fitted, {Trimmed(text.substr(0, first)), rest});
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
            const Size ink = m_measure(line, fitted.size);
            fitted.lines.push_back(line);
            fitted.inks.push_back(ink);
            // Without a measure of the rise, the ink stands on the baseline.
            fitted.rises.push_back(m_rise ? m_rise(line, fitted.size) : ink.height);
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

    // Cut at a space, unless that leaves less than half of what fits, so
    // that no word is left a letter or two long.
    std::string Cut(const std::string& text, int size) {
        size_t fits = LongestFitting(text, size, kEllipsis);
        const auto space = fits < text.size() ? text.rfind(' ', fits) : std::string::npos;
        if (space != std::string::npos && space > fits / 2) fits = space;
        return Trimmed(text.substr(0, fits)) + kEllipsis;
    }

    const MeasureLine& m_measure;
    const MeasureRise& m_rise;
    int m_width;
};

// Places the lines of `fitted` one under the other, the first on `baseline`,
// each centred on `centre`; returns the bottom of the lowest ink.
int Stack(const Fitted& fitted, int video, int centre, int baseline, std::vector<PlacedLine>& lines) {
    for (size_t index = 0; index < fitted.lines.size(); ++index) {
        const Size ink = fitted.inks[index];
        const int top = baseline + static_cast<int>(index) * fitted.Pitch() - fitted.rises[index];
        lines.push_back(PlacedLine{fitted.lines[index], fitted.size, video, Rect{centre - ink.width / 2, top, ink.width, ink.height}});
    }
    return baseline + fitted.Below();
}

// The centre of a line `width` wide nearest `wanted` that keeps it between
// `left` and `right`.
int CentreWithin(int wanted, int width, int left, int right) {
    const int half = width / 2;
    return std::clamp(wanted, left + half, std::max(left + half, right - (width - half)));
}

class Layout {
public:
    Layout(const Options& options, const MeasureLine& measure, const MeasureRise& rise)
        : m_options(options), m_measure(measure), m_rise(rise), m_safe(TitleSafeArea(options.size)) {}

    WordLayout Run(const Placement& placement, const std::vector<std::optional<Ratio>>& aspects) {
        m_result.rects = placement.rects;
        const int titleBottom = PlaceTitle();
        if (!m_result.error.empty()) return m_result;
        if (m_options.grid) PlaceGrid(titleBottom, aspects);
        for (size_t index = 0; index < m_options.videos.size() && m_result.error.empty(); ++index) {
            if (m_options.videos[index].rect) PlaceByExplicit(index);
        }
        if (!m_result.error.empty()) return m_result;
        WarnOutsideTheSafeArea();
        WarnOfOverlaps();
        return m_result;
    }

private:
    const WordOptions& Words() const { return m_options.words; }
    // A label of spaces alone is no label.
    std::string Label(size_t video) const { return video < Words().labels.size() ? Trimmed(Words().labels[video]) : ""; }
    int SafeBottom() const { return m_safe.top + m_safe.height; }
    int SafeRight() const { return m_safe.left + m_safe.width; }

    // The title's bottom, with the gap under it; the area's top without one.
    int PlaceTitle() {
        const auto& title = Words().titleLines;
        if (title.empty()) return m_safe.top;
        const int size = TitleSize(m_options);
        Fitter fitter(m_measure, m_rise, m_safe.width);
        std::vector<Fitted> lines;
        for (size_t index = 0; index < title.size(); ++index) {
            lines.push_back(fitter.Fit(title[index], size, false));
            if (lines.back().cut) {
                m_result.warnings.push_back("line " + std::to_string(index + 1) +
                                            " of the title is too wide for the title-safe area; it ends in an ellipsis");
            }
        }
        // The first line's ink starts at the area's top; an empty line keeps
        // its place.
        int baseline = m_safe.top + (lines.front().lines.empty() ? size * 3 / 4 : lines.front().Above());
        int bottom = m_safe.top;
        for (const Fitted& line : lines) {
            if (!line.lines.empty()) {
                bottom = std::max(bottom, Stack(line, -1, m_safe.left + m_safe.width / 2, baseline, m_result.lines));
            }
            baseline += size + LineGap(size);
        }
        bottom = RoundUpToEven(bottom + Gap(size));
        if (bottom >= SafeBottom()) {
            m_result.error = "--title: its " + std::to_string(title.size()) +
                             " lines do not fit the title-safe area's height; give fewer lines or a smaller --title-size";
        }
        return bottom;
    }

    bool AnyGridLabel() const {
        for (size_t index = 0; index < m_options.videos.size(); ++index) {
            if (!m_options.videos[index].rect && !Label(index).empty()) return true;
        }
        return false;
    }

    Rect GridArea(int titleBottom) const {
        if (!m_options.margin) return Rect{m_safe.left, titleBottom, m_safe.width, SafeBottom() - titleBottom};
        const int margin = *m_options.margin;
        const int top = std::max(margin, titleBottom);
        // The labels under the lowest row stay inside the title-safe area.
        const int bottom = AnyGridLabel() ? std::min(m_options.size.height - margin, SafeBottom())
                                          : m_options.size.height - margin;
        return Rect{margin, top, m_options.size.width - 2 * margin, bottom - top};
    }

    Rect FittedVideo(const Rect& place, const std::optional<Ratio>& aspect) const {
        if (m_options.fit == Fit::Stretch || !aspect) return place;
        return FitKeepingShape(place, *aspect, OutputPixelAspect(m_options.size, OutputDisplayAspect(m_options)));
    }

    // The columns a label in `cell` may take: the cell's, inside the
    // title-safe area, kept apart from the next cell's label where the
    // cells lie close.
    std::pair<int, int> LabelColumns(const Rect& cell, int between) const {
        const int inset = std::max(0, (LabelSize(m_options) / 2 - between + 1) / 2);
        return {std::max(cell.left + inset, m_safe.left), std::min(cell.left + cell.width - inset, SafeRight())};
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
        // Every grid label fitted to the columns its cell gives it; the
        // strip under each video holds the one that rises highest above the
        // baseline and the one that reaches lowest under it.
        struct GridLabel {
            size_t video;
            Rect cell;
            std::pair<int, int> columns;
            Fitted fitted;
        };
        std::vector<GridLabel> labels;
        std::vector<Rect> cellOf(m_options.videos.size());
        int above = 0;
        int below = 0;
        size_t next = 0;
        for (size_t index = 0; index < m_options.videos.size(); ++index) {
            if (m_options.videos[index].rect) continue;
            Rect cell = cells->at(next++);
            cell.left += area.left;
            cell.top += area.top;
            cellOf[index] = cell;
            if (Label(index).empty()) continue;
            const auto columns = LabelColumns(cell, between);
            Fitter fitter(m_measure, m_rise, std::max(1, columns.second - columns.first));
            labels.push_back(GridLabel{index, cell, columns, Fit(fitter, index)});
            above = std::max(above, labels.back().fitted.Above());
            below = std::max(below, labels.back().fitted.Below());
        }
        const int gap = Gap(LabelSize(m_options));
        const int strip = labels.empty() ? 0 : gap + above + below;
        // The lowest video's bottom in each row: the row's labels share a
        // baseline under it.
        std::vector<std::pair<int, int>> rowBottoms;  // a row's top, its videos' bottom
        bool warnedSmall = false;
        for (size_t index = 0; index < m_options.videos.size(); ++index) {
            if (m_options.videos[index].rect) continue;
            const Rect& cell = cellOf[index];
            const Rect place{cell.left, cell.top, cell.width, RoundDownTo4(cell.height - strip)};
            if (place.height < 8) {
                m_result.error = "the labels leave no room for the videos in the cells of --grid " + gridText +
                                 "; give a smaller --text-size or fewer rows";
                return;
            }
            const Rect video = FittedVideo(place, index < aspects.size() ? aspects[index] : std::nullopt);
            if (video.height * 3 <= m_result.rects[index].height && !warnedSmall) {
                warnedSmall = true;
                m_result.warnings.push_back("the words leave the videos of --grid " + gridText + " a third of their height or less (" +
                                            std::to_string(video.width) + "x" + std::to_string(video.height) +
                                            "); give fewer title lines, or a smaller --title-size or --text-size");
            }
            m_result.rects[index] = video;
            const auto row = std::find_if(rowBottoms.begin(), rowBottoms.end(),
                                          [&](const auto& known) { return known.first == cell.top; });
            if (row == rowBottoms.end()) rowBottoms.emplace_back(cell.top, video.top + video.height);
            else row->second = std::max(row->second, video.top + video.height);
        }
        for (const GridLabel& label : labels) {
            const auto row = std::find_if(rowBottoms.begin(), rowBottoms.end(),
                                          [&](const auto& known) { return known.first == label.cell.top; });
            const Rect& video = m_result.rects[label.video];
            const int centre = CentreWithin(video.left + video.width / 2, label.fitted.Widest(), label.columns.first,
                                            label.columns.second);
            Stack(label.fitted, static_cast<int>(label.video), centre, row->second + gap + above, m_result.lines);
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

    // A label under its video's own place; where the title-safe area leaves
    // no room under it, above it; where it leaves none there either, the
    // label cannot be shown (the video plays over the background).
    void PlaceByExplicit(size_t index) {
        if (Label(index).empty()) return;
        const Rect video = m_result.rects[index];
        Fitter fitter(m_measure, m_rise, std::min(std::max(video.width, LabelSize(m_options) * 4), m_safe.width));
        const Fitted fitted = Fit(fitter, index);
        const int gap = Gap(fitted.size);
        int baseline = std::max(video.top + video.height + gap, m_safe.top) + fitted.Above();
        if (baseline + fitted.Below() > SafeBottom()) {
            baseline = video.top - gap - fitted.Below();
            if (baseline - fitted.Above() < m_safe.top) {
                m_result.error = "video " + std::to_string(index + 1) + " at " + Describe(video) +
                                 " leaves no room for its label under it or above it inside the title-safe area " +
                                 Describe(m_safe) + "; give it a smaller place, or an empty --label";
                return;
            }
            m_result.warnings.push_back("video " + std::to_string(index + 1) + " at " + Describe(video) +
                                        " leaves no room for its label under it inside the title-safe area; the label "
                                        "is drawn above it");
        }
        const int centre = CentreWithin(video.left + video.width / 2, fitted.Widest(), m_safe.left, SafeRight());
        Stack(fitted, static_cast<int>(index), centre, baseline, m_result.lines);
    }

    std::string Owner(int video) const {
        return video < 0 ? "the title" : "the label of video " + std::to_string(video + 1);
    }

    // Only a label in a narrow margin's grid can get there.
    void WarnOutsideTheSafeArea() {
        std::vector<std::string> said;
        for (const PlacedLine& line : m_result.lines) {
            const Rect& box = line.box;
            const bool inside = box.left >= m_safe.left && box.top >= m_safe.top && box.left + box.width <= SafeRight() &&
                                box.top + box.height <= SafeBottom();
            const std::string warning = Owner(line.video) + " reaches outside the title-safe area " + Describe(m_safe) +
                                        "; a television may cut it off";
            if (!inside && std::find(said.begin(), said.end(), warning) == said.end()) said.push_back(warning);
        }
        m_result.warnings.insert(m_result.warnings.end(), said.begin(), said.end());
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
    const MeasureRise& m_rise;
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
                       const std::vector<std::optional<Ratio>>& videoAspects, const MeasureLine& measure,
                       const MeasureRise& rise) {
    return Layout(options, measure, rise).Run(placement, videoAspects);
}

Rect ButtonArea(const WordLayout& layout, size_t video) {
    Rect area = layout.rects.at(video);
    for (const PlacedLine& line : layout.lines) {
        if (line.video == static_cast<int>(video)) area = Union(area, line.box);
    }
    return area;
}

}  // namespace tamomakemenu
