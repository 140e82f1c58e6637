/*
 * Runs the --tools-report and --info reports from the command line. RunReportCommand finds the two
 * switches and loads the parameters and language texts as a normal start would. It then applies
 * the dash switches other than -PROFILE=, so tool paths given on the line take effect, and prints
 * the tools report followed by each file's information report. Print sends every text through
 * TerminalText as UTF-8, and UnreadableReason vets each file before its report.
 */
#include "appcore/reportcli.h"

#include "appcore/runparams.h"
#include "core/appparams.h"
#include "core/identity.h"
#include "filelist/fileinforeport.h"
#include "lang/appstrings.h"
#include "lang/langinilist.h"
#include "process/conrun.h"
#include "services/toolsreport.h"
#include "settings/encodersettings.h"
#include "support/fileutil.h"
#include "support/textutil.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace varnello {

namespace {

void Print(std::FILE* f, const QString& text)
{
    // Names, tags and tool output reach a terminal as text, never as its commands.
    const QByteArray bytes = TerminalText(text).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f);
    std::fflush(f);
}

// Why a file cannot be reported on, or empty when it can.
QString UnreadableReason(const QString& fileName)
{
    // Checked before opening: a FIFO would block the open for ever.
    if (const QString problem = RegularFileProblem(fileName); !problem.isEmpty())
        return problem;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return f.errorString();
    return {};
}

} // namespace

int RunReportCommand(const QStringList& args, std::FILE* out, std::FILE* err, const QString& programDir,
                     QLocale::Language systemLanguage)
{
    const bool tools = args.contains(kToolsReportSwitch);
    const qsizetype infoAt = args.indexOf(kInfoSwitch);
    if (!tools && infoAt < 0)
        return -1;
    QStringList files;
    if (infoAt >= 0) {
        // Files are the arguments after --info up to a later --tools-report, so "--info a b
        // --tools-report" reports a and b and also prints the tools report.
        for (qsizetype i = infoAt + 1; i < args.size() && args[i] != kToolsReportSwitch; ++i)
            files << args[i];
        if (files.isEmpty()) {
            Print(err, kProductName + QStringLiteral(": --info needs at least one file.\n"));
            return 2;
        }
    }

    TAppParams params;
    if (programDir.isEmpty())
        InitAppParams(params);
    else
        InitAppParams(params, programDir);
    auto strings = std::make_unique<TAppStrings>();
    TLangIniList languages;
    InitLang(*strings, languages, params, systemLanguage);
    // Only the tool switches matter here; files and profiles are not taken.
    TEncoderSettings encoder;
    // No AddFile, LoadFileList, Dropped or SwitchError callback is given and the defaults command
    // does nothing, so the parser only changes tool paths and settings.
    TRunParamsTarget target{params, encoder, strings->Main.Auto, nullptr, nullptr, [] {}, nullptr};
    QStringList switches;
    // Only arguments that begin with "-" reach the parser, so file names never reach its file
    // handling; -PROFILE= is left out, so no profile is loaded.
    for (const QString& a : args)
        if (a.startsWith(QLatin1Char('-')) && !a.startsWith(QStringLiteral("-PROFILE="), Qt::CaseInsensitive))
            switches << a;
    ParseRunParams(switches, target);

    TProcessState state;
    const TToolsReportContext ctx = ProgramToolsContext(state);

    if (tools)
        Print(out, BuildToolsReport(params, kToolsInfoLabelWidth, ctx) + QStringLiteral("\n"));
    int status = 0;
    for (const QString& file : files) {
        const QString reason = UnreadableReason(file);
        if (!reason.isEmpty()) {
            Print(err, kProductName + QStringLiteral(": cannot read ") + file + QStringLiteral(": ") + reason +
                           QLatin1Char('\n'));
            // A bad file sets status 1 and the loop goes on, so with three files and one
            // unreadable, the other two are still reported.
            status = 1;
            continue;
        }
        Print(out, GetInfoAsText(QFileInfo(file).absoluteFilePath(), params, strings->FileInfo, ctx));
    }
    return status;
}

} // namespace varnello
