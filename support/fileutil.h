// File system helpers: the one place that talks to the file system for
// searching folders, sizes, dates and stubborn deletions, so every caller gets
// the same rules and every failure comes back as a plain value (false, 0, -1,
// empty text) instead of an error.
//
// Linux notes:
//  - "/" is the only path delimiter; no long-path prefix is needed, so there
//    are no helpers for one.
//  - File masks ("*.ini", "ffmpeg.ver", "*.*") compare case-insensitively, as
//    the program's data folders were always searched: "Profile.INI" is found
//    by "*.ini". "*.*" matches every name, with or without a dot.
//  - Symbolic links to directories are followed while searching, but a
//    directory reached before (same device and inode) is not entered again,
//    so a link loop ends and each directory is searched once.
//  - File creation ("birth") time is read where the file system keeps one; it
//    cannot be set on Linux, so SetFileTimes leaves it as it is.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace varnello {

// The path without one trailing "." and then without one trailing "/".
// NormalizeDirName("/") is the empty text, so joins like dir + "/tools" still work.
QString NormalizeDirName(const QString& dir);

// Directory of the running executable, normalised (no trailing "/").
QString ProgramDir();

// fileName with extension (".lst", say) added when it has none; an empty
// name stays empty. For names typed into a save dialog.
QString WithDefaultExtension(const QString& fileName, const QString& extension);

// The user's temporary directory with a trailing "/", or fallback when none is known.
QString TempDir(const QString& fallback = QString());

// True when path names a directory (a link to one counts).
bool IsExistingDir(const QString& path);

// Why fileName cannot be read as a file, or the empty text when it is a
// regular file (a link to one counts): "no such file", "it is a folder" or
// "not a regular file" (a FIFO, device or socket, which could block a reader
// forever or never end).
QString RegularFileProblem(const QString& fileName);

// The longest file name (one path element) Linux file systems take, in bytes.
inline constexpr qsizetype kMaxFileNameBytes = 255;

// The start of text that takes at most maxBytes bytes as a file name
// (UTF-8), cut between characters: never inside a surrogate pair, so never
// inside a UTF-8 sequence. Empty for maxBytes <= 0.
QString FileNameBytesPrefix(const QString& text, qsizetype maxBytes);

// Size in bytes; 0 when the file does not exist (or is a directory), -1 when
// its size cannot be found out.
qint64 GetFileSizeSafe(const QString& fileName);

// Deletes the file, making it writable for a second try when the first
// fails. True when nothing of that name exists afterwards (also when it never existed).
bool ForceDeleteFile(const QString& fileName);

// The three times of a file, all UTC. CreationTime is invalid (null) when the
// file system does not record it.
struct TFileTimes {
    QDateTime CreationTime;
    QDateTime LastAccessTime;
    QDateTime LastWriteTime;
};

// Fills rec; false (rec untouched) when the path is empty, malformed or names nothing.
bool GetFileTimes(const QString& fileName, TFileTimes& rec);
// Sets last-access and last-write time (invalid values are left as they are);
// the creation time cannot be set on Linux and is left. False when the path
// check fails or the times could not be set.
bool SetFileTimes(const QString& fileName, const TFileTimes& rec);

// Called once per directory entry read while subdirectories are listed, with
// the running entry count of that listing; returning false stops the listing
// of that directory (and, as long as it keeps returning false, every later one).
using TFindFilesCallback = std::function<bool(qint64 entryCount)>;

// Appends to out (not cleared) the full paths of the regular files matching
// mask in start and in its subdirectories down to depth levels (0: start only).
// Directories are gathered breadth-first, then searched in case-insensitive
// order of their paths; files within one directory come in listing order.
void FindFilesRecursive(const QString& mask, const QString& start, QStringList& out, int depth,
                        const TFindFilesCallback& callback = TFindFilesCallback());

// Wildcard match of a file name ("*" any run, "?" one character), case-insensitive.
bool MatchesFileMask(const QString& fileName, const QString& mask);

} // namespace varnello
