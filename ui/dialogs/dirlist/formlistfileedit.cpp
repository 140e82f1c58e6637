/*
 * Lets the user edit an ordered list of directories in a three-column grid, each row with a
 * number, an active check box and a path, while the rows themselves live in model_, a
 * TListFileEditModel. Every command first copies the grid into the model with GridToModel, lets
 * the model change its rows, then rebuilds the whole grid with ModelToGrid, so the model's row
 * order and selection are the only state that survives an operation. The filling_ flag marks a
 * rebuild, during which grid signals must not touch the command states. EditList wraps this in one
 * modal run, and list files or dropped folders replace or extend the rows through the same two
 * copies.
 */
#include "ui/dialogs/dirlist/formlistfileedit.h"

#include "appcore/appcontext.h"
#include "ui/mainwindow/icons.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace varnello {

namespace {

// Column indexes of the grid; kColumnCount, 3, is the column count the table is created with.
enum { colNo, colActive, colItemValue, kColumnCount };

// Makes an action owned by and added to the owner, with its object name and an icon from
// ui::ThemeIcon given the icon name and the standard pixmap; texts come later from SetLang.
QAction* MakeAction(QWidget* owner, const char* name, const char* icon, QStyle::StandardPixmap fallback)
{
    auto* a = new QAction(owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setIcon(ui::ThemeIcon(QString::fromLatin1(icon), fallback));
    owner->addAction(a);
    return a;
}

} // namespace

TFormListFileEdit::TFormListFileEdit(TAppContext& context, QWidget* parent) : TVarnelloDialog(context, parent)
{
    setObjectName(QStringLiteral("FormListFileEdit"));
    setAcceptDrops(true);
    setSizeGripEnabled(true);

    actAddNewRow_ = MakeAction(this, "actAddNewRow", "list-add", QStyle::SP_FileDialogNewFolder);
    actAddNewFolder_ = MakeAction(this, "actAddNewFolder", "folder-new", QStyle::SP_DirOpenIcon);
    actRemoveSelected_ = MakeAction(this, "actRemoveSelected", "list-remove", QStyle::SP_TrashIcon);
    actLoadList_ = MakeAction(this, "actLoadList", "document-open", QStyle::SP_DialogOpenButton);
    actSaveList_ = MakeAction(this, "actSaveList", "document-save", QStyle::SP_DialogSaveButton);
    actSelectAll_ = MakeAction(this, "actSelectAll", "edit-select-all", QStyle::SP_DialogApplyButton);
    actUnselectAll_ = MakeAction(this, "actUnselectAll", "edit-clear", QStyle::SP_DialogResetButton);
    // Select all and unselect all are wired after the grid exists, because they act directly on it
    // and do not pass through the model.
    connect(actAddNewRow_, &QAction::triggered, this, &TFormListFileEdit::actAddNewRowExecute);
    connect(actAddNewFolder_, &QAction::triggered, this, &TFormListFileEdit::actAddNewFolderExecute);
    connect(actRemoveSelected_, &QAction::triggered, this, &TFormListFileEdit::actRemoveSelectedExecute);
    connect(actLoadList_, &QAction::triggered, this, &TFormListFileEdit::actLoadListExecute);
    connect(actSaveList_, &QAction::triggered, this, &TFormListFileEdit::actSaveListExecute);

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("tbDirList"));
    // The toolbar shows icons only, which is why SetLang also puts every action's text into its
    // tooltip.
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar_->addActions({actAddNewRow_, actAddNewFolder_, actRemoveSelected_});
    toolbar_->addSeparator();
    toolbar_->addActions({actLoadList_, actSaveList_});
    toolbar_->addSeparator();
    toolbar_->addActions({actSelectAll_, actUnselectAll_});

