// The "Tools info" window: the report on the ffmpeg, ffplay, ffprobe and
// MediaInfo files the program runs, so a user can check which build is in
// use. The report is built by the core; the main window hands the window a
// function that builds it, and every opening shows a fresh one.
#pragma once

#include "ui/dialogs/common/varnellodialog.h"

#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace varnello {

class TFormToolsInfo : public TVarnelloDialog {
    Q_OBJECT
public:
    TFormToolsInfo(TAppContext& context, std::function<QString()> report, QWidget* parent = nullptr);

    void SetLang() override;

    // The "Tools info..." command: a fresh report, then the window.
    void actToolsInfoExecute();
    QString Text() const;

private:
    std::function<QString()> report_;
    QPlainTextEdit* me_;
    QPushButton* btnClose_;
};

} // namespace varnello
