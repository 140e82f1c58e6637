// The progress window: what the user sees of a running batch and where the
// user stops it.
//
// The window is only a view. The encoder output monitor and the batch run
// decide what it shows (through IProgressView); the Abort button and a close
// during a batch call the abort the main window gave it (the batch's Abort).
// The window's width and its "Close after conversion" box live in the
// monitor's settings, which the settings file saves.
#pragma once

#include "process/monitor.h"
#include "ui/dialogs/common/varnellodialog.h"

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QAction;

namespace varnello {

class TFormProgress : public TVarnelloDialog, public IProgressView {
    Q_OBJECT
public:
    TFormProgress(TAppContext& context, QWidget* parent = nullptr);

    // The monitor of the running batch (null between batches): Abort goes to
    // it, and it gets the window's settings.
    // The batch now shown (null: none) and what its Abort does.
    void SetMonitor(TEncoderMonitor* monitor, std::function<void()> abort = nullptr);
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

    // IProgressView
    void SetTimeText(const QString& text) override;
    void SetSizeText(const QString& text) override;
    void SetBitrateText(const QString& text) override;
    void SetSpeedText(const QString& text) override;
    void SetStatusText(const QString& text) override;
    void SetInputFileText(const QString& text) override;
    void SetOutputFileText(const QString& text) override;
    int ProgressPosition() const override;
    void SetProgressPosition(int position) override;
    void SetWindowCaption(const QString& text) override;
    void SetApplicationTitle(const QString& text) override;
    void SetAbortCaption(const QString& text) override;
    void SetWindowVisible(bool visible) override;
    // With several conversions at once: one line per running conversion
    // (lines appear once a second slot is used, and stay for the batch), and
    // the whole batch's percentage and time left.
    void SetJobLine(int slot, const TJobProgressLine& line) override;
    void SetOverallProgress(int percent, qint64 secondsLeft) override;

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

    TEncoderMonitor* monitor_ = nullptr;
    std::function<void()> abortBatch_; // while a batch runs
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
    QPushButton* btnAbort_;
    QAction* actAbort_;
};

} // namespace varnello
