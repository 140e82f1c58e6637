/*
 * Shows the progress of a conversion batch. Follow connects the window to a TBatchRun: display
 * snapshots fill the file, status, value labels and bar; row progress adds one line per conversion
 * slot; overall progress fills the summary line. BatchEnded cuts those connections and hides the
 * window when told to or when "close after conversion" is checked. While a batch runs, the Abort
 * button, Escape and the close box all route to actAbortExecute, which calls the abort callback
 * given to Follow. The height is always fixed to the layout's size hint and recomputed by
 * FitHeight whenever job lines appear or go; only the width belongs to the user, tracked in
 * settings_.
 */
#include "ui/dialogs/progress/formprogress.h"
#include "ui/dialogs/common/plaintext.h"

#include "appcore/appcontext.h"
#include "convert/batchrun.h"
#include "convert/estimate.h"
#include "services/visualstyles.h"
#include "ui/style/stylepalette.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace varnello {

namespace {

// This is the minimum and starting width, and also the floor for a width read from the settings.
constexpr int kMinWidth = 600;

// A label that shows its text shortened in the middle when it is too wide,
// so both ends of a path (the folder it starts with, the file name it ends
// with) stay visible. text() stays whole; it is the hint as well.
class TMiddleElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Elides for the current contents width, with a negative width treated as 0. A long path keeps
    // its leading folder and trailing file name around an ellipsis.
    QString Shown() const { return fontMetrics().elidedText(text(), Qt::ElideMiddle, qMax(0, contentsRect().width())); }

protected:
    // Replaces QLabel's own painting so that the elided text is drawn on one line with the label's
    // alignment.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Reading the WindowText colour from the palette lets SetStatusColor's palette change show
        // in this label too.
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.setFont(font());
        painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, Shown());
    }
};

