// Framing and decoding of the server's stream, against the limits and the
// alternatives. Prints tables; run a Release build by hand:
//
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORMILUS_BENCH=ON
//   cmake --build build/release --target bench_framing && build/release/bin/bench_framing
//
// Optional arguments: the number of rounds (default 9) and the shapes to run
// (small, large, single; default all three).
//
// Every figure feeds the bytes in 1460-byte segments (one Ethernet TCP segment
// each). Three shapes of stream, each at 1, 2, 4 ... MiB up to its largest size
// (64, 64 and 32 MiB); a stream always ends with a complete message, the last
// one cut to fit:
//   small  - replies of 40-400 bytes, the everyday traffic;
//   large  - dish lists of 2-6 MiB;
//   single - one message as long as the stream, up to 32 MiB (below the bound).
//
// Each size is measured in rounds; a round runs every row once, one after the
// other, so that the load of the other programs on the machine falls on all
// rows alike. A cell is the median of the rounds in ms per MiB (flat means
// linear) with the spread of the rounds (half the distance between the first
// and third quartile, in per cent of the median).
//
// Rows, each doing the same work as the row it is compared with:
//   memchr            - memchr for the marker's middle byte over the whole stream
//                       at once: no copy and no framing, not reachable by a framer;
//   copy+scan         - each segment copied into a buffer that already has the
//                       room, then memchr over that segment: what any framer must
//                       at least do ("fresh": into memory the system has just
//                       given, as fresh as a fresh framing buffer's);
//   copy+scan+dec     - the same, and each message decoded once where it lies:
//                       the least work of a framer that decodes;
//   framing           - ReceiveBuffer, each message taken as a view;
//   read_until        - boost::asio::read_until with the string delimiter over an
//                       in-memory stream whose read_some hands out the same
//                       segments (no system calls, so only the framing is
//                       compared), each message taken from an asio::streambuf;
//   ... +decode       - the same, with decodeCp1251 of every message (the
//                       receive handler decodes each message once);
//   rescan            - the plain algorithm: decode each arrival, append it to a
//                       text, search the text from its front, cut the message off
//                       by copying the rest. Quadratic for long messages, so it is
//                       stopped once a run takes over 2 s ("-").
// "fresh" rows make their buffer anew for every run, as after a start or a
// reload; "reused" rows keep one buffer across runs, as a long session does
// with whatever the buffer kept of earlier traffic.
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/cp1251.h"
#include "base/protocol.h"
#include "link/receive_buffer.h"

namespace {

using kormilus::base::decodeCp1251;
using kormilus::link::ReceiveBuffer;

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kSegment = 1460;
const std::string kMarker("<\xA5>", 3);

// Text like the server's payloads: Cyrillic words (one in eight capitalised,
// one in twelve with an «ё», which takes the decoder off its fast path, as
// names such as «Салат с копчёной курицей» do), numbers with the decimal comma
// and the field separators, all of which begin with '<'.
class PayloadWriter {
public:
    explicit PayloadWriter(unsigned seed) : m_random(seed) {}

