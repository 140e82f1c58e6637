/*
 * Builds the options dialog and connects each control so that it writes straight into its model.
 * List-look controls write into the borrowed TListAppearance through OnChange, which then calls
 * the owner's ListAppearanceChanged hook. The other switches write into ctx_.AppParams. The
 * filling_ flag is raised while InitControls, InitCbLanguage and InitCbVisualStyles load controls
 * from the models, so signals fired by that loading never write back. InitControls runs again on
 * every show and activation, so values changed elsewhere appear without reopening the dialog. A
 * language choice reloads the string table and re-applies it to every window; a style choice
 * stores the name and hands it to the SetStyle hook.
 */
#include "ui/dialogs/options/formoptions.h"

#include "appcore/appcontext.h"
#include "core/identity.h"
#include "lang/langinilist.h"
#include "support/shell.h"
#include "ui/dialogs/common/plaintext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

namespace varnello {

// Maps a mode to its item: faFull gives 0, faQuick gives 1, and faNone or any value the switch
// does not list gives 2. The order must match the item texts set in SetLang.
int FileAnalysisItemIndex(TFileAnalysis fa)
{
    switch (fa) {
    case faFull:
        return 0;
    case faQuick:
        return 1;
    case faNone:
        // Leaving the switch lets faNone share the final return with any unlisted value.
        break;
    }
    return 2;
}

// Any index other than 0 or 1 gives faNone, so an index of 2 or one out of range both mean no
// analysis.
TFileAnalysis FileAnalysisFromItemIndex(int index)
{
    return index == 0 ? faFull : (index == 1 ? faQuick : faNone);
}

// The range mirrors the constructor's list, a blank "Auto" item followed by one item per number up
// to kSimultaneousConversionsMax. A stored 0 therefore selects "Auto" and a stored 3 selects "3".
int SimultaneousConversionsItemIndex(int setting)
{
    return setting >= 0 && setting <= kSimultaneousConversionsMax ? setting : 1;
}

namespace {

// The parent given here owns the new box through Qt's parent ownership, so callers never delete
// it.
QCheckBox* CheckBox(const char* name, QWidget* parent)
{
    auto* c = new QCheckBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QSpinBox* UpDown(const char* name, int min, int max, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    // Values set from code are also held to this range by QSpinBox. For example, InitControls
    // showing a stored size above the maximum displays the maximum.
    s->setRange(min, max);
    // Typed digits count once the user confirms them, not at every key.
    s->setKeyboardTracking(false);
    return s;
}

} // namespace

// Missing shortcut hooks are filled below with the real desktop versions, so
// btnCreateShortcutOnDesktopClick calls all three without checking. Every other hook stays
// optional and is tested before each call.
TFormOptions::TFormOptions(TAppContext& context, TListAppearance& list, const TLangIniList& languages,
                           TOptionsHooks hooks, QWidget* parent)
    : TVarnelloDialog(context, parent), list_(list), languages_(languages), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("FormOptions"));
    if (!hooks_.ShortcutExists)
        hooks_.ShortcutExists = [] { return ShortcutExists(QStringLiteral("Desktop"), kDesktopShortcutName); };
    if (!hooks_.ShortcutPath)
        hooks_.ShortcutPath = [] { return ShortcutPath(QStringLiteral("Desktop"), kDesktopShortcutName); };
    if (!hooks_.CreateShortcut)
        hooks_.CreateShortcut = [] {
            // The running executable is both the launcher's target and the source of its icon.
            const QString program = QCoreApplication::applicationFilePath();
            return CreateShortcut(program, QStringLiteral("Desktop"), kDesktopShortcutName, kAppTitle,
                                  DesktopEntryIcon(program, kDesktopAppId));
        };

