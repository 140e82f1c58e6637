// The main window's regions, menus, toolbar and tray, built once.
#include "ui/dialogs/common/mnemonics.h"
#include "ui/dialogs/common/plaintext.h"
#include "ui/mainwindow/mainwindow.h"

#include "filelist/columns.h"
#include "ui/filelist/filelistview.h"
#include "ui/filelist/footerbar.h"
#include "ui/mainwindow/actions.h"
#include "ui/mainwindow/refusednote.h"
#include "ui/panels/metadatapanel.h"
#include "ui/panels/settingspanel.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace varnello::ui {

// Builds the central splitter with the list area on the left and the settings column on the right.
// It dereferences model_ and actions_, so both must exist before it runs, and the view must exist
// before the footer, which is given it.
void TMainWindow::BuildWidgets()
{
    spMain_ = new QSplitter(Qt::Horizontal, this);
    spMain_->setObjectName(QStringLiteral("spMain"));
    // Neither side of the splitter can be dragged down to zero width.
    spMain_->setChildrenCollapsible(false);

    auto* listArea = new QWidget(spMain_);
    auto* listBox = new QVBoxLayout(listArea);
    listBox->setContentsMargins(0, 0, 0, 0);
    listBox->setSpacing(0);
    view_ = new TFileListView(*model_, iconList_, listArea);
    footer_ = new TFooterBar(view_, listArea);
    metadataPanel_ = new TMetadataPanel(*actions_, listArea);
    refusedNote_ = new TRefusedNote(listArea);
    connect(refusedNote_, &TRefusedNote::admitRequested, this, &TMainWindow::AdmitRefused);
    // The note is about the last add: removing rows makes it old news.
    connect(model_.get(), &QAbstractItemModel::rowsRemoved, refusedNote_, &QWidget::hide);
    // A model reset, such as clearing the list, also makes the note old news.
    connect(model_.get(), &QAbstractItemModel::modelReset, refusedNote_, &QWidget::hide);
    // Top to bottom: the refused-files note, the list (the only stretching row), the footer, then
    // the metadata panel.
    listBox->addWidget(refusedNote_);
    listBox->addWidget(view_, 1);
    listBox->addWidget(footer_);
    listBox->addWidget(metadataPanel_);

    settingsPanel_ = new TSettingsPanel(*actions_, spMain_);
    spMain_->addWidget(listArea);
    spMain_->addWidget(settingsPanel_);
    // When the window is resized, the extra width goes to the list and the settings column keeps
    // its width.
    spMain_->setStretchFactor(0, 1);
    spMain_->setStretchFactor(1, 0);
    // The starting split is 642 to 382; Qt scales these sizes in proportion to the splitter's real
    // width.
    spMain_->setSizes({1024 - 382, 382});
    setCentralWidget(spMain_);

    status_ = PlainLabel(new QLabel(this)); // names files and tool messages
    status_->setObjectName(QStringLiteral("lblStatus"));
    progressBar_ = new QProgressBar(this);
    progressBar_->setRange(0, 100);
    progressBar_->setMaximumWidth(200);
    progressBar_->setVisible(false);
    abortButton_ = new QPushButton(this);
    abortButton_->setObjectName(QStringLiteral("btnAbort"));
    abortButton_->setVisible(false);
    // The stretch factor of 1 lets the status text take all the room that the permanent widgets on
    // the right leave free.
    statusBar()->addWidget(status_, 1);
    // After a batch: where its outputs are, one click away.
    openFolderButton_ = new QPushButton(this);
    openFolderButton_->setObjectName(QStringLiteral("btnOpenOutputFolder"));
    openFolderButton_->setVisible(false);
    // Permanent widgets sit at the right end in the order they are added: open-folder button,
    // progress bar, abort button.
    statusBar()->addPermanentWidget(openFolderButton_);
    statusBar()->addPermanentWidget(progressBar_);
    statusBar()->addPermanentWidget(abortButton_);
    // Made last, because it is handed the four status bar widgets that are created above.
    statusView_ =
        std::make_unique<TStatusBarView>(ctx_.Strings, this, status_, progressBar_, abortButton_, openFolderButton_);
}