    // Created with no rows; rows appear only through ModelToGrid.
    ng_ = new QTableWidget(0, kColumnCount, this);
    ng_->setObjectName(QStringLiteral("ng"));
    ng_->setSelectionBehavior(QAbstractItemView::SelectRows);
    ng_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The right-click menu lists the grid's actions in the order they are added on the next line.
    ng_->setContextMenuPolicy(Qt::ActionsContextMenu);
    ng_->addActions({actAddNewRow_, actAddNewFolder_, actRemoveSelected_, actLoadList_, actSaveList_, actSelectAll_,
                     actUnselectAll_});
    ng_->setColumnWidth(colNo, 34);
    ng_->setColumnWidth(colActive, 56);
    ng_->setColumnWidth(colItemValue, 440);
    // The directory column takes whatever width the first two columns leave.
    ng_->horizontalHeader()->setStretchLastSection(true);
    ng_->horizontalHeader()->setSectionsMovable(false);
    ng_->verticalHeader()->setSectionsMovable(true); // rows move by dragging their header
    ng_->verticalHeader()->setDefaultSectionSize(22);
    // AnyKeyPressed starts editing a cell as soon as the user types in it.
    ng_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
    connect(actSelectAll_, &QAction::triggered, ng_, &QTableWidget::selectAll);
    connect(actUnselectAll_, &QAction::triggered, ng_, &QTableWidget::clearSelection);
    // Selection changes keep the command states current; InitControls ignores them while filling_
    // is set.
    connect(ng_, &QTableWidget::itemSelectionChanged, this, &TFormListFileEdit::InitControls);
    // itemChanged also fires for every item ModelToGrid inserts and for check-box toggles; during
    // a rebuild it is skipped, and ModelToGrid calls InitControls once at its end.
    connect(ng_, &QTableWidget::itemChanged, this, [this] {
        if (!filling_)
            InitControls();
    });

    lblDragInfo_ = new QLabel(this);
    lblDragInfo_->setObjectName(QStringLiteral("lblDragInfo"));
    btnOK_ = new QPushButton(this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnCancel_ = new QPushButton(this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    // With autoDefault off neither button becomes the dialog's default, so Enter does not press
    // one of them.
    btnOK_->setAutoDefault(false);
    btnCancel_->setAutoDefault(false);
    connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblDragInfo_, 1);
    bottom->addWidget(btnOK_);
    bottom->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar_);
    layout->addWidget(ng_, 1);
    layout->addLayout(bottom);

    resize(554, 310);
    // InitWindow goes at the end of the constructor, as the base requires; the InitControls after
    // it sets the states for the empty grid, where remove, select all and unselect all are all
    // disabled.
    InitWindow();
    InitControls();
}

void TFormListFileEdit::SetLang()
{
    const auto& D = Strings().DirectoryList;
    setWindowTitle(D.Caption);
    // Each action is paired with its string so that text and tooltip are set by one loop.
    const std::pair<QAction*, const QString*> texts[] = {{actAddNewRow_, &D.actAddNewRow},
                                                         {actAddNewFolder_, &D.actAddNewFolder},
                                                         {actRemoveSelected_, &D.actRemoveSelected},
                                                         {actLoadList_, &D.actLoadList},
                                                         {actSaveList_, &D.actSaveList},
                                                         {actSelectAll_, &D.actSelectAll},
                                                         {actUnselectAll_, &D.actUnselectAll}};
    for (const auto& [action, text] : texts) {
        action->setText(*text);
        action->setToolTip(*text);
    }
    // The header items are recreated on every call, so a language change also replaces the column
    // titles.
    auto* no = new QTableWidgetItem(D.colNo);
    auto* active = new QTableWidgetItem(
        ui::ThemeIcon(QStringLiteral("object-select-symbolic"), QStyle::SP_DialogApplyButton), D.colActive);
    auto* dir = new QTableWidgetItem(D.colDirectory);
    dir->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ng_->setHorizontalHeaderItem(colNo, no);
    ng_->setHorizontalHeaderItem(colActive, active);
    ng_->setHorizontalHeaderItem(colItemValue, dir);
    lblDragInfo_->setText(D.lblDragInfo);
    btnOK_->setText(D.actOk);
    btnCancel_->setText(D.actCancel);
}