QLabel* ValueLabel(const char* name, QWidget* parent, bool elide = false)
{
    // Elided labels give up their width hint so that long paths cannot widen the window. The
    // 100-pixel minimum keeps a little of each value visible.
    QLabel* l = PlainLabel(elide ? new TMiddleElidedLabel(parent) : new QLabel(parent)); // file names and tool messages
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (elide) {
        // Long texts must not widen the window; they are shortened instead.
        l->setMinimumWidth(100);
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    return l;
}

// An elided label also gets its whole text as a tooltip, since what it paints may be cut. A plain
// label's tooltip is left as it was.
void SetElidedText(QLabel* label, const QString& text)
{
    label->setText(text);
    if (dynamic_cast<TMiddleElidedLabel*>(label))
        label->setToolTip(text);
}

QLabel* CaptionLabel(const char* name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

// Builds the caption and value labels, bar, job panel, buttons and layout. It then fixes the
// height and loads the saved width and checkbox.
TFormProgress::TFormProgress(TAppContext& context, QWidget* parent) : TVarnelloDialog(context, parent)
{
    setObjectName(QStringLiteral("FormProgress"));

    lblInputFile_ = CaptionLabel("lblInputFile", this);
    lblOutputFile_ = CaptionLabel("lblOutputFile", this);
    lblStatus_ = CaptionLabel("lblStatus", this);
    lblProgress_ = CaptionLabel("lblProgress", this);
    lblTime_ = CaptionLabel("lblTime", this);
    lblSize_ = CaptionLabel("lblSize", this);
    lblBitrate_ = CaptionLabel("lblBitrate", this);
    lblSpeed_ = CaptionLabel("lblSpeed", this);
    valInputFile_ = ValueLabel("lblInputFileValue", this, true);
    valOutputFile_ = ValueLabel("lblOutputFileValue", this, true);
    valStatus_ = ValueLabel("lblStatusValue", this, true);
    valTime_ = ValueLabel("lblTimeValue", this);
    valSize_ = ValueLabel("lblSizeValue", this);
    valBitrate_ = ValueLabel("lblBitrateValue", this);
    valSpeed_ = ValueLabel("lblSpeedValue", this);
    QFont bold = valStatus_->font();
    bold.setBold(true);
    valStatus_->setFont(bold);

    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("pbProgress"));
    // SetProgressPosition clamps every value into this 0..100 range.
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    lblOverall_ = CaptionLabel("lblOverall", this);
    valOverall_ = ValueLabel("lblOverallValue", this);
    pnJobs_ = new QWidget(this);
    pnJobs_->setObjectName(QStringLiteral("pnJobs"));
    auto* jobs = new QVBoxLayout(pnJobs_);
    jobs->setContentsMargins(0, 0, 0, 0);
    // The job panel stays hidden until SetJobLine holds more than one line.
    pnJobs_->hide();

    chCloseAfterConversion_ = new QCheckBox(this);
    chCloseAfterConversion_->setObjectName(QStringLiteral("chCloseAfterConversion"));
    // Checked is the default that LoadSettings passes in and a saved value can replace.
    chCloseAfterConversion_->setChecked(true);
    connect(chCloseAfterConversion_, &QCheckBox::toggled, this,
            [this](bool on) { settings_.CloseAfterConversion = on; });

    actAbort_ = new QAction(this);
    actAbort_->setObjectName(QStringLiteral("actAbort"));
    connect(actAbort_, &QAction::triggered, this, &TFormProgress::actAbortExecute);
    btnAbort_ = new QPushButton(this);
    btnAbort_->setObjectName(QStringLiteral("btnAbort"));
    btnAbort_->setAutoDefault(false);
    btnAbort_->setMinimumWidth(100);
    // The button triggers the action, so both share actAbortExecute and always show the same
    // caption through SetAbortCaption.
    connect(btnAbort_, &QPushButton::clicked, actAbort_, &QAction::trigger);
    btnOpenFolder_ = new QPushButton(this);
    btnOpenFolder_->setObjectName(QStringLiteral("btnOpenOutputFolder"));
    btnOpenFolder_->setAutoDefault(false);
    btnOpenFolder_->hide();
    // This is the default opener. Because it is a public member, it can be swapped for another.
    OpenFolder = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    // With no folder or no opener the click does nothing; ShowDisplay keeps the button hidden
    // whenever the folder is empty.
    connect(btnOpenFolder_, &QPushButton::clicked, this, [this] {
        if (!outputFolder_.isEmpty() && OpenFolder)
            OpenFolder(outputFolder_);
    });

    auto* files = new QGridLayout;
    files->setColumnStretch(1, 1);
    files->addWidget(lblInputFile_, 0, 0);
    files->addWidget(valInputFile_, 0, 1);
    files->addWidget(lblOutputFile_, 1, 0);
    files->addWidget(valOutputFile_, 1, 1);
    files->addWidget(lblStatus_, 2, 0);
    files->addWidget(valStatus_, 2, 1);

    auto* values = new QHBoxLayout;
    const std::pair<QLabel*, QLabel*> pairs[] = {
        {lblTime_, valTime_}, {lblSize_, valSize_}, {lblBitrate_, valBitrate_}, {lblSpeed_, valSpeed_}};
    for (const auto& [caption, value] : pairs) {
        values->addWidget(caption);
        values->addWidget(value, 1);
    }

    auto* bar = new QHBoxLayout;
    bar->addWidget(lblProgress_);
    bar->addWidget(progressBar_, 1);
    auto* overall = new QHBoxLayout;
    overall->addWidget(lblOverall_);
    overall->addWidget(valOverall_, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chCloseAfterConversion_);
    bottom->addStretch(1);
    bottom->addWidget(btnOpenFolder_);
    bottom->addWidget(btnAbort_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(files);
    layout->addLayout(values);
    layout->addLayout(bar);
    layout->addLayout(overall);
    layout->addWidget(pnJobs_);
    layout->addLayout(bottom);

    setMinimumWidth(kMinWidth);
    // The height is fixed; only the width follows the user (and is saved).
    setFixedHeight(sizeHint().height());
    resize(kMinWidth, height());
    InitWindow();
    // No batch is running at construction, so the button starts as "Close", as SetLang would
    // choose.
    SetAbortCaption(Strings().Main.Close);
    LoadSettings();
    FitHeight(); // now that the captions hold their texts
}

// Starts listening to a batch. Connections from an earlier Follow are cut first, so the window
// never hears two batches. Disconnecting an empty connection does nothing.
void TFormProgress::Follow(TBatchRun& batch, std::function<void()> abort)
{
    for (auto& c : following_)
        disconnect(c);
    abortBatch_ = std::move(abort);
    Clear();
    // The batch decides whether its start shows the window; otherwise the window stays as it is.
    following_[0] = connect(&batch, &TBatchRun::begun, this, [this](bool showWindow) {
        if (showWindow)
            SetWindowVisible(true);
    });
    following_[1] = connect(&batch, &TBatchRun::displayChanged, this, &TFormProgress::ShowDisplay);
    following_[2] = connect(&batch, &TBatchRun::rowProgress, this, &TFormProgress::SetJobLine);
    following_[3] = connect(&batch, &TBatchRun::progressChanged, this,
                            [this](const TBatchProgress& p) { SetOverallProgress(p.Percent, p.SecondsLeft); });
}

// After this, abortBatch_ is empty, so the Abort button only hides the window. The hide argument
// forces hiding even when the checkbox is off.
void TFormProgress::BatchEnded(bool hide)
{
    for (auto& c : following_)
        disconnect(c);
    abortBatch_ = nullptr;
    if (hide || settings_.CloseAfterConversion)
        SetWindowVisible(false);
}

void TFormProgress::ShowDisplay(const TBatchDisplay& d)
{
    SetInputFileText(d.Input);
    SetOutputFileText(d.Output);
    const TAppParams& ap = ctx_.AppParams;
    // Good status uses ColorOK, Bad uses ColorError, and any other kind uses the system
    // window-text colour.
    SetStatusColor(d.StatusKind == TStatusKind::Good  ? ap.ColorOK
                   : d.StatusKind == TStatusKind::Bad ? ap.ColorError
                                                      : clSysWindowText);
    SetStatusText(d.Status);
    SetTimeText(d.Time);
    SetSizeText(d.Size);
    SetBitrateText(d.Bitrate);
    SetSpeedText(d.Speed);
    SetProgressPosition(d.Position);
    SetWindowCaption(d.Caption);
    SetApplicationTitle(d.Title);
    SetAbortCaption(d.AbortCaption);
    // A folder is kept only once the run has stopped, so "Open output folder" appears only after
    // conversion.
    outputFolder_ = d.Running ? QString() : d.OutputFolder;
    btnOpenFolder_->setVisible(!outputFolder_.isEmpty());
}

void TFormProgress::LoadSettings()
{
    // The current width and the checkbox state serve as defaults that LoadProgressSettings may
    // replace.
    settings_.Width = width();
    settings_.CloseAfterConversion = chCloseAfterConversion_->isChecked();
    LoadProgressSettings(ctx_.AppParams.IniName, settings_);
    chCloseAfterConversion_->setChecked(settings_.CloseAfterConversion);
    // A width from a hand-edited or damaged file is cut to the screen, and
    // the cut width is the one saved again.
    const QRect saved(pos(), QSize(std::max(kMinWidth, settings_.Width), height()));
    // A saved width below the minimum is raised first. For example, 300 becomes 600 before it is
    // fitted to the screen.
    settings_.Width = FitToScreen(saved, AvailableScreenArea(saved)).width();
    // The minimum is applied again in case fitting to the screen came out narrower.
    resize(std::max(kMinWidth, settings_.Width), height());
}

void TFormProgress::SetLang()
{
    const auto& P = Strings().Progress;
    // A caption showing batch status is kept; only the plain caption is translated.
    if (captionIsPlain_)
        setWindowTitle(P.Caption);
    lblStatus_->setText(P.lblStatus);
    lblInputFile_->setText(P.lblInputFile);
    lblOutputFile_->setText(P.lblOutputFile);
    lblProgress_->setText(P.lblProgress);
    chCloseAfterConversion_->setText(P.chCloseAfterConversion);
    lblTime_->setText(P.lblTime);
    lblSize_->setText(P.lblSize);
    lblBitrate_->setText(P.lblBitrate);
    lblSpeed_->setText(P.lblSpeed);
    lblOverall_->setText(P.lblOverall);
    btnOpenFolder_->setText(Strings().Main.OpenOutputFolder);
    // The button's caption follows the batch: "Abort" while it runs, "Close" otherwise.
    SetAbortCaption(ctx_.Batch.Running() ? Strings().Main.Abort : Strings().Main.Close);
}

void TFormProgress::SetTimeText(const QString& text)
{
    valTime_->setText(text);
}
void TFormProgress::SetSizeText(const QString& text)
{
    valSize_->setText(text);
}
void TFormProgress::SetBitrateText(const QString& text)
{
    valBitrate_->setText(text);
}
void TFormProgress::SetSpeedText(const QString& text)
{
    valSpeed_->setText(text);
}

void TFormProgress::SetStatusText(const QString& text)
{
    SetElidedText(valStatus_, text);
    // repaint draws at once, so the status shows even when the event loop is busy.
    valStatus_->repaint();
}

// The colour is remembered so that SetStyleColors can build the palette again after a style
// change.
void TFormProgress::SetStatusColor(TColor color)
{
    statusColor_ = color;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, PaletteColorOf(color, palette()));
    valStatus_->setPalette(p);
}

void TFormProgress::SetInputFileText(const QString& text)
{
    SetElidedText(valInputFile_, text);
}

void TFormProgress::SetOutputFileText(const QString& text)
{
    SetElidedText(valOutputFile_, text);
}

// For an elided label this returns what is painted, not the whole text; a null label gives an
// empty string.
QString TFormProgress::ShownText(const QLabel* label)
{
    if (const auto* elided = dynamic_cast<const TMiddleElidedLabel*>(label))
        return elided->Shown();
    return label ? label->text() : QString();
}

// The native scheme clears the style sheet. Any other scheme gets a border, a background and a
// horizontal gradient chunk in its own colours.
void TFormProgress::SetStyleColors()
{
    // The bar in the style's own colours; the native look keeps its own bar.
    const QString style = ctx_.AppParams.StyleName;
    if (ColorSchemeIndex(style) == csWindows) {
        progressBar_->setStyleSheet(QString());
    } else {
        const TColorScheme scheme = GetStyleColorScheme(DefaultColorSchemes(), style);
        const QPalette p = palette();
        const auto css = [&p](TColor c) { return PaletteColorOf(c, p).name(); };
        // A scheme with no ProgressText colour uses the palette's window-text colour for the
        // percentage.
        const QString text = scheme.ProgressText ? css(scheme.ProgressText) : p.color(QPalette::WindowText).name();
        progressBar_->setStyleSheet(
            QStringLiteral("QProgressBar { background-color: %1; border: 1px solid %2; color: %3; text-align: center; }"
                           "QProgressBar::chunk { background-color: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                           "stop:0 %4, stop:1 %5); }")
                .arg(css(scheme.ProgressBackground), css(scheme.ProgressBorder), text, css(scheme.ProgressLevel0Start),
                     css(scheme.ProgressLevel0End)));
    }
    // The style may have changed the palette, so the status colour is applied again on top of it.
    SetStatusColor(statusColor_);
}

