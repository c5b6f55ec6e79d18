#include "main_window/server_log.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/shown_text.h"

namespace kormilus::main_window {
namespace {

// Lines are packed into blocks of this many UTF-16 units (2 MiB); a line of
// more than a quarter of it gets a block of its own, of its own size.
constexpr qsizetype kBlockUnits = qsizetype(1) << 20;
constexpr qsizetype kOwnBlockUnits = kBlockUnits / 4;

struct FreeBlock {
    void operator()(char16_t* data) const { std::free(data); }
};

bool hasBreak(QStringView text) { return text.contains(u'\n') || text.contains(u'\r'); }

// The rows of a shown text: "\r\n", a lone "\r" and a lone "\n" each end one.
QStringList splitRows(QStringView text) {
    QStringList rows;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch != u'\r' && ch != u'\n') continue;
        rows << text.mid(start, i - start).toString();
        if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    rows << text.mid(start).toString();
    return rows;
}

// The length of the rows joined by "\n". "a\r\nb" is 4 units stored but 3 shown, so the extra
// units derived from this can be negative.
qsizetype unitsOfRows(const QStringList& rows) {
    qsizetype units = rows.size() - 1;
    for (const QString& row : rows) units += row.size();
    return units;
}

}  // namespace

// Offsets in ends count from the start of the block: its line k runs from ends[k - 1], or 0 for
// the first, to ends[k]. The lines are consecutive, so firstLine + ends.size() is the number after
// the last one.
struct ServerLogText::Block {
    std::unique_ptr<char16_t, FreeBlock> data;
    qsizetype capacity = 0;
    qsizetype used = 0;
    bool sealed = false;
    std::vector<quint32> ends;  // where each of its lines ends
    qint64 firstLine = 0;
    qint64 storedBase = 0;  // units of every line appended before its first
};

ServerLogText::ServerLogText(const QString& header, qsizetype keptUnits)
    : m_keptUnits(keptUnits), m_headUnits(keptUnits / 4) {
    m_blocks.reserve(64);
    store(header);
    if (hasBreak(header)) {
        const QStringList rows = splitRows(header);
        m_head.exceptional.push_back({0, header.size(), qint32(rows.size() - 1),
                                      qint32(unitsOfRows(rows) - header.size()), 0, 0});
        m_extraRows = rows.size() - 1;
        m_extraUnits = unitsOfRows(rows) - header.size();
    }
    m_head.end = 1;
    m_headStored = header.size();
}

ServerLogText::~ServerLogText() = default;

void ServerLogText::store(QStringView line) {
    const qsizetype size = line.size();
    // Numbering continues from the last block. This works because append never drops the newest
    // line, so the block that holds it stays in m_blocks.
    const qint64 number =
        m_blocks.empty() ? 0 : m_blocks.back().firstLine + qint64(m_blocks.back().ends.size());
    const qint64 storedBase =
        m_blocks.empty() ? 0 : m_blocks.back().storedBase + m_blocks.back().used;
    if (m_blocks.empty() || m_blocks.back().sealed ||
        m_blocks.back().used + size > m_blocks.back().capacity) {
        if (!m_blocks.empty()) sealBlock();
        Block block;
        block.capacity = size > kOwnBlockUnits ? size : kBlockUnits;
        block.data.reset(static_cast<char16_t*>(
            std::malloc(std::size_t(std::max<qsizetype>(block.capacity, 1)) * 2)));
        if (!block.data) throw std::bad_alloc();
        block.firstLine = number;
        block.storedBase = storedBase;
        m_blocks.push_back(std::move(block));
    }
    Block& block = m_blocks.back();
    // An empty view may carry a null pointer, which memcpy must not get even for a size of 0.
    if (size > 0) std::memcpy(block.data.get() + block.used, line.utf16(), std::size_t(size) * 2);
    block.used += size;
    block.ends.push_back(quint32(block.used));
    if (size > kOwnBlockUnits) sealBlock();
}

