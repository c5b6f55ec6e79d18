// Framing and decoding of the server's stream, against the limits and the
// alternatives. Prints figures; run a Release build by hand:
//
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORMILUS_BENCH=ON
//   cmake --build build-release --target bench_framing && build-release/bin/bench_framing
//
// Every figure feeds the bytes in 1460-byte segments (one Ethernet TCP segment
// each). Three shapes of stream, each at 1, 2, 4 ... MiB up to its largest size
// (64, 64 and 32 MiB); a stream always ends with a complete message, the last
// one cut to fit:
//   small  - replies of 40-400 bytes, the everyday traffic;
//   large  - dish lists of 2-6 MiB;
//   single - one message as long as the stream, up to 32 MiB (below the bound).
// For each size the table gives milliseconds per MiB (flat means linear), then
// MiB/s at the largest size, then how far the ms per MiB spread over the sizes.
// Rows:
//   memchr            - memchr for the marker's middle byte over the whole stream
//                       at once: the limit, no framing at all;
//   framing           - ReceiveBuffer alone (one buffer for every run, as the
//                       main window has one for its lifetime);
//   frame+decode      - ReceiveBuffer and decodeCp1251 of every message, as the
//                       receive handler does it;
//   read_until        - boost::asio::read_until with the string delimiter over an
//                       in-memory stream whose read_some hands out the same
//                       segments (no system calls, so only the framing is
//                       compared), each message taken from an asio::streambuf;
//   read_until+decode - the same, decoding each message too;
//   rescan            - the plain algorithm: decode each arrival, append it to a
//                       text, search the text from its front, cut the message off
//                       by copying the rest. Quadratic for long messages, so it is
//                       stopped once a run takes over 2 s ("-").
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "link/base/cp1251.h"
#include "link/base/protocol.h"
#include "link/wire/receive_buffer.h"

namespace {

using kormilus::link::decodeCp1251;
using kormilus::link::ReceiveBuffer;

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kSegment = 1460;
const std::string kMarker("<\xA5>", 3);

// Text like the server's payloads: Cyrillic words, numbers with the decimal
// comma and the field separators, all of which begin with '<'.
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
                for (std::size_t i = 0; i < word; ++i) {
                    out.push_back(char(0xE0 + m_random() % 32));  // а..я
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

template <bool kDecode>
Result runFraming(const std::string& stream) {
    Result result;
    // One buffer for every run, as the main window has one for its lifetime.
    static ReceiveBuffer buffer;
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
Result runReadUntil(const std::string& stream) {
    Result result;
    SegmentStream source(stream);
    boost::asio::streambuf buffer;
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
    const QString marker = kormilus::link::EndMarker;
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

// Seconds of the fastest of a few runs (at least three, and at least 0.3 s in all).
double timeOf(const std::function<Result(const std::string&)>& run, const std::string& stream,
              Result& result) {
    using Clock = std::chrono::steady_clock;
    double best = 1e9;
    double total = 0;
    for (int round = 0; round < 3 || (total < 0.3 && round < 50); ++round) {
        const auto start = Clock::now();
        result = run(stream);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        best = std::min(best, seconds);
        total += seconds;
        if (seconds > 2.0) {
            break;
        }
    }
    return best;
}

struct Algorithm {
    const char* name;
    std::function<Result(const std::string&)> run;
    bool quadratic;
};

}  // namespace

int main() {
    const std::vector<Algorithm> algorithms = {
        {"memchr", runMemchr, false},
        {"framing", runFraming<false>, false},
        {"frame+decode", runFraming<true>, false},
        {"read_until", runReadUntil<false>, false},
        {"read_until+decode", runReadUntil<true>, false},
        {"rescan", runRescan, true},
    };
    const std::vector<std::pair<std::string, std::size_t>> shapes = {
        {"small", 64 * kMiB}, {"large", 64 * kMiB}, {"single", 32 * kMiB}};

    std::printf("Stream in %zu-byte segments; MiB/s (higher is better), ms per MiB.\n", kSegment);
    for (const auto& [shape, largest] : shapes) {
        std::map<std::size_t, std::string> streams;
        for (std::size_t size = kMiB; size <= largest; size *= 2) {
            streams[size] = makeStream(shape, size);
        }
        std::printf("\n== shape %s (up to %zu MiB: %zu messages)\n", shape.c_str(), largest / kMiB,
                    runMemchr(streams[largest]).messages);
        std::printf("%-18s", "MiB");
        for (std::size_t size = kMiB; size <= largest; size *= 2) {
            std::printf("%9zu", size / kMiB);
        }
        std::printf("   MiB/s at %zu   ms/MiB max/min: from 1 MiB, from 8 MiB\n", largest / kMiB);
        std::map<std::string, double> speed;
        for (const Algorithm& algorithm : algorithms) {
            std::printf("%-18s", algorithm.name);
            std::vector<double> perMiB;
            bool stopped = false;
            for (std::size_t size = kMiB; size <= largest; size *= 2) {
                if (stopped) {
                    std::printf("%9s", "-");
                    continue;
                }
                const std::string& stream = streams[size];
                const Result reference = runMemchr(stream);
                Result result;
                const double seconds = timeOf(algorithm.run, stream, result);
                perMiB.push_back(seconds * 1000.0 / double(size / kMiB));
                std::printf("%9.3f", perMiB.back());
                std::fflush(stdout);
                if (result.messages != reference.messages) {
                    std::printf(" [%zu messages, expected %zu]", result.messages,
                                reference.messages);
                }
                if (size == largest) {
                    speed[algorithm.name] = double(size / kMiB) / seconds;
                }
                if (algorithm.quadratic && seconds > 2.0) {
                    stopped = true;
                }
            }
            const auto ratio = [](auto first, auto last) {
                if (first >= last) return 0.0;
                const auto [low, high] = std::minmax_element(first, last);
                return *high / *low;
            };
            if (speed.count(algorithm.name) != 0) {
                std::printf("   %9.0f", speed[algorithm.name]);
            } else {
                std::printf("   %9s", "-");
            }
            std::printf("    ");
            // The spread from 8 MiB is "-" when a run stopped before 8 MiB.
            const auto fromEight = perMiB.begin() + std::min<std::ptrdiff_t>(3, perMiB.size());
            for (const double spread :
                 {ratio(perMiB.begin(), perMiB.end()), ratio(fromEight, perMiB.end())}) {
                if (spread > 0) {
                    std::printf("  %5.2f", spread);
                } else {
                    std::printf("  %5s", "-");
                }
            }
            std::printf("\n");
        }
        std::printf(
            "framing / memchr: %.0f %%;  frame+decode: %.2f GiB/s, %.1fx read_until, "
            "%.1fx read_until+decode\n",
            100.0 * speed["framing"] / speed["memchr"], speed["frame+decode"] / 1024.0,
            speed["frame+decode"] / speed["read_until"],
            speed["frame+decode"] / speed["read_until+decode"]);
    }
    return 0;
}
