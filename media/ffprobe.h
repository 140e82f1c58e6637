// ffprobe's INI reports of one media file (container, streams, chapters),
// kept as ordered name/value lists exactly as ffprobe wrote them. The file
// information window shows this model as a tree and as indented text.
#pragma once

#include "media/toolrun.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace varnello {

using TFFPair = std::pair<QString, QString>;
using TFFPairList = QList<TFFPair>;

// ffprobe's INI escapes undone: seven replace-all passes in a fixed order.
QString UnescapeFFprobeIni(const QString& text);

// The in-memory INI reader of ffprobe reports. Lines before the first
// section header are dropped; names compare without regard to case.
class TFFIniReader {
public:
    void LoadLines(const QStringList& lines);
    void LoadText(const QString& text);
    bool SectionExists(const QString& section) const;
    // The value of the first line with that key; def when there is none.
    QString ReadString(const QString& section, const QString& key, const QString& def = QString()) const;
    // One pair per named line of the section, in order; a repeated key carries
    // the value of its first line.
    TFFPairList SectionPairs(const QString& section) const;

private:
    struct Line {
        QString Name; // empty for a line without "="
        QString Value;
    };
    struct Section {
        QString Name;
        std::vector<Line> Lines;
    };
    std::vector<Section> sections_;
    const Section* Find(const QString& section) const;
};

// The report text as the parsers receive it: lines joined with CR LF,
// unescaped, split and joined again.
QString PrepareFFprobeReport(const QStringList& outputLines);

class TFFFormat {
public:
    TFFPairList FFormatInfo;
    TFFPairList FFormatTags;

    void ClearAll();
    void ParseIniString(const QString& s);
    QString AsText(const QString& Sep) const;
};

class TFFStream {
public:
    TFFPairList FStreamInfo;
    TFFPairList FStreamDisposition;
    TFFPairList FStreamTags;

    QString AsText(const QString& Sep) const;
};

class TFFStreams {
public:
    std::vector<TFFStream> FItems;

    void ClearAll() { FItems.clear(); }
    void ParseIniString(const QString& s); // appends
    QString AsText(const QString& Sep) const;
};

class TFFChapter {
public:
    TFFPairList FChapterInfo;
    TFFPairList FChapterTags;

    QString AsText(const QString& Sep) const;
};

class TFFChapters {
public:
    std::vector<TFFChapter> FItems;

    void ClearAll() { FItems.clear(); }
    void ParseIniString(const QString& s); // appends
    QString AsText(const QString& Sep) const;
};

class TFFProbe {
public:
    // Without a reader no tool is run (the reports stay empty).
    explicit TFFProbe(TToolOutputReader reader = {});

    bool ReadFormatInfo() const { return FReadFormatInfo; }
    void SetReadFormatInfo(bool v) { FReadFormatInfo = v; }
    bool ReadStreamsInfo() const { return FReadStreamsInfo; }
    void SetReadStreamsInfo(bool v) { FReadStreamsInfo = v; }
    bool ReadChapters() const { return FReadChapters; }
    void SetReadChapters(bool v) { FReadChapters = v; }

    const TFFFormat& Format() const { return FFormat; }
    const TFFStreams& Streams() const { return FStreams; }
    const TFFChapters& Chapters() const { return FChapters; }
    const QString& FileName() const { return FFileName; }

    // True when both files exist and the enabled reports were run; the exit
    // code of ffprobe is not looked at.
    bool ReadFile(const QString& FFProbeExe, const QString& FileName);
    void ClearAll();
    QString AsText(const QString& Sep) const;

private:
    TToolOutputReader FRun;
    bool FReadFormatInfo = true;
    bool FReadStreamsInfo = true;
    bool FReadChapters = true;
    TFFStreams FStreams;
    TFFFormat FFormat;
    TFFChapters FChapters;
    QString FFileName;
};

} // namespace varnello
