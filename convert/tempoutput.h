// Outputs that appear whole or not at all.
//
// A conversion does not write under its final name. It writes a hidden
// temporary file in the output folder, named after the final name and with its
// extension (so ffmpeg picks the same muxer and the tagger the same format):
//
//     .<name>.varnello-XXXXXX<.ext>
//
// The tags and the input's dates go onto that file, and only a conversion that
// succeeded is renamed over the final name. A rename replaces a link that
// stands under the final name and never writes into its target; an abort, a
// failure or a killed program leaves nothing under the final name. What a
// killed program left behind is removed the next time a batch writes into the
// same folder (only files of the pattern above that are older than that batch).
//
// The final rename never replaces a name that appeared while the conversion
// ran, unless Overwrite was asked: the caller then picks another name or
// skips. When Overwrite replaces a regular file, the new file takes over its
// permission bits and, where the user may give it, its group (a hard link to
// the old file keeps the old content: the name gets a new file).
//
// A character device or a pipe is written in place only when the user named
// it as the output (-OUTFILE=/dev/null), or when it is reached through a link
// that belongs to the user or to root (/dev/stdout). A link of someone else
// is replaced like any other name, never written through.
#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

namespace varnello {

class TTemporaryOutput {
public:
    TTemporaryOutput() = default;
    ~TTemporaryOutput(); // Discard()
    TTemporaryOutput(const TTemporaryOutput&) = delete;
    TTemporaryOutput& operator=(const TTemporaryOutput&) = delete;

    // Creates the temporary file for finalName (empty and new), or decides to
    // write in place (WritesInPlace; namedByUser: the user named finalName
    // as the output). False, with Error set, when no file could be created.
    bool Create(const QString& finalName, bool namedByUser = false);
    // Where ffmpeg writes: the temporary file, or the final name in place.
    const QString& Path() const { return path_; }
    const QString& FinalName() const { return final_; }
    bool InPlace() const { return inPlace_; }
    bool Active() const { return !path_.isEmpty(); }
    enum class TCommit { Done, NameTaken, Failed };
    // Renames the temporary file to the final name. Without replaceExisting a
    // name that exists by now is left alone: NameTaken, and the temporary
    // file stays for another name (SetFinalName) or a Discard. Failed, with
    // Error set, when the rename failed (the temporary file is then removed).
    TCommit Commit(bool replaceExisting);
    // Another final name for the file, before it is committed.
    void SetFinalName(const QString& finalName) { final_ = finalName; }
    // Removes the temporary file (nothing happens to a name written in place).
    void Discard();

    QString Error;

private:
    QString final_;
    QString path_;
    bool inPlace_ = false;
};

// True when path names a character device or a pipe (links followed).
bool IsDeviceOrPipe(const QString& path);

// True when a conversion writes into what stands under finalName instead of
// replacing it: a character device or a pipe the user named as the output
// (namedByUser), or one behind a link that belongs to the user or to root.
bool WritesInPlace(const QString& finalName, bool namedByUser);

// True for a file name (without folder) of the temporary pattern.
bool IsTemporaryOutputName(const QString& fileName);

// Removes the regular files of the temporary pattern in dir that were last
// changed before notAfter; returns how many went.
int RemoveStaleTemporaryOutputs(const QString& dir, const QDateTime& notAfter);

// Removes the leftovers of earlier runs from each output folder once, the
// first time a row of this batch writes there.
class TTemporaryOutputSweep {
public:
    TTemporaryOutputSweep() : startedAt_(QDateTime::currentDateTimeUtc()) {}
    void Sweep(const QString& finalName);

private:
    QDateTime startedAt_;
    QSet<QString> swept_;
};

// The parameter line with its output argument (the last one, as the
// encoding parameters end) changed from finalName to path; empty when the
// line does not end with finalName's argument.
QString WithOutputPath(const QString& params, const QString& finalName, const QString& path);

} // namespace varnello
