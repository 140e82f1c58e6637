// What the batch tests share: a driver over a real file list, the real tools
// and a recording screen, plus a few probes of the files a batch writes.
#pragma once

#include "batch_driver.h"
#include "convert/batch.h"
#include "appcore/appcontext.h"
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

// Everything the batch shows, recorded.
class RecordingScreen : public IProgressView,
                        public IBatchControls,
                        public IBatchRowReport,
                        public IWarningBox,
                        public IErrorWindow,
                        public ICloseRequest,
                        public IPowerOffService {
public:
    // IProgressView
    void SetStatusText(const QString& t) override { statusTexts << t; }
    void SetInputFileText(const QString& t) override { inputText = t; }
    int ProgressPosition() const override { return position; }
    void SetProgressPosition(int p) override { position = p; }
    void SetAbortCaption(const QString& t) override { abortCaption = t; }
    void SetOverallProgress(int percent, qint64) override { overall = percent; }
    void SetWindowVisible(bool v) override { windowShown = windowShown || v; }
    // IBatchControls
    void DisableAll() override { ++disabled; }
    void EnableAll() override { ++enabled; }
    // IBatchRowReport
    void RowFinished(const TBatchRowReport& r) override { rows.push_back(r); }
    // IWarningBox
    void ShowWarningBox(const QString& text, const QString& caption) override
    {
        warnings << text;
        warningCaptions << caption;
    }
    // IErrorWindow
    void SetErrorWindowCaption(const QString& c) override { errorCaption = c; }
    void ShowErrorWindow(const TErrorLog& log, bool modal) override
    {
        ++errorWindowShown;
        errorWindowModal = modal;
        errorWindowText = log.Text();
    }
    // ICloseRequest
    void RequestClose() override { ++closeRequests; }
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
    int overall = -1; // the batch's last share, 0..100
    QString inputText; // the file the one-conversion view names
    QString abortCaption;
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
    std::unique_ptr<TEncoderMonitor> monitor;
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
        monitor = std::make_unique<TEncoderMonitor>(ctx, &screen);
        monitor->Settings.CloseAfterConversion = true;
        TBatchScreen s;
        s.Progress = &screen;
        s.Controls = &screen;
        s.RowReport = &screen;
        s.Warnings = &screen;
        s.Errors = &screen;
        s.Close = &screen;
        s.PowerOff = &screen;
        driver = std::make_unique<TBatchDriver>(ctx, *list, *monitor, log, s);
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