    void write(std::string& out, std::size_t length) {
        static const char* const kSeparators[] = {"<Sc>", "<Str>", "<BL>", "<TB>"};
        const std::size_t end = out.size() + length;
        while (out.size() < end) {
            const unsigned pick = m_random() % 10;
            if (pick < 6) {
                const std::size_t word = 3 + m_random() % 9;
                const std::size_t yo = m_random() % 12 == 0 ? m_random() % word : word;
                const bool capital = m_random() % 8 == 0;
                for (std::size_t i = 0; i < word; ++i) {
                    if (i == yo) {
                        out.push_back('\xB8');  // ё
                    } else {
                        out.push_back(char((i == 0 && capital ? 0xC0 : 0xE0) + m_random() % 32));
                    }
                }
                out.push_back(' ');
            } else if (pick < 8) {
                out += std::to_string(m_random() % 500) + ',' + std::to_string(m_random() % 10);
            } else {
                out += kSeparators[m_random() % 4];
            }
        }
        out.resize(end);
    }
    std::size_t between(std::size_t low, std::size_t high) {
        return low + m_random() % (high - low + 1);
    }

private:
    std::mt19937 m_random;
};

// A stream of exactly `size` bytes that ends with a marker: the last message is
// cut to fit, so that every byte belongs to a complete message.
std::string makeStream(const std::string& shape, std::size_t size) {
    PayloadWriter writer(2024);
    std::string stream;
    stream.reserve(size);
    const std::size_t shortest = shape == "small" ? 40 : 2 * kMiB;
    while (stream.size() < size) {
        std::size_t length = 0;  // of the message, without its marker
        if (shape == "small") {
            length = writer.between(40, 400);
        } else if (shape == "large") {
            length = writer.between(2 * kMiB, 6 * kMiB);
        } else {
            length = size;
        }
        const std::size_t room = size - stream.size() - kMarker.size();
        if (length + kMarker.size() + shortest > room) {
            length = room;
        }
        const std::string prefix = "$Dishes=";
        if (length >= prefix.size()) {
            stream += prefix;
            writer.write(stream, length - prefix.size());
        } else {
            writer.write(stream, length);
        }
        stream += kMarker;
    }
    return stream;
}

struct Result {
    std::size_t messages = 0;
    std::size_t characters = 0;
};

Result runMemchr(const std::string& stream) {
    Result result;
    const char* at = stream.data();
    const char* end = at + stream.size();
    while (const void* hit = std::memchr(at, 0xA5, std::size_t(end - at))) {
        ++result.messages;
        at = static_cast<const char*>(hit) + 1;
    }
    result.characters = stream.size();
    return result;
}

// The floor of any framer: every segment is copied once and scanned once; with
// kDecode each message is also decoded once where it lies. The room holds the
// message being received from its front, as a framing buffer does: what follows
// a marker in its segment moves to the front, so only as many pages are written
// as the longest message needs. The kept room has its pages already, the best a
// buffer can do; a fresh one is memory just given by the system, as a fresh
// framing buffer's is.
template <bool kDecode>
Result runCopyScan(const std::string& stream, char* room) {
    Result result;
    std::size_t fill = 0;  // bytes in the room
    for (std::size_t at = 0; at < stream.size(); at += kSegment) {
        const std::size_t n = std::min(kSegment, stream.size() - at);
        std::memcpy(room + fill, stream.data() + at, n);
        const char* from = room + fill;
        const char* end = from + n;
        const char* start = room;  // of the message being received
        while (const void* hit = std::memchr(from, 0xA5, std::size_t(end - from))) {
            const char* marker = static_cast<const char*>(hit);
            ++result.messages;
            if constexpr (kDecode) {
                result.characters +=
                    std::size_t(decodeCp1251(QByteArrayView(start, marker - 1 - start)).size());
            } else {
                result.characters += std::size_t(marker - 1 - start);
            }
            start = marker + 2;
            from = marker + 1;
        }
        fill += n;
        if (start != room) {
            fill = std::size_t(room + fill - start);
            std::memmove(room, start, fill);
        }
    }
    return result;
}

template <bool kDecode>
Result copyScanKept(const std::string& stream, std::vector<char>& room) {
    room.resize(stream.size());
    return runCopyScan<kDecode>(stream, room.data());
}

template <bool kDecode>
Result copyScanFresh(const std::string& stream) {
    const std::unique_ptr<char[]> room(new char[stream.size()]);
    return runCopyScan<kDecode>(stream, room.get());
}

template <bool kDecode>
Result runFraming(const std::string& stream, ReceiveBuffer& buffer) {
    Result result;
    QByteArrayView message;
    for (std::size_t at = 0; at < stream.size(); at += kSegment) {
        buffer.append(QByteArrayView(stream.data() + at, std::min(kSegment, stream.size() - at)));
        while (buffer.takeFrame(message) == ReceiveBuffer::Frame::Message) {
            ++result.messages;
            if constexpr (kDecode) {
                result.characters += std::size_t(decodeCp1251(message).size());
            } else {
                result.characters += std::size_t(message.size());
            }
        }
    }
    return result;
}

// A synchronous stream whose read_some hands out the segments of a stream.
class SegmentStream {
public:
    explicit SegmentStream(const std::string& stream) : m_stream(stream) {}

