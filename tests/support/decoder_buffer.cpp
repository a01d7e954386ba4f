/*
 * Replays how a decoder's input buffer fills and empties, to find out whether the pictures of a
 * video stream arrive in time and fit. CheckDecoderBuffer takes rate, buffer size and picture
 * durations from the MPEG video headers, while ReplayPacketSizes is given rate and size and treats
 * each packet as a picture. Both reduce the stream to a list of AccessUnit and hand it to Replay.
 * The DecoderBufferReport carries the limits in and the findings out, so its rate, size and
 * variableRate must be set before Replay runs.
 */
#include "support/decoder_buffer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace tamo::test {

namespace {

// The video stream's packets as the demuxer hands them out, and its rate.
bool ReadVideoPackets(const std::string& path, std::vector<std::vector<uint8_t>>& packets, double& frameRate,
                      std::string& message) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        message = "cannot open " + path;
        return false;
    }
    bool found = avformat_find_stream_info(format, nullptr) >= 0;
    const int stream = found ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
    AVPacket* packet = av_packet_alloc();
    found = stream >= 0 && packet != nullptr;
    if (found) frameRate = av_q2d(format->streams[stream]->avg_frame_rate);
    while (found && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream) packets.emplace_back(packet->data, packet->data + packet->size);
        av_packet_unref(packet);
    }
    // Failure after opening also comes through here, so packet and input are released on both
    // outcomes. av_packet_free accepts a null packet.
    av_packet_free(&packet);
    avformat_close_input(&format);
    if (!found) message = "no video stream in " + path;
    return found;
}

// The video stream's bytes as the demuxer hands them out.
bool ReadVideoStream(const std::string& path, std::vector<uint8_t>& bytes, std::string& message) {
    std::vector<std::vector<uint8_t>> packets;
    double frameRate = 0;
    if (!ReadVideoPackets(path, packets, frameRate, message)) return false;
    for (const std::vector<uint8_t>& packet : packets) bytes.insert(bytes.end(), packet.begin(), packet.end());
    return true;
}

// Reads bit fields with the most significant bit first: from the byte 0xB5, Read(4) gives 11 and
// the next Read(4) gives 5. Bits past the end read as 0, so a header cut short yields zeros
// instead of reading outside the data. A count above 32 would lose the upper bits. The data is not
// copied and must outlive the reader.
class Bits {
public:
    Bits(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint32_t Read(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            const size_t byte = m_at / 8;
            const int bit = byte < m_size ? (m_data[byte] >> (7 - m_at % 8)) & 1 : 0;
            value = (value << 1) | static_cast<uint32_t>(bit);
            ++m_at;
        }
        return value;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

struct StartCode {
    size_t offset;  // of the 00 00 01
    uint8_t code;
};

std::vector<StartCode> StartCodes(const std::vector<uint8_t>& bytes) {
    std::vector<StartCode> codes;
    for (size_t i = 0; i + 3 < bytes.size(); ++i) {
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1) {
            codes.push_back({i, bytes[i + 3]});
            // Together with the loop's own step this resumes behind the code byte. Offsets are
            // thus at least 4 apart, which the header parsers rely on when they skip the first 4
            // bytes of a segment.
            i += 3;
        }
    }
    return codes;
}

// One coded picture with the headers in front of it.
struct AccessUnit {
    int64_t bits = 0;
    double period = 0;  // seconds until the next picture is taken out
    // 0xFFFF stands for no stated delay, which is how MPEG-2 marks variable rate.
    uint32_t vbvDelay = 0xFFFF;
};

constexpr uint8_t kPicture = 0x00;
constexpr uint8_t kSequence = 0xB3;
constexpr uint8_t kExtension = 0xB5;
constexpr uint8_t kGop = 0xB8;

// Indexed by the 4-bit frame rate code of the sequence header. Unassigned codes give 0, and
// pictures are not counted while the rate is 0.
const double kFrameRates[16] = {0, 24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60,
                                0, 0, 0, 0, 0, 0, 0};

// Holds what the headers have said so far, since later ones depend on earlier ones: Extension
// scales the frame rate that Sequence set, and Gop counts with the result. Segments must therefore
// be passed in stream order. It refers to the bytes and the report, and owns neither.
struct Parser {
    const std::vector<uint8_t>& bytes;
    DecoderBufferReport& report;
    std::vector<AccessUnit> units;
    std::vector<uint8_t> firstSequence;
    std::vector<uint8_t> firstExtension;
    int64_t rateValue = 0, rateExtension = 0, bufferValue = 0, bufferExtension = 0;
    double frameRate = 0;
    bool progressiveSequence = true;
    uint8_t lastHeader = 0;

