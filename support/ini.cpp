/*
 * Holds an INI document as a list of blocks: an unnamed leading block, then one block per section
 * header with the raw lines that follow it. Two hashes sit over the blocks: sectionIndex_ maps a
 * folded section name to its block indexes, and keyIndex_ maps folded section plus key to the
 * first line that holds that key. Loading clears the document and feeds each line through AddLine,
 * which opens blocks and indexes key lines. Reads go through Find. An edit either patches one line
 * and indexes it, or, after removals that shift positions, calls RebuildIndex. Saving joins the
 * blocks with ToText and writes through SaveFileAtomic, while TTextLineReader streams lines from a
 * device in bounded memory.
 */
#include "support/ini.h"

#include "support/textutil.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <limits>
#include <tuple>

namespace varnello {

namespace {

// Case-folded key for the name indexes; plain ASCII (nearly every key) takes
// a fast path, since big files are indexed line by line.
QString Fold(QStringView name)
{
    // Characters at or below U+0020 are stripped from both ends first, so " Key " and "key" land
    // on the same index entry.
    while (!name.isEmpty() && name.front().unicode() <= 32)
        name = name.sliced(1);
    while (!name.isEmpty() && name.back().unicode() <= 32)
        name.chop(1);
    // The fast path fills this buffer in place; the first non-ASCII character abandons it and
    // case-folds the whole trimmed name instead.
    QString folded(name.size(), Qt::Uninitialized);
    QChar* out = folded.data();
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return name.toString().toCaseFolded();
        *out++ = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
    }
    return folded;
}

// Calls fn with every line of text; CR LF, LF and a lone CR end a line, and a
// trailing break adds no empty last line.
template <typename Fn> void ForEachLine(const QString& text, Fn&& fn)
{
    // Each line is handed over as a new string. For example, "a\r\nb\rc\n" gives "a", "b", "c",
    // and "a\n\nb" gives "a", "", "b".
    const QChar* data = text.constData();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        fn(QString(data + start, i - start));
        // A CR directly followed by LF is one break; without skipping the LF an empty line would
        // appear between them.
        if (c == u'\r' && i + 1 < n && data[i + 1].unicode() == u'\n')
            ++i;
        start = i + 1;
    }
    // Only text after the last break is emitted here; when the text ends with a break, start
    // equals n and nothing is added.
    if (start < n)
        fn(QString(data + start, n - start));
}

// IndexKeyLine looks for "=" only among the first 257 characters of a line, so keys of up to 256
// characters are indexed.
constexpr qsizetype kMaxIndexedKeyLength = 256;

// Builds the keyIndex_ key, for example section "Main" and key "Path" give "main" U+0001 "path".
QString KeyId(const QString& foldedSection, const QString& foldedKey)
{
    return foldedSection + QChar(1) + foldedKey;
}

// Takes the trimmed line, so "  [Tools]  " is a header; "[]" opens a section with an empty name,
// and "[a] ;x" is not a header because it does not end in "]".
bool IsSectionHeader(const QString& trimmed)
{
    return trimmed.size() >= 2 && trimmed.front() == u'[' && trimmed.back() == u']';
}

// Blank lines and lines starting with ";" are skipped; a line starting with "#" still counts as
// content.
bool IsContentLine(const QString& trimmed)
{
    return !trimmed.isEmpty() && trimmed.front() != u';';
}

} // namespace

QString TrimControl(const QString& text)
{
    return TrimText(text);
}

QString DecodeTextWithBom(const QByteArray& bytes)
{
    // The BOM bytes are dropped before decoding, so they never reach the first line's text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return decoder.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    return QString::fromUtf8(bytes);
}

QStringList SplitTextLines(const QString& text)
{
    QStringList lines;
    ForEachLine(text, [&lines](QString&& line) { lines.append(std::move(line)); });
    return lines;
}