int TFormProgress::ProgressPosition() const
{
    return progressBar_->value();
}

void TFormProgress::SetProgressPosition(int position)
{
    // Out-of-range positions are clamped, so 130 shows as 100 and -5 as 0.
    progressBar_->setValue(std::clamp(position, 0, 100));
}

void TFormProgress::SetWindowCaption(const QString& text)
{
    // The comparison uses the current language's caption, which lets SetLang recognise a plain
    // caption.
    captionIsPlain_ = text == Strings().Progress.Caption;
    setWindowTitle(text);
}

void TFormProgress::SetApplicationTitle(const QString& text)
{
    appTitle_ = text;
    emit ApplicationTitleChanged(text);
}

void TFormProgress::SetAbortCaption(const QString& text)
{
    actAbort_->setText(text);
    btnAbort_->setText(text);
}

// A negative slot is ignored. Labels are created up to the slot: a first call with slot 2 makes
// lblJob0, lblJob1 and lblJob2.
void TFormProgress::SetJobLine(int slot, const TJobProgressLine& line)
{
    if (slot < 0)
        return;
    // Taken before any labels are added, this reports whether the panel was already on screen.
    const bool wasShown = !pnJobs_->isHidden();
    while (int(jobLines_.size()) <= slot) {
        auto* l = ValueLabel("lblJob", pnJobs_, true);
        // The vector's size before push_back is the new label's index, which gives the names
        // lblJob0, lblJob1, and so on.
        l->setObjectName(QStringLiteral("lblJob%1").arg(jobLines_.size()));
        pnJobs_->layout()->addWidget(l);
        l->show(); // now, not later: the height below must count it
        jobLines_.push_back(l);
    }
    QLabel* l = jobLines_[size_t(slot)];
    // A FileNumber of zero or less marks a free slot, whose line and tooltip are blanked.
    const bool free = line.FileNumber <= 0;
    SetElidedText(l, free ? QString() : JobProgressLineText(line, Strings().Progress.TimeLeft));
    l->setToolTip(free ? QString() : PlainToolTip(line.Input + QStringLiteral(" -> ") + line.Output));
    // One conversion at a time is what the lines above already show; every
    // further line gets its full height.
    if (jobLines_.size() > 1 && (!wasShown || pnJobs_->layout()->count() != shownLines_)) {
        pnJobs_->show();
        // The remembered count stops later updates to the same lines from refitting. For example,
        // once slot 1 has been shown with two lines, further updates to slots 0 and 1 skip
        // FitHeight.
        shownLines_ = pnJobs_->layout()->count();
        FitHeight();
    }
}