// Menu titles are left empty here, and the object names identify the menus. BuildToolbar uses
// playMenu_, so this must run before it.
void TMainWindow::BuildMenus()
{
    TMainActions& a = *actions_;
    QMenuBar* bar = menuBar();
    // A null entry is a separator.
    auto add = [](QMenu* menu, std::initializer_list<QAction*> actions) {
        for (QAction* action : actions) {
            if (action)
                menu->addAction(action);
            else
                menu->addSeparator();
        }
    };
    QMenu* file = bar->addMenu(QString());
    fileMenu_ = file;
    file->setObjectName(QStringLiteral("mnuFile"));
    add(file, {a.actConvert, nullptr, a.actAddFiles, a.actAddFolder, nullptr, a.actSaveBAT, nullptr, a.actShowOptions,
               a.actStayOnTop, nullptr, a.actMinimizeToTray, a.actExit});

    QMenu* list = bar->addMenu(QString());
    fileListMenu_ = list;
    list->setObjectName(QStringLiteral("mnuFileList"));
    add(list, {a.actRemoveChecked, a.actClearFileList, nullptr, a.actCheckAll, a.actUncheckAll, a.actInvertSelection,
               a.actCheckSelected, a.actUncheckSelected, nullptr, a.actLoadFileList, a.actSaveFileList, nullptr,
               a.actShowHideFileInfo, a.actExploreDirectory, nullptr});
    // The columns submenu is rebuilt each time it opens, so its checks follow the current column
    // layout.
    columnsMenu_ = list->addMenu(QString());
    columnsMenu_->setObjectName(QStringLiteral("mnuColumns"));
    connect(columnsMenu_, &QMenu::aboutToShow, this, [this] { FillColumnsMenu(columnsMenu_); });

    playMenu_ = new QMenu(this);
    playMenu_->setObjectName(QStringLiteral("popPreview_Filters"));
    // Ten entries for 0, 10, …, 90; for example, the third entry calls actPlay(true, 20). The
    // percent is also stored as the action's data.
    for (int percent = 0; percent <= 90; percent += 10) {
        QAction* item = playMenu_->addAction(QString());
        item->setData(percent);
        connect(item, &QAction::triggered, this, [this, percent] { actPlay(true, percent); });
    }

    QMenu* encoder = bar->addMenu(QString());
    encoderMenu_ = encoder;
    encoder->setObjectName(QStringLiteral("mnuEncoder"));
    add(encoder, {a.actShowProgressWindow, nullptr, a.actLoadProfile, a.actSaveProfile, nullptr,
                  a.actSetDefaultEncoderSettings, nullptr, a.actPlay});
    // The percent submenu follows the Play command inside the encoder menu.
    encoder->addMenu(playMenu_);
    add(encoder, {nullptr, a.actShowCmdLine, a.actShowHideFormErrors, a.actToolsInfo});

    QMenu* help = bar->addMenu(QString());
    helpMenu_ = help;
    help->setObjectName(QStringLiteral("mnuHelp"));
    add(help, {a.actHelp, nullptr, a.actGoToHomePage, nullptr, a.actCheckUpdate, nullptr, a.actAbout});

    // The file list's context menu; opening it re-applies the rules.
    listMenu_ = new QMenu(this);
    listMenu_->setObjectName(QStringLiteral("popNg"));
    add(listMenu_, {a.actConvert,
                    nullptr,
                    a.actAddFiles,
                    a.actAddFolder,
                    a.actRemoveChecked,
                    a.actClearFileList,
                    nullptr,
                    a.actCheckAll,
                    a.actUncheckAll,
                    a.actInvertSelection,
                    a.actCheckSelected,
                    a.actUncheckSelected,
                    nullptr,
                    a.actLoadFileList,
                    a.actSaveFileList,
                    nullptr,
                    a.actShowHideFileInfo,
                    nullptr,
                    a.actExploreDirectory,
                    nullptr,
                    a.actPlay});
    QMenu* listColumns = listMenu_->addMenu(QString());
    listColumnsMenu_ = listColumns;
    listColumns->setObjectName(QStringLiteral("popNgColumns"));
    connect(listColumns, &QMenu::aboutToShow, this, [this, listColumns] { FillColumnsMenu(listColumns); });
    connect(listMenu_, &QMenu::aboutToShow, this, &TMainWindow::InitControls);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { listMenu_->popup(view_->viewport()->mapToGlobal(p)); });
    connect(view_, &TFileListView::HeaderMenuRequested, this, [this](const QPoint& global) {
        // A fresh menu on the stack: exec blocks until it closes, and the menu is destroyed on
        // return.
        QMenu menu(this);
        FillColumnsMenu(&menu);
        menu.exec(global);
    });

    // Actions with shortcuts work everywhere in the window.
    for (QAction* action : a.all())
        addAction(action);

    // Captions that are not the menu's own (a percentage, a column) get a
    // letter of their own when the menu opens, after it is filled.
    for (QMenu* menu : findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, menu, [menu] { AddMissingMnemonics(menu); });
}