    std::vector<uint8_t> Segment(size_t from, size_t to) const {
        return std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(from), bytes.begin() + static_cast<ptrdiff_t>(to));
    }
    void Sequence(const std::vector<uint8_t>& segment) {
        Bits bits(segment.data() + 4, segment.size() - 4);
        // Width, height and aspect ratio are passed over. Each repeated header sets the frame rate
        // afresh, so the factor applied in Extension does not pile up.
        bits.Read(12 + 12 + 4);
        frameRate = kFrameRates[bits.Read(4)];
        rateValue = bits.Read(18);
        bits.Read(1);
        bufferValue = bits.Read(10);
        if (firstSequence.empty()) firstSequence = segment;
        else if (segment != firstSequence) report.sequenceHeadersAlike = false;
    }
    void Extension(const std::vector<uint8_t>& segment) {
        Bits bits(segment.data() + 4, segment.size() - 4);
        const uint32_t id = bits.Read(4);
        // The id alone does not suffice: a sequence extension counts only behind a sequence
        // header, and a picture coding extension only behind a picture header.
        if (id == 1 && lastHeader == kSequence) {
            if (firstExtension.empty()) firstExtension = segment;
            else if (segment != firstExtension) report.sequenceHeadersAlike = false;
            bits.Read(8);
            progressiveSequence = bits.Read(1) != 0;
            bits.Read(2 + 2 + 2);
            rateExtension = bits.Read(12);
            bits.Read(1);
            bufferExtension = bits.Read(8);
            bits.Read(1);
            const uint32_t n = bits.Read(2), d = bits.Read(5);
            frameRate = frameRate * (n + 1) / (d + 1);
        } else if (id == 8 && lastHeader == kPicture && !units.empty()) {
            bits.Read(16 + 2);
            const uint32_t structure = bits.Read(2);
            const bool topFirst = bits.Read(1) != 0;
            bits.Read(6);
            const bool repeatFirst = bits.Read(1) != 0;
            // Structure 3 is a whole frame. Anything else is a single field, lasting half a frame:
            // 0.02 seconds at 25 frames a second.
            double frames = structure != 3 ? 0.5 : 1.0;
            if (structure == 3 && repeatFirst) frames = progressiveSequence ? (topFirst ? 3.0 : 2.0) : 1.5;
            units.back().period = frames / frameRate;
        }
    }
    // Turns the GOP's time code into a picture number and compares it with the pictures counted so
    // far, so the first GOP has to say zero.
    void Gop(const std::vector<uint8_t>& segment, int picturesBefore) {
        Bits bits(segment.data() + 4, segment.size() - 4);
        const bool drop = bits.Read(1) != 0;
        const int64_t hours = bits.Read(5), minutes = bits.Read(6);
        if (bits.Read(1) != 1) ++report.badMarkers;
        const int64_t seconds = bits.Read(6), pictures = bits.Read(6);
        bits.Read(1);  // closed_gop
        if (bits.Read(1) != 0) ++report.brokenLinks;
        // Time codes count whole numbers per second, so 29.97 becomes 30.
        const int64_t perSecond = static_cast<int64_t>(frameRate + 0.5);
        const int64_t totalMinutes = hours * 60 + minutes;
        int64_t frame = (totalMinutes * 60 + seconds) * perSecond + pictures;
        // Drop-frame code skips two numbers each minute except every tenth. At 29.97, 00:01:00
        // with picture 2 is 1802 less 2, so picture 1800.
        if (drop) frame -= 2 * (totalMinutes - totalMinutes / 10);
        if (frame != picturesBefore) ++report.timeCodeMismatches;
        ++report.gops;
    }
};