    template <typename Buffers>
    std::size_t read_some(const Buffers& buffers, boost::system::error_code& error) {
        if (m_at == m_stream.size()) {
            error = boost::asio::error::eof;
            return 0;
        }
        error = {};
        const std::size_t segmentLeft = kSegment - m_at % kSegment;
        const std::size_t n = boost::asio::buffer_copy(
            buffers, boost::asio::buffer(m_stream.data() + m_at,
                                         std::min(segmentLeft, m_stream.size() - m_at)));
        m_at += n;
        return n;
    }
    template <typename Buffers>
    std::size_t read_some(const Buffers& buffers) {
        boost::system::error_code error;
        const std::size_t n = read_some(buffers, error);
        if (error) throw boost::system::system_error(error);
        return n;
    }

private:
    const std::string& m_stream;
    std::size_t m_at = 0;
};

template <bool kDecode>
Result runReadUntil(const std::string& stream, boost::asio::streambuf& buffer) {
    Result result;
    SegmentStream source(stream);
    boost::system::error_code error;
    for (;;) {
        const std::size_t n = boost::asio::read_until(source, buffer, kMarker, error);
        if (error) {
            break;
        }
        const char* data = static_cast<const char*>(buffer.data().data());
        ++result.messages;
        if constexpr (kDecode) {
            result.characters +=
                std::size_t(decodeCp1251(QByteArrayView(data, qsizetype(n - 3))).size());
        } else {
            result.characters += n - 3;
        }
        buffer.consume(n);
    }
    return result;
}

Result runRescan(const std::string& stream) {
    Result result;
    const QString marker = kormilus::base::EndMarker;
    QString text;
    for (std::size_t at = 0; at < stream.size(); at += kSegment) {
        text += decodeCp1251(
            QByteArrayView(stream.data() + at, qsizetype(std::min(kSegment, stream.size() - at))));
        for (;;) {
            const qsizetype found = text.indexOf(marker);
            if (found < 0) {
                break;
            }
            const QString message = text.left(found);
            text = text.mid(found + 3);
            ++result.messages;
            result.characters += std::size_t(message.size());
        }
    }
    return result;
}

using Run = std::function<Result(const std::string&)>;

// Buffers that "reused" rows keep from run to run; each is warmed by one
// untimed run before the first timed one.
struct KeptBuffers {
    std::vector<char> room;
    ReceiveBuffer framing;
    ReceiveBuffer framingDecode;
    boost::asio::streambuf readUntil;
    boost::asio::streambuf readUntilDecode;
};

struct Row {
    const char* name;
    Run run;
    bool quadratic = false;
};

// The "fresh" rows: a buffer made anew for the run.
template <bool kDecode>
Result framingFresh(const std::string& stream) {
    ReceiveBuffer buffer;
    return runFraming<kDecode>(stream, buffer);
}
template <bool kDecode>
Result readUntilFresh(const std::string& stream) {
    boost::asio::streambuf buffer;
    return runReadUntil<kDecode>(stream, buffer);
}

std::vector<Row> makeRows(KeptBuffers& kept) {
    return {
        {"memchr", runMemchr},
        {"copy+scan", [&kept](const std::string& s) { return copyScanKept<false>(s, kept.room); }},
        {"copy+scan fresh", copyScanFresh<false>},
        {"framing fresh", framingFresh<false>},
        {"read_until fresh", readUntilFresh<false>},
        {"framing reused",
         [&kept](const std::string& s) { return runFraming<false>(s, kept.framing); }},
        {"read_until reused",
         [&kept](const std::string& s) { return runReadUntil<false>(s, kept.readUntil); }},
        {"copy+scan+dec",
         [&kept](const std::string& s) { return copyScanKept<true>(s, kept.room); }},
        {"copy+scan+dec fresh", copyScanFresh<true>},
        {"frame+decode fresh", framingFresh<true>},
        {"read_until+dec fresh", readUntilFresh<true>},
        {"frame+decode reused",
         [&kept](const std::string& s) { return runFraming<true>(s, kept.framingDecode); }},
        {"read_until+dec reused",
         [&kept](const std::string& s) { return runReadUntil<true>(s, kept.readUntilDecode); }},
        {"rescan", runRescan, true},
    };
}

struct Cell {
    double median = 0;  // ms per MiB
    double spread = 0;  // half the interquartile range, per cent of the median
    bool measured = false;
};

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const double at = q * double(values.size() - 1);
    const std::size_t low = std::size_t(at);
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - double(low));
}

Cell cellOf(const std::vector<double>& msPerMiB) {
    Cell cell;
    if (msPerMiB.empty()) {
        return cell;
    }
    cell.measured = true;
    cell.median = quantile(msPerMiB, 0.5);
    cell.spread = 100.0 * (quantile(msPerMiB, 0.75) - quantile(msPerMiB, 0.25)) / 2.0 / cell.median;
    return cell;
}