bool TFormListFileEdit::EditList(TListFileRecs& list, const QString& currentValue)
{
    // Duplicates are removed before filling and again after OK, because the user's edits can
    // create new ones.
    RemoveDuplicateDirs(list);
    LoadGridData(list, currentValue);
    // Texts are applied again just before the window is shown modally.
    SetLang();
    if (exec() != QDialog::Accepted)
        return false;
    SaveGridData(list);
    RemoveDuplicateDirs(list);
    return true;
}

void TFormListFileEdit::ModelToGrid()
{
    // Set for the whole rebuild so that the signals fired by clearing, inserting and selecting do
    // not update the command states halfway.
    filling_ = true;
    ng_->clearContents();
    ng_->setRowCount(0);
    // A fresh header: rows dragged earlier must not keep their old places.
    ng_->verticalHeader()->reset();
    ng_->setRowCount(int(model_.Rows.size()));
    for (int r = 0; r < int(model_.Rows.size()); ++r) {
        const TListEditRow& row = model_.Rows[size_t(r)];
        // A row number of zero or less shows as an empty cell.
        auto* no = new QTableWidgetItem(row.No > 0 ? QString::number(row.No) : QString());
        // Without ItemIsEditable the number cell can be selected but not edited.
        no->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        no->setTextAlignment(Qt::AlignCenter);
        auto* active = new QTableWidgetItem;
        active->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        active->setCheckState(row.Active ? Qt::Checked : Qt::Unchecked);
        // The row number also travels in the active cell's user data, and GridToModel reads it
        // from there rather than from the number cell's text.
        active->setData(Qt::UserRole, row.No);
        auto* value = new QTableWidgetItem(row.ItemValue);
        ng_->setItem(r, colNo, no);
        ng_->setItem(r, colActive, active);
        ng_->setItem(r, colItemValue, value);
    }
    ng_->clearSelection();
    // The selection is restored from the model's Selected flags, so a row selected before an
    // operation is still selected after it.
    for (int r = 0; r < int(model_.Rows.size()); ++r)
        if (model_.Rows[size_t(r)].Selected)
            ng_->selectRow(r);
    filling_ = false;
    InitControls();
}

void TFormListFileEdit::GridToModel()
{
    // An open cell editor's text counts: moving the current cell away and
    // back makes the view commit it.
    if (const QModelIndex current = ng_->currentIndex(); current.isValid()) {
        ng_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        ng_->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }
    model_.Rows.clear();
    const QHeaderView* header = ng_->verticalHeader();
    // Walks the rows in visual order and maps each to its logical row, so dragged rows reach the
    // model in their new order. For example, if logical row 2 is dragged to the top, visual 0 maps
    // to logical 2 and that row becomes the model's first; ModelToGrid then resets the header so
    // logical and visual order agree again.
    for (int visual = 0; visual < ng_->rowCount(); ++visual) {
        const int r = header->logicalIndex(visual);
        TListEditRow row;
        row.No = ng_->item(r, colActive)->data(Qt::UserRole).toInt();
        row.Active = ng_->item(r, colActive)->checkState() == Qt::Checked;
        row.ItemValue = ng_->item(r, colItemValue)->text();
        // The selection is read by logical row, matching the row being copied.
        row.Selected = ng_->selectionModel()->isRowSelected(r, QModelIndex());
        model_.Rows.push_back(row);
    }
}

const TListFileEditModel& TFormListFileEdit::Model()
{
    // The grid is copied first, so callers see edits that have not yet passed through any command.
    GridToModel();
    return model_;
}

void TFormListFileEdit::LoadGridData(const TListFileRecs& list, const QString& currentValue)
{
    model_.LoadGridData(list, currentValue);
    ModelToGrid();
}

void TFormListFileEdit::SaveGridData(TListFileRecs& list)
{
    GridToModel();
    model_.SaveGridData(list);
}

bool TFormListFileEdit::AddDirectoryToList(const QString& directory)
{
    GridToModel();
    const bool added = model_.AddDirectoryToList(directory);
    // The grid is rebuilt only when the model took the directory; otherwise the rows, including
    // any cell being edited, stay untouched.
    if (added)
        ModelToGrid();
    return added;
}