// Gives back unused memory once the last block takes no more lines. If realloc fails, the old
// memory stays valid with its old capacity. If it succeeds, the text may have moved, so a view
// from line() must not be held across this call.
void ServerLogText::sealBlock() {
    Block& block = m_blocks.back();
    if (block.sealed) return;
    block.sealed = true;
    block.ends.shrink_to_fit();
    if (block.used == block.capacity) return;
    // Shrinking in place: for a block of its own mapping the pages go back.
    if (void* shrunk =
            std::realloc(block.data.get(), std::size_t(std::max<qsizetype>(block.used, 1)) * 2)) {
        (void)block.data.release();
        // The release comes first: realloc has already given up the old pointer, and reset would
        // free it a second time.
        block.data.reset(static_cast<char16_t*>(shrunk));
        block.capacity = block.used;
    }
}

void ServerLogText::append(QStringView text) {
    const qsizetype newestShare = m_keptUnits - m_headUnits;
    QString cut;
    QStringView line = text;
    if (line.size() > newestShare) {
        // Alone past the newest lines' share: its beginning, and how long it was.
        qsizetype at = newestShare - 64;
        if (line[at - 1].isHighSurrogate()) --at;
        // The note fits in the 64 units kept free for it: 36 before the number, then the digits
        // and the bracket, so 46 with a nine-digit count.
        cut = line.left(at).toString() + QStringLiteral("… (показано начало, всего символов: ") +
              QString::number(base::characterCount(line)) + u')';
        line = cut;
    }
    // The first line that does not fit closes the beginning for good, even if shorter ones follow;
    // otherwise its lines would not be consecutive.
    if (!m_headClosed && m_headStored + line.size() > m_headUnits) {
        // The beginning is full: from here on come the newest lines.
        m_headClosed = true;
        // Sealing forces the first of the newest lines into a new block. No block then holds lines
        // of both parts, and dropOldest can erase the block at m_headBlocks without touching the
        // beginning.
        sealBlock();
        m_headBlocks = m_blocks.size();
        m_tail.first = m_tail.end = m_head.end;
        m_tail.extraRowsBase = m_extraRows;
        m_tail.extraUnitsBase = m_extraUnits;
    }
    Part& part = m_headClosed ? m_tail : m_head;
    const qint64 number = part.end;
    store(line);
    if (line.size() > base::kShownTextMaxChars || hasBreak(line)) {
        // Counted once and kept in the entry for rowsOf and dropOldest; 0 marks a line that is not
        // over the length limit.
        const qint64 characters =
            line.size() > base::kShownTextMaxChars ? base::characterCount(line) : 0;
        const QStringList rows = splitRows(base::shownText(line, base::kNoLineBound, characters));
        const qint64 extraRows = rows.size() - 1;
        const qint64 extraUnits = unitsOfRows(rows) - line.size();
        for (const QString& row : rows) m_widestRow = std::max(m_widestRow, row.size());
        if (extraRows != 0 || extraUnits != 0) {
            // The entry takes the totals as they were before this line, and only then do they
            // grow. Each entry thus gives the position of its line by itself, and lookups need
            // just a binary search.
            part.exceptional.push_back({number, characters, qint32(extraRows), qint32(extraUnits),
                                        m_extraRows, m_extraUnits});
            m_extraRows += extraRows;
            m_extraUnits += extraUnits;
        }
    } else {
        m_widestRow = std::max(m_widestRow, line.size());
    }
    part.end = number + 1;
    if (!m_headClosed) {
        m_headStored += line.size();
        return;
    }
    // With a share of 3072 units, 3000 held and a new line of 500, the sum is 3500; dropping an
    // oldest line of 600 leaves 2900 and the loop stops. The newest line stays in every case.
    m_tailUnits += line.size();
    while (m_tailUnits > newestShare && m_tail.end - m_tail.first > 1) dropOldest();
}