std::optional<qint64> ParseIniInteger(const QString& text)
{
    // Sign comes before the hex prefix: " -$FF " parses as -255, while "$-1" is rejected because
    // "-" is not a digit.
    QString t = TrimControl(text);
    bool negative = false;
    if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
        negative = t.front() == u'-';
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    } else if (t.startsWith(u'x', Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 1);
    }
    // A bare prefix such as "0x" or "$" leaves nothing to parse and is malformed.
    if (t.isEmpty())
        return std::nullopt;
    // Every character must be a digit of the chosen base before toULongLong runs; its ok flag then
    // only has to catch values beyond 64 bits.
    for (const QChar c : t) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool hexLetter = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!digit && !(base == 16 && hexLetter))
            return std::nullopt;
    }
    bool ok = false;
    const quint64 magnitude = t.toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    constexpr quint64 maxPositive = static_cast<quint64>(std::numeric_limits<qint64>::max());
    // Negatives may reach 2^63: "-9223372036854775808" maps to the qint64 minimum, which negating
    // a cast value could not produce, and one more is rejected.
    if (negative) {
        if (magnitude > maxPositive + 1)
            return std::nullopt;
        return magnitude == maxPositive + 1 ? std::numeric_limits<qint64>::min() : -static_cast<qint64>(magnitude);
    }
    if (magnitude > maxPositive)
        return std::nullopt;
    return static_cast<qint64>(magnitude);
}

bool WriteFileAtomic(const QString& fileName, const QByteArray& bytes)
{
    return SaveFileAtomic(fileName, bytes).Ok;
}

TSaveResult SaveFileAtomic(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    // With the fallback off, a folder where no temporary file can be created makes open() fail
    // instead of writing the target directly.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    // QSaveFile::commit() reports success after a write that failed only when
    // its buffer was flushed (a full disk) and then puts the short or empty
    // file in place of the old one. So every byte must be in the file, and on
    // the disk (a disk that allocates late reports a full disk only then),
    // before the new file may replace the old.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString why = file.errorString();
        file.cancelWriting();
        return {false, why};
    }
    // Forces the data onto the disk before commit() renames the temporary file over the old one,
    // so a late full-disk error is caught while the old file is still intact.
    if (::fsync(file.handle()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return {false, why};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, QString()};
}

QString SaveFailedText(const QString& fileName, const TSaveResult& result)
{
    return QStringLiteral("Cannot save \"") + fileName + QStringLiteral("\": ") +
           (result.Error.isEmpty() ? QStringLiteral("unknown error") : result.Error);
}

// ---- TIniFile -----------------------------------------------------------------

void TIniFile::Clear()
{
    // One empty leading block is always present, so blocks_.back() is valid in AddLine and block 0
    // stays the unnamed block.
    blocks_.clear();
    sectionIndex_.clear();
    keyIndex_.clear();
    blocks_.push_back(Block{});
}

bool TIniFile::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    const QFileInfo fi(fileName);
    // isFile() is checked before open(), so a FIFO or device is never opened; the size is checked
    // again on the opened file.
    if (!fi.isFile() || fi.size() > kMaxIniFileSize || !file.open(QIODevice::ReadOnly) ||
        file.size() > kMaxIniFileSize) {
        Clear();
        return false;
    }
    LoadFromBytes(file.readAll());
    return true;
}

void TIniFile::LoadFromBytes(const QByteArray& bytes)
{
    LoadFromText(DecodeTextWithBom(bytes));
}

void TIniFile::LoadFromText(const QString& text)
{
    Clear();
    ForEachLine(text, [this](QString&& line) { AddLine(line); });
}

void TIniFile::AddLine(const QString& line)
{
    // Header detection works on the trimmed text, but the raw line is stored as the header, so
    // ToText writes it back exactly as read.
    const QString trimmed = TrimControl(line);
    if (IsSectionHeader(trimmed)) {
        Block block;
        block.name = TrimControl(trimmed.mid(1, trimmed.size() - 2));
        block.folded = Fold(block.name);
        block.header = line;
        blocks_.push_back(std::move(block));
        // A repeated section name appends another block index, keeping sectionIndex_ in file
        // order.
        sectionIndex_[blocks_.back().folded].push_back(int(blocks_.size()) - 1);
        return;
    }
    Block& block = blocks_.back();
    block.lines.push_back(line);
    // Lines before the first header land in block 0, which IndexKeyLine ignores.
    IndexKeyLine(int(blocks_.size()) - 1, int(block.lines.size()) - 1);
}

