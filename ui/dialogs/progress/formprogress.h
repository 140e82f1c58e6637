// The progress window: what the user sees of a running batch and where the
// user stops it.
//
// The window is only a view: it follows a batch's signals (its display, a
// line per running conversion, its share and time left) and draws them. The
// Abort button and a close during a batch call the abort the main window gave
// it (the batch's Abort). After the batch, "Open output folder" opens the
// folder its outputs went to. The window's width and its "Close after
// conversion" box are its own settings, which the settings file saves.
#pragma once

#include "convert/batchview.h"
#include "process/monitor.h"
#include "settings/settingsfile.h"
#include "ui/dialogs/common/varnellodialog.h"

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QAction;

namespace varnello {

class TBatchRun;

class TFormProgress : public TVarnelloDialog {
    Q_OBJECT
public:
    TFormProgress(TAppContext& context, QWidget* parent = nullptr);

    // Follows batch until BatchEnded: the window empties, shows itself when
    // the batch begins (unless the run is silent) and draws what the batch
    // reports; Abort calls abort.
    void Follow(TBatchRun& batch, std::function<void()> abort);
    // The batch has finished: the window goes when hide or its "Close after
    // conversion" box says so.
    void BatchEnded(bool hide);
    void ShowDisplay(const TBatchDisplay& display);
    // Opens a folder (the desktop's file manager by default).
    std::function<void(const QString&)> OpenFolder;
    // Width and "Close after conversion", read from the settings file at
    // creation and saved with it.
    TProgressSettings& Settings() { return settings_; }
    void LoadSettings();

    void SetLang() override;
    void SetStyleColors() override;
    // The status line's colour: OK, error, or the window text (clSysWindowText).
    void SetStatusColor(TColor color);
    // A value line as drawn: a long one is shortened in the middle.
    static QString ShownText(const QLabel* label);
    // Empties what the last batch left: file names, status, time, size,
    // bitrate, speed, the bar and the per-conversion lines. For the start of
    // a batch, which fills them in as its files start.
    void Clear();

    void SetTimeText(const QString& text);
    void SetSizeText(const QString& text);
    void SetBitrateText(const QString& text);
    void SetSpeedText(const QString& text);
    void SetStatusText(const QString& text);
    void SetInputFileText(const QString& text);
    void SetOutputFileText(const QString& text);
    int ProgressPosition() const;
    void SetProgressPosition(int position);
    void SetWindowCaption(const QString& text);
    void SetApplicationTitle(const QString& text);
    void SetAbortCaption(const QString& text);
    void SetWindowVisible(bool visible);
    // With several conversions at once: one line per running conversion
    // (lines appear once a second slot is used, and stay for the batch), and
    // the whole batch's percentage and time left.
    void SetJobLine(int slot, const TJobProgressLine& line);
    void SetOverallProgress(int percent, qint64 secondsLeft);
    // The folder "Open output folder" opens (empty: the button is hidden).
    QString OutputFolder() const { return outputFolder_; }

    // The last application title set (the main window shows it as its title).
    QString ApplicationTitle() const { return appTitle_; }
    QAction* AbortAction() const { return actAbort_; }

signals:
    void ApplicationTitleChanged(const QString& title);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void actAbortExecute();
    void ResetBatchLines();
    void FitHeight();

    std::function<void()> abortBatch_; // while a batch runs
    QMetaObject::Connection following_[4];
    QString outputFolder_;
    TProgressSettings settings_;
    QString appTitle_;
    bool captionIsPlain_ = true;
    TColor statusColor_ = clSysWindowText;
    int shownLines_ = 0; // per-conversion lines the height was fitted to
    QLabel* lblInputFile_;
    QLabel* lblOutputFile_;
    QLabel* lblStatus_;
    QLabel* lblProgress_;
    QLabel* lblTime_;
    QLabel* lblSize_;
    QLabel* lblBitrate_;
    QLabel* lblSpeed_;
    QLabel* valInputFile_;
    QLabel* valOutputFile_;
    QLabel* valStatus_;
    QLabel* valTime_;
    QLabel* valSize_;
    QLabel* valBitrate_;
    QLabel* valSpeed_;
    QProgressBar* progressBar_;
    QLabel* lblOverall_;
    QLabel* valOverall_;
    QWidget* pnJobs_;
    std::vector<QLabel*> jobLines_;
    QCheckBox* chCloseAfterConversion_;
    QPushButton* btnOpenFolder_;
    QPushButton* btnAbort_;
    QAction* actAbort_;
};

} // namespace varnello
