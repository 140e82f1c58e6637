// The error log window: the entries a batch recorded for the files ffmpeg
// failed on. The user reads them, clears them or saves them as a text file.
// The batch driver's TErrorLog is handed over when the window is shown; from
// then on the log is the window's editable text (the user may annotate it
// before saving), which Clear empties. After a batch the main window shows it
// when the batch's follow-up asks for it.
#pragma once

#include "convert/batch.h"
#include "ui/dialogs/common/varnellodialog.h"

class QPlainTextEdit;
class QPushButton;

namespace varnello {

class TFormErrors : public TVarnelloDialog {
    Q_OBJECT
public:
    TFormErrors(TAppContext& context, QWidget* parent = nullptr);

    void SetLang() override;

    void SetErrorWindowCaption(const QString& caption);
    // The log in the window; modal: returns only when it is closed.
    void ShowErrorWindow(const TErrorLog& log, bool modal);

    // Fills the text area from the log, and the caption from its entries;
    // the text starts at its left edge.
    void ShowLog(const TErrorLog& log);
    // The text area's lines, each ended by CR LF, written as UTF-8 without
    // byte-order mark; atomically, so a failed save keeps an existing file.
    bool SaveLog(const QString& fileName) const;
    QString LogText() const;

    void actSaveLogExecute();
    void actClearLogExecute();

signals:
    // The user cleared the log (the batch's log is emptied too).
    void LogCleared();

private:
    int entryCount_ = 0; // entries of the log last shown
    bool captionWithCount_ = false;
    QPlainTextEdit* me_;
    QPushButton* btnSaveLog_;
    QPushButton* btnClearLog_;
    QPushButton* btnClose_;
};

} // namespace varnello