void TIniFile::IndexKeyLine(int blockIndex, int lineIndex)
{
    if (blockIndex == 0)
        return; // keys before the first section belong to none
    const Block& block = blocks_[blockIndex];
    QStringView line(block.lines[lineIndex]);
    // Skips leading blanks on a view without copying, so "  ; note=1" is recognised as a comment.
    while (!line.isEmpty() && line.front().unicode() <= 32)
        line = line.sliced(1);
    if (line.isEmpty() || line.front() == u';')
        return;
    // Names longer than any the program uses are kept as lines but not
    // indexed: that keeps a huge file of binary garbage cheap to load.
    const qsizetype eq = line.first(std::min<qsizetype>(line.size(), kMaxIndexedKeyLength + 1)).indexOf(u'=');
    if (eq < 0)
        return;
    QString id = KeyId(block.folded, Fold(line.first(eq)));
    // Lines arrive in file order, so refusing to overwrite keeps the earliest occurrence, which
    // Find then returns.
    if (!keyIndex_.contains(id))
        keyIndex_.insert(std::move(id), {blockIndex, lineIndex});
}

void TIniFile::RebuildIndex()
{
    sectionIndex_.clear();
    keyIndex_.clear();
    // Block 0 is skipped because it belongs to no section; indexes are rebuilt from scratch
    // because erasing lines or blocks shifts every later position.
    for (int b = 1; b < int(blocks_.size()); ++b) {
        sectionIndex_[blocks_[b].folded].push_back(b);
        for (int i = 0; i < int(blocks_[b].lines.size()); ++i)
            IndexKeyLine(b, i);
    }
}

QString TIniFile::ToText(const QString& lineBreak) const
{
    // The first pass sizes the output so that out allocates once; it also counts block 0's header
    // and break, which are never written, so it may reserve a little more than needed.
    qsizetype size = 0;
    for (const Block& block : blocks_) {
        size += block.header.size() + lineBreak.size();
        for (const QString& line : block.lines)
            size += line.size() + lineBreak.size();
    }
    QString out;
    out.reserve(size);
    for (const Block& block : blocks_) {
        // Block 0 has no header line; every line, including the last, is followed by lineBreak.
        if (&block != &blocks_.front())
            out.append(block.header).append(lineBreak);
        for (const QString& line : block.lines)
            out.append(line).append(lineBreak);
    }
    return out;
}

bool TIniFile::SaveToFile(const QString& fileName, const QString& lineBreak) const
{
    return WriteFileAtomic(fileName, ToText(lineBreak).toUtf8());
}

bool TIniFile::SectionExists(const QString& section) const
{
    return sectionIndex_.contains(Fold(section));
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return Find(section, key).first >= 0;
}

QStringList TIniFile::Sections() const
{
    QStringList names;
    QHash<QString, bool> seen;
    for (size_t b = 1; b < blocks_.size(); ++b) {
        // Names are folded again here so that "[Tools]" and "[TOOLS]" list once, keeping the first
        // spelling.
        const QString folded = Fold(blocks_[b].name);
        if (!seen.contains(folded)) {
            seen.insert(folded, true);
            names.append(blocks_[b].name);
        }
    }
    return names;
}

QStringList TIniFile::Keys(const QString& section) const
{
    QStringList keys;
    QHash<QString, bool> seen;
    for (const QString& line : SectionLines(section)) {
        // Lines come from SectionLines, already trimmed; a line "=x" yields an empty key.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = TrimControl(line.left(eq));
        const QString folded = key.toCaseFolded();
        if (!seen.contains(folded)) {
            seen.insert(folded, true);
            keys.append(key);
        }
    }
    return keys;
}

QStringList TIniFile::SectionLines(const QString& section) const
{
    QStringList result;
    const auto it = sectionIndex_.constFind(Fold(section));
    if (it == sectionIndex_.constEnd())
        return result;
    // Walks every occurrence of the section in file order, so a duplicated section contributes all
    // its lines.
    for (const int b : *it) {
        for (const QString& line : blocks_[b].lines) {
            const QString trimmed = TrimControl(line);
            if (IsContentLine(trimmed))
                result.append(trimmed);
        }
    }
    return result;
}

std::pair<int, int> TIniFile::Find(const QString& section, const QString& key) const
{
    // A missing key yields {-1, -1}, which callers test through the block index.
    return keyIndex_.value(KeyId(Fold(section), Fold(key)), {-1, -1});
}