void TFormProgress::SetOverallProgress(int percent, qint64 secondsLeft)
{
    valOverall_->setText(OverallProgressText(percent, secondsLeft, Strings().Progress.TimeLeft));
}

// Empties every per-file value and the bar, forgets the output folder, and removes the batch
// lines.
void TFormProgress::Clear()
{
    for (QLabel* l : {valInputFile_, valOutputFile_, valStatus_})
        SetElidedText(l, QString());
    for (QLabel* l : {valTime_, valSize_, valBitrate_, valSpeed_})
        l->clear();
    progressBar_->setValue(0);
    outputFolder_.clear();
    btnOpenFolder_->hide();
    ResetBatchLines();
}

void TFormProgress::ResetBatchLines()
{
    valOverall_->clear();
    // Deleting a label also removes it from the panel's layout.
    for (QLabel* l : jobLines_)
        delete l;
    jobLines_.clear();
    shownLines_ = 0;
    // The height is refitted only when the panel was visible, since a hidden panel took no height.
    if (!pnJobs_->isHidden()) {
        pnJobs_->hide();
        FitHeight();
    }
}

void TFormProgress::FitHeight()
{
    // Lines just added or shown count at once, not after the next layout pass.
    pnJobs_->layout()->invalidate();
    pnJobs_->updateGeometry();
    layout()->invalidate();
    layout()->activate();
    // The window stays at exactly its layout's height; the user can change only the width.
    setFixedHeight(sizeHint().height());
}

