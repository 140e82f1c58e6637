/*
 * Turns ffprobe's INI-formatted output into ordered name/value lists, and those lists back into
 * indented text. TFFProbe::ReadFile runs the tool once for each enabled report through the
 * injected reader. PrepareFFprobeReport unescapes and normalises that output. Each part's
 * ParseIniString then loads it into a fresh TFFIniReader and copies the named sections into pair
 * lists. Streams and chapters are found by probing numbered section names from 0 upward. The
 * AsText methods nest their output by repeating the Sep prefix, and each deeper level gets Sep
 * twice.
 */
#include "media/ffprobe.h"

#include "process/conrun.h"
#include "support/fileutil.h"
#include "support/textutil.h"

#include <QFileInfo>

namespace varnello {

namespace {

// Every line this file produces ends with CR LF, and so does every line break put back by the
// unescaping.
const QString kCrLf = QStringLiteral("\r\n");
// Upper bound on the numbered stream and chapter sections probed: indices 0 to 200, so a report
// yields at most 201 items.
constexpr int kMaxReportItems = 201;

// CR, LF and CR LF each end one line, and a terminator at the very end adds no empty line:
// "a\r\n\nb" gives "a", "", "b", while "a\n" gives just "a".
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            // Skips the LF of a CR LF pair so that the pair counts as a single break.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    // Keeps the last line when the text does not end with a break.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

// Each pair is indented by Sep twice, one level deeper than the heading HeadedPairs writes; with
// Sep of two spaces a pair becomes "    duration=1.5" followed by CR LF.
QString PairLines(const TFFPairList& pairs, const QString& Sep)
{
    QString t;
    for (const TFFPair& p : pairs)
        t += Sep + Sep + p.first + QLatin1Char('=') + p.second + kCrLf;
    return t;
}

QString HeadedPairs(const TFFPairList& pairs, const QString& Sep, const QString& heading)
{
    // An empty list yields nothing, not even its heading, so absent sections leave no trace in the
    // text.
    if (pairs.isEmpty())
        return {};
    return Sep + heading + kCrLf + PairLines(pairs, Sep);
}

} // namespace

// The double-backslash pass runs last, after the single-character escapes. Both \n and \r become
// CR LF, so an escaped \r\n pair turns into two breaks; the empty line between them is later
// skipped by the INI reader.
QString UnescapeFFprobeIni(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\\:"), QStringLiteral(":"));
    t.replace(QStringLiteral("\\'"), QStringLiteral("'"));
    t.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    t.replace(QStringLiteral("\\?"), QStringLiteral("?"));
    t.replace(QStringLiteral("\\n"), kCrLf);
    t.replace(QStringLiteral("\\r"), kCrLf);
    t.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return t;
}

QString PrepareFFprobeReport(const QStringList& outputLines)
{
    // The lines are joined before unescaping so the escapes are undone over the whole text in one
    // go. The text is then split again so the CR LF pairs the unescaping inserted become ordinary
    // line boundaries.
    return SplitLines(UnescapeFFprobeIni(outputLines.join(kCrLf))).join(kCrLf);
}

// ---- INI reader ---------------------------------------------------------------

void TFFIniReader::LoadText(const QString& text)
{
    LoadLines(SplitLines(text));
}

void TFFIniReader::LoadLines(const QStringList& lines)
{
    sections_.clear();
    Section* open = nullptr;
    for (const QString& raw : lines) {
        // Trimming makes indented lines, blank lines and ';' comments recognisable whatever spaces
        // surround them.
        const QString line = TrimText(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && line.size() >= 2) {
            const QString name = TrimText(line.mid(1, line.size() - 2));
            // A header naming an existing section, compared case-insensitively, reopens it, so
            // later lines append to that section instead of creating a duplicate. The const_cast
            // is needed because Find is const.
            open = const_cast<Section*>(Find(name));
            if (!open) {
                sections_.push_back(Section{name, {}});
                // The pointer is taken again after push_back, since growing the vector may move
                // every earlier Section.
                open = &sections_.back();
            }
            continue;
        }
        // Lines before the first header have no section to go to.
        if (!open)
            continue;
        // Only the first '=' splits the line, so a value may itself contain '=': "a=b=c" gives
        // name "a" and value "b=c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            open->Lines.push_back(Line{QString(), QString()});
        else
            open->Lines.push_back(Line{TrimText(line.left(eq)), TrimText(line.mid(eq + 1))});
    }
}

// Linear scan in insertion order; the first case-insensitive match wins.
const TFFIniReader::Section* TFFIniReader::Find(const QString& section) const
{
    for (const Section& s : sections_)
        if (s.Name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

bool TFFIniReader::SectionExists(const QString& section) const
{
    return Find(section) != nullptr;
}

QString TFFIniReader::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Section* s = Find(section);
    if (!s)
        return def;
    // Lines without '=' carry an empty name and are skipped here, so an empty key never matches
    // them.
    for (const Line& l : s->Lines)
        if (!l.Name.isEmpty() && l.Name.compare(key, Qt::CaseInsensitive) == 0)
            return l.Value;
    return def;
}

TFFPairList TFFIniReader::SectionPairs(const QString& section) const
{
    TFFPairList pairs;
    const Section* s = Find(section);
    if (!s)
        return pairs;
    for (const Line& l : s->Lines) {
        if (l.Name.isEmpty())
            continue;
        // The value is looked up again through ReadString by name, and that lookup is what gives a
        // repeated key the value of its first line.
        pairs.append({l.Name, ReadString(section, l.Name)});
    }
    return pairs;
}

// ---- format -------------------------------------------------------------------

void TFFFormat::ClearAll()
{
    FFormatInfo.clear();
    FFormatTags.clear();
}

void TFFFormat::ParseIniString(const QString& s)
{
    // Clears first, so a report without a format section leaves both lists empty rather than
    // holding stale values.
    ClearAll();
    TFFIniReader ini;
    ini.LoadText(s);
    FFormatInfo = ini.SectionPairs(QStringLiteral("format"));
    FFormatTags = ini.SectionPairs(QStringLiteral("format.tags"));
}

QString TFFFormat::AsText(const QString& Sep) const
{
    // The FORMAT title is written even when both lists are empty.
    return QStringLiteral("FORMAT") + kCrLf + HeadedPairs(FFormatInfo, Sep, QStringLiteral("FORMAT INFO")) +
           HeadedPairs(FFormatTags, Sep, QStringLiteral("FORMAT TAGS"));
}

// ---- streams --------------------------------------------------------------------

QString TFFStream::AsText(const QString& Sep) const
{
    return HeadedPairs(FStreamInfo, Sep, QStringLiteral("STREAM INFO")) +
           HeadedPairs(FStreamDisposition, Sep, QStringLiteral("STREAM DISPOSITION")) +
           HeadedPairs(FStreamTags, Sep, QStringLiteral("STREAM TAGS"));
}

void TFFStreams::ParseIniString(const QString& s)
{
    TFFIniReader ini;
    ini.LoadText(s);
    // Sections must be numbered contiguously from 0; the first missing index ends the scan, so a
    // gap hides every later stream. Items are appended to whatever FItems already holds.
    for (int i = 0; i < kMaxReportItems; ++i) {
        const QString name = QStringLiteral("streams.stream.") + QString::number(i);
        if (!ini.SectionExists(name))
            break;
        TFFStream st;
        st.FStreamInfo = ini.SectionPairs(name);
        // Disposition and tags live in sub-sections named after the stream's section; a missing
        // sub-section gives an empty list.
        st.FStreamDisposition = ini.SectionPairs(name + QStringLiteral(".disposition"));
        st.FStreamTags = ini.SectionPairs(name + QStringLiteral(".tags"));
        FItems.push_back(std::move(st));
    }
}

QString TFFStreams::AsText(const QString& Sep) const
{
    // The title carries the count even when it is zero, so the streams part always appears in the
    // text.
    QString t = QStringLiteral("STREAMS (") + QString::number(FItems.size()) + QStringLiteral(") ") + kCrLf;
    for (size_t k = 0; k < FItems.size(); ++k) {
        // Items are numbered from 1 in the text, although their sections are numbered from 0.
        t += Sep + QStringLiteral("STREAM ") + QString::number(k + 1) + kCrLf;
        // Passing Sep twice puts the item's headings two levels in and its pairs four levels in.
        t += FItems[k].AsText(Sep + Sep);
        t += kCrLf;
    }
    return t;
}

// ---- chapters -------------------------------------------------------------------

QString TFFChapter::AsText(const QString& Sep) const
{
    return HeadedPairs(FChapterInfo, Sep, QStringLiteral("CHAPTER INFO")) +
           HeadedPairs(FChapterTags, Sep, QStringLiteral("CHAPTER TAGS"));
}

void TFFChapters::ParseIniString(const QString& s)
{
    TFFIniReader ini;
    ini.LoadText(s);
    // Same contiguous scan from index 0 as for streams, using the chapters' section names.
    for (int i = 0; i < kMaxReportItems; ++i) {
        const QString name = QStringLiteral("chapters.chapter.") + QString::number(i);
        if (!ini.SectionExists(name))
            break;
        TFFChapter ch;
        ch.FChapterInfo = ini.SectionPairs(name);
        ch.FChapterTags = ini.SectionPairs(name + QStringLiteral(".tags"));
        FItems.push_back(std::move(ch));
    }
}

QString TFFChapters::AsText(const QString& Sep) const
{
    QString t = QStringLiteral("CHAPTERS (") + QString::number(FItems.size()) + QStringLiteral(") ") + kCrLf;
    for (size_t k = 0; k < FItems.size(); ++k) {
        t += Sep + QStringLiteral("CHAPTER ") + QString::number(k + 1) + kCrLf;
        t += FItems[k].AsText(Sep + Sep);
        t += kCrLf;
    }
    return t;
}

// ---- the whole report -------------------------------------------------------------

TFFProbe::TFFProbe(TToolOutputReader reader) : FRun(std::move(reader))
{
}

void TFFProbe::ClearAll()
{
    FFormat.ClearAll();
    FStreams.ClearAll();
    FChapters.ClearAll();
    FFileName.clear();
}

bool TFFProbe::ReadFile(const QString& FFProbeExe, const QString& FileName)
{
    // Clearing first matters because the stream and chapter parsers append rather than replace.
    ClearAll();
    // The name is stored before the checks, so FileName() reports the requested file even when
    // false is returned.
    FFileName = FileName;
    if (!QFileInfo(FileName).isFile() || !QFileInfo(FFProbeExe).isFile())
        return false;
    // Runs ffprobe for one report. Without a reader it gives an empty text, which parses into no
    // sections.
    auto report = [&](const QString& show) {
        if (!FRun)
            return QString();
        const QString params =
            QStringLiteral("-hide_banner ") + show + QStringLiteral(" -print_format ini -i ") + QuoteFileName(FileName);
        return PrepareFFprobeReport(FRun(FFProbeExe, params));
    };
    // Each enabled report is a separate ffprobe run; a disabled part keeps the empty state
    // ClearAll left.
    if (FReadFormatInfo)
        FFormat.ParseIniString(report(QStringLiteral("-show_format")));
    if (FReadStreamsInfo)
        FStreams.ParseIniString(report(QStringLiteral("-show_streams")));
    if (FReadChapters)
        FChapters.ParseIniString(report(QStringLiteral("-show_chapters")));
    return true;
}

QString TFFProbe::AsText(const QString& Sep) const
{
    QString t = FFormat.AsText(Sep) + kCrLf + FStreams.AsText(Sep);
    // Chapters are added only when there are any, while the format and streams parts always
    // appear.
    if (!FChapters.FItems.empty())
        t += kCrLf + FChapters.AsText(Sep);
    return t;
}

} // namespace varnello
