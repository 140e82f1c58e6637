// Executable inspection and file checksums for the tools report.
//
// A user who reports a problem needs to say which ffmpeg build is really in
// use, so the tools report prints for every tool file its checksum and what
// its header says: bitness, kind and processor. Tools may be Windows PE
// images (a tools folder copied from a Windows machine) or, normally on
// Linux, ELF files; both readers live here.
//
// The readers work on a random-access byte source, so the same code runs over
// a file on disk and over a buffer in memory (the fuzz targets feed the
// latter). Every read is bounds-checked: a truncated or hostile file (offsets
// past the end, sizes that overflow, huge counts) simply ends up "not valid"
// or with fewer entries; nothing is read past a buffer and nothing throws.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace varnello {

// Files up to this size are read into memory whole; larger ones are read
// piece by piece through the open file.
inline constexpr qint32 kMaxMemoryStreamSize = 104857600;

// The bytes an inspection reads.
class TByteSource {
public:
    virtual ~TByteSource() = default;
    virtual qint64 Size() const = 0;
    // Copies len bytes from offset into dst; false (dst untouched) when the
    // source does not hold them all.
    virtual bool ReadAt(qint64 offset, void* dst, qint64 len) const = 0;
};

// A byte source over memory the caller keeps alive.
class TBufferSource : public TByteSource {
public:
    explicit TBufferSource(QByteArrayView data) : data_(data) {}
    qint64 Size() const override { return data_.size(); }
    bool ReadAt(qint64 offset, void* dst, qint64 len) const override;

private:
    QByteArrayView data_;
};

// The Windows PE header reader.
class TPeFile {
public:
    TPeFile() { Clear(); }

    QString FFileName; // set before GetFileInfo
    bool FIsValidPeFile = false;
    quint8 FBits = 0; // 32, 64, 0 for an unknown optional header, 16 for NE
    QString FOptionalHeaderMagicStr; // "PE32", "PE32+" or empty
    QString FInfoStr;                // "Executable / Win PE32+ / AMD64"
    qint64 FFileSize = 0;
    qint32 FMaxMemoryStreamSize = kMaxMemoryStreamSize;

    std::array<quint8, 64> FDosHeader{};
    quint32 FPeSignature = 0;
    std::array<quint8, 20> FFileHeader{};
    std::array<quint8, 224> FOptionalHeader32{};
    std::array<quint8, 240> FOptionalHeader64{};
    qint64 FOffset_PeSignature = -1;
    qint64 FOffset_FileHeader = -1;
    qint64 FOffset_PeHeader = -1;
    qint64 FOffset_SectionsTable = -1;
    std::vector<std::array<quint8, 40>> FSectionHeaders;
    QStringList FSectionNames;

    // Inspects FFileName. A missing or unreadable file leaves everything cleared.
    void GetFileInfo();
    // The same inspection over bytes in memory (FFileSize := their count).
    void ParseBuffer(QByteArrayView data);
    // Offsets to -1, texts empty, numbers 0, not valid; FFileName and
    // FMaxMemoryStreamSize stay.
    void Clear();

private:
    void Parse(const TByteSource& src);
};

// The processor name of a PE machine code ("AMD64", "Intel 386", "UNKNOWN (43620)").
QString MachineName(quint16 machine);

// What an ELF file's headers say. Needed, RPath and RunPath come from the
// dynamic section (the libraries the loader must find, in order).
struct TElfInfo {
    bool Valid = false; // the ELF header was read completely
    quint8 Bits = 0;    // 32 or 64
    bool LittleEndian = true;
    quint16 Type = 0;    // ET_EXEC, ET_DYN, ...
    quint16 Machine = 0; // EM_X86_64, ...
    bool HasInterpreter = false; // PT_INTERP: a program, even when it is position-independent
    bool PieFlag = false;        // DF_1_PIE in the dynamic section
    QString InfoStr;             // "Executable / ELF64 / AMD64"
    QStringList Needed;
    QStringList RPath;
    QStringList RunPath;
};

TElfInfo ReadElfInfo(const TByteSource& src);
TElfInfo ParseElfBuffer(QByteArrayView data);
// A file that cannot be read gives an invalid record.
TElfInfo ReadElfFile(const QString& fileName);
// "AMD64", "Intel 386", "ARM64", ... or "UNKNOWN (n)".
QString ElfMachineName(quint16 machine, bool littleEndian);

// What the "Binary type:" line of the tools report shows, whatever the format.
struct TBinaryType {
    bool Valid = false;
    int Bits = 0;
    QString InfoStr;
};
// A PE image first, then an ELF file; neither gives an invalid result.
TBinaryType InspectBinaryFile(const QString& fileName);
TBinaryType InspectBinaryBuffer(QByteArrayView data);

// The standard CRC-32 (zip, PNG) of the whole file, read in 102,400-byte
// blocks so that a big file is never held in memory; nullopt when the file
// cannot be opened or read. An empty file gives 0.
std::optional<quint32> FileCrc32(const QString& fileName);
// Exactly 8 upper-case hexadecimal digits.
QString Crc32Text(quint32 crc);

} // namespace varnello