void ServerLogText::dropOldest() {
    const qint64 number = m_tail.first;
    // A view into the oldest block, so it must be measured before the erase below can free that
    // block.
    const QStringView text = line(number);
    const bool exceptional =
        !m_tail.exceptional.empty() && m_tail.exceptional.front().line == number;
    // A long line was counted when it came.
    const qint64 counted = exceptional ? m_tail.exceptional.front().characters : 0;
    ++m_leftOutLines;
    m_leftOutUnits += counted > 0 ? counted : base::characterCount(text);
    m_tailUnits -= text.size();
    if (exceptional) {
        const Exceptional& e = m_tail.exceptional.front();
        // The base takes over the totals up to and including this entry, because lookups before
        // the next entry fall back on it.
        m_tail.extraRowsBase = e.extraRowsBefore + e.extraRows;
        m_tail.extraUnitsBase = e.extraUnitsBefore + e.extraUnits;
        m_tail.exceptional.pop_front();
    }
    m_tail.first = number + 1;
    const Block& oldest = m_blocks[m_headBlocks];
    if (oldest.firstLine + qint64(oldest.ends.size()) <= m_tail.first) {
        m_blocks.erase(m_blocks.begin() + qsizetype(m_headBlocks));
    }
}

const ServerLogText::Block& ServerLogText::blockOf(qint64 number) const {
    // The block wanted is the one before the first that starts after the number. The number must
    // belong to a kept line; one from an erased block would land in the block before the gap.
    const auto after =
        std::upper_bound(m_blocks.begin(), m_blocks.end(), number,
                         [](qint64 n, const Block& block) { return n < block.firstLine; });
    return *(after - 1);
}

QStringView ServerLogText::line(qint64 number) const {
    const Block& block = blockOf(number);
    const std::size_t k = std::size_t(number - block.firstLine);
    const qsizetype start = k == 0 ? 0 : block.ends[k - 1];
    return QStringView(block.data.get() + start, block.ends[k] - start);
}

// storedBase is not lowered when older blocks are erased, so positions taken before and after a
// drop agree.
qint64 ServerLogText::storedStart(qint64 number) const {
    const Block& block = blockOf(number);
    const std::size_t k = std::size_t(number - block.firstLine);
    return block.storedBase + (k == 0 ? 0 : block.ends[k - 1]);
}

QString ServerLogText::leftOutLine() const {
    return QStringLiteral(
               "… здесь пропущено строк лога: %1, символов: %2 (хранятся начало лога и его "
               "последние строки)")
        .arg(m_leftOutLines)
        .arg(m_leftOutUnits);
}

QString ServerLogText::text() const {
    const QString leftOut = hasLeftOut() ? leftOutLine() : QString();
    // The stored units, the header among them, plus a two-unit break before each line after the
    // header and before the note, so the string need not grow while it is built.
    qint64 size = m_headStored + 2 * lineCount() + (hasLeftOut() ? 2 + leftOut.size() : 0);
    if (m_headClosed) size += m_tailUnits;
    QString text;
    text.reserve(qsizetype(size));
    for (qint64 n = 0; n < m_head.end; ++n) {
        if (n > 0) text += QStringLiteral("\r\n");
        text += line(n);
    }
    if (hasLeftOut()) text += QStringLiteral("\r\n") + leftOut;
    for (qint64 n = m_tail.first; n < m_tail.end; ++n) {
        text += QStringLiteral("\r\n");
        text += line(n);
    }
    return text;
}

qint64 ServerLogText::lineCount() const { return (m_head.end - 1) + (m_tail.end - m_tail.first); }

std::size_t ServerLogText::bytesHeld() const {
    std::size_t bytes = sizeof(*this) + m_blocks.capacity() * sizeof(Block);
    for (const Block& block : m_blocks) {
        bytes += std::size_t(block.capacity) * 2 + block.ends.capacity() * sizeof(quint32);
    }
    bytes += (m_head.exceptional.size() + m_tail.exceptional.size()) * sizeof(Exceptional);
    return bytes;
}

// --- rows ---

const ServerLogText::Exceptional* ServerLogText::exceptionalOf(const Part& part,
                                                               qint64 number) const {
    // append adds entries in line order, which keeps the deque sorted for this search and those
    // below.
    const auto at = std::lower_bound(part.exceptional.begin(), part.exceptional.end(), number,
                                     [](const Exceptional& e, qint64 n) { return e.line < n; });
    return at != part.exceptional.end() && at->line == number ? &*at : nullptr;
}

