/*
 * Builds the metadata panel inside a collapsible panel: a grid of labels, text and number fields,
 * an editable genre list, a comment box and the MP3/AAC tag choices, held in an area that scrolls
 * only sideways. LoadFrom and StoreTo move the tag settings (mode, tag choices, two switches)
 * between the core struct and the widgets, while Fields and SetFields carry the tag texts. A
 * change of mode or of auto-numbering emits RulesInputChanged; FillRuleInput reports those two
 * inputs, and ApplyRules takes the computed rules back, sets enabled states and visibility, and
 * rebuilds the caption. FitHeight runs on language change and on every resize, so the area's fixed
 * height fits all rows.
 */
#include "ui/panels/metadatapanel.h"

#include "lang/appstrings.h"
#include "ui/mainwindow/actions.h"
#include "ui/panels/binding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QToolButton>

namespace varnello::ui {

namespace {

QLineEdit* NewEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

// The base class is named "fpTag", so its caption button is "fpTag_header", which the end of this
// constructor looks up.
TMetadataPanel::TMetadataPanel(TMainActions& actions, QWidget* parent)
    : TCollapsiblePanel(QStringLiteral("fpTag"), parent), actions_(actions)
{
    // The fields scroll sideways in a narrow window rather than pressing
    // the list and the settings column into each other.
    auto* outer = new QVBoxLayout(Content());
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(Content());
    scroll_->setObjectName(QStringLiteral("fpTag_scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    // FitHeight gives the area exactly the height of all rows, so a vertical bar is never needed;
    // only sideways scrolling happens.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll_);
    QWidget* w = new QWidget(scroll_);
    // Kept so FitHeight can measure the grid's needed width and height.
    fields_ = w;
    auto* g = new QGridLayout(w);
    g->setContentsMargins(8, 4, 8, 6);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);

    lblTagSettings_ = new QLabel(w);
    cbTagSettings_ = new QComboBox(w);
    cbTagSettings_->setObjectName(QStringLiteral("cbTagSettings"));
    lblArtist_ = new QLabel(w);
    edTagArtist_ = NewEdit("edTagArtist", w);
    lblAlbum_ = new QLabel(w);
    edTagAlbum_ = NewEdit("edTagAlbum", w);
    lblTitle_ = new QLabel(w);
    edTagTitle_ = NewEdit("edTagTitle", w);
    btnTagFileName_ = new QToolButton(w);
    btnTagFileName_->setObjectName(QStringLiteral("btnTagFileName"));
    lblYear_ = new QLabel(w);
    edTagYear_ = NewEdit("edTagYear", w);
    lblTrackNo_ = new QLabel(w);
    edTagTrackNo_ = NewEdit("edTagTrackNo", w);
    lblTagNoSep_ = new QLabel(QStringLiteral("/"), w);
    edTagTrackNo2_ = NewEdit("edTagTrackNo2", w);
    // Wide enough for a four-digit year.
    const int numberWidth = edTagYear_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16;
    // Example: with a 7 px zero the width is 5*7+16 = 51, so each number field is at least 51 px
    // wide and at most qMax(60, 51) = 60 px.
    for (QLineEdit* e : {edTagYear_, edTagTrackNo_, edTagTrackNo2_}) {
        e->setMinimumWidth(numberWidth);
        e->setMaximumWidth(qMax(60, numberWidth));
    }
    lblTagGenre_ = new QLabel(w);
    cbTagGenres_ = new QComboBox(w);
    cbTagGenres_->setObjectName(QStringLiteral("cbTagGenres"));
    // The genre list is editable, so a genre that is not in the list can be typed. NoInsert keeps
    // such text as the current text without adding it to the items.
    cbTagGenres_->setEditable(true);
    cbTagGenres_->setInsertPolicy(QComboBox::NoInsert);
    lblTagComment_ = new QLabel(w);
    meTagComment_ = new QPlainTextEdit(w);
    meTagComment_->setObjectName(QStringLiteral("meTagComment"));
    meTagComment_->setMaximumHeight(84);
    chTagAddEncoderInfo_ = new QCheckBox(w);
    chTagAddEncoderInfo_->setObjectName(QStringLiteral("chTagAddEncoderInfo"));
    chTagAutoNumbering_ = new QCheckBox(w);
    chTagAutoNumbering_->setObjectName(QStringLiteral("chTagAutoNumbering"));
    lblMP3TagsToWrite_ = new QLabel(w);
    cbMP3TagsToWrite_ = new QComboBox(w);
    cbMP3TagsToWrite_->setObjectName(QStringLiteral("cbMP3TagsToWrite"));
    lblAACTagsToWrite_ = new QLabel(w);
    cbAACTagsToWrite_ = new QComboBox(w);
    cbAACTagsToWrite_->setObjectName(QStringLiteral("cbAACTagsToWrite"));

    // Left half: mode, the text fields and the tag choices; right half:
    // numbers, genre and comment; below: the two switches and the tag
    // clipboard. Each half is a column of label and field, so the whole fits
    // beside the settings column at the default window size.
    g->addWidget(lblTagSettings_, 0, 0);
    g->addWidget(cbTagSettings_, 0, 1, 1, 2);
    g->addWidget(lblArtist_, 1, 0);
    g->addWidget(edTagArtist_, 1, 1, 1, 2);
    g->addWidget(lblAlbum_, 2, 0);
    g->addWidget(edTagAlbum_, 2, 1, 1, 2);
    g->addWidget(lblTitle_, 3, 0);
    // Title shares its row with the file-name button in column 2, which is why the other left-hand
    // fields span columns 1 and 2.
    g->addWidget(edTagTitle_, 3, 1);
    g->addWidget(btnTagFileName_, 3, 2);
    g->addWidget(lblMP3TagsToWrite_, 4, 0);
    g->addWidget(cbMP3TagsToWrite_, 4, 1, 1, 2);
    g->addWidget(lblAACTagsToWrite_, 5, 0);
    g->addWidget(cbAACTagsToWrite_, 5, 1, 1, 2);

    auto* year = new QHBoxLayout;
    year->addWidget(edTagYear_);
    year->addStretch();
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(edTagTrackNo_);
    numbers->addWidget(lblTagNoSep_);
    numbers->addWidget(edTagTrackNo2_);
    numbers->addStretch();
    g->addWidget(lblYear_, 0, 3);
    g->addLayout(year, 0, 4);
    g->addWidget(lblTrackNo_, 1, 3);
    g->addLayout(numbers, 1, 4);
    g->addWidget(lblTagGenre_, 2, 3);
    g->addWidget(cbTagGenres_, 2, 4);
    g->addWidget(lblTagComment_, 3, 3, Qt::AlignTop);
    // The comment box spans rows 3 to 5 of column 4, beside the title and the two tag-choice rows.
    g->addWidget(meTagComment_, 3, 4, 3, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chTagAddEncoderInfo_);
    bottom->addSpacing(12);
    bottom->addWidget(chTagAutoNumbering_);
    bottom->addStretch();
    // The clipboard buttons take their icon, tooltip and enabled state from the shared actions, so
    // the actions decide when copy, paste and clear are possible.
    for (QAction* action : {actions_.actTagCopy, actions_.actTagPaste, actions_.actTagClear}) {
        auto* b = new QToolButton(w);
        b->setDefaultAction(action);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bottom->addWidget(b);
    }
    // Row 6 spans all five columns; columns 1 and 4 are the two field columns and take any spare
    // width.
    g->addLayout(bottom, 6, 0, 1, 5);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(4, 1);

    for (QComboBox* c : {cbTagSettings_, cbTagGenres_}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // A minimum contents length of 10 characters lets these boxes be narrower than their
        // longest entry instead of widening the panel.
        c->setMinimumContentsLength(10);
    }
    // Their captions are the longest of the panel in some languages: they
    // break into two lines rather than push the fields out of the window.
    for (QLabel* l : {lblMP3TagsToWrite_, lblAACTagsToWrite_})
        l->setWordWrap(true);
    // The tag choices are short ("ID3v1 & ID3v2"): they show whole.
    for (QComboBox* c : {cbMP3TagsToWrite_, cbAACTagsToWrite_}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(14);
    }
    // The text fields never shrink below a useful width.
    for (QWidget* e : {static_cast<QWidget*>(edTagArtist_), static_cast<QWidget*>(edTagAlbum_),
                       static_cast<QWidget*>(edTagTitle_), static_cast<QWidget*>(meTagComment_)})
        e->setMinimumWidth(edTagArtist_->sizeHint().width());
    scroll_->setWidget(w);

    // The caption names the mode and is long; in the smallest window it
    // gives way to the settings column beside it rather than push it out.
    if (auto* header = findChild<QToolButton*>(objectName() + QStringLiteral("_header"))) {
        // An Ignored horizontal policy lets the layout give the caption less than its size hint.
        // The minimum still keeps the width of "Metadata" plus 40 px.
        header->setSizePolicy(QSizePolicy::Ignored, header->sizePolicy().verticalPolicy());
        header->setMinimumWidth(header->fontMetrics().horizontalAdvance(QStringLiteral("Metadata")) + 40);
    }

    connect(btnTagFileName_, &QToolButton::clicked, this, &TMetadataPanel::PutFileNamePlaceholder);
    // Mode and auto-numbering are the two inputs this panel gives to the enable rules (see
    // FillRuleInput), so only they are wired to RulesInputChanged.
    connect(cbTagSettings_, &QComboBox::currentIndexChanged, this, &TMetadataPanel::RulesInputChanged);
    connect(chTagAutoNumbering_, &QCheckBox::toggled, this, &TMetadataPanel::RulesInputChanged);
    // expanded_ starts true, so this is a real change: the fields are hidden, the arrow turns
    // right and ExpandedChanged is emitted while nothing outside is connected yet.
    SetExpanded(false);
}

// FillCombo blocks the combos' signals, and the auto-numbering box is blocked here, so loading
// never emits RulesInputChanged. The rules have to be applied again after a load. The encoder-info
// box has no connection and is set directly.
void TMetadataPanel::LoadFrom(const TTagSettings& s)
{
    FillCombo(cbTagSettings_, s.cbTagSettings);
    FillCombo(cbMP3TagsToWrite_, s.cbMP3TagsToWrite);
    FillCombo(cbAACTagsToWrite_, s.cbAACTagsToWrite);
    const QSignalBlocker b(chTagAutoNumbering_);
    chTagAutoNumbering_->setChecked(s.chTagAutoNumbering);
    chTagAddEncoderInfo_->setChecked(s.chTagAddEncoderInfo);
}

// Only settings are stored; the tag texts are carried separately by Fields.
void TMetadataPanel::StoreTo(TTagSettings& s) const
{
    ReadCombo(cbTagSettings_, s.cbTagSettings);
    ReadCombo(cbMP3TagsToWrite_, s.cbMP3TagsToWrite);
    ReadCombo(cbAACTagsToWrite_, s.cbAACTagsToWrite);
    s.chTagAutoNumbering = chTagAutoNumbering_->isChecked();
    s.chTagAddEncoderInfo = chTagAddEncoderInfo_->isChecked();
}

TTagFields TMetadataPanel::Fields() const
{
    TTagFields f;
    f.Artist = edTagArtist_->text();
    f.Album = edTagAlbum_->text();
    f.Title = edTagTitle_->text();
    // currentText, not the selected item, so a typed genre that is not in the list is kept.
    f.Genre = cbTagGenres_->currentText();
    f.Year = edTagYear_->text();
    f.Comment = meTagComment_->toPlainText();
    f.TrackNo = edTagTrackNo_->text();
    f.TrackCount = edTagTrackNo2_->text();
    return f;
}

void TMetadataPanel::SetFields(const TTagFields& f)
{
    edTagArtist_->setText(f.Artist);
    edTagAlbum_->setText(f.Album);
    edTagTitle_->setText(f.Title);
    cbTagGenres_->setCurrentText(f.Genre);
    edTagYear_->setText(f.Year);
    meTagComment_->setPlainText(f.Comment);
    edTagTrackNo_->setText(f.TrackNo);
    edTagTrackNo2_->setText(f.TrackCount);
}

void TMetadataPanel::FillRuleInput(TControlRuleInput& in) const
{
    // Gives -1 when the mode list is empty or nothing is selected.
    in.TagMode = cbTagSettings_->currentIndex();
    in.TagAutoNumbering = chTagAutoNumbering_->isChecked();
}

void TMetadataPanel::ApplyRules(const TControlRules& r, const QString& panelCaption)
{
    cbTagSettings_->setEnabled(r.TagSettings);
    lblTagSettings_->setEnabled(r.TagSettings);
    for (QWidget* w : std::initializer_list<QWidget*>{
             edTagArtist_, edTagAlbum_, edTagTitle_, edTagYear_, btnTagFileName_, chTagAutoNumbering_, lblTagNoSep_,
             lblTagGenre_, cbTagGenres_, chTagAddEncoderInfo_, meTagComment_, lblTagComment_, lblMP3TagsToWrite_,
             cbMP3TagsToWrite_, lblAACTagsToWrite_, cbAACTagsToWrite_, lblArtist_, lblAlbum_, lblTitle_, lblYear_,
             lblTrackNo_})
        w->setEnabled(r.TagFields);
    // The track number fields follow their own rule, not TagFields, so numbering can be locked
    // while the other fields stay open.
    edTagTrackNo_->setEnabled(r.TagTrackNo);
    edTagTrackNo2_->setEnabled(r.TagTrackNo);
    // Hides the whole panel, caption bar included, not just its fields.
    setVisible(r.TagPanelVisible);
    // The caption is built from the current mode text each time the rules are applied, so it
    // follows a mode change only after ApplyRules runs again.
    SetCaption(TagPanelCaption(panelCaption, cbTagSettings_->currentText()));
}

void TMetadataPanel::SetLang(const TAppStrings& S)
{
    const TMainModuleStrings& M = S.Main;
    lblTagSettings_->setText(M.lblTagSettings);
    lblArtist_->setText(M.TagArtist);
    lblAlbum_->setText(M.TagAlbum);
    lblTitle_->setText(M.TagTitle);
    lblYear_->setText(M.TagYear);
    lblTrackNo_->setText(M.TagTrackNo);
    lblTagGenre_->setText(M.TagGenre);
    lblTagComment_->setText(M.TagComment);
    btnTagFileName_->setText(M.btnTagFileName);
    btnTagFileName_->setToolTip(M.btnTagFileNameHint);
    chTagAddEncoderInfo_->setText(M.chTagAddEncoderInfo);
    chTagAutoNumbering_->setText(M.chTagAutoNumbering);
    lblMP3TagsToWrite_->setText(M.MP3TagsToWrite);
    lblAACTagsToWrite_->setText(M.AACTagsToWrite);
    // New texts change the grid's needed width, and the wrapped MP3/AAC captions can change its
    // height, so the height is fitted again.
    FitHeight();
}

void TMetadataPanel::FitHeight()
{
    // The fields keep the width their texts and controls need (measured
    // with the look they are drawn in); a narrower list scrolls them
    // sideways. All rows always show; the sideways scroll bar, when needed,
    // adds its height.
    const int need = fields_->layout()->minimumSize().width();
    // With widgetResizable on, a minimum width on the inner widget makes the area scroll it
    // sideways once the area is narrower.
    if (fields_->minimumWidth() != need)
        fields_->setMinimumWidth(need);
    const bool sideways = need > scroll_->width();
    const int bar = sideways ? scroll_->horizontalScrollBar()->sizeHint().height() : 0;
    // Example: the grid needs 620 px and is 180 px high. In a 500 px area the sideways bar shows,
    // so with a 12 px bar the height becomes 192. In a 700 px area it is 180.
    scroll_->setFixedHeight(fields_->sizeHint().height() + bar);
}

// The width decides whether the sideways bar appears, so every resize fits the height again.
void TMetadataPanel::resizeEvent(QResizeEvent* e)
{
    TCollapsiblePanel::resizeEvent(e);
    FitHeight();
}

void TMetadataPanel::SetGenres(const QStringList& genres)
{
    // The text is saved before clear() empties the editable box, and restored afterwards even when
    // the new list does not contain it.
    const QString text = cbTagGenres_->currentText();
    cbTagGenres_->clear();
    QStringList sorted = genres;
    // Sorting works on a copy and ignores case, so "rock" and "Rock" sort together; the caller's
    // list stays as it was.
    sorted.sort(Qt::CaseInsensitive);
    cbTagGenres_->addItems(sorted);
    cbTagGenres_->setCurrentText(text);
}

void TMetadataPanel::PutFileNamePlaceholder()
{
    // Only the title changes; any text typed there before is replaced.
    edTagTitle_->setText(kFileNameTagPlaceholder);
}

} // namespace varnello::ui