std::optional<QString> TIniFile::Value(const QString& section, const QString& key) const
{
    const auto [b, i] = Find(section, key);
    if (b < 0)
        return std::nullopt;
    const QString trimmed = TrimControl(blocks_[b].lines[i]);
    // Value is the text after the first "=", trimmed: "a = b = c" gives "b = c"; Find guarantees
    // the "=" exists.
    return TrimControl(trimmed.mid(trimmed.indexOf(u'=') + 1));
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return Value(section, key).value_or(defaultValue);
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // A line break would end the entry early and turn the rest of the text
    // into lines of their own (another key, another section). Such a value
    // cannot be stored in this format, so the old value stays.
    const auto breaksLine = [](const QString& t) {
        return t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r'));
    };
    if (breaksLine(section) || breaksLine(key) || breaksLine(value))
        return;
    // Only a default-constructed document has no blocks; Clear supplies the leading block that the
    // code below relies on.
    if (blocks_.empty())
        Clear();
    const auto [b, i] = Find(section, key);
    if (b >= 0) {
        QString& line = blocks_[b].lines[i];
        const QString trimmed = TrimControl(line);
        // The key keeps its original spelling but loses its surrounding blanks: "  Path = /a" with
        // value "/b" becomes "Path=/b"; the line's position is unchanged, so the index stays
        // valid.
        line = TrimControl(trimmed.left(trimmed.indexOf(u'='))) + u'=' + value;
        return;
    }
    // The value is stored as given; Value trims it when reading.
    const QString entry = TrimControl(key) + u'=' + value;
    const QString foldedSection = Fold(section);
    const auto it = sectionIndex_.constFind(foldedSection);
    if (it == sectionIndex_.constEnd()) {
        // A new section at the end, set off by a blank line when the file has content.
        Block& last = blocks_.back();
        // Content means any section or any leading line. A blank separator is added unless the
        // last line is already blank; a header with no lines also gets one.
        const bool hasContent = blocks_.size() > 1 || !last.lines.empty();
        if (hasContent && (last.lines.empty() || !TrimControl(last.lines.back()).isEmpty()))
            last.lines.push_back(QString());
        Block block;
        block.name = TrimControl(section);
        block.folded = foldedSection;
        block.header = u'[' + block.name + u']';
        block.lines.push_back(entry);
        blocks_.push_back(std::move(block));
        const int newBlock = int(blocks_.size()) - 1;
        sectionIndex_[foldedSection].push_back(newBlock);
        IndexKeyLine(newBlock, 0);
        return;
    }
    // After the last non-blank line of the section's first occurrence; only
    // trailing blank lines move, and they hold no keys, so the index stays valid.
    const int target = it->front();
    Block& block = blocks_[target];
    int pos = int(block.lines.size());
    while (pos > 0 && TrimControl(block.lines[pos - 1]).isEmpty())
        --pos;
    // Example: lines {"a=1", "", ""} give pos 1, then {"a=1", "b=2", "", ""}.
    block.lines.insert(block.lines.begin() + pos, entry);
    IndexKeyLine(target, pos);
}

void TIniFile::WriteInteger(const QString& section, const QString& key, qint64 value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    // Every occurrence goes, so an older duplicate cannot surface afterwards.
    for (auto [b, i] = Find(section, key); b >= 0; std::tie(b, i) = Find(section, key)) {
        blocks_[b].lines.erase(blocks_[b].lines.begin() + i);
        RebuildIndex();
    }
}

void TIniFile::EraseSection(const QString& section)
{
    const auto it = sectionIndex_.constFind(Fold(section));
    if (it == sectionIndex_.constEnd())
        return;
    // Copied because RebuildIndex clears the hash it points into; erasing from the highest index
    // down keeps the lower indexes in the list valid.
    const std::vector<int> doomed = *it;
    for (auto r = doomed.rbegin(); r != doomed.rend(); ++r)
        blocks_.erase(blocks_.begin() + *r);
    RebuildIndex();
}

qint64 TIniFile::ReadInt64(const QString& section, const QString& key, qint64 current, qint64 fallback) const
{
    const std::optional<QString> text = Value(section, key);
    if (!text)
        return current;
    // A missing key gives current, "abc" gives fallback, and "0x10" gives 16.
    return ParseIniInteger(*text).value_or(fallback);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int current, int fallback) const
{
    const std::optional<QString> text = Value(section, key);
    if (!text)
        return current;
    const std::optional<qint64> value = ParseIniInteger(*text);
    // "3000000000" parses as a qint64 but does not fit an int, so fallback is returned.
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return fallback;
    return int(*value);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool current, bool fallback) const
{
    const std::optional<QString> text = Value(section, key);
    if (!text)
        return current;
    const std::optional<qint64> value = ParseIniInteger(*text);
    // "2" reads as true, "0" as false, and "yes" gives fallback.
    return value ? *value != 0 : fallback;
}