// Rebuilds the menu from scratch on each call and does nothing while updating_ is set. The view's
// current columns are first stored into settings_.List, so the checks match what is on screen. The
// checks are matched by index to ColumnVisibilityActions; an index past the end of the checks
// shows unchecked.
void TMainWindow::FillColumnsMenu(QMenu* menu)
{
    if (updating_)
        return;
    menu->clear();
    view_->StoreColumns(settings_.List);
    const std::vector<bool> checks = InitColVisibleActions(settings_.List.Columns);
    const auto& commands = ColumnVisibilityActions();
    for (size_t i = 0; i < commands.size(); ++i) {
        const TFileListColumn column = commands[i].Column;
        QAction* item = menu->addAction(ColumnVisibilityActionCaption(column, ctx_.Strings));
        item->setObjectName(commands[i].Name);
        item->setCheckable(true);
        item->setChecked(i < checks.size() && checks[i]);
        // Connected after setChecked, so setting the initial check does not call SetColumnVisible.
        connect(item, &QAction::toggled, this, [this, column](bool on) { view_->SetColumnVisible(column, on); });
    }
    AddMissingMnemonics(menu);
}

// Each button has an action as its default action, so it follows that action's text, icon and
// enabled state. The Play button takes playMenu_, which BuildMenus must already have made.
void TMainWindow::BuildToolbar()
{
    toolbar_ = addToolBar(QString());
    toolbar_->setObjectName(QStringLiteral("tbMain"));
    toolbar_->setMovable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setIconSize(QSize(24, 24));
    TMainActions& a = *actions_;
    auto button = [this](QAction* action, const char* name, bool iconOnly) {
        auto* b = new QToolButton(toolbar_);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(action);
        // The per-button style overrides the toolbar's style; the home page and stay-on-top
        // buttons show only their icon.
        b->setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        // A widget added to a toolbar does not take the toolbar's icon size, so it is copied here.
        b->setIconSize(toolbar_->iconSize());
        toolbar_->addWidget(b);
        return b;
    };
    button(a.actAddFiles, "btnAdd", false);
    button(a.actAddFolder, "btnAddFolder", false);
    button(a.actRemoveChecked, "btnRemove", false);
    toolbar_->addSeparator();
    button(a.actConvert, "btnConvert", false);
    QToolButton* play = button(a.actPlay, "btnPlay", false);
    play->setMenu(playMenu_);
    // Clicking the main part runs Play from the start, and the arrow opens the percent menu.
    play->setPopupMode(QToolButton::MenuButtonPopup);
    toolbar_->addSeparator();
    button(a.actShowHideFileInfo, "btnFileInfo", false);
    button(a.actShowOptions, "btnOptions", false);
    toolbar_->addSeparator();
    button(a.actGoToHomePage, "btnHomePage", true);
    toolbar_->addSeparator();
    button(a.actStayOnTop, "btnStayOnTop", true);
}

void TMainWindow::BuildTray()
{
    tray_ = new QSystemTrayIcon(this);
    tray_->setObjectName(QStringLiteral("ti"));
    // Falls back to a standard style icon when the window has no icon of its own.
    tray_->setIcon(windowIcon().isNull() ? style()->standardIcon(QStyle::SP_MediaVolume) : windowIcon());
    tray_->setToolTip(QStringLiteral("Varnello"));
    // The tray menu's items are no commands of the window, so they stay
    // usable while a batch runs.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("popTray"));
    QAction* showHide = menu->addAction(QString());
    showHide->setObjectName(QStringLiteral("popShowHideMainWindow"));
    menu->addSeparator();
    QAction* exit = menu->addAction(QString());
    exit->setObjectName(QStringLiteral("popExit"));
    connect(showHide, &QAction::triggered, this, &TMainWindow::actShowHideMainWindow);
    // Exit goes through close(), so the window's usual closeEvent handling applies.
    connect(exit, &QAction::triggered, this, &QWidget::close);
    // InitControls runs first so the actions are up to date. Their texts are then copied on each
    // opening, so the tray items follow the current language.
    connect(menu, &QMenu::aboutToShow, this, [this, showHide, exit] {
        InitControls();
        showHide->setText(actions_->actShowHideMainWindow->text());
        exit->setText(actions_->actExit->text());
    });
    tray_->setContextMenu(menu);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // Only a plain click acts, and only while the window is hidden; clicking the icon while
        // the window is shown does nothing.
        if (r == QSystemTrayIcon::Trigger && !isVisible())
            actShowHideMainWindow();
    });
}

} // namespace varnello::ui
