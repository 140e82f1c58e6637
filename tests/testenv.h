// Shared test fixtures: a private temporary folder per test and small media
// files generated on demand by the real ffmpeg. Nothing is written outside
// the temporary folders, and no binary fixture lives in the repository.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QtGlobal>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testenv {

// A temporary folder that disappears with the object.
class TempDir {
public:
    TempDir();
    QString path() const;                          // without trailing "/"
    QString file(const QString& name) const;       // path + "/" + name
    // Writes bytes to name (sub-folders are created); returns the full path.
    QString write(const QString& name, const QByteArray& bytes) const;
    QString mkdir(const QString& name) const;      // creates name, returns its full path

private:
    QTemporaryDir dir_;
};

// Full path of a tool found on PATH ("ffmpeg", "ffprobe", "ffplay"); empty if none.
QString ToolOnPath(const QString& name);

// Runs "ffmpeg -y -hide_banner -loglevel error <args> <out>" and returns true
// when it succeeded and the output exists. Used for lavfi-generated media.
bool MakeMedia(const QString& out, const QStringList& args);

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

// Writes an executable shell script (a fake tool) and returns its path.
QString WriteScript(const TempDir& dir, const QString& name, const QByteArray& body);

} // namespace testenv
