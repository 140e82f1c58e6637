/*
 * Builds the fixtures the header declares: per-test temporary folders, small media made by running
 * ffmpeg, readings taken with ffprobe and ffmpeg's loudness meter, and scoped guards for a FIFO, a
 * small tmpfs and a read-only folder. SharedMedia keeps a process-wide map from key to path inside
 * one lazily created TempDir, so a key is built at most once per run once it succeeds. RecipeFor
 * and the chapter-file writers supply the ffmpeg arguments that SharedMedia passes to MakeMedia.
 * Each guard undoes its effect in its destructor. RerunTestUnprivileged starts the running test
 * binary again under setpriv when a guard cannot work for root.
 */
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testenv {

// QTemporaryDir replaces the trailing XXXXXX with random characters and creates the folder; by
// default it removes the folder and its contents when the object is destroyed.
TempDir::TempDir() : dir_(QDir::tempPath() + "/varnello-test-XXXXXX")
{
}

QString TempDir::path() const
{
    return dir_.path();
}

QString TempDir::file(const QString& name) const
{
    // Plain concatenation: "a/b.txt" gives <path>/a/b.txt, and write() creates the "a" sub-folder
    // when it is needed.
    return dir_.path() + "/" + name;
}

QString TempDir::write(const QString& name, const QByteArray& bytes) const
{
    const QString full = file(name);
    // QFile does not create parent folders, so any sub-folders named in name are created before
    // the open.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    // When the open fails nothing is written, but the full path is still returned.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return full;
}

QString TempDir::mkdir(const QString& name) const
{
    const QString full = file(name);
    // mkpath also succeeds when the folder already exists, so calling mkdir twice with one name
    // returns the same path without error.
    QDir().mkpath(full);
    return full;
}

QString ToolOnPath(const QString& name)
{
    // Empty when the tool is not on PATH; MakeMedia checks for that before starting ffmpeg.
    return QStandardPaths::findExecutable(name);
}

LoudnessReading ReadLoudness(const QString& file)
{
    QProcess p;
    // ffmpeg decodes the whole file through the ebur128 filter and throws the output away with the
    // null muxer; the meter's report is written to standard error.
    p.start(ToolOnPath("ffmpeg"),
            {"-hide_banner", "-nostats", "-i", file, "-af", "ebur128=peak=true", "-f", "null", "-"});
    // Waits up to 120 s; whatever reached standard error by then is what gets parsed.
    p.waitForFinished(120000);
    const QString out = QString::fromUtf8(p.readAllStandardError());
    // The summary's values, after its "Summary:" line.
    const QString summary = out.mid(std::max<qsizetype>(0, out.lastIndexOf(QLatin1String("Summary:"))));
    // summary starts at the last "Summary:" in the output; when there is none, lastIndexOf's -1 is
    // clamped to 0 and the whole text is searched. A pattern with no match yields NaN.
    const auto value = [&](const char* pattern) {
        const QRegularExpressionMatch m = QRegularExpression(QLatin1String(pattern)).match(summary);
        return m.hasMatch() ? m.captured(1).toDouble() : NAN;
    };
    // The first pattern reads the integrated value in LUFS and the second the peak in dBFS; each
    // accepts a signed decimal or the text -inf.
    return {value(R"(I:\s*(-?[0-9.]+|-inf) LUFS)"), value(R"(Peak:\s*(-?[0-9.]+|-inf) dBFS)")};
}

bool MakeMedia(const QString& out, const QStringList& args)
{
    // Without ffmpeg on PATH no media can be made, so failure is reported at once.
    const QString ffmpeg = ToolOnPath("ffmpeg");
    if (ffmpeg.isEmpty())
        return false;
    QProcess p;
    // Merged channels collect ffmpeg's error-level messages in one buffer; nothing here reads
    // them.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // -y overwrites an existing out; out goes last because ffmpeg treats the final argument as the
    // output file.
    p.start(ffmpeg, QStringList{"-y", "-hide_banner", "-loglevel", "error"} + args + QStringList{out});
    // On a timeout this returns false, and the QProcess destructor then kills ffmpeg.
    if (!p.waitForFinished(120000))
        return false;
    // Success needs a normal exit with code 0 and the output file present on disk.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && QFileInfo::exists(out);
}

namespace {

// Maps a key to ffmpeg input and output arguments for lavfi-generated media and sets fileName to
// the output name. An unknown key returns an empty list and leaves fileName unchanged, which
// SharedMedia treats as failure.
QStringList RecipeFor(const QString& key, QString& fileName)
{
    // Both sources last 3 s; in the combined recipes, -shortest ends the output with the shorter
    // stream.
    const QStringList tone = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3"};
    const QStringList video = {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=3"};
    if (key == "avi_mp3") {
        fileName = "sample.avi";
        // Inputs are numbered in order: 0 is the video and 1 the tone. Without -map, ffmpeg picks
        // one stream of each kind.
        return video + tone + QStringList{"-c:v", "mpeg4", "-c:a", "libmp3lame", "-b:a", "128k", "-shortest"};
    }
    if (key == "wav") {
        fileName = "sample.wav";
        return {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-c:a", "pcm_s16le"};
    }
    if (key == "no_audio") {
        fileName = "silent_video.avi";
        return video + QStringList{"-c:v", "mpeg4"};
    }
    if (key == "mp4_two_audio") {
        fileName = "two_audio.mp4";
        // Three inputs: 0 is the video, and 1 and 2 are identical tones. Each tone is mapped to
        // its own audio stream with its own codec and language tag, so the two tracks can be told
        // apart.
        return video + tone + tone +
               QStringList{"-map",
                           "0:v",
                           "-map",
                           "1:a",
                           "-map",
                           "2:a",
                           "-c:v",
                           "mpeg4",
                           "-c:a:0",
                           "aac",
                           "-c:a:1",
                           "ac3",
                           "-metadata:s:a:0",
                           "language=eng",
                           "-metadata:s:a:1",
                           "language=ger",
                           "-shortest"};
    }
    if (key == "audio_120") {
        // One short tone mapped 120 times: more audio streams than the record holds.
        fileName = "audio120.mkv";
        QStringList a = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000:duration=0.5"};
        // Each "-map 0:a" adds one more output stream from the same input, giving 120 audio
        // streams from one 0.5 s, 8 kHz tone.
        for (int i = 0; i < 120; ++i)
            a << "-map"
              << "0:a";
        return a + QStringList{"-c:a", "pcm_s16le"};
    }
    if (key == "video_12") {
        // Twelve tiny video streams and one audio stream.
        fileName = "video12.mkv";
        QStringList a = {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1",
                         "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000:duration=1"};
        // Likewise, twelve maps of input 0's video give twelve video streams.
        for (int i = 0; i < 12; ++i)
            a << "-map"
              << "0:v";
        // The audio comes from input 1 and is mapped after the twelve video streams.
        return a + QStringList{"-map", "1:a", "-c:v", "mpeg4", "-c:a", "pcm_s16le"};
    }
    // Unknown key: an empty list, with fileName untouched.
    return {};
}

// Writes chapters.txt into dir and returns its path, even when the write failed.
QString MakeChapterFile(const QString& dir)
{
    // Three chapters of two seconds each, in ffmpeg's metadata format.
    QByteArray meta = ";FFMETADATA1\n";
    // TIMEBASE=1/1000 makes START and END milliseconds, so chapter i spans i*2000 to (i+1)*2000;
    // for example, chapter 3 runs from 4000 to 6000, the end of the 6 s media.
    for (int i = 0; i < 3; ++i) {
        meta += "[CHAPTER]\nTIMEBASE=1/1000\n";
        meta += "START=" + QByteArray::number(i * 2000) + "\n";
        meta += "END=" + QByteArray::number((i + 1) * 2000) + "\n";
        meta += "title=Chapter " + QByteArray::number(i + 1) + "\n";
    }
    const QString path = dir + "/chapters.txt";
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(meta);
    return path;
}

// Many short chapters (10 ms each) in ffmpeg's metadata format.
QString MakeManyChaptersFile(const QString& dir, int count)
{
    QByteArray meta = ";FFMETADATA1\n";
    // Chapter i spans i*10 to (i+1)*10 ms, so 300 chapters cover 3000 ms, the length of the
    // chapters_300 tone.
    for (int i = 0; i < count; ++i) {
        meta += "[CHAPTER]\nTIMEBASE=1/1000\n";
        meta += "START=" + QByteArray::number(i * 10) + "\n";
        meta += "END=" + QByteArray::number((i + 1) * 10) + "\n";
        meta += "title=Scene " + QByteArray::number(i + 1) + "\n";
    }
    // Putting the count in the name lets lists of different lengths sit in one folder.
    const QString path = dir + "/chapters" + QString::number(count) + ".txt";
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(meta);
    return path;
}

} // namespace

QString SharedMedia(const QString& key)
{
    // Both statics live as long as the process. The folder is created on first use and removed,
    // with its media, when the static is destroyed at exit; made records each key whose file was
    // produced.
    static std::unique_ptr<TempDir> cacheDir;
    static QMap<QString, QString> made;
    // Only successes are cached, so a key that failed is tried again on the next call.
    if (made.contains(key))
        return made.value(key);
    if (!cacheDir)
        cacheDir = std::make_unique<TempDir>();

    QString fileName;
    QStringList args;
    // Inputs: 0 is the video, 1 the tone and 2 the ffmetadata chapter list; -map_chapters 2 takes
    // the chapters from input 2.
    if (key == "mkv_chapters") {
        fileName = "chapters.mkv";
        const QString chapters = MakeChapterFile(cacheDir->path());
        args = {"-f",
                "lavfi",
                "-i",
                "testsrc=size=160x120:rate=25:duration=6",
                "-f",
                "lavfi",
                "-i",
                "sine=frequency=440:sample_rate=44100:duration=6",
                "-f",
                "ffmetadata",
                "-i",
                chapters,
                "-map",
                "0:v",
                "-map",
                "1:a",
                "-map_chapters",
                "2",
                "-c:v",
                "mpeg4",
                "-c:a",
                "libmp3lame",
                "-shortest"};
    } else if (key == "chapters_300") {
        fileName = "chapters300.mkv";
        // Input 1 is the ffmetadata list of 300 chapters, hence -map_chapters 1.
        const QString chapters = MakeManyChaptersFile(cacheDir->path(), 300);
        args = {"-f",
                "lavfi",
                "-i",
                "sine=frequency=440:sample_rate=8000:duration=3",
                "-f",
                "ffmetadata",
                "-i",
                chapters,
                "-map",
                "0:a",
                "-map_chapters",
                "1",
                "-c:a",
                "pcm_s16le"};
    } else if (key == "truncated") {
        // The recursive call makes (and caches) avi_mp3 first; if that fails, truncated fails too.
        const QString whole = SharedMedia("avi_mp3");
        QFile in(whole);
        if (whole.isEmpty() || !in.open(QIODevice::ReadOnly))
            return {};
        // Integer division keeps the first third of the bytes: for example, 300 of a 900-byte
        // file.
        const QString out = cacheDir->write("truncated.avi", in.read(in.size() / 3));
        made.insert(key, out);
        return out;
    } else if (key == "zero_bytes") {
        // Written directly without ffmpeg, and cached like every other key.
        const QString out = cacheDir->write("empty.avi", QByteArray());
        made.insert(key, out);
        return out;
    } else if (key == "text_avi") {
        const QString out = cacheDir->write("notes.avi", "This is not a video, only a text file.\n");
        made.insert(key, out);
        return out;
    } else {
        // Every other key comes from RecipeFor; an unknown key gives empty args and an empty
        // result below.
        args = RecipeFor(key, fileName);
    }
    if (args.isEmpty())
        return {};
    // The media is placed in the shared cache folder under the recipe's file name.
    const QString out = cacheDir->file(fileName);
    if (!MakeMedia(out, args))
        return {};
    made.insert(key, out);
    return out;
}

// Asks ffprobe about the first audio stream, the format and the chapters; default=nw=1 prints bare
// key=value lines with no section wrappers.
QMap<QString, QString> Probe(const QString& file)
{
    QProcess p;
    p.start(ToolOnPath("ffprobe"),
            {"-v", "error", "-select_streams", "a:0", "-show_entries",
             "stream=codec_name,sample_rate,channels,bit_rate:format=duration,bit_rate,format_name:chapter=id", "-of",
             "default=nw=1", file});
    p.waitForFinished(30000);
    QMap<QString, QString> values;
    int chapters = 0;
    // Each chapter prints one id= line, which is counted instead of stored. For other keys the
    // first occurrence wins, so a bit_rate printed earlier is not overwritten by a later one. eq >
    // 0 skips blank lines and lines without a key.
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (line.startsWith("id="))
            ++chapters;
        else if (eq > 0 && !values.contains(line.left(eq)))
            values.insert(line.left(eq), line.mid(eq + 1).trimmed());
    }
    // chapters is always present, and is 0 when there are none or ffprobe printed nothing.
    values.insert("chapters", QString::number(chapters));
    return values;
}

// Lists each video stream as "width,height,attached_pic" in CSV with no section name.
std::optional<QSize> CoverOf(const QString& file)
{
    QProcess p;
    p.start(ToolOnPath("ffprobe"), {"-v", "error", "-select_streams", "v", "-show_entries",
                                    "stream=width,height:stream_disposition=attached_pic", "-of", "csv=p=0", file});
    p.waitForFinished(20000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.trimmed().split(',');
        // The first stream whose third field is 1 (an attached picture) wins; lines with fewer
        // fields are skipped.
        if (f.size() >= 3 && f[2] == "1")
            return QSize(f[0].toInt(), f[1].toInt());
    }
    // No attached picture, or no output from ffprobe.
    return std::nullopt;
}

// State shared by a Fifo and its helper thread, owned by the Fifo and freed only after the thread
// is joined.
struct Fifo::Releaser {
    std::atomic<bool> stop{false};
    std::thread thread;
};

Fifo::Fifo(const QString& path) : path_(path)
{
    const QByteArray name = QFile::encodeName(path);
    // mkfifo fails when path already exists. ok_ then stays false, no thread starts, and the
    // destructor leaves that file in place.
    ok_ = ::mkfifo(name.constData(), 0600) == 0;
    if (!ok_)
        return;
    releaser_ = new Releaser;
    Releaser* r = releaser_;
    // The lambda captures a copy of the encoded name and the Releaser pointer, never the Fifo
    // itself.
    r->thread = std::thread([r, name] {
        while (!r->stop.load()) {
            // Succeeds only while a reader waits in open(); closing at once
            // hands that reader an end of file.
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            // Polling every 200 ms limits both how long a blocked reader waits and how long the
            // destructor's join can take.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
}

Fifo::~Fifo()
{
    if (releaser_) {
        // The flag is set before the join; the thread sees it after its current sleep, so
        // destruction can take up to about 200 ms.
        releaser_->stop = true;
        releaser_->thread.join();
        delete releaser_;
    }
    // The FIFO is removed only when this object created it.
    if (ok_)
        QFile::remove(path_);
}

QString CopyProgram(const TempDir& dir)
{
    // The copy goes in a "prog" sub-folder, with "lang" beside the program.
    const QString prog = dir.mkdir("prog");
    const QString program = prog + "/varnello";
    // The macros must expand to string literals, because they are joined to the following literal
    // by adjacency.
    if (!QFile::copy(VARNELLO_BINARY_DIR "/varnello", program))
        return QString();
    // Adds owner execute permission to whatever permissions the copy has.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    QDir().mkpath(prog + "/lang");
    // Only the program copy decides the result; the outcome of this copy does not change it.
    QFile::copy(VARNELLO_SOURCE_DIR "/lang/English.ini", prog + "/lang/English.ini");
    return program;
}

std::vector<int> LiveChildren()
{
    std::vector<int> children;
    // This process's id as text, compared against the parent id of each process.
    const QString self = QString::number(::getpid());
    // Entries in /proc without a stat file fail the open and are skipped.
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // "pid (comm) state ppid ...": comm may hold blanks and parentheses.
        const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // A child is kept when its parent is this process and its state is not Z (zombie).
        if (rest.size() > 1 && rest[1] == self.toLatin1() && rest[0] != "Z")
            children.push_back(pid.toInt());
    }
    return children;
}

QString WriteScript(const TempDir& dir, const QString& name, const QByteArray& body)
{
    // The shebang is prepended, so body holds only the shell commands.
    const QString path = dir.write(name, "#!/bin/sh\n" + body);
    // Mode 0755: the owner may read, write and execute; group and others may read and execute.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return path;
}

// ---- file-system faults -----------------------------------------------------

namespace {
QString ErrnoText(const char* what)
{
    // Must run right after the failing call, before anything else can change errno.
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

SmallDisk::SmallDisk(const QString& dir, qint64 bytes) : dir_(dir)
{
    // mount needs an existing folder as its mount point.
    QDir().mkpath(dir);
    const QByteArray path = QFile::encodeName(dir);
    // size caps the tmpfs in bytes (e.g. size=65536); mode=0777 lets any user write in its root.
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
    // mount needs CAP_SYS_ADMIN; nosuid and nodev limit what files on the tmpfs can do.
    mounted_ = ::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
    if (!mounted_)
        why_ = ErrnoText("mounting a small tmpfs was refused");
}

SmallDisk::~SmallDisk()
{
    if (mounted_)
        ::umount2(QFile::encodeName(dir_).constData(), MNT_DETACH);
}

qint64 SmallDisk::Fill() const
{
    const QByteArray path = QFile::encodeName(dir_ + "/filler");
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return 0;
    static const char block[4096] = {};
    qint64 total = 0;
    // Writes 4096-byte blocks until write stops taking them, then halves the chunk (2048, 1024,
    // ..., 1) to use up the remaining space, ending when even one byte is refused. total counts
    // every byte accepted.
    for (size_t chunk = sizeof block; chunk > 0; chunk /= 2) {
        ssize_t n;
        while ((n = ::write(fd, block, chunk)) > 0)
            total += n;
    }
    ::close(fd);
    return total;
}

ReadOnlyFolder::ReadOnlyFolder(const QString& dir) : dir_(dir)
{
    const QByteArray path = QFile::encodeName(dir);
    // Permissions bind users other than root, so chmod 0555 is enough; root needs the mounts
    // below.
    if (::geteuid() != 0) {
        ok_ = ::chmod(path.constData(), 0555) == 0;
        if (!ok_)
            why_ = ErrnoText("chmod");
        return;
    }
    if (qEnvironmentVariableIsSet("VARNELLO_TEST_NO_MOUNT")) { // to try the other path by hand
        why_ = QStringLiteral("mounting switched off by VARNELLO_TEST_NO_MOUNT, and root ignores permissions");
        return;
    }
    // A bind mount of the folder onto itself. Linux ignores MS_RDONLY on the first bind, so
    // read-only is applied by the remount that follows.
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0) {
        why_ = ErrnoText("a read-only bind mount was refused") + QStringLiteral(", and root ignores permissions");
        return;
    }
    // Set before the remount so that the destructor unmounts the bind even when the remount fails.
    mounted_ = true;
    ok_ = ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    if (!ok_)
        why_ = ErrnoText("remounting read-only was refused") + QStringLiteral(", and root ignores permissions");
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    const QByteArray path = QFile::encodeName(dir_);
    // A bind mount is undone by unmounting. A chmod is undone by setting 0755, whatever the mode
    // was before.
    if (mounted_)
        ::umount2(path.constData(), MNT_DETACH);
    else if (ok_)
        ::chmod(path.constData(), 0755);
}

bool RerunTestUnprivileged(QString* why)
{
    const QString setpriv = ToolOnPath("setpriv");
    // Switching user needs root and setpriv; why must be non-null, since it is written in either
    // case.
    if (::geteuid() != 0 || setpriv.isEmpty()) {
        *why = ::geteuid() != 0 ? QStringLiteral("not root, yet the folder could not be made read-only")
                                : QStringLiteral("setpriv is not installed");
        return false;
    }
    // The filter names exactly the running test, as Suite.Name, so the child runs only that test.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QString::fromLatin1(test->test_suite_name()) + '.' + QString::fromLatin1(test->name());
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // uid and gid 65534 with supplementary groups cleared; /proc/self/exe resolves to this test
    // binary.
    child.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                          QFileInfo("/proc/self/exe").canonicalFilePath(), "--gtest_filter=" + filter});
    // Up to five minutes; on a timeout, QProcess's destructor kills the child.
    if (!child.waitForFinished(300000)) {
        *why = QStringLiteral("the unprivileged run did not finish");
        return false;
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    // A "setpriv:" prefix in the output is taken as setpriv's own refusal, not as a test result.
    if (output.contains("setpriv:")) { // the user change itself was refused
        *why = QStringLiteral("running as an unprivileged user was refused: ") + output.trimmed();
        return false;
    }
    // Passing needs a normal exit, code 0 and gtest's summary of one passed test. Otherwise a
    // non-fatal failure with the child's output is recorded. true is returned either way, because
    // the rerun took place.
    EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                output.contains("[  PASSED  ] 1 test"))
        << "unprivileged run of " << filter.toStdString() << ":\n"
        << output.toStdString();
    return true;
}

} // namespace testenv
