/*
 * Records a batch's ffmpeg calls as typed items and renders them only on demand, so the same
 * recording can become a Windows batch or a POSIX sh script. Lines produces the text for a form,
 * Content turns it into bytes, CheckForm refuses names the batch form cannot hold, and Save ties
 * these together and writes atomically. CmdLineDisplayText builds the parameters twice, first with
 * placeholder file names and then for the selected row, and quotes each argument as the sh script
 * does. It writes one line per audio stream when the settings give several outputs.
 */
#include "convert/script.h"

#include "convert/enginestate.h"
#include "process/conrun.h"

#include <QFile>
#include <QSaveFile>
#include <QThread>

namespace varnello {

namespace {

// The output placeholder is searched for among the split arguments and replaced by the display's
// output name.
const QString kInputPlaceholder = QStringLiteral("<input_file>");
const QString kOutputPlaceholder = QStringLiteral("<output_file>");

QString FileRule()
{
    // A fixed run of slashes that closes each file header line.
    return QString(93, QLatin1Char('/'));
}

QString DoublePercent(QString text)
{
    // Example: "a%b" becomes "a%%b".
    return text.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

bool BatchCannotCarry(const QString& text)
{
    return text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

QString BatchRefusal(const QString& name)
{
    return QStringLiteral("A batch file (.bat) cannot carry the name \"%1\" safely (it holds a double quote or a "
                          "line break). Save the script as .sh instead.")
        .arg(name);
}

} // namespace

TScriptForm ScriptFormForFile(const QString& fileName)
{
    // Examples: "run.SH" gives sfSh, while "run.bash" and a name without an extension give sfBat.
    return fileName.endsWith(QStringLiteral(".sh"), Qt::CaseInsensitive) ? sfSh : sfBat;
}

QString ShellQuote(const QString& text)
{
    // Examples: it's becomes 'it'\''s', and an empty text becomes ''.
    QString out = QStringLiteral("'");
    out += QString(text).replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    out += QLatin1Char('\'');
    return out;
}

void TBatchScript::Clear()
{
    Items_.clear();
}

void TBatchScript::AddHeader()
{
    // Each item stores only what its kind needs: Text for the path or the command, Number for a
    // file header.
    Items_.append({kHeader, QString(), 0});
}

void TBatchScript::AddFFmpegPath(const QString& ffmpegPath)
{
    Items_.append({kFFmpeg, ffmpegPath, 0});
}

void TBatchScript::AddFileHeader(int fileNumber)
{
    Items_.append({kFileHeader, QString(), fileNumber});
}

void TBatchScript::AddFileCommand(const QString& paramsOnePass)
{
    Items_.append({kCommand, paramsOnePass, 0});
}

void TBatchScript::AddEnd()
{
    Items_.append({kEnd, QString(), 0});
}

QStringList TBatchScript::Lines(TScriptForm form) const
{
    QStringList lines;
    const bool sh = form == sfSh;
    for (const TItem& item : Items_) {
        switch (item.Kind) {
        case kHeader:
            if (sh)
                lines << QStringLiteral("#!/bin/sh") << QStringLiteral("# UTF-8 encoding") << QString();
            else
                lines << QStringLiteral("@echo off") << QStringLiteral("chcp 65001")
                      << QStringLiteral("rem UTF-8 encoding") << QString();
            break;
        case kFFmpeg:
            if (sh)
                lines << QStringLiteral("ffmpeg=") + ShellQuote(item.Text);
            else
                lines << QStringLiteral("set ffmpeg=\"") + DoublePercent(item.Text) + QLatin1Char('"');
            break;
        case kFileHeader:
            // Example: file 3 gives "rem //////// file 3 " followed by the slash run.
            lines << (sh ? QStringLiteral("# ") : QStringLiteral("rem ")) + QStringLiteral("//////// file ") +
                         QString::number(item.Number) + QLatin1Char(' ') + FileRule();
            break;
        case kCommand:
            if (sh) {
                QString line = QStringLiteral("\"$ffmpeg\"");
                // In sh the command text is split into arguments and each one is quoted
                // separately, so blanks, $ and backticks in names stay literal. The batch line
                // keeps the text as built and only doubles "%".
                for (const QString& arg : SplitCommandLine(item.Text))
                    line += QLatin1Char(' ') + ShellQuote(arg);
                lines << line;
            } else {
                lines << QStringLiteral("%ffmpeg% ") + DoublePercent(item.Text);
            }
            break;
        case kEnd:
            lines << QString();
            if (sh)
                lines << QStringLiteral("if [ -t 0 ]; then printf 'Press Enter to continue . . . '; read -r reply; fi");
            else
                lines << QStringLiteral("pause");
            break;
        }
    }
    return lines;
}

QByteArray TBatchScript::Content(TScriptForm form) const
{
    // Every line, the last one included, gets the form's line end.
    const QByteArray lineEnd = form == sfSh ? QByteArray("\n") : QByteArray("\r\n");
    QByteArray bytes;
    for (const QString& line : Lines(form))
        bytes += line.toUtf8() + lineEnd;
    return bytes;
}

QString TBatchScript::CheckForm(TScriptForm form) const
{
    // ShellQuote can carry any text, so only the batch form is checked.
    if (form == sfSh)
        return QString();
    for (const TItem& item : Items_) {
        if (item.Kind == kFFmpeg && BatchCannotCarry(item.Text))
            return BatchRefusal(item.Text);
        if (item.Kind == kCommand) {
            // The arguments are checked one by one, so the refusal names the single argument
            // rather than the whole command line.
            for (const QString& arg : SplitCommandLine(item.Text)) {
                if (BatchCannotCarry(arg))
                    return BatchRefusal(arg);
            }
        }
    }
    return QString();
}

bool TBatchScript::Save(const QString& fileName, QString* errorText) const
{
    const TScriptForm form = ScriptFormForFile(fileName);
    // The refusal comes before the file is opened, so an existing script of that name stays
    // untouched.
    const QString refusal = CheckForm(form);
    if (!refusal.isEmpty()) {
        if (errorText)
            *errorText = refusal;
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any old file in place.
    QSaveFile file(fileName);
    // flush() first: commit() reports success after a buffered write that
    // failed (a full disk) and puts the empty file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(Content(form)) < 0 || !file.flush() || !file.commit()) {
        if (errorText)
            *errorText = QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    if (form == sfSh)
        QFile::setPermissions(fileName, QFile::permissions(fileName) | QFile::ExeOwner | QFile::ExeUser);
    return true;
}

QString CollapseTripleBlanks(const QString& line)
{
    QString out;
    out.reserve(line.size());
    // A double quote toggles quoting only when an even number of backslashes precedes it: in a\"b
    // the quote is escaped, in a\\"b it is not.
    bool quoted = false;
    int backslashes = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // Example: "a" followed by four blanks and "b" gives "a", two blanks, "b"; the first three
        // blanks become one and the fourth is copied as it is.
        if (!quoted && c == QLatin1Char(' ') && line.mid(i, 3) == QLatin1String("   ")) {
            out += QLatin1Char(' ');
            i += 2;
            backslashes = 0;
            continue;
        }
        if (c == QLatin1Char('"') && backslashes % 2 == 0)
            quoted = !quoted;
        backslashes = c == QLatin1Char('\\') ? backslashes + 1 : 0;
        out += c;
    }
    return out;
}

QString CmdLineDisplayText(TEngineState& ctx, const TEncoderSettings& s, const TListRowInfo* selectedRow,
                           const TFileAnalyzer& analyze, int waitMs)
{
    TEncodingParams& ep = ctx.CurrentEncodingParams;
    // The display always shows a start from the beginning, never from a percentage.
    ctx.PreviewFromPercent = false;
    // Cleared before the first build, so a display without a row never shows
    // what the file analysed last had (an "Auto" bitrate, say).
    ClearVideoFileInfo(ctx.CurrentFileInfo);
    ep.fIn = kInputPlaceholder;
    ep.fOut = kOutputPlaceholder;
    // This first build, without a row, is the one shown when no valid row is selected.
    GetEncodingParams(ctx, s, ep, false, nullptr);

    if (selectedRow && selectedRow->IsValid()) {
        ep.fIn = RowInputPath(*selectedRow);
        if (analyze)
            analyze(ctx.CurrentFileInfo, ep.fIn);
        GetEncodingParams(ctx, s, ep, false, selectedRow);
        if (waitMs > 0)
            QThread::msleep(ulong(waitMs));
    }

    // Quoted for a POSIX shell, each argument as the exported sh script
    // quotes it, so that the line pasted into a terminal runs what the
    // conversion runs and no name in it ($HOME, `...`) expands or runs.
    auto lineOf = [&ctx, &ep](const TEncoderSettings& es, const QString& outputName) {
        // The extension, with its dot, comes from the settings and from the analysed file.
        const QString ext = GetExt(es, ctx.CurrentFileInfo, true, GetAudioCodecStr(es));
        ApplyUnknownCodecFallback(es, ext, ep);
        const QStringList args = SplitCommandLine(ep.Params_OnePass);
        // The output is the last argument: an input whose name holds the same
        // letters is left alone.
        const qsizetype outAt = args.lastIndexOf(kOutputPlaceholder);
        QString line = ShellQuote(ep.ffmpeg);
        for (qsizetype i = 0; i < args.size(); ++i)
            line += QLatin1Char(' ') + ShellQuote(i == outAt ? outputName + ext : args[i]);
        return line;
    };
    // One output per audio stream: a line for each stream of the row's file.
    const int streams = selectedRow && selectedRow->IsValid() ? AudioTrackOutputs(s, ctx.CurrentFileInfo) : 0;
    if (streams == 0)
        return lineOf(s, QStringLiteral("output_file"));
    QStringList lines;
    for (int track = 0; track < streams; ++track) {
        // Each stream works on a copy of the settings with a 1-based AudioTrack, and ep is rebuilt
        // before lineOf reads it (the lambda holds ep by reference). Two streams give "output_file
        // - 1" and "output_file - 2", each with the extension.
        TEncoderSettings es = s;
        es.AudioTrack = track + 1;
        GetEncodingParams(ctx, es, ep, false, selectedRow);
        lines << lineOf(es, QStringLiteral("output_file - ") + QString::number(track + 1));
    }
    // The lines are joined by newlines, with none after the last line.
    return lines.join(QLatin1Char('\n'));
}

} // namespace varnello