bool TFormListFileEdit::LoadListFile(const QString& fileName)
{
    TListFileRecs list;
    // On a read failure the rows stay as they were.
    if (!ReadListFile(fileName, list, true))
        return false;
    // No current value is passed, so only the file's rows are shown.
    LoadGridData(list, QString());
    return true;
}

bool TFormListFileEdit::SaveListFile(const QString& fileName)
{
    TListFileRecs list;
    // The grid is copied into a fresh list, which is then written.
    SaveGridData(list);
    return WriteListFile(fileName, list, true, QString(), true);
}

void TFormListFileEdit::InitControls()
{
    if (filling_)
        return;
    const int rows = ng_->rowCount();
    // With SelectRows behaviour each selected row counts once here.
    const int selected = int(ng_->selectionModel()->selectedRows().size());
    actRemoveSelected_->setEnabled(selected > 0);
    // Select all is offered only while some row is unselected: with 3 rows and 3 selected it is
    // disabled, and with no rows at all it is disabled too.
    actSelectAll_->setEnabled(selected < rows);
    actUnselectAll_->setEnabled(rows > 0 && selected > 0);
}

void TFormListFileEdit::actAddNewRowExecute()
{
    GridToModel();
    model_.AddNewRow();
    ModelToGrid();
    // The new row is the model's last; after the header reset in ModelToGrid the last visual row
    // is mapped back to its logical row, and its directory cell is opened for editing at once.
    const int last = ng_->verticalHeader()->logicalIndex(ng_->rowCount() - 1);
    QTableWidgetItem* value = ng_->item(last, colItemValue);
    ng_->scrollToItem(value);
    ng_->setCurrentItem(value);
    ng_->editItem(value);
}

void TFormListFileEdit::actAddNewFolderExecute()
{
    // Falls back to the home directory when FolderDialogStart is empty or is not an existing
    // directory.
    const QString start = QFileInfo(FolderDialogStart).isDir() ? FolderDialogStart : QDir::homePath();
    const QString dir = QFileDialog::getExistingDirectory(this, actAddNewFolder_->text(), start);
    // A cancelled folder dialog returns an empty string and adds nothing.
    if (!dir.isEmpty())
        AddDirectoryToList(dir);
}

void TFormListFileEdit::actRemoveSelectedExecute()
{
    GridToModel();
    model_.RemoveSelected();
    ModelToGrid();
}

QString TFormListFileEdit::ListFilter() const
{
    // The filter text is fixed and not taken from the string table.
    return QStringLiteral("DIRLIST files (*.dirlist)");
}

void TFormListFileEdit::actLoadListExecute()
{
    QFileDialog dlg(this, actLoadList_->text(), ctx_.AppParams.DataDir, ListFilter());
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile lets only an existing file be chosen for loading.
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("dirlist"));
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        LoadListFile(dlg.selectedFiles().constFirst());
}

void TFormListFileEdit::actSaveListExecute()
{
    QFileDialog dlg(this, actSaveList_->text(), ctx_.AppParams.DataDir, ListFilter());
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // The default suffix is appended to a name typed without one.
    dlg.setDefaultSuffix(QStringLiteral("dirlist"));
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        SaveListFile(dlg.selectedFiles().constFirst());
}

void TFormListFileEdit::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag carrying URLs is accepted on entry; whether it is used is decided only at the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFormListFileEdit::dropEvent(QDropEvent* event)
{
    // The drop is reported as accepted only when a folder was actually added.
    if (DropUrls(event->mimeData()->urls()))
        event->acceptProposedAction();
}

bool TFormListFileEdit::DropUrls(const QList<QUrl>& urls)
{
    // Only the first dropped item counts, and only when it is a folder.
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return false;
    const QString path = urls.constFirst().toLocalFile();
    // The && means AddDirectoryToList runs only for an existing directory.
    return QFileInfo(path).isDir() && AddDirectoryToList(path);
}

} // namespace varnello