    pnFileList_ = new QGroupBox(this);
    pnFileList_->setObjectName(QStringLiteral("pnFileList"));
    lblFileListFontName_ = new QLabel(pnFileList_);
    lblFileListFontSize_ = new QLabel(pnFileList_);
    lblFileListRowHeight_ = new QLabel(pnFileList_);
    lblFileAnalysis_ = new QLabel(pnFileList_);
    cbFileListFont_ = new QFontComboBox(pnFileList_);
    cbFileListFont_->setObjectName(QStringLiteral("cbFileListFont"));
    edFileListFontSize_ = UpDown("edFileListFontSize", 6, 20, pnFileList_);
    edFileListRowHeight_ = UpDown("edFileListRowHeight", 12, 50, pnFileList_);
    chFileListAllowRowMoving_ = CheckBox("chFileListAllowRowMoving", pnFileList_);
    chFileListAllowColumnMoving_ = CheckBox("chFileListAllowColumnMoving", pnFileList_);
    chFileListGridLines_ = CheckBox("chFileListGridLines", pnFileList_);
    chFileListFooter_ = CheckBox("chFileListFooter", pnFileList_);
    chFileListRowIndicator_ = CheckBox("chFileListRowIndicator", pnFileList_);
    chFileListIconClickOpen_ = CheckBox("chFileListIconClickOpen", pnFileList_);
    cbFileListFileAnalysis_ = new QComboBox(pnFileList_);
    cbFileListFileAnalysis_->setObjectName(QStringLiteral("cbFileListFileAnalysis"));
    // Three placeholder items fix the order 0 Full, 1 Quick, 2 None. SetLang later fills in their
    // texts without rebuilding the list.
    cbFileListFileAnalysis_->addItems({QString(), QString(), QString()});
    chSplitChapters_ = CheckBox("chSplitChapters", pnFileList_);
    chAcceptAllMediaFiles_ = CheckBox("chAcceptAllMediaFiles", pnFileList_);

    auto* sizes = new QFormLayout;
    sizes->addRow(lblFileListFontName_, cbFileListFont_);
    sizes->addRow(lblFileListFontSize_, edFileListFontSize_);
    sizes->addRow(lblFileListRowHeight_, edFileListRowHeight_);
    auto* fileList = new QVBoxLayout(pnFileList_);
    fileList->addLayout(sizes);
    for (QCheckBox* c : {chFileListAllowRowMoving_, chFileListAllowColumnMoving_, chFileListGridLines_,
                         chFileListFooter_, chFileListRowIndicator_, chFileListIconClickOpen_})
        fileList->addWidget(c);
    auto* analysis = new QFormLayout;
    analysis->addRow(lblFileAnalysis_, cbFileListFileAnalysis_);
    fileList->addLayout(analysis);
    fileList->addWidget(chSplitChapters_);
    fileList->addWidget(chAcceptAllMediaFiles_);
    fileList->addStretch(1);

    gbLanguage_ = new QGroupBox(this);
    gbLanguage_->setObjectName(QStringLiteral("gbLanguage"));
    cbLanguage_ = new QComboBox(gbLanguage_);
    cbLanguage_->setObjectName(QStringLiteral("cbLanguage"));
    cbLanguage_->setMaxVisibleItems(18);
    lblVisualStyle_ = new QLabel(gbLanguage_);
    cbVisualStyles_ = new QComboBox(gbLanguage_);
    cbVisualStyles_->setObjectName(QStringLiteral("cbVisualStyles"));
    cbVisualStyles_->setMaxVisibleItems(16);
    btnCreateShortcutOnDesktop_ = new QPushButton(gbLanguage_);
    btnCreateShortcutOnDesktop_->setObjectName(QStringLiteral("btnCreateShortcutOnDesktop"));
    // With autoDefault off, the button never becomes the default that Enter presses while it has
    // focus.
    btnCreateShortcutOnDesktop_->setAutoDefault(false);
    // The label stays hidden until the first click gives it a result to show.
    lblShortcutResult_ = PlainLabel(new QLabel(gbLanguage_));
    lblShortcutResult_->setObjectName(QStringLiteral("lblShortcutResult"));
    lblShortcutResult_->setWordWrap(true);
    lblShortcutResult_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblShortcutResult_->hide();
    auto* right = new QVBoxLayout(gbLanguage_);
    right->addWidget(cbLanguage_);
    right->addSpacing(12);
    right->addWidget(lblVisualStyle_);
    right->addWidget(cbVisualStyles_);
    right->addStretch(1);

