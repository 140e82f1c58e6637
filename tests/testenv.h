// Shared test fixtures: a private temporary folder per test and small media
// files generated on demand by the real ffmpeg. Nothing is written outside
// the temporary folders, and no binary fixture lives in the repository.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace testenv {

// A temporary folder that disappears with the object.
class TempDir {
public:
    TempDir();
    QString path() const;                    // without trailing "/"
    QString file(const QString& name) const; // path + "/" + name
    // Writes bytes to name (sub-folders are created); returns the full path.
    QString write(const QString& name, const QByteArray& bytes) const;
    QString mkdir(const QString& name) const; // creates name, returns its full path

private:
    QTemporaryDir dir_;
};

// Full path of a tool found on PATH ("ffmpeg", "ffprobe", "ffplay"); empty if none.
QString ToolOnPath(const QString& name);

// Runs "ffmpeg -y -hide_banner -loglevel error <args> <out>" and returns true
// when it succeeded and the output exists. Used for lavfi-generated media.
bool MakeMedia(const QString& out, const QStringList& args);

// What ffmpeg's EBU R128 meter reads in a file: integrated loudness (LUFS)
// and true peak (dBTP); NaN where it printed none.
struct LoudnessReading {
    double Integrated;
    double TruePeak;
};
LoudnessReading ReadLoudness(const QString& file);

// A process-wide cache of generated media: the first call for a key makes the
// file (in a folder removed at exit), later calls return the same path.
// Known keys: "avi_mp3" (3 s MPEG-4 video + MP3 audio), "wav" (2 s PCM),
// "mkv_chapters" (6 s, three chapters), "mp4_two_audio" (AAC + AC-3, language tags),
// "no_audio" (video only), "audio_120" (MKV with 120 audio streams), "video_12"
// (MKV with 12 video streams and one audio stream), "chapters_300" (MKV audio with
// 300 chapters), "truncated" (the first third of "avi_mp3"), "zero_bytes" (an empty
// .avi), "text_avi" (a text file named .avi).
QString SharedMedia(const QString& key);

// Sets an environment variable for one scope and restores it afterwards.
class EnvGuard {
public:
    EnvGuard(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvGuard()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// ffprobe's view of a file: "codec_name", "sample_rate", "channels" and
// "bit_rate" of the first audio stream, "duration" (and "bit_rate" when the
// stream has none) of the format, keys as ffprobe names them, and
// "chapters", the number of chapters.
QMap<QString, QString> Probe(const QString& file);

// The cover of a file: width and height of its attached picture, or none.
std::optional<QSize> CoverOf(const QString& file);

// A FIFO at path for one scope. While it lives, a helper thread keeps
// offering a writer that closes at once, so code that wrongly opens the FIFO
// for reading sees an empty file instead of blocking the test forever.
class Fifo {
public:
    explicit Fifo(const QString& path);
    ~Fifo();
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;
    bool ok() const { return ok_; }
    QString path() const { return path_; }

private:
    QString path_;
    bool ok_ = false;
    struct Releaser;
    Releaser* releaser_ = nullptr;
};

// Writes an executable shell script (a fake tool) and returns its path.
QString WriteScript(const TempDir& dir, const QString& name, const QByteArray& body);

// A copy of the built program in dir's "prog" folder, with the English
// language file beside it, so that what it writes stays in the test's folder.
// Returns the program's path, empty when it could not be copied.
QString CopyProgram(const TempDir& dir);

// The live (not yet reaped, not zombie) child processes of this process, by
// id: a test that stopped its tools checks that none is left.
std::vector<int> LiveChildren();

// ---- file-system faults that hold for root too ----------------------------
//
// Root ignores folder permissions, and CI runs as root, so a fault test that
// relied on chmod alone would never run there. These guards use mounts where
// root may mount (a read-only bind mount, a small tmpfs), folder permissions
// for other users, and as a last resort run the test again as an unprivileged
// user. Each mount lives inside the test's own temporary folder and is
// undone when the guard goes.

// A small tmpfs mounted on dir (created when missing) for one scope, so that
// a test can fill a disk without touching the machine's. Needs root and a
// system that allows mounting; ok() tells, why() says what was refused.
class SmallDisk {
public:
    SmallDisk(const QString& dir, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool ok() const { return mounted_; }
    QString why() const { return why_; }
    // Writes a filler file until the disk takes no more byte; returns its size.
    qint64 Fill() const;

private:
    QString dir_;
    bool mounted_ = false;
    QString why_;
};

// dir made read-only for one scope: by its permissions for a normal user, by
// a read-only bind mount onto itself for root. ok() is false when neither
// works (root that may not mount); why() then says so.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& dir);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool ok() const { return ok_; }
    QString why() const { return why_; }

private:
    QString dir_;
    bool ok_ = false;
    bool mounted_ = false;
    QString why_;
};

// For a root process whose guard failed: runs the current test once more in
// a child under the unprivileged user "nobody" (setpriv), where folder
// permissions bind, and records a failure unless it passes. False, with the
// reason in *why, when the user change is refused as well.
bool RerunTestUnprivileged(QString* why);

} // namespace testenv

// Inside a test: continue when the guard works; otherwise run the test again
// as an unprivileged user, or skip saying why neither was possible.
#define TESTENV_REQUIRE_GUARD(guard)                                                                                   \
    do {                                                                                                               \
        if (!(guard).ok()) {                                                                                           \
            QString testenvWhy_;                                                                                       \
            if (testenv::RerunTestUnprivileged(&testenvWhy_))                                                          \
                return;                                                                                                \
            GTEST_SKIP() << qPrintable((guard).why() + QStringLiteral("; ") + testenvWhy_);                            \
        }                                                                                                              \
    } while (0)
