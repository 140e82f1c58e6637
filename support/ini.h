// INI text files: the one format of everything the program persists
// (settings, profiles, list files, language files, tool descriptors).
//
// Reading: lines are trimmed; empty lines and lines starting with ";" are
// skipped; "[name]" opens a section; any other line splits at its first "="
// into key and value, both trimmed. Section and key names compare without
// regard to letter case; the first occurrence of a key in a section counts
// (a section that appears twice is searched in file order). A byte-order mark
// selects UTF-8 or UTF-16 (LE/BE); without one the text is UTF-8.
//
// Writing keeps the document's lines: setting a key replaces the value of its
// line (the first occurrence), or adds the key after the last entry of its
// section (creating the section at the end when needed); a value, key or
// section holding a line break cannot be stored and is not written. Every other line,
// comment and key stays as it was. SaveToFile() is atomic: a temporary file
// in the same folder is written and renamed over the target, so a crash or a
// full disk never leaves a half-written file, and a failed save leaves the old
// file as it was. Files are written as UTF-8 without BOM.
#pragma once

#include <QByteArray>
#include <QStringDecoder>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QIODevice;

namespace varnello {

// No INI file the program reads is anywhere near this size; a bigger one (or
// anything that is not a regular file, such as a FIFO) reads as unreadable
// instead of stalling start-up and taking hundreds of megabytes.
inline constexpr qint64 kMaxIniFileSize = 16 * 1024 * 1024;

class TIniFile {
public:
    TIniFile() = default;

    // Reads a file; false (and an empty document) when it cannot be read, is
    // not a regular file or is larger than kMaxIniFileSize.
    bool LoadFromFile(const QString& fileName);
    void LoadFromBytes(const QByteArray& bytes); // BOM-aware decoding
    void LoadFromText(const QString& text);
    void Clear();
    // Atomic save as UTF-8 without BOM, every line ended by lineBreak.
    bool SaveToFile(const QString& fileName, const QString& lineBreak = QStringLiteral("\r\n")) const;
    QString ToText(const QString& lineBreak = QStringLiteral("\r\n")) const;

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList Sections() const;                   // each name once, in file order, as written
    QStringList Keys(const QString& section) const; // first occurrences, in file order, as written
    // Every line of a section (all its occurrences) that is neither blank nor a comment, trimmed.
    QStringList SectionLines(const QString& section) const;

    // The value (text after the first "=", trimmed), if the key exists.
    std::optional<QString> Value(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, qint64 value);
    void WriteBool(const QString& section, const QString& key, bool value); // "1" / "0"
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

    // The value rules shared by every reader of persisted settings:
    //  - a missing key keeps `current`;
    //  - a present key whose text is malformed (or out of range) gives `fallback`;
    //  - integers: optional sign and decimal digits, or hexadecimal after "0x", "x" or "$";
    //  - Booleans: any integer that is not 0 is true, 0 is false.
    int ReadInteger(const QString& section, const QString& key, int current, int fallback) const;
    qint64 ReadInt64(const QString& section, const QString& key, qint64 current, qint64 fallback) const;
    bool ReadBool(const QString& section, const QString& key, bool current, bool fallback) const;
    // Forms where the current value is also the default.
    int ReadInteger(const QString& section, const QString& key, int current) const
    {
        return ReadInteger(section, key, current, current);
    }
    bool ReadBool(const QString& section, const QString& key, bool current) const
    {
        return ReadBool(section, key, current, current);
    }

private:
    // One occurrence of "[name]" and the lines up to the next section header.
    // The block before the first header has no name and is never searched.
    struct Block {
        QString name;               // as written, trimmed
        QString header;             // the header line as it stands ("" for the leading block)
        std::vector<QString> lines; // the lines as they stand in the file (untrimmed)
        QString folded;             // name folded for look-ups
    };
    std::vector<Block> blocks_;
    QHash<QString, std::vector<int>> sectionIndex_; // folded name -> block indexes in file order
    // folded section + U+0001 + folded key -> {block, line} of the key's first
    // occurrence. One index for the document: per-block hashes cost kilobytes
    // each, which a file of many small sections would multiply.
    QHash<QString, std::pair<int, int>> keyIndex_;

    void AddLine(const QString& line);
    void IndexKeyLine(int blockIndex, int lineIndex);
    void RebuildIndex();
    // Block index and line index of a key's first occurrence, or {-1, -1}.
    std::pair<int, int> Find(const QString& section, const QString& key) const;
};

// Integer parsing with the persisted-value rules above; nullopt when malformed
// or outside the 64-bit range.
std::optional<qint64> ParseIniInteger(const QString& text);

// Removes every character at or below the blank from both ends (TrimText).
QString TrimControl(const QString& text);

// Decodes file bytes: a BOM selects UTF-8, UTF-16LE or UTF-16BE, else UTF-8
// (invalid sequences become replacement characters).
QString DecodeTextWithBom(const QByteArray& bytes);

// Splits text into lines at CR LF, LF or a lone CR. A trailing line break
// does not add an empty last line.
QStringList SplitTextLines(const QString& text);

// Writes bytes to fileName atomically (temporary file in the same folder,
// then a rename). On failure the old file is untouched and false is returned.
bool WriteFileAtomic(const QString& fileName, const QByteArray& bytes);

// The outcome of a save the user asked for: on failure the system's reason
// ("Permission denied", "No space left on device", ...).
struct TSaveResult {
    bool Ok = false;
    QString Error;
    explicit operator bool() const { return Ok; }
};
// WriteFileAtomic with the reason of a failure.
TSaveResult SaveFileAtomic(const QString& fileName, const QByteArray& bytes);
// "Cannot save "<file>": <reason>" for a failed save.
QString SaveFailedText(const QString& fileName, const TSaveResult& result);


// Reads text lines from a device with the decoding and line breaks above,
// holding at most maxLineLength characters of a line: a longer line is read
// past, not kept, so memory stays bounded whatever the file holds.
class TTextLineReader {
public:
    TTextLineReader(QIODevice& device, qsizetype maxLineLength);

    enum class TResult {
        Line,    // line holds the next line
        TooLong, // the next line was longer than the limit; line is empty
        End,     // no more lines
        Error,   // the device could not be read (its errorString says why)
    };
    TResult ReadLine(QString& line);
    // The 1-based number of the line the last ReadLine() returned.
    qint64 LineNumber() const { return lineNumber_; }

private:
    bool Fill();

    QIODevice& device_;
    qsizetype max_;
    QStringDecoder decoder_;
    bool started_ = false;
    bool atEnd_ = false;
    bool error_ = false;
    bool skipLf_ = false;
    bool overflow_ = false;
    QString buf_;
    qsizetype pos_ = 0;
    QString current_;
    qint64 lineNumber_ = 0;
};

} // namespace varnello
