// Where a converted file goes and what it is called.
//
// Before a row is converted, GetOutputFileName decides the output's full path:
// its directory (next to the input, the desktop, music or documents folder, a
// folder of the user's choice, or what an unattended run's -OUTFILE / -OUTDIR
// say), its name (the input's name with the new extension; for a chapter row
// the chapter's number and title added; for one of several outputs per audio
// stream, the stream's number and language or title), and what happens when a file of that
// name exists already (a free numbered name, overwrite, or skip the row).
// The batch driver calls it once per checked row and acts on the verdict; the
// script export uses the same names.
//
// Output paths are always absolute (a relative -OUTDIR or custom folder counts
// from the current directory), so an output name never starts with "-" and
// is never taken for an ffmpeg option.
#pragma once

#include "convert/listrow.h"
#include "core/appparams.h"
#include "lang/appstrings.h"
#include "settings/settingsfile.h"

#include <QSet>
#include <QString>

namespace varnello {

// The output names a batch (or a script export) has given to its rows. A
// reserved name counts as taken, as if the row that holds it had been
// converted already, so two rows never get the same name although neither
// file exists yet. A name stays reserved once its row has written it.
class TReservedNames {
public:
    void Reserve(const QString& name) { names_.insert(name); }
    void Release(const QString& name) { names_.remove(name); }
    bool Contains(const QString& name) const { return names_.contains(name); }

private:
    QSet<QString> names_;
};

// What the naming reads besides the row.
struct TNamingContext {
    const TOutputSettings& Output; // cbOutDirMode, cbOutDir, cbOutputExists
    const TRunParams& Run;         // bAutoConvert, OutFile, OutDir, Silent, Overwrite
    const TAppStrings& Strings;
    TReservedNames* Reserved = nullptr; // names held by the other rows, may be null
};

// The collision policy: Run.Overwrite when Run.bOverwriteParams is set,
// otherwise the cbOutputExists item (none selected: rename).
TOverwriteParams OutputPolicy(const TNamingContext& nc);

// The folder an output folder mode (the cbOutDirMode item) writes to: 1 the
// desktop, 2 the music, 3 the documents folder (the XDG folders; the home
// folder when one is missing), 4 the custom folder, an empty one standing
// for the music folder. Empty for 0, beside each input.
QString OutputModeFolder(int mode, const QString& customFolder);

// True when the user named the output file itself (-OUTFILE of an unattended run).
bool OutputNamedByUser(const TRunParams& run);

// The name itself when nothing of that name exists; otherwise the first free
// name-without-extension + Separator + n + extension for n = 1 ... 100000, n
// padded with "0" to Width digits (clip_001.mp3). Empty when all are taken.
QString UniqueFileName(const QString& FileName, const QString& Separator, int Width,
                       const TReservedNames* reserved = nullptr);

// Replaces the extension of the file name (the part from the last "." of its
// last path element) by Ext, which carries its dot; appends it when there is none.
QString ChangeFileExt(const QString& FileName, const QString& Ext);

// True when a file, directory or link of that name exists (a dangling link
// counts), or the name is reserved.
bool OutputNameTaken(const QString& FileName, const TReservedNames* reserved = nullptr);

// True when both names are the same text or name the same existing file (a link,
// a second path to the same folder, a hard link).
bool IsSameFile(const QString& a, const QString& b);

// What the naming decided for a row.
enum class TNamingVerdict {
    Named,      // Path is the output
    Skip,       // the "skip" policy passes the row over (Path is the existing file)
    NoFreeName, // every numbered name is taken (Path empty)
    Stop        // the batch must stop (Message; CloseProgram when the program is to end too)
};

struct TOutputName {
    TNamingVerdict Verdict = TNamingVerdict::Named;
    QString Path;
    // How a collision was settled: "OK - Renamed", "OK - Overwritten" or
    // "Skipped" (Main.OK_Renamed, ...); empty when there was none.
    QString Status;
    QString Message;
    bool CloseProgram = false; // an unattended -OUTDIR that cannot be created
};

// The output path for row. Ext: the extension with its dot (GetExt with the
// dot). bChapter: the row is a chapter row.
//
// Policy: OutputPolicy. Overwrite never replaces the input itself: an output
// that is the input file gets a numbered name (and the status "OK -
// Renamed"). A name reserved in nc.Reserved (an earlier row of the batch
// holds it or has written it) is not an existing file: it always gives a
// numbered name and "OK - Renamed". A device or a pipe the user named as the
// output (WritesInPlace) is written in place whatever the policy: no status.
TOutputName GetOutputFileName(const TListRowInfo& row, const QString& Ext, bool bChapter, const TNamingContext& nc);

// The driver's last naming step: creates the output's directory with all
// missing parents. False, with message set to Main.CantCreateDirectory for
// that directory, when it still does not exist afterwards.
bool ForceOutputDirectory(const QString& outFile, const TAppStrings& strings, QString& message);

} // namespace varnello
