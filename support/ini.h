// INI text files: the one format of everything the program persists
// (settings, profiles, list files, language files, tool descriptors).
//
// Reading: lines are trimmed; lines starting with ";" are comments; "[name]"
// opens a section; "key=value" splits at the first "="; section and key names
// compare case-insensitively; the first occurrence of a key in a section
// counts. A byte-order mark selects UTF-8 or UTF-16 (LE/BE); without one the
// text is UTF-8.
//
// Writing keeps the document's lines: setting a key replaces the value of its
// existing line (the first occurrence), or appends the key to its section
// (creating the section at the end when needed). Every other line, comment and
// key stays as it was. Save() is atomic: a temporary file in the same folder
// is written, flushed and renamed over the target, so a crash or a full disk
// never leaves a half-written file, and a failed save leaves the old file as
// it was. Files are written as UTF-8 without BOM.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace varnello {

class TIniFile {
public:
    TIniFile() = default;

    // Reads a file; false (and an empty document) when it cannot be read.
    // A missing file is not an error for callers that create it: they check
    // the result only when they need the content.
    bool LoadFromFile(const QString& fileName);
    void LoadFromBytes(const QByteArray& bytes);   // BOM-aware decoding
    void LoadFromText(const QString& text);
    // Atomic save as UTF-8 without BOM, lines joined by lineBreak.
    bool SaveToFile(const QString& fileName, const QString& lineBreak = QStringLiteral("\r\n")) const;
    QString ToText(const QString& lineBreak = QStringLiteral("\r\n")) const;

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList Sections() const;                      // in file order, as written
    QStringList Keys(const QString& section) const;    // first occurrences, in file order
    // Every line of a section that is neither blank nor a comment, trimmed.
    QStringList SectionLines(const QString& section) const;

    // The raw value (text after the first "=", trimmed), if the key exists.
    std::optional<QString> Value(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;

    // Writing: replace or append, see the header comment.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, qint64 value);
    void WriteBool(const QString& section, const QString& key, bool value);   // "1" / "0"
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

    // The value rules shared by every reader of persisted settings:
    //  - a missing key keeps `current`;
    //  - a present key whose text is malformed gives `fallback`;
    //  - integers accept an optional sign and decimal digits, or hexadecimal
    //    after "0x" / "$";
    //  - Booleans: any integer that is not 0 is true, 0 is false.
    int ReadInteger(const QString& section, const QString& key, int current, int fallback) const;
    qint64 ReadInt64(const QString& section, const QString& key, qint64 current, qint64 fallback) const;
    bool ReadBool(const QString& section, const QString& key, bool current, bool fallback) const;
    // Convenience forms where the current value is also the default.
    int ReadInteger(const QString& section, const QString& key, int current) const
    {
        return ReadInteger(section, key, current, current);
    }
    bool ReadBool(const QString& section, const QString& key, bool current) const
    {
        return ReadBool(section, key, current, current);
    }

private:
    std::vector<QString> lines_;   // the lines as they stand in the file (untrimmed)
    int FindSection(const QString& section) const;                 // line index of "[section]" or -1
    int FindKey(const QString& section, const QString& key) const; // line index or -1
};

// Integer parsing with the persisted-value rules above; nullopt when malformed
// or outside the 64-bit range.
std::optional<qint64> ParseIniInteger(const QString& text);

// Decodes file bytes: a BOM selects UTF-8, UTF-16LE or UTF-16BE, else UTF-8.
QString DecodeTextWithBom(const QByteArray& bytes);

// Writes bytes to fileName atomically (temporary file in the same folder,
// flushed, then renamed). On failure the old file is untouched and false is
// returned.
bool WriteFileAtomic(const QString& fileName, const QByteArray& bytes);

} // namespace varnello