// Pictures leave the buffer whole and at once, while bits enter steadily at maxRate. Needs at
// least one unit and a rate above zero, which both callers check first.
void Replay(const std::vector<AccessUnit>& units, DecoderBufferReport& report) {
    const double rate = static_cast<double>(report.maxRate);
    const double size = static_cast<double>(report.replayedBits);
    int64_t total = 0;
    for (const AccessUnit& unit : units) total += unit.bits;
    // Bits in the buffer, bits that have entered it, and the time.
    double held = 0, entered = 0, now = 0;
    const auto fillUntil = [&](double time) {
        // No more can arrive than the stream still has, so towards the end the buffer only
        // empties. At 8,000,000 bit/s a period of 0.04 seconds brings up to 320,000 bits.
        double arriving = std::min(rate * (time - now), static_cast<double>(total) - entered);
        if (report.variableRate && held + arriving > size) {
            arriving = size - held;  // a full buffer takes nothing more
            ++report.timesFull;
        }
        held += arriving;
        entered += arriving;
        now = time;
        // At constant rate nothing stops the inflow, so too much is an overflow. The half bit
        // absorbs rounding in the doubles.
        if (!report.variableRate && held > size + 0.5) ++report.overflows;
    };
    if (report.variableRate) {
        // Filled until full, then the first picture is taken out.
        fillUntil(size / rate);
        // Being full at the start is intended; only later times count.
        report.timesFull = 0;
    } else {
        // The delay is in ticks of a 90 kHz clock: 45000 means half a second of filling before the
        // first picture is taken out.
        fillUntil(units[0].vbvDelay / 90000.0);
    }
    for (size_t n = 0; n < units.size(); ++n) {
        const AccessUnit& unit = units[n];
        report.largestPictureBits = std::max(report.largestPictureBits, unit.bits);
        // The picture has not fully arrived when it is due. The buffer is emptied and the replay
        // goes on, so later pictures are still judged.
        if (static_cast<double>(unit.bits) > held + 0.5) {
            if (report.underflows++ == 0) report.firstUnderflow = static_cast<int>(n);
            held = 0;
        } else {
            held -= static_cast<double>(unit.bits);
        }
        const auto margin = static_cast<int64_t>(held);
        // A negative value means no margin has been recorded yet. An underflow records 0.
        if (report.leastMarginBits < 0 || margin < report.leastMarginBits) report.leastMarginBits = margin;
        fillUntil(now + unit.period);
    }
}

}  // namespace

std::string DecoderBufferReport::Summary() const {
    char text[640];
    // snprintf cuts off what exceeds the buffer and still terminates it, so a long message may
    // lose its end.
    std::snprintf(text, sizeof text,
                  "%s: %s rate %lld bit/s, buffer %lld bits (replayed in %lld), %d pictures in %d GOPs, largest %lld bits, "
                  "least left after a picture %lld bits, %d underflows (first at picture %d), %d overflows, "
                  "full %d times, sequence headers %s, %d GOP time codes off, %d without their marker bit, "
                  "%d broken links%s%s",
                  Passed() ? "passed" : "FAILED", variableRate ? "variable" : "constant",
                  static_cast<long long>(maxRate), static_cast<long long>(bufferBits),
                  static_cast<long long>(replayedBits), pictures, gops,
                  static_cast<long long>(largestPictureBits), static_cast<long long>(leastMarginBits), underflows,
                  firstUnderflow, overflows, timesFull, sequenceHeadersAlike ? "all alike" : "DIFFER",
                  timeCodeMismatches, badMarkers, brokenLinks, message.empty() ? "" : "; ", message.c_str());
    return text;
}

