// The command line: what a script asks of one run of the program.
//
// Varnello can be started from a script to convert the files named on its
// command line without anyone at the screen: tool paths, the encoder profile,
// where the output goes, what happens to existing output files, how quiet the
// run is and whether the program closes by itself. The command line is read
// after the settings file and the last-session profile, so it wins over both.
// What it asks for goes into TAppParams (tool paths, RunParams) and the
// encoder settings; files and file lists go to the list through callbacks,
// so this module needs no list of its own.
#pragma once

#include "core/appparams.h"
#include "settings/encodersettings.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace varnello {

struct TRunParamsTarget {
    TAppParams& AppParams;
    TEncoderSettings& Encoder;
    QString AutoText; // Main.Auto, for the automatic list entries of a loaded profile
    // A media file to add as a checked row (the list's own filter and analysis apply).
    std::function<void(const QString& fileName)> AddFile;
    // A ".lst" file list to load.
    std::function<void(const QString& fileName)> LoadFileList;
    // The "Default encoder settings" command; SetDefaultParams when not given.
    std::function<void()> SetDefaultEncoderSettings;
    // An argument that is neither a switch nor a file, as given, and why.
    std::function<void(const QString& argument, const QString& reason)> Dropped;
    // A switch whose value cannot be used (a tool or folder that does not
    // exist, a profile not found, a job count that is not one), as given, and
    // why. The previous value stays; the caller decides whether the run goes on.
    std::function<void(const QString& argument, const QString& reason)> SwitchError = {};
};

// Applies the arguments (the program's name not included) in order; the
// first matching rule decides for each. Arguments that match nothing are
// ignored; only those that look like file names reach Dropped. A tool, tools
// folder, profile, overwrite, silent or job count switch whose value cannot
// be used reaches SwitchError.
void ParseRunParams(const QStringList& args, TRunParamsTarget& target);

// The -PROFILE= value: "DEFAULT" (any case) restores the defaults; otherwise
// ".ini" is appended unless present, a bare name not found in the current
// directory is looked up in ProfilesDir, and an existing file is loaded.
// True when defaults were set or a profile was loaded.
bool SelectProfile(const QString& value, TRunParamsTarget& target);

// Why an argument (or a list file's line) names no file the list can take:
// "it is a folder, not a file", "it is not a regular file" (a pipe, a
// device), "no such file", or for a name that begins with "-" the word that
// it is no switch either.
QString WhyNotAFile(const QString& arg);

// The switches, for --help.
QString RunParamsHelpText();

} // namespace varnello