// ---- TTextLineReader -------------------------------------------------------

TTextLineReader::TTextLineReader(QIODevice& device, qsizetype maxLineLength)
    : device_(device), max_(std::max<qsizetype>(1, maxLineLength))
{
}

bool TTextLineReader::Fill()
{
    constexpr qint64 kChunk = 64 * 1024;
    // The BOM is detected only on the first call: peek() leaves the bytes in place and skip()
    // removes just the mark. The decoder keeps its state across chunks, so a character split
    // between two reads is completed on the next one.
    if (!started_) {
        started_ = true;
        const QByteArray head = device_.peek(3);
        if (head.startsWith("\xEF\xBB\xBF")) {
            device_.skip(3);
            decoder_ = QStringDecoder(QStringDecoder::Utf8);
        } else if (head.startsWith("\xFF\xFE")) {
            device_.skip(2);
            decoder_ = QStringDecoder(QStringDecoder::Utf16LE);
        } else if (head.startsWith("\xFE\xFF")) {
            device_.skip(2);
            decoder_ = QStringDecoder(QStringDecoder::Utf16BE);
        } else {
            decoder_ = QStringDecoder(QStringDecoder::Utf8);
        }
    }
    QByteArray chunk(kChunk, Qt::Uninitialized);
    const qint64 n = device_.read(chunk.data(), kChunk);
    // A negative read is an error that sticks: ReadLine returns Error from then on.
    if (n < 0) {
        error_ = true;
        return false;
    }
    if (n == 0) {
        atEnd_ = true;
        buf_.clear();
        pos_ = 0;
        return false;
    }
    // ReadLine calls Fill only once buf_ is consumed, so replacing buf_ loses nothing.
    buf_ = decoder_.decode(QByteArrayView(chunk.constData(), n));
    pos_ = 0;
    return true;
}

TTextLineReader::TResult TTextLineReader::ReadLine(QString& line)
{
    line.clear();
    for (;;) {
        while (pos_ < buf_.size()) {
            // The previous line ended on CR; when the next character, even one in a new chunk, is
            // LF, it is swallowed as part of the same break.
            if (skipLf_) {
                skipLf_ = false;
                if (buf_[pos_] == u'\n') {
                    ++pos_;
                    continue;
                }
            }
            qsizetype i = pos_;
            while (i < buf_.size() && buf_[i] != u'\n' && buf_[i] != u'\r')
                ++i;
            const qsizetype take = i - pos_;
            if (!overflow_) {
                // Past the limit the collected text is dropped and the scan goes on to the break,
                // so memory stays bounded. With max_ 4, "abcdef\n" returns TooLong with an empty
                // line.
                if (current_.size() + take > max_) {
                    overflow_ = true;
                    current_ = QString();
                } else {
                    current_.append(buf_.constData() + pos_, take);
                }
            }
            // No break is left in this chunk: the partial line stays in current_ and the loop
            // refills.
            if (i == buf_.size()) {
                pos_ = i;
                break;
            }
            skipLf_ = buf_[i] == u'\r';
            pos_ = i + 1;
            // TooLong lines are counted too, so LineNumber matches the line's position in the
            // file.
            ++lineNumber_;
            const bool tooLong = overflow_;
            overflow_ = false;
            line = std::move(current_);
            current_ = QString();
            return tooLong ? TResult::TooLong : TResult::Line;
        }
        if (error_)
            return TResult::Error;
        if (atEnd_ || !Fill()) {
            if (error_)
                return TResult::Error;
            if (!atEnd_ || pos_ < buf_.size())
                continue;
            // A last line without a line break.
            if (current_.isEmpty() && !overflow_)
                return TResult::End;
            ++lineNumber_;
            const bool tooLong = overflow_;
            overflow_ = false;
            line = std::move(current_);
            current_ = QString();
            return tooLong ? TResult::TooLong : TResult::Line;
        }
    }
}

} // namespace varnello