DecoderBufferReport ReplayPacketSizes(const std::string& path, int64_t bufferBits, int64_t maxRate) {
    DecoderBufferReport report;
    std::vector<std::vector<uint8_t>> packets;
    double frameRate = 0;
    if (!ReadVideoPackets(path, packets, frameRate, report.message)) return report;
    std::vector<AccessUnit> units;
    for (const std::vector<uint8_t>& packet : packets) {
        AccessUnit unit;
        unit.bits = static_cast<int64_t>(packet.size()) * 8;
        unit.period = frameRate > 0 ? 1.0 / frameRate : 0;
        units.push_back(unit);
    }
    report.maxRate = maxRate;
    report.bufferBits = bufferBits;
    report.replayedBits = bufferBits;
    // Packet sizes carry no delay, so the replay starts from a full buffer and lets it stop
    // filling when full.
    report.variableRate = true;
    report.pictures = static_cast<int>(units.size());
    if (units.empty() || frameRate <= 0 || maxRate <= 0 || bufferBits <= 0) {
        if (report.message.empty()) report.message = "no picture, or no frame rate";
        return report;
    }
    report.read = true;
    Replay(units, report);
    return report;
}

DecoderBufferReport CheckDecoderBuffer(const std::string& path, int64_t replayedBufferBits) {
    DecoderBufferReport report;
    std::vector<uint8_t> bytes;
    if (!ReadVideoStream(path, bytes, report.message)) return report;
    const std::vector<StartCode> codes = StartCodes(bytes);
    Parser parser{bytes, report, {}, {}, {}};
    size_t unitStart = 0;
    bool unitHasPicture = false;
    for (size_t i = 0; i < codes.size(); ++i) {
        const StartCode& code = codes[i];
        const size_t end = i + 1 < codes.size() ? codes[i + 1].offset : bytes.size();
        const std::vector<uint8_t> segment = parser.Segment(code.offset, end);
        const bool opensUnit = code.code == kSequence || code.code == kGop || code.code == kPicture;
        // The first sequence, GOP or picture header after a picture closes its unit, so headers
        // count towards the picture they precede. With a sequence header at 0, a picture at 150
        // and the next picture at 10150, the first unit has 81,200 bits.
        if (opensUnit && unitHasPicture) {
            parser.units.back().bits = static_cast<int64_t>(code.offset - unitStart) * 8;
            unitStart = code.offset;
            unitHasPicture = false;
        }
        if (code.code == kSequence) {
            parser.Sequence(segment);
        } else if (code.code == kExtension) {
            parser.Extension(segment);
            // Leaves lastHeader alone, so several extensions in a row all belong to the same
            // header.
            continue;
        } else if (code.code == kGop) {
            parser.Gop(segment, static_cast<int>(parser.units.size()));
        } else if (code.code == kPicture) {
            if (parser.frameRate <= 0) continue;
            Bits bits(segment.data() + 4, segment.size() - 4);
            bits.Read(10 + 3);
            AccessUnit unit;
            unit.vbvDelay = bits.Read(16);
            // One frame period, unless a picture coding extension replaces it.
            unit.period = 1.0 / parser.frameRate;
            parser.units.push_back(unit);
            unitHasPicture = true;
        }
        if (code.code <= 0xAF && code.code != kPicture) continue;  // slices
        parser.lastHeader = code.code;
    }
    // No header follows the last picture, so its unit runs to the end of the stream.
    if (unitHasPicture) parser.units.back().bits = static_cast<int64_t>(bytes.size() - unitStart) * 8;
    // The extension holds the upper bits, in units of 400 bit/s: 20000 means 8,000,000. Without an
    // extension that part stays 0.
    report.maxRate = ((parser.rateExtension << 18) | parser.rateValue) * 400;
    // In units of 16384 bits: 112 means 1,835,008 bits.
    report.bufferBits = ((parser.bufferExtension << 10) | parser.bufferValue) * 16384;
    report.replayedBits = replayedBufferBits > 0 ? replayedBufferBits : report.bufferBits;
    report.pictures = static_cast<int>(parser.units.size());
    if (parser.firstSequence.empty() || parser.units.empty() || report.maxRate <= 0 || report.bufferBits <= 0) {
        if (report.message.empty()) report.message = "no sequence header or no picture";
        return report;
    }
    report.read = true;
    // A single picture with a stated delay makes the stream count as constant rate.
    report.variableRate = std::all_of(parser.units.begin(), parser.units.end(),
                                      [](const AccessUnit& unit) { return unit.vbvDelay == 0xFFFF; });
    Replay(parser.units, report);
    return report;
}

}  // namespace tamo::test
