// CMakeMenu's construction, destruction and plain setters.
#include "menu/menu_maker.h"

#include <algorithm>
#include <limits>

#include "input/media_input.h"
#include "input/picture_decoder.h"
#include "menu/output_context.h"
#include "menu/thread_count.h"

namespace tamo {

namespace {

// A size that is not a multiple of 4 goes to the next multiple away from
// zero's truncation: 5 -> 8, -1 -> 4, -5 -> 0. The three largest values,
// whose next multiple does not fit in 32 bits, keep the largest multiple
// that does.
int32_t RoundSizeToFour(int32_t value) {
    if (value % 4 == 0) return value;
    constexpr int64_t kLargestMultiple = std::numeric_limits<int32_t>::max() - 3;
    const int64_t rounded = static_cast<int64_t>(value / 4) * 4 + 4;
    return static_cast<int32_t>(std::min(rounded, kLargestMultiple));
}

}  // namespace

CMakeMenu::CMakeMenu() = default;

CMakeMenu::~CMakeMenu() {
    // Background first, then the inputs in video order, then the output.
    m_bkPicture = nullptr;
    m_picture.reset();
    for (uint32_t index = 0; index < m_videoCount; ++index) m_videos[index].reset();
    m_outContext.reset();
}

int CMakeMenu::SetVideoPos(int32_t videoNumber, int32_t top, int32_t left, int32_t width,
                           int32_t height) noexcept {
    if (!IsAddedVideo(videoNumber)) {
        Fail(code::kVideoPosBadNumber);
        return 0;
    }
    VideoRect& rect = m_videoRects[static_cast<uint32_t>(videoNumber) - 1];
    rect.left = left;
    rect.top = top;
    rect.width = RoundSizeToFour(width);
    rect.height = RoundSizeToFour(height);
    return 1;
}

int CMakeMenu::SetFrameSize(int32_t width, int32_t height) noexcept {
    if (width > 0 && height > 0) {
        m_frameWidth = width;
        m_frameHeight = height;
    }
    return 1;
}

int CMakeMenu::SetFrameRate(float fps) noexcept {
    if (fps > 0.0f) m_frameRate = fps;  // false for NaN too
    return 1;
}

int CMakeMenu::SetCutTime(int32_t /*ignored*/, int32_t seconds) noexcept {
    if (seconds > 0) m_cutTime = seconds;
    return 1;
}

int CMakeMenu::SetOutputPath(const char* path) {
    if (path == nullptr) {
        Fail(code::kOutputPathNull);
        return 0;
    }
    m_outputPath = path;
    return 1;
}

int CMakeMenu::SetVideoStart(int32_t videoNumber, int32_t milliseconds) noexcept {
    if (!IsAddedVideo(videoNumber)) {
        Fail(code::kVideoStartBadNumber);
        return 0;
    }
    if (milliseconds < 0) {
        Fail(code::kVideoStartNegative);
        return 0;
    }
    m_videos[static_cast<uint32_t>(videoNumber) - 1]->SetStart(static_cast<int64_t>(milliseconds) * 1000);
    return 1;
}

int CMakeMenu::SetVideoLoop(int32_t videoNumber, int32_t on) noexcept {
    if (!IsAddedVideo(videoNumber)) {
        Fail(code::kVideoLoopBadNumber);
        return 0;
    }
    m_videos[static_cast<uint32_t>(videoNumber) - 1]->SetLoop(on != 0);
    return 1;
}

int CMakeMenu::SetAspectRatio(int32_t numerator, int32_t denominator) noexcept {
    // 8:6 is 4:3; only the two display aspects of DVD video are taken.
    const bool fourByThree = numerator > 0 && static_cast<int64_t>(numerator) * 3 == static_cast<int64_t>(denominator) * 4;
    const bool sixteenByNine = numerator > 0 && static_cast<int64_t>(numerator) * 9 == static_cast<int64_t>(denominator) * 16;
    if (!fourByThree && !sixteenByNine) {
        Fail(code::kAspectRatioRefused);
        return 0;
    }
    m_aspectNum = fourByThree ? 4 : 16;
    m_aspectDen = fourByThree ? 3 : 9;
    return 1;
}

int CMakeMenu::SetThreads(int32_t threads) noexcept {
    if (threads < 0 || threads > kMaxThreadRequest) {
        Fail(code::kThreadCountRefused);
        return 0;
    }
    m_threads = threads;
    return 1;
}

}  // namespace tamo