    gbBatch_ = new QGroupBox(this);
    gbBatch_->setObjectName(QStringLiteral("gbBatch"));
    lblSimultaneousConversions_ = new QLabel(gbBatch_);
    cbSimultaneousConversions_ = new QComboBox(gbBatch_);
    cbSimultaneousConversions_->setObjectName(QStringLiteral("cbSimultaneousConversions"));
    // Item 0 is "Auto" (its text comes from SetLang). Items 1..max show their own number, so an
    // item's index equals the stored count.
    cbSimultaneousConversions_->addItem(QString());
    for (int n = 1; n <= kSimultaneousConversionsMax; ++n)
        cbSimultaneousConversions_->addItem(QString::number(n));
    chNotifyWhenDone_ = CheckBox("chNotifyWhenDone", gbBatch_);
    auto* batchRows = new QFormLayout;
    batchRows->addRow(lblSimultaneousConversions_, cbSimultaneousConversions_);
    auto* batch = new QVBoxLayout(gbBatch_);
    batch->addLayout(batchRows);
    batch->addWidget(chNotifyWhenDone_);
    // Added after the stretch, the launcher button and its result sit at the bottom of the
    // language group.
    right->addWidget(btnCreateShortcutOnDesktop_);
    right->addWidget(lblShortcutResult_);

    btnOK_ = new QPushButton(this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setAutoDefault(false);
    // Every change is already in the models, so closing through reject loses nothing; there is no
    // accept path.
    connect(btnOK_, &QPushButton::clicked, this, &QDialog::reject);
    // The key of the main window's "Options..." closes the window again.
    auto* close = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(close, &QShortcut::activated, this, &QDialog::reject);

    // Two columns of equal stretch: the file list on the left, and language above batch on the
    // right.
    auto* columns = new QHBoxLayout;
    columns->addWidget(pnFileList_, 1);
    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(gbLanguage_, 1);
    rightColumn->addWidget(gbBatch_);
    columns->addLayout(rightColumn, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnOK_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(bottom);

    // Every control acts at once.
    connect(cbFileListFont_, &QFontComboBox::currentFontChanged, this,
            [this](const QFont& f) { OnChange([&] { list_.ListFontName = f.family(); }); });
    // The header height is derived from the stored font size, so both values change in the same
    // step and reach the owner in a single ListAppearanceChanged call.
    connect(edFileListFontSize_, &QSpinBox::valueChanged, this, [this](int size) {
        OnChange([&] {
            list_.ListFontSize = ClampListFontSize(size);
            list_.HeaderHeight = HeaderHeightForFontSize(list_.ListFontSize);
        });
    });
    connect(edFileListRowHeight_, &QSpinBox::valueChanged, this,
            [this](int h) { OnChange([&] { list_.RowHeight = ClampRowHeight(h); }); });
    // Each grid switch is paired with a pointer to its TListAppearance member so that one loop
    // wires all of them. A new switch needs an entry here plus a line in InitControls.
    const std::pair<QCheckBox*, bool TListAppearance::*> gridBoxes[] = {
        {chFileListAllowRowMoving_, &TListAppearance::AllowRowMoving},
        {chFileListAllowColumnMoving_, &TListAppearance::AllowColumnMoving},
        {chFileListGridLines_, &TListAppearance::GridLines},
        {chFileListFooter_, &TListAppearance::GridFooter},
        {chFileListRowIndicator_, &TListAppearance::RowIndicator}};
    // The init-capture copies the member pointer, because a structured binding cannot be captured
    // directly before C++20.
    for (const auto& [box, field] : gridBoxes)
        connect(box, &QCheckBox::toggled, this,
                [this, field = field](bool on) { OnChange([&] { list_.*field = on; }); });
    // These AppParams switches skip OnChange: they are not part of the list's look, so the owner
    // is not told, but they still obey filling_.
    connect(chFileListIconClickOpen_, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_)
            ctx_.AppParams.OpenFileAfterIconClick = on;
    });
    // An index of -1 means the combo has no current item. Without the guard,
    // FileAnalysisFromItemIndex would turn that into faNone.
    connect(cbFileListFileAnalysis_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_ && index >= 0)
            ctx_.AppParams.FileAnalysis = FileAnalysisFromItemIndex(index);
    });
    connect(chSplitChapters_, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_)
            ctx_.AppParams.SplitChapters = on;
    });
    connect(chAcceptAllMediaFiles_, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_)
            ctx_.AppParams.AcceptAllMediaFiles = on;
    });
    // The index is stored as the count itself, with 0 meaning "Auto".
    connect(cbSimultaneousConversions_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_ && index >= 0)
            ctx_.AppParams.SimultaneousConversions = index;
    });
    connect(chNotifyWhenDone_, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_)
            ctx_.AppParams.NotifyWhenDone = on;
    });
    // activated fires only on a user's choice, never on setCurrentIndex from the Init methods.
    // Those methods still set filling_ for the change handlers' own guards.
    connect(cbLanguage_, &QComboBox::activated, this, &TFormOptions::cbLanguageChange);
    connect(cbVisualStyles_, &QComboBox::activated, this, &TFormOptions::cbVisualStylesChange);
    connect(btnCreateShortcutOnDesktop_, &QPushButton::clicked, this, &TFormOptions::btnCreateShortcutOnDesktopClick);

    // The language and style combos are filled once here. The activation handler reloads only the
    // controls that InitControls covers.
    InitWindow();
    InitCbLanguage();
    InitCbVisualStyles();
    InitControls();
    // The window starts at its design size, or larger if the translated texts need more room.
    const QSize design(518, 393);
    setMinimumSize(design.expandedTo(minimumSizeHint()));
    resize(minimumSize());
}

