// The output directory list editor: the directories the custom output box
// offers, each with a switch that keeps it listed without offering it.
//
// The rows and every operation on them are the core's TListFileEditModel;
// this window shows them in a grid the user edits, reorders (by dragging a
// row's header) and selects in, and copies the grid back into the model
// before each operation. Folders dropped from a file manager are added.
#pragma once

#include "settings/listfile.h"
#include "ui/dialogs/common/varnellodialog.h"

#include <QUrl>

class QAction;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolBar;

namespace varnello {

class TFormListFileEdit : public TVarnelloDialog {
    Q_OBJECT
public:
    TFormListFileEdit(TAppContext& context, QWidget* parent = nullptr);

    void SetLang() override;

    // The editing sequence of "Edit output directory list...": the list's
    // duplicates removed, the editor filled (with currentValue added when it
    // is not listed), shown modally; with OK the list takes the rows (and
    // loses its duplicates again) and the result is true.
    bool EditList(TListFileRecs& list, const QString& currentValue);

    void LoadGridData(const TListFileRecs& list, const QString& currentValue);
    void SaveGridData(TListFileRecs& list);
    bool AddDirectoryToList(const QString& directory);
    // The ".dirlist" files: read replaces the rows; write saves them with the
    // encoding line and no comment. False when the file cannot be read/written.
    bool LoadListFile(const QString& fileName);
    bool SaveListFile(const QString& fileName);

    // The folder dialog starts here when it is an existing directory.
    QString FolderDialogStart;

    const TListFileEditModel& Model();
    QTableWidget* Grid() const { return ng_; }
    // Command states after every change.
    void InitControls();

    void actAddNewRowExecute();
    void actAddNewFolderExecute();
    void actRemoveSelectedExecute();
    void actLoadListExecute();
    void actSaveListExecute();
    // Items dropped on the window: the first, when it is a folder, is added.
    bool DropUrls(const QList<QUrl>& urls);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void GridToModel();
    void ModelToGrid();
    QString ListFilter() const;

    TListFileEditModel model_;
    bool filling_ = false;
    QTableWidget* ng_;
    QToolBar* toolbar_;
    QLabel* lblDragInfo_;
    QPushButton* btnOK_;
    QPushButton* btnCancel_;
    QAction* actAddNewRow_;
    QAction* actAddNewFolder_;
    QAction* actRemoveSelected_;
    QAction* actLoadList_;
    QAction* actSaveList_;
    QAction* actSelectAll_;
    QAction* actUnselectAll_;
};

} // namespace varnello
