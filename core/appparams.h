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
//
// Where the files live (TAppLayout): the shipped read-only files (languages,
// styles, data, shipped profiles) lie beside the executable in a build folder
// or an unpacked copy, and in ../share/varnello when the program was
// installed. What the program writes (settings file, last-session profile,
// user profiles, directory list) stays beside the executable only when that
// folder is writable and not an installed tree (the portable layout);
// otherwise it goes to the user's configuration folder, $XDG_CONFIG_HOME/Varnello
// or ~/.config/Varnello. Nothing is ever written into an installed tree.
#pragma once

#include "support/textutil.h"

#include <QMap>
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
    qint32 Jobs = -1;        // -JOBS=: conversions side by side; 0 AUTO; -1 not given
    bool bAcceptAll = false; // -ACCEPTALL: every media file, for this run only (not saved)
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
    // A private per-user name ($XDG_RUNTIME_DIR, else a folder of the user's
    // own in the temporary folder); deleted at close only when this run wrote it.
    QString BatPreview;
    bool BatPreviewWritten = false;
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
    // The list file exists but could not be read at start-up: saving the
    // (empty) list would wipe it, so it is never saved over.
    bool ListFileUnreadable = false;
    // The program directory the defaults were built from; the descriptor
    // search of the locators starts there. Tests point it at a folder of their own.
    QString ProgramDirectory;
    // Where the shipped read-only files are (lang/, styles/, data/, profiles/).
    QString SharedDirectory;
    // Where the settings, profiles and lists are written.
    QString ConfigDirectory;
    // The program runs from an installed tree: the descriptor search, meant
    // for a tools tree beside a portable copy, is skipped (it would walk /usr).
    bool Installed = false;
    // Matching tool descriptors the last search of each tool ("ffmpeg",
    // "ffplay", "ffprobe", "MediaInfo") did not trust: the descriptor's path,
    // " (", why, ")". The tools report names them.
    QMap<QString, QStringList> ToolsPassedOver;
};

// Whether the list takes every media file or only AVI files: the option, or
// -ACCEPTALL for this run.
inline bool AcceptsAllMediaFiles(const TAppParams& ap)
{
    return ap.AcceptAllMediaFiles || ap.RunParams.bAcceptAll;
}

// The folders of one run of the program.
struct TAppLayout {
    QString ProgramDir; // the executable's folder, normalised
    QString SharedDir;  // shipped read-only files
    QString ConfigDir;  // everything the program writes
    bool Installed = false;
    bool Portable = false; // ConfigDir is ProgramDir
};

// The layout decision, from facts gathered by ProbeAppLayout:
//  - installedShare: the folder ../share/varnello beside programDir exists;
//  - programDirWritable: the user may create files in programDir;
//  - xdgConfigHome, home: the environment's XDG_CONFIG_HOME and HOME.
// XDG_CONFIG_HOME counts only when it is an absolute path; otherwise the
// configuration folder is home + "/.config".
TAppLayout DecideAppLayout(const QString& programDir, bool installedShare, bool programDirWritable,
                           const QString& xdgConfigHome, const QString& home);
// Gathers those facts for programDir from the file system and the environment.
TAppLayout ProbeAppLayout(const QString& programDir);

// Resets every field, then sets the defaults built from the layout: shipped
// files below SharedDir, written files below ConfigDir, tools below ProgramDir.
void InitAppParams(TAppParams& params, const TAppLayout& layout);
// The portable layout at programDir (normalised: no trailing "/"): every
// default built from that one folder.
void InitAppParams(TAppParams& params, const QString& programDir);
// The layout probed for the running executable (ProgramDir()).
void InitAppParams(TAppParams& params);

// The manual F1 opens: doc/manual.html in the shared folder, empty when it
// is not there.
QString ManualFile(const TAppParams& params);

// Creates ProfilesDir when it is missing. False when it could not be created.
bool PrepareProfilesDir(const TAppParams& params);

// Gives the user's profiles folder a copy of each shipped profile
// (SharedDirectory + "/profiles/*.ini", the last-session profile aside), so
// they show in the profile list and can be changed or deleted like the
// user's own. Each is given once: one named in given is left alone, and so
// is one whose name the folder already holds (never overwritten). Returns
// given with every shipped profile that now counts as given. A portable copy,
// whose profiles folder is the shipped one, gets nothing.
QStringList CopyShippedProfiles(const TAppParams& params, const QStringList& given);

// Each returns the full path of its tool, or empty when it is found nowhere,
// and stores the same value into its field of params.
QString GetFFmpegExe(TAppParams& params);
QString GetFFplayExe(TAppParams& params);
QString GetFFprobeExe(TAppParams& params);
QString GetMediaInfoDll(TAppParams& params);

// The tool path found through descriptor files around baseDir, or empty.
// toolName is "ffmpeg", "ffplay", "ffprobe" or "MediaInfo" (any letter case).
// A descriptor is trusted only when it, its tool and every folder from theirs
// up to the search root belong to the user or root and no one else may write
// to them; another user could otherwise plant a tool the program runs. A
// matching descriptor that is not trusted is passed over (and named in
// passedOver, when given) and the search goes on.
QString FindToolByDescriptor(const QString& baseDir, const QString& toolName, const QString& bits,
                             const QString& version, QStringList* passedOver = nullptr);

// Why a file under root may not be trusted, or empty: the file (followed
// through links) and each folder from its own up to root (included) must
// belong to the user or root and be writable by no one else. An empty root
// stands for "/".
QString UntrustedPathReason(const QString& path, const QString& root);

// Where libraries are looked for when no tools folder holds them: the entries
// of LD_LIBRARY_PATH, then the system library directories.
QStringList SystemLibraryDirs();
// The first dirs[i] + "/" + fileName that is an existing file, or empty.
QString FindLibraryIn(const QString& fileName, const QStringList& dirs);

} // namespace varnello