qint64 ServerLogText::extraRowsBefore(const Part& part, qint64 number) const {
    const auto at = std::lower_bound(part.exceptional.begin(), part.exceptional.end(), number,
                                     [](const Exceptional& e, qint64 n) { return e.line < n; });
    if (at == part.exceptional.begin()) return part.extraRowsBase;
    const Exceptional& e = *(at - 1);
    return e.extraRowsBefore + e.extraRows;
}

qint64 ServerLogText::extraUnitsBefore(const Part& part, qint64 number) const {
    const auto at = std::lower_bound(part.exceptional.begin(), part.exceptional.end(), number,
                                     [](const Exceptional& e, qint64 n) { return e.line < n; });
    if (at == part.exceptional.begin()) return part.extraUnitsBase;
    const Exceptional& e = *(at - 1);
    return e.extraUnitsBefore + e.extraUnits;
}

qint64 ServerLogText::rowSerialOf(const Part& part, qint64 number) const {
    return number + extraRowsBefore(part, number);
}

// part.end is no line of this part, so its position is taken from the end of the last line. The
// part must therefore hold at least one line, which partUnits tests first.
qint64 ServerLogText::unitSerialOf(const Part& part, qint64 number) const {
    // Every line adds its units and the "\n" after its last row.
    const qint64 stored = number < part.end ? storedStart(number)
                                            : storedStart(part.end - 1) + line(part.end - 1).size();
    return stored + number + extraUnitsBefore(part, number);
}

QStringList ServerLogText::rowsOf(const Part& part, qint64 number) const {
    const Exceptional* e = exceptionalOf(part, number);
    const QStringView text = line(number);
    if (!e) return {text.toString()};
    // These are the arguments append used, so an appended line splits into the very rows its entry
    // counted.
    return splitRows(base::shownText(text, base::kNoLineBound, e->characters));
}

qint64 ServerLogText::partRows(const Part& part) const {
    if (part.end == part.first) return 0;
    return rowSerialOf(part, part.end) - rowSerialOf(part, part.first);
}

qint64 ServerLogText::partUnits(const Part& part) const {
    if (part.end == part.first) return 0;
    return unitSerialOf(part, part.end) - unitSerialOf(part, part.first);
}

ServerLogText::Place ServerLogText::placeOfRow(const Part& part, qint64 row) const {
    const qint64 serial = row + rowSerialOf(part, part.first);
    // The last exceptional line that starts at or before the row.
    const auto after = std::upper_bound(
        part.exceptional.begin(), part.exceptional.end(), serial,
        [](qint64 s, const Exceptional& e) { return s < e.line + e.extraRowsBefore; });
    if (after == part.exceptional.begin()) return {serial - part.extraRowsBase, 0};
    const Exceptional& e = *(after - 1);
    const qint64 first = e.line + e.extraRowsBefore;
    if (serial <= first + e.extraRows) return {e.line, serial - first};
    return {serial - (e.extraRowsBefore + e.extraRows), 0};
}

QString ServerLogText::partRowText(const Part& part, qint64 row) const {
    const Place place = placeOfRow(part, row);
    if (!exceptionalOf(part, place.line)) return line(place.line).toString();
    return rowsOf(part, place.line).value(qsizetype(place.rowInLine));
}

qint64 ServerLogText::partRowStart(const Part& part, qint64 row) const {
    // A row past the last gives the full length of the part, which is where the next thing shown
    // begins; rowStart relies on this.
    if (row >= partRows(part)) return partUnits(part);
    const Place place = placeOfRow(part, row);
    qint64 start = unitSerialOf(part, place.line) - unitSerialOf(part, part.first);
    if (place.rowInLine > 0) {
        const QStringList rows = rowsOf(part, place.line);
        for (qint64 i = 0; i < place.rowInLine; ++i) start += rows[qsizetype(i)].size() + 1;
    }
    return start;
}

