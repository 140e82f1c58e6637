// The file information window: what the analysis knows about the selected
// row's file — the general block, one chosen audio stream, ffmpeg's stream
// lines, MediaInfo's text and ffprobe's data as a tree — and the plain-text
// report of all of it to copy or save. The values and the report are the
// core's (filelist/fileinforeport.h); the window keeps no analysis of its
// own: every refresh, stream change and report analyses the file anew.
#pragma once

#include "media/videoinfo.h"
#include "ui/dialogs/common/varnellodialog.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

namespace varnello {

class TFFProbe;

class TFormFileInfo : public TVarnelloDialog {
    Q_OBJECT
public:
    TFormFileInfo(TAppContext& context, QWidget* parent = nullptr);

    void SetLang() override;
    void SetStyleColors() override;

    // Shows fileName (a fresh analysis), audio stream streamNo (1-based).
    void ShowFile(const QString& fileName, int streamNo = 1);
    void UpdateList(const TVideoFileInfo& info, int audioStreamNo, const TFFProbe& probe);
    void ClearAll();
    QString FileName() const { return fileName_; }

    // The report of a fresh analysis, as Copy and Save give it.
    QString GetInfoAsText();
    bool SaveReport(const QString& fileName);
    void actCopyToClipboardExecute();
    void actSaveExecute();

    // Opens a file or folder with the desktop; replaced by tests.
    std::function<void(const QString&)> OpenPath;

private:
    void FillDetailList(const TFFProbe& probe);

    QString fileName_;
    bool fillingSelector_ = false;
    QLabel* lblFileName_;
    QLabel* lblDirectory_;
    QLabel* valFileName_;
    QLabel* valDirectory_;
    QGroupBox* pnGeneralInfo_;
    QGroupBox* pnAudioStream_;
    QComboBox* cbAudioStreamNo_;
    QTabWidget* tabs_;
    QLabel* lblDataStreams_;
    QTableWidget* ng_;
    QPlainTextEdit* meMediaInfo_;
    QTreeWidget* ngDetails_;
    QPushButton* btnCopy_;
    QPushButton* btnSave_;
    QPushButton* btnClose_;
    std::vector<std::pair<QLabel*, QLabel*>> general_; // caption, value
    std::vector<std::pair<QLabel*, QLabel*>> audio_;
};

} // namespace varnello