double seconds(const Run& run, const std::string& stream, Result& result) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    result = run(stream);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void runShape(const std::string& shape, std::size_t largest, int rounds) {
    std::vector<std::size_t> sizes;
    std::map<std::size_t, std::string> streams;
    for (std::size_t size = kMiB; size <= largest; size *= 2) {
        sizes.push_back(size);
        streams[size] = makeStream(shape, size);
    }
    KeptBuffers kept;
    const std::vector<Row> rows = makeRows(kept);
    // cells[row][size index]
    std::vector<std::vector<Cell>> cells(rows.size(), std::vector<Cell>(sizes.size()));
    std::vector<bool> stopped(rows.size(), false);
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        const std::string& stream = streams[sizes[s]];
        const Result reference = runMemchr(stream);
        const double mib = double(sizes[s] / kMiB);
        // Small sizes get more rounds, so that every cell rests on enough time.
        const int roundsHere = rounds * int(std::max<std::size_t>(1, 8 * kMiB / sizes[s]));
        std::vector<std::vector<double>> times(rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            Result warm;
            if (!rows[r].quadratic) seconds(rows[r].run, stream, warm);  // warms the kept buffers
        }
        for (int round = 0; round < roundsHere; ++round) {
            for (std::size_t r = 0; r < rows.size(); ++r) {
                // The quadratic row runs three rounds at most: it is shown for its shape.
                if (stopped[r] || (rows[r].quadratic && round >= 3)) continue;
                Result result;
                const double t = seconds(rows[r].run, stream, result);
                if (result.messages != reference.messages) {
                    std::printf("%s at %zu MiB: %zu messages, expected %zu\n", rows[r].name,
                                sizes[s] / kMiB, result.messages, reference.messages);
                }
                times[r].push_back(t * 1000.0 / mib);
                if (rows[r].quadratic && t > 2.0) stopped[r] = true;
            }
        }
        for (std::size_t r = 0; r < rows.size(); ++r) cells[r][s] = cellOf(times[r]);
    }

    std::printf("\n== shape %s (up to %zu MiB: %zu messages), %d rounds (more below 8 MiB)\n",
                shape.c_str(), largest / kMiB, runMemchr(streams[largest]).messages, rounds);
    std::printf("%-22s", "ms/MiB (±spread) MiB:");
    for (const std::size_t size : sizes) std::printf("%16zu", size / kMiB);
    std::printf("  MiB/s@%zu  max/min from 8 MiB\n", largest / kMiB);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::printf("%-22s", rows[r].name);
        double low = 1e300;
        double high = 0;
        for (std::size_t s = 0; s < sizes.size(); ++s) {
            const Cell& cell = cells[r][s];
            if (!cell.measured) {
                std::printf("%16s", "-");
                continue;
            }
            std::printf("%10.3f ±%3.0f%%", cell.median, cell.spread);
            if (sizes[s] >= 8 * kMiB) {
                low = std::min(low, cell.median);
                high = std::max(high, cell.median);
            }
        }
        const Cell& last = cells[r].back();
        if (last.measured) {
            std::printf("  %8.0f", 1000.0 / last.median);
        } else {
            std::printf("  %8s", "-");
        }
        if (high > 0 && last.measured) {
            std::printf("  %6.2f\n", high / low);
        } else {
            std::printf("  %6s\n", "-");
        }
    }
    // Ratios of medians, taken size by size: the smallest over the sizes and the
    // one at the largest size. Above 1 the framing is faster.
    const auto ratio = [&](const char* ours, const char* theirs) {
        std::size_t a = 0;
        std::size_t b = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (std::strcmp(rows[r].name, ours) == 0) a = r;
            if (std::strcmp(rows[r].name, theirs) == 0) b = r;
        }
        double least = 1e300;
        for (std::size_t s = 0; s < sizes.size(); ++s) {
            least = std::min(least, cells[b][s].median / cells[a][s].median);
        }
        std::printf("  %-20s / %-22s %5.2fx at %zu MiB, least %5.2fx\n", theirs, ours,
                    cells[b].back().median / cells[a].back().median, largest / kMiB, least);
    };
    std::printf("speed-up against read_until (time of read_until / time of ours):\n");
    ratio("framing fresh", "read_until fresh");
    ratio("framing reused", "read_until reused");
    ratio("frame+decode fresh", "read_until+dec fresh");
    ratio("frame+decode reused", "read_until+dec reused");
    std::printf("against the floor (time of ours / time of the floor doing the same work):\n");
    ratio("copy+scan fresh", "framing fresh");
    ratio("copy+scan", "framing reused");
    ratio("copy+scan+dec fresh", "frame+decode fresh");
    ratio("copy+scan+dec", "frame+decode reused");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 9;
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (!argument.empty() && std::isdigit(static_cast<unsigned char>(argument[0]))) {
            rounds = std::max(3, std::atoi(argument.c_str()));
        } else {
            wanted.push_back(argument);
        }
    }
    const std::vector<std::pair<std::string, std::size_t>> shapes = {
        {"small", 64 * kMiB}, {"large", 64 * kMiB}, {"single", 32 * kMiB}};
    std::printf("Stream in %zu-byte segments; medians of alternating rounds.\n", kSegment);
    for (const auto& [shape, largest] : shapes) {
        if (wanted.empty() || std::find(wanted.begin(), wanted.end(), shape) != wanted.end()) {
            runShape(shape, largest, rounds);
        }
    }
    return 0;
}
