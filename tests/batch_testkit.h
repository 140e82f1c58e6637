// What the batch tests share: a driver over a real file list, the real tools
// and a recording screen, plus a few probes of the files a batch writes.
#pragma once

#include "appcore/appcontext.h"
#include "batch_driver.h"
#include "convert/batch.h"
#include "core/identity.h"
#include "filelist/filelistmodel.h"
#include "settings/settingsfile.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace batchkit {

using namespace varnello;

// Everything the batch shows, recorded: the views connect to its signals as
// the window's do, and its follow-up is carried out here as the window does
// (the power-off service is this recorder).
class RecordingScreen : public IPowerOffService {
public:
    void Watch(TBatchRun& run, const TErrorLog& log)
    {
        QObject::connect(&run, &TBatchRun::begun, [this](bool showWindow) {
            ++disabled;
            windowShown = windowShown || showWindow;
        });
        QObject::connect(&run, &TBatchRun::displayChanged, [this](const TBatchDisplay& d) {
            // Each status text once, as it comes.
            if (!d.Status.isEmpty() && (statusTexts.isEmpty() || statusTexts.last() != d.Status))
                statusTexts << d.Status;
            inputText = d.Input;
            position = d.Position;
            abortCaption = d.AbortCaption;
            display = d;
        });
        QObject::connect(&run, &TBatchRun::progressChanged, [this](const TBatchProgress& p) { overall = p.Percent; });
        QObject::connect(&run, &TBatchRun::rowFinished, [this](const TBatchRowReport& r) { rows.push_back(r); });
        QObject::connect(&run, &TBatchRun::finished, [this, &log](const TBatchResult& r) {
            ++enabled;
            const TBatchFollowUp& next = r.Next;
            if (!next.Warning.isEmpty()) {
                warnings << next.Warning;
                warningCaptions << kProductName;
            }
            if (r.Failed > 0)
                errorCaption = ErrorWindowCaption(QStringLiteral("Errors"), r.Failed);
            if (next.ShowErrors) {
                ++errorWindowShown;
                errorWindowModal = next.ModalErrors;
                errorWindowText = log.Text();
            }
            if (next.PowerOff)
                ShutdownComputer(*this);
            if (next.Close)
                ++closeRequests;
        });
    }
    // IPowerOffService
    bool CanPowerOff() override { return true; }
    bool PowerOff() override
    {
        ++powerOffs;
        return true;
    }

    // Called every few milliseconds while the event loop runs (a batch, the
    // driver's wait): what a user does while watching the window.
    std::function<void()> onPump;
    int position = 0;
    int overall = -1;  // the batch's last share, 0..100
    QString inputText; // the file the one-conversion view names
    QString abortCaption;
    TBatchDisplay display; // the last one
    bool windowShown = false;
    QStringList statusTexts;
    int disabled = 0;
    int enabled = 0;
    std::vector<TBatchRowReport> rows;
    QStringList warnings;
    QStringList warningCaptions;
    QString errorCaption;
    int errorWindowShown = 0;
    bool errorWindowModal = false;
    QString errorWindowText;
    int closeRequests = 0;
    int powerOffs = 0;
};

inline const QString kMediaInfoLib = QStringLiteral("/usr/lib/x86_64-linux-gnu/libmediainfo.so.0");

class BatchFixture : public ::testing::Test {
protected:
    std::unique_ptr<TAppContext> ctxHolder = std::make_unique<TAppContext>();
    TAppContext& ctx = *ctxHolder;
    testenv::TempDir tmp;
    TMainSettings settings;
    TTagFields fields;
    TErrorLog log;
    RecordingScreen screen;
    std::unique_ptr<TFileListModel> list;
    std::unique_ptr<TBatchDriver> driver;
    QTimer userTimer;

    void SetUp() override
    {
        userTimer.setInterval(2);
        QObject::connect(&userTimer, &QTimer::timeout, [this] {
            if (screen.onPump)
                screen.onPump();
        });
        userTimer.start();
        InitAppParams(ctx.AppParams, tmp.mkdir("prog"));
        ctx.AppParams.AcceptAllMediaFiles = true;
        settings = DefaultMainSettings();
        list = std::make_unique<TFileListModel>(ctx);
        list->SetMediaToolsProvider([this] {
            return TMediaTools{testenv::ToolOnPath("ffmpeg"), testenv::ToolOnPath("ffprobe"), kMediaInfoLib,
                               ConsoleToolReader(ctx.Process)};
        });
        driver = std::make_unique<TBatchDriver>(ctx, *list, log);
        driver->Watch = [this](TBatchRun& run) { screen.Watch(run, log); };
        driver->RowWaitMs = 0;
    }

    // A private copy of a shared medium under a name of our choice.
    QString Copy(const QString& key, const QString& name) const
    {
        const QString src = testenv::SharedMedia(key);
        const QString dst = tmp.file(name);
        QFile::remove(dst);
        EXPECT_TRUE(QFile::copy(src, dst)) << qPrintable(src);
        return dst;
    }
    // Generates a medium into the temporary folder.
    QString Make(const QString& name, const QStringList& args) const
    {
        const QString out = tmp.file(name);
        EXPECT_TRUE(testenv::MakeMedia(out, args)) << qPrintable(name);
        return out;
    }

    void Add(const QString& file, bool checked = true) { list->AddToList(file, checked); }

    TBatchResult Convert()
    {
        return driver->actConvertExecute({settings.Encoder, settings.Output, settings.Tags, fields});
    }

    // The ffmpeg lines of the last batch, as its script holds them.
    QString Commands() const { return QString::fromUtf8(driver->Script().Content(sfBat)); }

    void SetItem(TComboBoxState& box, const QString& text)
    {
        const int i = box.IndexOf(text);
        ASSERT_GE(i, 0) << qPrintable(text);
        box.SetItemIndex(i);
    }
};

using testenv::Probe;

inline double DurationOf(const QString& file)
{
    return Probe(file).value("duration").toDouble();
}

inline QByteArray ReadAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The temporary files a conversion writes into before its output takes the
// name finalName (".clip.varnello-XXXXXX.mp3" for clip.mp3).
inline QStringList TemporaryOutputs(const QString& finalName)
{
    const QFileInfo fi(finalName);
    return fi.dir().entryList({"." + fi.completeBaseName() + ".varnello-*"}, QDir::Files | QDir::Hidden);
}
inline qint64 TemporaryOutputSize(const QString& finalName)
{
    const QStringList names = TemporaryOutputs(finalName);
    return names.isEmpty() ? -1 : QFileInfo(QFileInfo(finalName).dir().filePath(names.first())).size();
}

// Which ID3 versions an MP3 file carries.
inline bool HasId3v2(const QString& file)
{
    return ReadAll(file).startsWith("ID3");
}
inline bool HasId3v1(const QString& file)
{
    const QByteArray b = ReadAll(file);
    return b.size() >= 128 && b.mid(b.size() - 128, 3) == "TAG";
}

} // namespace batchkit