// Drops the change while controls are being loaded; otherwise applies it to list_ and tells the
// owner.
template <typename F> void TFormOptions::OnChange(F&& apply)
{
    if (filling_)
        return;
    apply();
    ListChanged();
}

void TFormOptions::ListChanged()
{
    if (hooks_.ListAppearanceChanged)
        hooks_.ListAppearanceChanged();
}

// InitControls raises filling_ itself, so this reload never triggers the hooks or writes the
// models.
bool TFormOptions::event(QEvent* event)
{
    // Values changed elsewhere (a profile, the settings file) show up on
    // every activation.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        InitControls();
    return TVarnelloDialog::event(event);
}

void TFormOptions::SetLang()
{
    const auto& O = Strings().Options;
    setWindowTitle(O.Caption);
    btnOK_->setText(Strings().Main.Close);
    gbLanguage_->setTitle(O.gbLanguage);
    pnFileList_->setTitle(O.pnFileList);
    lblFileListFontName_->setText(O.lblFileListFontName);
    lblFileListFontSize_->setText(O.lblFileListFontSize);
    lblFileListRowHeight_->setText(O.lblFileListRowHeight);
    chFileListAllowRowMoving_->setText(O.chFileListAllowRowMoving);
    chFileListAllowColumnMoving_->setText(O.chFileListAllowColumnMoving);
    chFileListGridLines_->setText(O.chFileListGridLines);
    chFileListFooter_->setText(O.chFileListFooter);
    chFileListRowIndicator_->setText(O.chFileListRowIndicator);
    chFileListIconClickOpen_->setText(O.chFileListIconClickOpen);
    btnCreateShortcutOnDesktop_->setText(O.btnCreateShortcutOnDesktop);
    lblVisualStyle_->setText(O.lblVisualStyle);
    lblFileAnalysis_->setText(O.lblFileAnalysis);
    // Item texts change in place, so the selected item stays.
    cbFileListFileAnalysis_->setItemText(0, O.FileAnalysis_Full);
    cbFileListFileAnalysis_->setItemText(1, O.FileAnalysis_Quick);
    cbFileListFileAnalysis_->setItemText(2, O.FileAnalysis_None);
    chSplitChapters_->setText(O.chSplitChapters);
    chAcceptAllMediaFiles_->setText(O.chAcceptAllMediaFiles);
    gbBatch_->setTitle(O.gbBatch);
    lblSimultaneousConversions_->setText(O.lblSimultaneousConversions);
    // Only the "Auto" item needs a translation; the numbered items keep their digits.
    cbSimultaneousConversions_->setItemText(0, Strings().Main.Auto);
    chNotifyWhenDone_->setText(O.chNotifyWhenDone);
}

// Each setter below emits its change signal, and filling_ keeps those signals from writing back.
// For example, a stored font size above the spin box's maximum displays as the maximum, while
// list_ keeps the stored value because the resulting valueChanged is ignored.
void TFormOptions::InitControls()
{
    filling_ = true;
    cbFileListFont_->setCurrentFont(QFont(list_.ListFontName));
    edFileListFontSize_->setValue(list_.ListFontSize);
    edFileListRowHeight_->setValue(list_.RowHeight);
    chFileListAllowRowMoving_->setChecked(list_.AllowRowMoving);
    chFileListAllowColumnMoving_->setChecked(list_.AllowColumnMoving);
    chFileListGridLines_->setChecked(list_.GridLines);
    chFileListFooter_->setChecked(list_.GridFooter);
    chFileListRowIndicator_->setChecked(list_.RowIndicator);
    chFileListIconClickOpen_->setChecked(ctx_.AppParams.OpenFileAfterIconClick);
    cbFileListFileAnalysis_->setCurrentIndex(FileAnalysisItemIndex(ctx_.AppParams.FileAnalysis));
    chSplitChapters_->setChecked(ctx_.AppParams.SplitChapters);
    chAcceptAllMediaFiles_->setChecked(ctx_.AppParams.AcceptAllMediaFiles);
    cbSimultaneousConversions_->setCurrentIndex(SimultaneousConversionsItemIndex(ctx_.AppParams.SimultaneousConversions));
    chNotifyWhenDone_->setChecked(ctx_.AppParams.NotifyWhenDone);
    filling_ = false;
}

