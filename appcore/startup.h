// The program's unattended run: start-up as far as a conversion needs it,
// the command line, the batch, and the close.
//
// A script starts Varnello with -AUTOCONVERT and a list of files; nothing
// needs a window for that. The run brings the program up in the usual order
// (application parameters and tools, language, output directory list,
// default and last-session encoder settings, settings file, command line),
// converts the checked files on the console and ends with an exit status a
// script can test. The screen of such a run is the console: warnings and the
// error report go to standard error, the progress to standard output (one
// line per file, nothing when silent). Ctrl+C, SIGTERM and SIGHUP abort the
// batch the way the Abort button does, and the run ends as an aborted one.
#pragma once

#include "convert/batch.h"
#include "settings/settingsfile.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace varnello {

class IPowerOffService;
class TBatchRun;
class TLangIniList;
struct TAppContext;

// Start-up as far as both the window and an unattended run need it, in the
// program's order: application parameters and tools, language, output
// directory list, default encoder settings, last-session profile, settings
// file. The command line comes after this (ParseRunParams).
void PrepareProgram(TAppContext& ctx, TLangIniList& languages, TMainSettings& settings, const QString& programDirectory,
                    QLocale::Language systemLanguage, const TSettingsLoadContext& loadContext = {});

// The language's texts of the encoder choice lists.
TControlTexts ControlTextsOf(const TAppStrings& strings);

// The saving part of the close: settings file and last-session profile
// (neither after an unattended run that closes itself), the output directory
// list, and the preview script removed.
void SaveAtClose(const TMainSettings& settings, TAppParams& ap, const std::optional<QString>& activeStyleName,
                 const TProgressSettings* progress);

struct TUnattendedOptions {
    QStringList Args; // the command line without the program's name
    // The same arguments as the system passed them, when known: a name that
    // is not valid UTF-8 names no file the program can open, so it is
    // reported and left out.
    QList<QByteArray> ArgBytes;
    QString ProgramDirectory; // empty: the directory of the running program
    QLocale::Language SystemLanguage = QLocale::English;
    IPowerOffService* PowerOff = nullptr; // the shutdown choice; none: not carried out
    std::FILE* Out = stdout;
    std::FILE* Err = stderr;
};

// Exit statuses of a run.
inline constexpr int kExitConverted = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitNotDone = 2; // aborted, ended early, or nothing to do

// True when the arguments ask for the switch list.
bool WantsHelp(const QStringList& args);
// True when the arguments ask for the version ("--version"). Like the help,
// it is printed on the console and ends the run, with or without a display.
bool WantsVersion(const QStringList& args);

// Standard error's line for a switch whose value cannot be used, and the
// line after them: with a conversion asked for (-AUTOCONVERT), that nothing
// was converted (the run ends, status kExitNotDone); without, a window
// opened all the same, and the line says only that those values were not
// used.
QString SwitchErrorLine(const QString& argument, const QString& reason);
QString SwitchErrorsEndLine(bool conversionAsked = true);

// The whole run; returns the process exit status.
int RunUnattended(const TUnattendedOptions& options);

// The console's side of a batch: one line per file on standard output and,
// when standard error is a terminal, a live line there with the batch's
// percentage and time left (never in a log or a pipe).
class TConsoleBatchView {
public:
    explicit TConsoleBatchView(std::FILE* out, std::FILE* err = nullptr, bool live = false)
        : out_(out), err_(err), live_(live && err)
    {
    }
    ~TConsoleBatchView() { ClearLiveLine(); }
    // Connects the view to what the batch reports.
    void Watch(TBatchRun& batch);
    void SetOverallProgress(int percent, qint64 secondsLeft);
    // "[2/3] /in/b.avi -> /out/b.mp3: OK (0:42)" (or the row's status; the
    // time the conversion took when it ran).
    void RowFinished(const TBatchRowReport& report);
    static QString RowLine(const TBatchRowReport& report);
    static QString LiveLine(int percent, qint64 secondsLeft);

private:
    void ClearLiveLine();

    std::FILE* out_;
    std::FILE* err_;
    bool live_;
    bool liveShown_ = false;
    qint64 lastLiveMs_ = -1;
};

// The error window on the console: the caption and the log on standard error.
class TConsoleErrorWindow {
public:
    explicit TConsoleErrorWindow(std::FILE* err) : err_(err) {}
    void SetErrorWindowCaption(const QString& caption) { caption_ = caption; }
    void ShowErrorWindow(const TErrorLog& log);

private:
    std::FILE* err_;
    QString caption_;
};

} // namespace varnello
