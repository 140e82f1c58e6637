// The note above the file list about files the type filter kept out: what
// the core's RefusedFilesNotice says, a button that admits them at once when
// they are media files, and a button that puts the note away. It stays until
// the user acts; the window hides it when files are added or removed or a
// batch starts.
#pragma once

#include "filelist/sources.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QToolButton;

namespace varnello::ui {

class TRefusedNote : public QFrame {
    Q_OBJECT

public:
    explicit TRefusedNote(QWidget* parent = nullptr);

    // Shows the notice, or hides the note when its text is empty.
    void Show(const TRefusedNotice& notice);
    void Retranslate(const TAppStrings& strings);

signals:
    // "Accept all media files and add them".
    void admitRequested();

private:
    QLabel* text_ = nullptr;
    QPushButton* admit_ = nullptr;
    QToolButton* dismiss_ = nullptr;
};

} // namespace varnello::ui