qint64 ServerLogText::partRowAt(const Part& part, qint64 offset) const {
    const qint64 base = unitSerialOf(part, part.first);
    const qint64 target = offset + base;
    // The last line that starts at or before the offset.
    qint64 low = part.first;
    qint64 high = part.end - 1;
    while (low < high) {
        // Rounded up so that the search ends: with low 4 and high 5 it tries 5. Rounded down it
        // would try 4, and low = mid would change nothing.
        const qint64 mid = low + (high - low + 1) / 2;
        if (unitSerialOf(part, mid) <= target) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    qint64 row = rowSerialOf(part, low) - rowSerialOf(part, part.first);
    if (exceptionalOf(part, low)) {
        qint64 at = unitSerialOf(part, low);
        const QStringList rows = rowsOf(part, low);
        for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
            at += rows[i].size() + 1;
            // Here at is the start of the next row. An offset on a "\n" lies before it and so
            // belongs to the row which that break ends.
            if (at > target) break;
            ++row;
        }
    }
    return row;
}

qint64 ServerLogText::rowCount() const {
    return partRows(m_head) + (hasLeftOut() ? 1 : 0) + partRows(m_tail);
}

QString ServerLogText::rowText(qint64 row) const {
    const qint64 headRows = partRows(m_head);
    if (row < headRows) return partRowText(m_head, row);
    if (hasLeftOut() && row == headRows) return leftOutLine();
    return partRowText(m_tail, row - headRows - (hasLeftOut() ? 1 : 0));
}

qint64 ServerLogText::rowStart(qint64 row) const {
    const qint64 headRows = partRows(m_head);
    // Equality belongs here: the length of the beginning is where the note or, without one, the
    // first of the newest lines starts.
    if (row <= headRows) return partRowStart(m_head, row);
    const qint64 leftOut = hasLeftOut() ? leftOutLine().size() + 1 : 0;
    return partUnits(m_head) + leftOut +
           partRowStart(m_tail, row - headRows - (hasLeftOut() ? 1 : 0));
}

qint64 ServerLogText::rowAt(qint64 offset) const {
    const qint64 headUnits = partUnits(m_head);
    if (offset < headUnits) return partRowAt(m_head, std::max<qint64>(offset, 0));
    const qint64 headRows = partRows(m_head);
    qint64 tailOffset = offset - headUnits;
    if (hasLeftOut()) {
        const qint64 leftOut = leftOutLine().size() + 1;
        if (tailOffset < leftOut || m_tail.end == m_tail.first) return headRows;
        tailOffset -= leftOut;
    }
    if (m_tail.end == m_tail.first) return headRows - 1;
    // An offset past the end is answered with the last row, so partRowAt gets only offsets inside
    // the part.
    if (tailOffset >= partUnits(m_tail)) return rowCount() - 1;
    return headRows + (hasLeftOut() ? 1 : 0) + partRowAt(m_tail, tailOffset);
}

qint64 ServerLogText::rowSerial(qint64 row) const {
    const qint64 headRows = partRows(m_head);
    if (row < headRows) return 2 * row + 1;
    // Rows of the log get odd serials and the note an even one between them. With 10 rows in the
    // beginning, the last is 19 and the note 20; if 2 rows were dropped, the first newest row is 2
    // * 12 + 1 = 25.
    if (hasLeftOut() && row == headRows) return 2 * rowSerialOf(m_head, m_head.end);
    const qint64 inTail = row - headRows - (hasLeftOut() ? 1 : 0);
    return 2 * (rowSerialOf(m_tail, m_tail.first) + inTail) + 1;
}

qint64 ServerLogText::rowOfSerial(qint64 serial) const {
    const qint64 headRows = partRows(m_head);
    if (serial % 2 == 0) {
        return hasLeftOut() && serial / 2 == rowSerialOf(m_head, m_head.end) ? headRows : -1;
    }
    // Halving undoes rowSerial: 25 gives raw row 12. With 10 rows in the beginning and 12 as the
    // first raw row of the tail, that is row 11, after the note. Raw rows 10 and 11 have been
    // dropped and give -1.
    const qint64 raw = serial / 2;
    if (raw < headRows) return raw;
    if (m_tail.end == m_tail.first) return -1;
    const qint64 tailFirst = rowSerialOf(m_tail, m_tail.first);
    if (raw < tailFirst || raw >= tailFirst + partRows(m_tail)) return -1;
    return headRows + (hasLeftOut() ? 1 : 0) + (raw - tailFirst);
}

}  // namespace kormilus::main_window