// Languages are listed in languages_ order, but only when LangDir exists. The selection is the
// item whose bare file name equals LanguageIni (case-sensitive); with no match, item 0 is
// selected.
void TFormOptions::InitCbLanguage()
{
    filling_ = true;
    cbLanguage_->clear();
    // Without the directory the combo stays empty, and cbLanguageChange finds no matching item.
    if (QFileInfo(ctx_.AppParams.LangDir).isDir()) {
        int selected = 0;
        for (int i = 0; i < languages_.Count(); ++i) {
            const TLangIniListItem& item = languages_.GetItem(i);
            cbLanguage_->addItem(item.LangName_Native);
            if (QFileInfo(item.FileName).fileName() == ctx_.AppParams.LanguageIni)
                selected = i;
        }
        if (cbLanguage_->count() > 0)
            cbLanguage_->setCurrentIndex(selected);
    }
    filling_ = false;
}

// Styles come only from the StyleNames hook, and only when StylesDir exists. They are sorted and
// matched to StyleName without regard to case.
void TFormOptions::InitCbVisualStyles()
{
    filling_ = true;
    cbVisualStyles_->clear();
    if (hooks_.StyleNames && QFileInfo(ctx_.AppParams.StylesDir).isDir()) {
        QStringList names = hooks_.StyleNames();
        names.sort(Qt::CaseInsensitive);
        cbVisualStyles_->addItems(names);
        int selected = -1;
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(ctx_.AppParams.StyleName, Qt::CaseInsensitive) == 0) {
                selected = i;
                break;
            }
        // With no match the index stays -1, so no style shows as selected and cbVisualStylesChange
        // ignores the state.
        cbVisualStyles_->setCurrentIndex(selected);
    }
    filling_ = false;
}

// The chosen item is found by the native name the combo shows.
void TFormOptions::cbLanguageChange()
{
    if (filling_)
        return;
    const TLangIniListItem* item = languages_.GetItemByNativeName(cbLanguage_->currentText());
    // An unknown name or a missing file leaves LanguageIni and the string table untouched.
    if (!item || !QFileInfo::exists(item->FileName))
        return;
    // Only the bare file name is stored, matching the comparison in InitCbLanguage.
    ctx_.AppParams.LanguageIni = QFileInfo(item->FileName).fileName();
    // The table is reset to English before the file loads, so the new language is laid over a
    // known base rather than over the previous language.
    ctx_.Strings.SetEN();
    ctx_.Strings.LoadFromFile(item->FileName);
    LoadQtTranslations(ctx_.Strings.LanguageName);
    ReapplyLanguageToAllWindows();
    if (hooks_.LanguageChanged)
        hooks_.LanguageChanged();
}

// An index of -1 (an empty list, or no stored style matched) must not store an empty style name.
void TFormOptions::cbVisualStylesChange()
{
    if (filling_ || cbVisualStyles_->currentIndex() < 0)
        return;
    ctx_.AppParams.StyleName = cbVisualStyles_->currentText();
    if (hooks_.SetStyle)
        hooks_.SetStyle(ctx_.AppParams.StyleName);
}

// The path is fetched first so that all three messages can name it. An existing launcher is never
// rewritten, because CreateShortcut runs only when ShortcutExists is false.
void TFormOptions::btnCreateShortcutOnDesktopClick()
{
    const TOptionsModuleStrings& O = ctx_.Strings.Options;
    const QString path = hooks_.ShortcutPath();
    QString said;
    if (hooks_.ShortcutExists())
        said = O.ShortcutThereAlready;
    else
        said = hooks_.CreateShortcut() ? O.ShortcutWritten : O.ShortcutNotWritten;
    lblShortcutResult_->setText(ExpandLangText(said, QDir::toNativeSeparators(path)));
    lblShortcutResult_->show();
}

} // namespace varnello
