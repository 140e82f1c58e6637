// The program-wide application parameters and the tool locator.
//
// Varnello is portable: every file it owns is found relative to its own
// directory. TAppParams holds the paths built from that directory, the
// switches the settings file and the command line change, and the paths of the
// four outside tools. The locators find each tool at its configured place, at
// its default place below the tools directory, through tool descriptor files
// (".ver") in a tools tree shared with sibling programs, and last where the
// system installed it:
//  - ffmpeg, ffplay, ffprobe: the first match on PATH;
//  - libmediainfo.so.0: the directories of LD_LIBRARY_PATH (empty entries
//    skipped), then the system library directories in the dynamic loader's
//    order (see SystemLibraryDirs).
// So a machine with the distribution's packages works with no tools folder.
#pragma once

#include "support/textutil.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace varnello {

// How deeply files are analysed when they are added to the list.
enum TFileAnalysis { faNone = 0, faQuick = 1, faFull = 2 };

// What happens to an output file that exists already.
enum TOverwriteParams { opRename = 0, opOverwrite = 1, opSkip = 2 };

// Which tags go into MP3 and AAC output files.
enum TMP3TagsToWrite { mttwID3v1 = 0, mttwID3v2 = 1, mttwBoth = 2 };
enum TAACTagsToWrite { attwAPE = 0, attwID3 = 1, atteBoth = 2 };

// One entry of a persisted list (the output directory list).
struct TListFileRec {
    bool Active = false; // offered in the combo box
    QString ItemValue;   // a directory path
};

struct TFontParams {
    QString Name;
    qint32 Size = 0; // points
};

// What the command line asked for.
struct TRunParams {
    bool bAutoConvert = false;
    bool bAutoClose = false;
    TOverwriteParams Overwrite = opRename;
    bool bOverwriteParams = false;
    QString OutFile;
    QString OutDir;
    qint32 Silent = 0; // 0, 1 or 2
    bool bSaveHtml = true;
    qint32 Jobs = -1; // -JOBS=: conversions side by side; 0 AUTO; -1 not given
};

struct TAppParams {
    bool DeleteIncomplete = false;
    QString LanguageIni;
    bool AcceptAllMediaFiles = false;
    // Conversions a batch runs side by side (1..8; 0 "Auto": the cores, at most 4).
    qint32 SimultaneousConversions = 1;
    // A desktop notification when a batch ends while the window is not in front.
    bool NotifyWhenDone = true;
    QString ffmpeg;
    QString ffplay;
    QString ffprobe;
    QString MediaInfoDll;
    QString ToolsDir;
    QString LangDir;
    QString DataDir;
    QString StylesDir;
    QString DirListFile;
    QString LastDir;
    QString IniName;
    QString LnkShortName;
    QString AudioBitratesFile;
    QString ProfilesDir;
    QString LastProfileFile;
    QString LogDir;
    TColor ColorProgressDark = 0;
    TColor ColorProgressLight = 0;
    TColor ColorOK = 0;
    TColor ColorError = 0;
    bool DragAcceptDirectories = false;
    QString BatPreview;
    TRunParams RunParams;
    bool OpenFileAfterIconClick = false;
    TFileAnalysis FileAnalysis = faNone;
    QString StyleName;
    TMP3TagsToWrite MP3TagsToWrite = mttwID3v1;
    TAACTagsToWrite AACTagsToWrite = attwAPE;
    bool SplitChapters = false;
    TFontParams MonospaceFont;
    QString ListFile_Directories;
    QVector<TListFileRec> ArrListOutputDirectories;
    bool KeepFileDates = false;
    // The program directory the defaults were built from; the descriptor
    // search of the locators starts there. Tests point it at a folder of their own.
    QString ProgramDirectory;
};

// Resets every field, then sets the defaults built from programDir
// (normalised: no trailing "/"). The one-argument form uses ProgramDir().
void InitAppParams(TAppParams& params, const QString& programDir);
void InitAppParams(TAppParams& params);

// Each returns the full path of its tool, or empty when it is found nowhere,
// and stores the same value into its field of params.
QString GetFFmpegExe(TAppParams& params);
QString GetFFplayExe(TAppParams& params);
QString GetFFprobeExe(TAppParams& params);
QString GetMediaInfoDll(TAppParams& params);

// The tool path found through descriptor files around baseDir, or empty.
// toolName is "ffmpeg", "ffplay", "ffprobe" or "MediaInfo" (any letter case).
QString FindToolByDescriptor(const QString& baseDir, const QString& toolName, const QString& bits,
                             const QString& version);

// Where libraries are looked for when no tools folder holds them: the entries
// of LD_LIBRARY_PATH, then the system library directories.
QStringList SystemLibraryDirs();
// The first dirs[i] + "/" + fileName that is an existing file, or empty.
QString FindLibraryIn(const QString& fileName, const QStringList& dirs);

} // namespace varnello