void TFormProgress::SetWindowVisible(bool visible)
{
    // Lines from an earlier batch are removed before the window shows again.
    if (visible)
        ResetBatchLines();
    if (visible)
        ShowCentered();
    else
        hide();
}

// Aborts only when Follow gave a callback and the batch is still running. Otherwise, such as after
// BatchEnded, the button hides the window.
void TFormProgress::actAbortExecute()
{
    if (abortBatch_ && ctx_.Batch.Running())
        abortBatch_();
    else
        hide();
}

// While a batch runs, Escape asks for an abort and the window stays open.
void TFormProgress::reject()
{
    // Escape: the same as closing the window.
    if (ctx_.Batch.Running())
        actAbortExecute();
    else
        QDialog::reject();
}

// While a batch runs, closing is refused and turned into an abort request.
void TFormProgress::closeEvent(QCloseEvent* event)
{
    if (ctx_.Batch.Running()) {
        event->ignore();
        actAbortExecute();
        return;
    }
    QDialog::closeEvent(event);
}

// The width is tracked on every resize and hide, so settings_.Width always holds the latest width.
void TFormProgress::resizeEvent(QResizeEvent* event)
{
    TVarnelloDialog::resizeEvent(event);
    settings_.Width = width();
}

void TFormProgress::hideEvent(QHideEvent* event)
{
    TVarnelloDialog::hideEvent(event);
    settings_.Width = width();
}

} // namespace varnello
