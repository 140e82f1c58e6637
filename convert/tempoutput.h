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
// failure or a killed program leaves nothing under the final name. The cover
// picture a conversion takes from its input is a temporary file of the same
// kind beside the output (".<name>.varnello-XXXXXX.jpg").
//
// What a killed program left behind is removed the next time a batch writes
// into the same folder, and only what this program can show it made: every
// temporary file is recorded in a journal in the program's own data folder
// when it is created (its device and inode, its folder's device and inode and
// its name) and forgotten when it is renamed or removed. A leftover goes only
// when its name is of the pattern above with an extension the program writes,
// a journal entry names it with the same device and inode, it belongs to the
// user, it was last changed before the batch started, it is none of the
// batch's inputs, and no live process holds it: every temporary file is
// locked (flock) from its creation until it is renamed or removed, and the
// cleanup takes that lock itself before it removes a file.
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
#include <QStringList>

#include <optional>
#include <utility>

namespace varnello {

// The journal of unfinished temporary files, in the program's data folder.
QString TemporaryOutputJournalDir(const QString& dataDir);

class TTemporaryOutput {
public:
    // journalDir: where the temporary file is recorded while it exists
    // (TemporaryOutputJournalDir); empty for nowhere, so that no cleanup
    // ever removes it.
    explicit TTemporaryOutput(QString journalDir = QString()) : journal_(std::move(journalDir)) {}
    ~TTemporaryOutput(); // Discard()
    TTemporaryOutput(const TTemporaryOutput&) = delete;
    TTemporaryOutput& operator=(const TTemporaryOutput&) = delete;

    // Creates the temporary file for finalName (empty and new), or decides to
    // write in place (WritesInPlace; namedByUser: the user named finalName
    // as the output). False, with Error set, when no file could be created.
    bool Create(const QString& finalName, bool namedByUser = false);
    // Creates a temporary file named after name, beside it, for a file that
    // never takes a name of its own (the cover picture): never in place.
    bool CreateBeside(const QString& name);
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
    void Reset(const QString& finalName);
    bool CreateNew(const QString& name);
    // Locks the new file (open as fd) and records it in the journal.
    void Hold(int fd, const QString& dir, const QString& name);
    // Forgets the journal entry and lets the lock go.
    void Release();

    QString journal_;
    QString final_;
    QString path_;
    bool inPlace_ = false;
    int fd_ = -1;
    QString entry_; // the journal entry's name
};

// True when path names a character device or a pipe (links followed).
bool IsDeviceOrPipe(const QString& path);

// True when a conversion writes into what stands under finalName instead of
// replacing it: a character device or a pipe the user named as the output
// (namedByUser), or one behind a link that belongs to the user or to root.
bool WritesInPlace(const QString& finalName, bool namedByUser);

// True for a file name (without folder) of the temporary pattern with the
// extension of a kind of file the program writes.
bool IsTemporaryOutputName(const QString& fileName);

// Removes the leftovers in dir that the journal in journalDir records (see
// above), last changed before notAfter and none of the files keep names (as
// "device-inode"); drops the journal's entries for dir that no longer name
// such a file, and entries that do not parse. Returns how many files went.
int RemoveStaleTemporaryOutputs(const QString& dir, const QString& journalDir, const QDateTime& notAfter,
                                const QSet<QString>& keep);

// Removes the leftovers of earlier runs from each output folder once, the
// first time a row of this batch writes there; never one of the batch's inputs.
class TTemporaryOutputSweep {
public:
    TTemporaryOutputSweep() = default; // no journal: removes nothing
    TTemporaryOutputSweep(QString journalDir, QStringList inputs)
        : journal_(std::move(journalDir)), inputs_(std::move(inputs))
    {
    }
    void Sweep(const QString& finalName);

private:
    QString journal_;
    QStringList inputs_;
    std::optional<QSet<QString>> inputKeys_; // the inputs' files, found at the first sweep
    QDateTime startedAt_ = QDateTime::currentDateTimeUtc();
    QSet<QString> swept_;
};

// The parameter line with its output argument (the last one, as the
// encoding parameters end) changed from finalName to path; empty when the
// line does not end with finalName's argument.
QString WithOutputPath(const QString& params, const QString& finalName, const QString& path);

} // namespace varnello
