/*
 * Builds the right-hand settings column: a strip of action buttons above a vertically scrolling
 * stack of four collapsible panels (output, profile, audio, additional). It moves the core's
 * encoder, output and panel settings into the widgets and back. LoadFrom fills widgets with their
 * signals blocked, and StoreTo reads them back with fallbacks for out-of-range choices.
 * RulesInputChanged reports changes of the controls that FillRuleInput reads, and ApplyRules takes
 * the resulting enable and visibility rules. SetLang sets the texts and refills the
 * language-dependent lists while keeping their selections; an event filter keeps the column's
 * minimum width in step with its content, and SetCollapsed shrinks the column to a narrow strip.
 */
#include "ui/panels/settingspanel.h"

#include "lang/appstrings.h"
#include "support/fileutil.h"
#include "support/textutil.h"
#include "ui/mainwindow/actions.h"
#include "ui/panels/binding.h"
#include "ui/panels/collapsible.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace varnello::ui {

namespace {

// Width the column starts with; the minimum width computed from the content can raise it.
constexpr int kPanelWidth = 382;
// Fixed width of the column while collapsed, leaving room for the expander button.
constexpr int kCollapsedWidth = 24;

// Combos start compact, 8 characters minimum and a fixed height, so they can be narrower than
// their longest entry. The constructor switches six of them to fit their contents.
QComboBox* NewCombo(const char* name, QWidget* parent, bool editable = false)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(8);
    c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return c;
}

// A default action gives the button its icon, text, tooltip and enabled state. Text-only is used
// for the expander, whose action text is "<<" or ">>>".
QToolButton* StripButton(QAction* action, QWidget* parent, bool iconOnly)
{
    auto* b = new QToolButton(parent);
    b->setDefaultAction(action);
    b->setAutoRaise(true);
    b->setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
    return b;
}

// Same margins and spacing as the metadata panel's grid, so the panels line up.
QGridLayout* Grid(QWidget* w)
{
    auto* g = new QGridLayout(w);
    g->setContentsMargins(8, 4, 8, 6);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);
    return g;
}

} // namespace

TSettingsPanel::TSettingsPanel(TMainActions& actions, QWidget* parent) : QWidget(parent), actions_(actions)
{
    // OpenPath is a public hook. By default it opens the path with the desktop's handler; the Info
    // button checks that it is set before calling it.
    OpenPath = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    setObjectName(QStringLiteral("pnNav"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    strip_ = new QWidget(this);
    auto* stripBox = new QHBoxLayout(strip_);
    stripBox->setContentsMargins(2, 2, 2, 2);
    stripBox->setSpacing(1);
    // The expander stays visible when collapsed; the six other strip buttons are kept in
    // stripButtons_ so SetCollapsed can hide them.
    btnExpander_ = StripButton(actions.actShowHideSettingsPanel, strip_, false);
    btnExpander_->setObjectName(QStringLiteral("btnExpander"));
    stripBox->addWidget(btnExpander_);
    for (QAction* action :
         {actions.actPanelsExpand, actions.actPanelsCollapse, actions.actPanels_ShowOutput,
          actions.actPanels_ShowProfile, actions.actPanels_ShowAudio, actions.actPanels_ShowAdditional}) {
        QToolButton* b = StripButton(action, strip_, true);
        stripButtons_.append(b);
        stripBox->addWidget(b);
    }
    stripBox->addStretch();
    column->addWidget(strip_);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // No sideways scrolling: instead the column's minimum width follows ExpandedMinimumWidth.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll_);
    auto* innerBox = new QVBoxLayout(inner);
    innerBox->setContentsMargins(0, 0, 0, 0);
    innerBox->setSpacing(4);
    // The order fixes the panel indices used everywhere below: 0 output, 1 profile, 2 audio, 3
    // additional, as in ShowOnly, LoadFrom and StoreTo.
    for (const char* name : {"fpOutput", "fpProfile", "fpAudio", "fpAdditional"}) {
        auto* p = new TCollapsiblePanel(QString::fromLatin1(name), inner);
        panels_.append(p);
        innerBox->addWidget(p);
    }
    innerBox->addStretch();
    scroll_->setWidget(inner);
    // A panel opened or texts changed: the column keeps room for them.
    inner->installEventFilter(this);
    column->addWidget(scroll_, 1);

    BuildOutput();
    BuildProfile();
    BuildAudio();
    BuildAdditional();
    // Only the additional panel starts folded; LoadFrom later sets every panel from the settings.
    panels_[3]->SetExpanded(false);

    // Choices in the program's own words show whole in every language: the
    // box is never narrower than its longest entry (the column widens). The
    // format names are longer than the column should ever be; their list
    // shows them whole.
    for (QComboBox* c :
         {cbOutDirMode_, cbOutputExists_, cbBitrateMode_, cbLoudnessTarget_, cbCoverArt_, cbAfterConversion_}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The minimum width follows the current longest entry each time the model's rows or data
        // change. The first call covers lists already filled, such as the cover-art list filled in
        // BuildAudio.
        const auto fit = [c] { c->setMinimumWidth(c->sizeHint().width()); };
        connect(c->model(), &QAbstractItemModel::rowsInserted, c, fit);
        connect(c->model(), &QAbstractItemModel::rowsRemoved, c, fit);
        connect(c->model(), &QAbstractItemModel::dataChanged, c, fit);
        fit();
    }

    // The controls whose changes re-apply the enable rules (InitCtrls).
    for (QComboBox* c : {cbOutputFormat_, cbBitrateMode_, cbOutDirMode_})
        connect(c, &QComboBox::currentIndexChanged, this, &TSettingsPanel::RulesInputChanged);
    for (QCheckBox* c : {chTimeStart_, chTimeEnd_, chNormalizeLoudness_})
        connect(c, &QCheckBox::toggled, this, &TSettingsPanel::RulesInputChanged);
    setMinimumWidth(ExpandedMinimumWidth());
    // resize stays within the minimum just set: if the content needs more than 382 px, the column
    // starts at that width.
    resize(kPanelWidth, height());
}

int TSettingsPanel::ExpandedMinimumWidth() const
{
    // What the panels need so that no control is cut off; they scroll
    // vertically, never sideways.
    const QWidget* inner = scroll_->widget();
    // Example: inner minimum 300, scroll bar 14 and strip 220 give qMax(qMax(314, 220), 80) = 314.
    const int content = inner ? inner->minimumSizeHint().width() : 0;
    const int bar = scroll_->verticalScrollBar()->sizeHint().width();
    return qMax(qMax(content + bar, strip_->sizeHint().width()), 80);
}

bool TSettingsPanel::eventFilter(QObject* watched, QEvent* e)
{
    // The inner widget asks for a new layout when a panel opens or its texts change. This is
    // skipped while collapsed so that the 24 px fixed width stays.
    if (watched == scroll_->widget() && e->type() == QEvent::LayoutRequest && !collapsed_) {
        const int needed = ExpandedMinimumWidth();
        if (needed != minimumWidth())
            setMinimumWidth(needed);
    }
    // The event is only watched, never consumed, so the inner widget still lays itself out.
    return QWidget::eventFilter(watched, e);
}

void TSettingsPanel::BuildOutput()
{
    QWidget* w = panels_[0]->Content();
    QGridLayout* g = Grid(w);
    lblOutDirMode_ = new QLabel(w);
    cbOutDirMode_ = NewCombo("cbOutDirMode", w);
    g->addWidget(lblOutDirMode_, 0, 0);
    g->addWidget(cbOutDirMode_, 0, 1, 1, 3);
    cbOutDir_ = NewCombo("cbOutDir", w, true);
    btnEditOutputDirList_ = new QToolButton(w);
    btnEditOutputDirList_->setObjectName(QStringLiteral("btnEditOutputDirList"));
    btnEditOutputDirList_->setDefaultAction(actions_.actEditOutputDirList);
    btnEditOutputDirList_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    btnBrowseOutDir_ = new QToolButton(w);
    btnBrowseOutDir_->setObjectName(QStringLiteral("btnBrowseOutDir"));
    btnBrowseOutDir_->setDefaultAction(actions_.actBrowseOutDir);
    btnBrowseOutDir_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The folder combo spans columns 0 and 1, with the list editor and browse buttons in columns 2
    // and 3; the mode and if-exists combos above and below span columns 1 to 3.
    g->addWidget(cbOutDir_, 1, 0, 1, 2);
    g->addWidget(btnEditOutputDirList_, 1, 2);
    g->addWidget(btnBrowseOutDir_, 1, 3);
    btnExplore_ = new QPushButton(w);
    btnExplore_->setObjectName(QStringLiteral("btnExplore"));
    // A push button wired to the action rather than given it as default action: its text comes
    // from SetLang, and ApplyRules sets its enabled state directly.
    connect(btnExplore_, &QPushButton::clicked, actions_.actExploreOutDir, &QAction::trigger);
    g->addWidget(btnExplore_, 2, 0);
    lblIfOutputExists_ = new QLabel(w);
    cbOutputExists_ = NewCombo("cbOutputExists", w);
    g->addWidget(lblIfOutputExists_, 3, 0);
    g->addWidget(cbOutputExists_, 3, 1, 1, 3);
    chKeepDates_ = new QCheckBox(w);
    chKeepDates_->setObjectName(QStringLiteral("chKeepDates"));
    g->addWidget(chKeepDates_, 4, 0, 1, 4);
    g->setColumnStretch(1, 1);
}

void TSettingsPanel::BuildProfile()
{
    QWidget* w = panels_[1]->Content();
    QGridLayout* g = Grid(w);
    cbProfileNew_ = NewCombo("cbProfileNew", w);
    btnLoadSelectedProfile_ = new QPushButton(w);
    btnLoadSelectedProfile_->setObjectName(QStringLiteral("btnLoadSelectedProfile"));
    // The text is copied from the action in SetLang, but the enabled state is not taken from the
    // action.
    connect(btnLoadSelectedProfile_, &QPushButton::clicked, actions_.actLoadSelectedProfile, &QAction::trigger);
    g->addWidget(cbProfileNew_, 0, 0);
    g->addWidget(btnLoadSelectedProfile_, 0, 1);
    g->setColumnStretch(0, 1);
}

void TSettingsPanel::BuildAudio()
{
    QWidget* w = panels_[2]->Content();
    QGridLayout* g = Grid(w);
    int row = 0;
    // Example: with no unit the box spans columns 1 to 3. With a unit, the box takes column 1, the
    // unit column 2 and an extra widget column 3. Each call takes one row and makes the label the
    // box's buddy.
    auto addRow = [&](QLabel*& label, QComboBox* box, QWidget* unit = nullptr, QWidget* extra = nullptr) {
        label = new QLabel(w);
        label->setBuddy(box);
        g->addWidget(label, row, 0);
        g->addWidget(box, row, 1, 1, unit ? 1 : 3);
        if (unit)
            g->addWidget(unit, row, 2);
        if (extra)
            g->addWidget(extra, row, 3);
        ++row;
    };
    cbOutputFormat_ = NewCombo("cbOutputFormat", w);
    addRow(lblOutputFormat_, cbOutputFormat_);
    cbBitrateMode_ = NewCombo("cbBitrateMode", w);
    addRow(lblBitrateMode_, cbBitrateMode_);
    cbPresets_ = NewCombo("cbPresets", w);
    addRow(lblLamePreset_, cbPresets_);
    cbAudioBitrate_ = NewCombo("cbAudioBitrate", w);
    lblAudioKbps_ = new QLabel(QStringLiteral("kbit/s"), w);
    // A compact button: a push button's least width would not fit the row.
    btnBitrateInfo_ = new QToolButton(w);
    btnBitrateInfo_->setText(QStringLiteral("Info"));
    btnBitrateInfo_->setObjectName(QStringLiteral("btnAudioBitrateInfo"));
    btnBitrateInfo_->setEnabled(false); // until the window names the file
    connect(btnBitrateInfo_, &QToolButton::clicked, this, [this] {
        // The file may have gone since the button was enabled.
        if (RegularFileProblem(bitrateInfoFile_).isEmpty() && OpenPath)
            OpenPath(bitrateInfoFile_);
        else
            btnBitrateInfo_->setEnabled(false);
    });
    addRow(lblAudioBitrate_, cbAudioBitrate_, lblAudioKbps_, btnBitrateInfo_);
    cbAudioSampling_ = NewCombo("cbAudioSampling", w);
    lblAudioHz_ = new QLabel(QStringLiteral("Hz"), w);
    addRow(lblAudioSampling_, cbAudioSampling_, lblAudioHz_);
    cbAudioChannels_ = NewCombo("cbAudioChannels", w);
    addRow(lblAudioChannels_, cbAudioChannels_);

    // The controls of the later formats, each shown only for its format.
    udFlacCompression_ = new QSpinBox(w);
    udFlacCompression_->setObjectName(QStringLiteral("udFlacCompression"));
    // FLAC and Vorbis spin boxes are placed by hand because addRow takes only combo boxes.
    udFlacCompression_->setRange(0, kFlacCompressionMax);
    lblFlacCompression_ = new QLabel(w);
    lblFlacCompression_->setBuddy(udFlacCompression_);
    g->addWidget(lblFlacCompression_, row, 0);
    g->addWidget(udFlacCompression_, row++, 1);
    cbOpusBitrate_ = NewCombo("cbOpusBitrate", w);
    lblOpusKbps_ = new QLabel(QStringLiteral("kbit/s"), w);
    addRow(lblOpusBitrate_, cbOpusBitrate_, lblOpusKbps_);
    chOpusVbr_ = new QCheckBox(w);
    chOpusVbr_->setObjectName(QStringLiteral("chOpusVbr"));
    // The VBR switch sits under the Opus bitrate, spanning columns 1 to 3, with no label.
    g->addWidget(chOpusVbr_, row++, 1, 1, 3);
    cbAacBitrate_ = NewCombo("cbAacBitrate", w);
    lblAacKbps_ = new QLabel(QStringLiteral("kbit/s"), w);
    addRow(lblAacBitrate_, cbAacBitrate_, lblAacKbps_);
    udVorbisQuality_ = new QSpinBox(w);
    udVorbisQuality_->setObjectName(QStringLiteral("udVorbisQuality"));
    udVorbisQuality_->setRange(0, kVorbisQualityMax);
    lblVorbisQuality_ = new QLabel(w);
    lblVorbisQuality_->setBuddy(udVorbisQuality_);
    g->addWidget(lblVorbisQuality_, row, 0);
    g->addWidget(udVorbisQuality_, row++, 1);

    gbAudioTrackNo_ = new QGroupBox(w);
    gbAudioTrackNo_->setObjectName(QStringLiteral("gbAudioTrackNo"));
    auto* trackBox = new QVBoxLayout(gbAudioTrackNo_);
    trackBox->setContentsMargins(6, 4, 6, 4);
    cbAudioTrackNo_ = NewCombo("cbAudioTrackNo", gbAudioTrackNo_);
    trackBox->addWidget(cbAudioTrackNo_);
    g->addWidget(gbAudioTrackNo_, row++, 0, 1, 4);

    lblAudioVolume_ = new QLabel(w);
    tbAudioVolume_ = new QSlider(Qt::Horizontal, w);
    tbAudioVolume_->setObjectName(QStringLiteral("tbAudioVolume"));
    tbAudioVolume_->setRange(kVolumeMin, kVolumeMax);
    // One page step moves the volume by 10 slider units.
    tbAudioVolume_->setPageStep(10);
    lblAudioVolumeInfo_ = new QLabel(w);
    lblAudioVolumeInfo_->setObjectName(QStringLiteral("lblAudioVolumeInfo"));
    // Reserving the width of "0.00x " keeps the slider from shifting as the factor text changes
    // length.
    lblAudioVolumeInfo_->setMinimumWidth(
        lblAudioVolumeInfo_->fontMetrics().horizontalAdvance(QStringLiteral("0.00x ")));
    g->addWidget(lblAudioVolume_, row, 0);
    g->addWidget(tbAudioVolume_, row, 1, 1, 2);
    g->addWidget(lblAudioVolumeInfo_, row, 3);
    // LoadFrom blocks this slider's signals, so it calls UpdateVolumeLabel itself.
    connect(tbAudioVolume_, &QSlider::valueChanged, this, &TSettingsPanel::UpdateVolumeLabel);
    ++row;

    // Even loudness: a preset target or a value of one's own.
    chNormalizeLoudness_ = new QCheckBox(w);
    chNormalizeLoudness_->setObjectName(QStringLiteral("chNormalizeLoudness"));
    g->addWidget(chNormalizeLoudness_, row++, 0, 1, 4);
    lblLoudnessTarget_ = new QLabel(w);
    cbLoudnessTarget_ = NewCombo("cbLoudnessTarget", w);
    lblLoudnessTarget_->setBuddy(cbLoudnessTarget_);
    udLoudnessTarget_ = new QSpinBox(w);
    udLoudnessTarget_->setObjectName(QStringLiteral("udLoudnessTarget"));
    udLoudnessTarget_->setRange(kLoudnessMin, kLoudnessMax);
    udLoudnessTarget_->setSuffix(QStringLiteral(" LUFS"));
    g->addWidget(lblLoudnessTarget_, row, 0);
    g->addWidget(cbLoudnessTarget_, row, 1);
    g->addWidget(udLoudnessTarget_, row++, 2, 1, 2);
    // activated fires only on a user's choice, not on the programmatic selection in
    // ShowLoudnessPreset. A preset puts its target into the spin box. A choice without a target,
    // the custom entry, moves the focus there. A new value then makes ShowLoudnessPreset select
    // the matching entry again.
    connect(cbLoudnessTarget_, &QComboBox::activated, this, [this](int index) {
        if (const std::optional<int> target = LoudnessTargetOfPreset(index))
            udLoudnessTarget_->setValue(*target);
        else
            udLoudnessTarget_->setFocus();
    });
    connect(udLoudnessTarget_, &QSpinBox::valueChanged, this, &TSettingsPanel::ShowLoudnessPreset);

    // Cover art: none, the source's picture, a frame of the video, or the
    // source's picture and a frame where it has none.
    lblCoverArt_ = new QLabel(w);
    cbCoverArt_ = NewCombo("cbCoverArt", w);
    lblCoverArt_->setBuddy(cbCoverArt_);
    udCoverFramePercent_ = new QSpinBox(w);
    udCoverFramePercent_->setObjectName(QStringLiteral("udCoverFramePercent"));
    udCoverFramePercent_->setRange(0, 100);
    udCoverFramePercent_->setSuffix(QStringLiteral(" %"));
    g->addWidget(lblCoverArt_, row, 0);
    g->addWidget(cbCoverArt_, row, 1);
    g->addWidget(udCoverFramePercent_, row++, 2, 1, 2);
    // Filled at once, so that settings loaded before the texts keep their choice.
    SetComboItems(cbCoverArt_, {QStringLiteral("None"), QStringLiteral("From the source"),
                                QStringLiteral("A video frame at"), QStringLiteral("Source, else frame at")});
    cbCoverArt_->setCurrentIndex(0);
    // Cover art is one of the enable-rule inputs, so its change also emits RulesInputChanged.
    connect(cbCoverArt_, &QComboBox::currentIndexChanged, this, &TSettingsPanel::RulesInputChanged);
    g->setColumnStretch(1, 1);
    // These lists do not depend on the language and are filled once. The Opus and AAC bitrates are
    // listed as plain numbers in the order their value lists give.
    SetComboItems(cbBitrateMode_, BitrateModeItems());
    SetComboItems(cbPresets_, PresetItems());
    QStringList opus;
    for (int v : OpusBitrateValues())
        opus << QString::number(v);
    SetComboItems(cbOpusBitrate_, opus);
    QStringList aac;
    for (int v : AacBitrateValues())
        aac << QString::number(v);
    SetComboItems(cbAacBitrate_, aac);
    // The lists that hold language texts are filled here and again by SetLang.
    FillItemLists();
}

void TSettingsPanel::FillItemLists()
{
    SetComboItems(cbOutputFormat_, OutputFormatItems(texts_));
    SetComboItems(cbAudioBitrate_, AudioBitrateItems(texts_.Auto));
    SetComboItems(cbAudioSampling_, AudioSamplingItems(texts_.Auto));
    SetComboItems(cbAudioChannels_, AudioChannelsItems(texts_.Auto));
    // The streams' items stay; the automatic and the "all" entries follow the language.
    QStringList tracks;
    // Every entry but the last, the "all" entry, is kept. Example: [auto, stream 1, stream 2, all]
    // becomes [new auto, stream 1, stream 2, new all]. An empty box becomes [auto, all].
    for (int i = 0; i + 1 < cbAudioTrackNo_->count(); ++i)
        tracks << cbAudioTrackNo_->itemText(i);
    if (tracks.isEmpty())
        tracks << QString();
    tracks[0] = AudioTrackAutoItem(texts_);
    tracks << texts_.AllAudioTracks;
    SetComboItems(cbAudioTrackNo_, tracks);
    // If the refill left no selection, the first (automatic) entry is selected without emitting a
    // change.
    if (cbAudioTrackNo_->currentIndex() < 0) {
        const QSignalBlocker b(cbAudioTrackNo_);
        cbAudioTrackNo_->setCurrentIndex(0);
    }
}

void TSettingsPanel::SetAudioTrackItems(const QStringList& items, const TEncoderSettings& e)
{
    // The "all" entry is always appended last, which the item and choice helpers use through the
    // count.
    SetComboItems(cbAudioTrackNo_, items + QStringList{texts_.AllAudioTracks});
    SelectAudioTrack(e);
}

void TSettingsPanel::SelectAudioTrack(const TEncoderSettings& e)
{
    const QSignalBlocker b(cbAudioTrackNo_);
    cbAudioTrackNo_->setCurrentIndex(AudioTrackItemOf(e, cbAudioTrackNo_->count()));
}

void TSettingsPanel::StoreAudioTrackChoice(TEncoderSettings& e) const
{
    // The count is passed so that the last ("all") entry can be told from the stream entries.
    ChooseAudioTrackItem(e, cbAudioTrackNo_->currentIndex(), cbAudioTrackNo_->count());
}

void TSettingsPanel::BuildAdditional()
{
    QWidget* w = panels_[3]->Content();
    QGridLayout* g = Grid(w);
    lblAfterConversion_ = new QLabel(w);
    cbAfterConversion_ = NewCombo("cbAfterConversion", w);
    g->addWidget(lblAfterConversion_, 0, 0);
    g->addWidget(cbAfterConversion_, 0, 1);
    gbTimeRange_ = new QGroupBox(w);
    gbTimeRange_->setObjectName(QStringLiteral("gbTimeRange"));
    auto* tg = new QGridLayout(gbTimeRange_);
    tg->setContentsMargins(6, 4, 6, 4);
    tg->setHorizontalSpacing(4);
    chTimeStart_ = new QCheckBox(gbTimeRange_);
    chTimeStart_->setObjectName(QStringLiteral("chTimeStart"));
    chTimeEnd_ = new QCheckBox(gbTimeRange_);
    chTimeEnd_->setObjectName(QStringLiteral("chTimeEnd"));
    // Hours 0-10, minutes and seconds 0-60, milliseconds 0-999, all inclusive.
    const int maxima[] = {10, 60, 60, 999};
    const char* suffixes[] = {"H", "M", "S", "Ms"};
    // Row 0 holds the unit captions over columns 1 to 4. Rows 1 and 2 each hold a switch and four
    // spin boxes named prefix plus suffix, such as "ledTimeStartH".
    for (int i = 0; i < 4; ++i) {
        auto* unit = new QLabel(gbTimeRange_);
        unit->setAlignment(Qt::AlignCenter);
        timeUnitLabels_.append(unit);
        tg->addWidget(unit, 0, 1 + i);
    }
    int r = 1;
    for (auto [check, list, prefix] :
         {std::tuple{chTimeStart_, &timeStart_, "ledTimeStart"}, std::tuple{chTimeEnd_, &timeEnd_, "ledTimeEnd"}}) {
        tg->addWidget(check, r, 0);
        for (int i = 0; i < 4; ++i) {
            auto* s = new QSpinBox(gbTimeRange_);
            s->setObjectName(QString::fromLatin1(prefix) + QString::fromLatin1(suffixes[i]));
            s->setRange(0, maxima[i]);
            list->append(s);
            tg->addWidget(s, r, 1 + i);
        }
        ++r;
    }
    g->addWidget(gbTimeRange_, 1, 0, 1, 2);
    g->setColumnStretch(1, 1);
}

void TSettingsPanel::UpdateVolumeLabel()
{
    // Example: if PercentToFactorText gives "1.00" for the slider value, the label reads "1.00x".
    lblAudioVolumeInfo_->setText(PercentToFactorText(tbAudioVolume_->value()) + QStringLiteral("x"));
}

void TSettingsPanel::LoadFrom(const TMainSettings& s)
{
    const TEncoderSettings& e = s.Encoder;
    // Selection is silent. An index at or past the end clears the selection instead of choosing a
    // wrong entry.
    auto select = [](QComboBox* box, int index) {
        const QSignalBlocker b(box);
        box->setCurrentIndex(index < box->count() ? index : -1);
    };
    select(cbOutputFormat_, int(e.OutputFormat));
    select(cbBitrateMode_, int(e.BitrateMode));
    select(cbPresets_, e.LamePreset);
    select(cbAudioBitrate_, ItemOfAutoNumber(AudioBitrateValues(), e.AudioBitrate));
    select(cbAudioSampling_, ItemOfAutoNumber(AudioSamplingValues(), e.AudioSampling));
    select(cbAudioChannels_, ItemOfAutoNumber(AudioChannelValues(), e.AudioChannels));
    // Uses the current item count, so the track list must already hold its items.
    SelectAudioTrack(e);
    // indexOf gives -1 for a bitrate not in the list, which clears the selection.
    select(cbOpusBitrate_, int(OpusBitrateValues().indexOf(e.OpusBitrate)));
    select(cbAacBitrate_, int(AacBitrateValues().indexOf(e.AacBitrate)));
    FillCombo(cbAfterConversion_, e.cbAfterConversion);
    for (auto [box, value] :
         {std::pair{udFlacCompression_, e.FlacCompression}, std::pair{udVorbisQuality_, e.VorbisQuality}}) {
        const QSignalBlocker b(box);
        box->setValue(value);
    }
    {
        const QSignalBlocker b(chOpusVbr_);
        chOpusVbr_->setChecked(e.OpusVbr);
    }
    {
        const QSignalBlocker b(chNormalizeLoudness_);
        chNormalizeLoudness_->setChecked(e.NormalizeLoudness);
    }
    // Not blocked: a changed value shows its preset through valueChanged. The call below covers an
    // unchanged value, which emits nothing.
    udLoudnessTarget_->setValue(e.LoudnessTarget);
    ShowLoudnessPreset();
    {
        const QSignalBlocker b(cbCoverArt_);
        // Like the other rule inputs, set with signals blocked, so a load emits no
        // RulesInputChanged and the rules must be applied afterwards.
        cbCoverArt_->setCurrentIndex(int(e.CoverArt));
    }
    udCoverFramePercent_->setValue(e.CoverFramePercent);
    {
        const QSignalBlocker b(tbAudioVolume_);
        tbAudioVolume_->setValue(e.Volume);
    }
    UpdateVolumeLabel();
    for (auto [check, spins, state] :
         {std::tuple{chTimeStart_, &timeStart_, &e.TimeStart}, std::tuple{chTimeEnd_, &timeEnd_, &e.TimeEnd}}) {
        const QSignalBlocker b(check);
        check->setChecked(state->Checked);
        const int parts[] = {state->H, state->M, state->S, state->Ms};
        for (int i = 0; i < 4; ++i)
            (*spins)[i]->setValue(parts[i]);
    }
    FillCombo(cbOutDirMode_, s.Output.cbOutDirMode);
    FillEditCombo(cbOutDir_, s.Output.cbOutDir);
    // The box now shows the settings' own folder, so it is no longer showing a mode folder.
    showingModeFolder_ = false;
    FillCombo(cbOutputExists_, s.Output.cbOutputExists);
    chKeepDates_->setChecked(s.Output.chKeepDates);
    const bool panelStates[] = {s.Panels.fpOutputExpanded, s.Panels.fpProfileExpanded, s.Panels.fpAudioExpanded,
                                s.Panels.fpAdditionalExpanded};
    for (int i = 0; i < 4; ++i)
        panels_[i]->SetExpanded(panelStates[i]);
    // Collapsing comes after the panels took their states, so an expanded column's minimum width
    // is measured on the current content.
    SetCollapsed(s.Panels.RightPanelCollapsed);
}

void TSettingsPanel::StoreTo(TMainSettings& s) const
{
    TEncoderSettings& e = s.Encoder;
    const int format = cbOutputFormat_->currentIndex();
    // No selection or an index past the known formats falls back to MP3; for example -1 gives MP3.
    e.OutputFormat = format >= 0 && format < kOutputFormatCount ? TOutputFormat(format) : TOutputFormat::MP3;
    const int mode = cbBitrateMode_->currentIndex();
    // An out-of-range mode falls back to Preset.
    e.BitrateMode = mode >= 0 && mode <= int(TBitrateMode::Preset) ? TBitrateMode(mode) : TBitrateMode::Preset;
    e.LamePreset = cbPresets_->currentIndex();
    e.AudioBitrate = AutoNumberOfItem(AudioBitrateValues(), cbAudioBitrate_->currentIndex());
    e.AudioSampling = AutoNumberOfItem(AudioSamplingValues(), cbAudioSampling_->currentIndex());
    e.AudioChannels = AutoNumberOfItem(AudioChannelValues(), cbAudioChannels_->currentIndex());
    StoreAudioTrackChoice(e);
    // value() keeps the old bitrate when nothing is selected: with index -1 the stored OpusBitrate
    // stays as it was.
    e.OpusBitrate = OpusBitrateValues().value(cbOpusBitrate_->currentIndex(), e.OpusBitrate);
    e.OpusVbr = chOpusVbr_->isChecked();
    e.AacBitrate = AacBitrateValues().value(cbAacBitrate_->currentIndex(), e.AacBitrate);
    e.FlacCompression = udFlacCompression_->value();
    e.VorbisQuality = udVorbisQuality_->value();
    e.NormalizeLoudness = chNormalizeLoudness_->isChecked();
    e.LoudnessTarget = udLoudnessTarget_->value();
    // The index is clamped: -1 gives 0, the first entry ("None").
    e.CoverArt = TCoverArt(qBound(0, cbCoverArt_->currentIndex(), kCoverArtLast));
    e.CoverFramePercent = udCoverFramePercent_->value();
    ReadCombo(cbAfterConversion_, e.cbAfterConversion);
    e.SetVolume(tbAudioVolume_->value());
    for (auto [check, spins, state] :
         {std::tuple{chTimeStart_, &timeStart_, &e.TimeStart}, std::tuple{chTimeEnd_, &timeEnd_, &e.TimeEnd}}) {
        state->Checked = check->isChecked();
        state->Set((*spins)[0]->value(), (*spins)[1]->value(), (*spins)[2]->value(), (*spins)[3]->value());
    }
    ReadCombo(cbOutDirMode_, s.Output.cbOutDirMode);
    // While the box shows a mode's folder, the user's own folder saved in customOutDir_ is stored,
    // so the mode folder never replaces it.
    s.Output.cbOutDir.Text = showingModeFolder_ ? customOutDir_ : cbOutDir_->currentText();
    ReadCombo(cbOutputExists_, s.Output.cbOutputExists);
    s.Output.chKeepDates = chKeepDates_->isChecked();
    s.Panels.fpOutputExpanded = panels_[0]->IsExpanded();
    s.Panels.fpProfileExpanded = panels_[1]->IsExpanded();
    s.Panels.fpAudioExpanded = panels_[2]->IsExpanded();
    s.Panels.fpAdditionalExpanded = panels_[3]->IsExpanded();
    s.Panels.RightPanelCollapsed = collapsed_;
}

void TSettingsPanel::FillRuleInput(TControlRuleInput& in) const
{
    // Raw indices, -1 when nothing is selected; the rules get them as they are.
    in.OutputFormat = cbOutputFormat_->currentIndex();
    in.NormalizeLoudness = chNormalizeLoudness_->isChecked();
    in.CoverArt = cbCoverArt_->currentIndex();
    in.BitrateMode = cbBitrateMode_->currentIndex();
    in.OutDirMode = cbOutDirMode_->currentIndex();
    in.TimeStartChecked = chTimeStart_->isChecked();
    in.TimeEndChecked = chTimeEnd_->isChecked();
}

void TSettingsPanel::ShowLoudnessPreset()
{
    // The list names the preset the value is, or "Custom".
    const QSignalBlocker b(cbLoudnessTarget_);
    // Blocked so the programmatic selection emits no change. The entries are listening, broadcast
    // and custom, in the order SetLang gives them.
    cbLoudnessTarget_->setCurrentIndex(LoudnessPresetOfTarget(udLoudnessTarget_->value()));
}

void TSettingsPanel::SetBitrateInfoFile(const QString& fileName)
{
    bitrateInfoFile_ = fileName;
    // Enabled only when the file is a regular file without a problem; the click checks again.
    btnBitrateInfo_->setEnabled(RegularFileProblem(fileName).isEmpty());
}

// Example: a custom folder "Out" is shown, then a mode folder is asked for. "Out" is saved and the
// mode folder shown. A second mode-folder call keeps "Out" saved. A later custom call puts "Out"
// back into the box.
void TSettingsPanel::ShowOutDirOfMode(bool custom, const QString& modeFolder)
{
    const QSignalBlocker b(cbOutDir_);
    if (custom) {
        if (showingModeFolder_)
            cbOutDir_->setEditText(customOutDir_);
        showingModeFolder_ = false;
        return;
    }
    if (!showingModeFolder_)
        customOutDir_ = cbOutDir_->currentText();
    showingModeFolder_ = true;
    cbOutDir_->setEditText(modeFolder);
}

void TSettingsPanel::ApplyRules(const TControlRules& r)
{
    for (QWidget* w : std::initializer_list<QWidget*>{cbOutDir_, btnEditOutputDirList_, btnBrowseOutDir_})
        w->setEnabled(r.CustomOutDir);
    btnExplore_->setEnabled(r.ExploreOutDir);
    for (QWidget* w : std::initializer_list<QWidget*>{cbAudioBitrate_, lblAudioBitrate_, lblAudioKbps_})
        w->setEnabled(r.AudioBitrate);
    cbBitrateMode_->setEnabled(r.BitrateMode);
    lblBitrateMode_->setEnabled(r.BitrateMode);
    cbPresets_->setEnabled(r.Presets);
    lblLamePreset_->setEnabled(r.Presets);
    for (QWidget* w : std::initializer_list<QWidget*>{cbAudioChannels_, lblAudioChannels_, tbAudioVolume_,
                                                      lblAudioVolume_, lblAudioVolumeInfo_})
        w->setEnabled(r.SamplingChannelsVolume);
    for (QWidget* w : std::initializer_list<QWidget*>{cbAudioSampling_, lblAudioSampling_, lblAudioHz_})
        w->setEnabled(r.Sampling);
    // Enabling and visibility are separate rules: the MP3 controls can be shown yet disabled, and
    // are hidden for other formats.
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblBitrateMode_, cbBitrateMode_, lblLamePreset_, cbPresets_, lblAudioBitrate_,
                                         cbAudioBitrate_, lblAudioKbps_, btnBitrateInfo_})
        w->setVisible(r.Mp3ControlsVisible);
    for (QWidget* w : std::initializer_list<QWidget*>{lblFlacCompression_, udFlacCompression_})
        w->setVisible(r.FlacControlsVisible);
    for (QWidget* w : std::initializer_list<QWidget*>{lblOpusBitrate_, cbOpusBitrate_, lblOpusKbps_, chOpusVbr_})
        w->setVisible(r.OpusControlsVisible);
    for (QWidget* w : std::initializer_list<QWidget*>{lblAacBitrate_, cbAacBitrate_, lblAacKbps_})
        w->setVisible(r.AacControlsVisible);
    for (QWidget* w : std::initializer_list<QWidget*>{lblVorbisQuality_, udVorbisQuality_})
        w->setVisible(r.VorbisControlsVisible);
    // ApplyRules also sets this tooltip, so it shows the text stored by the latest SetLang.
    chNormalizeLoudness_->setEnabled(r.Loudness);
    // A disabled choice says why.
    chNormalizeLoudness_->setToolTip(r.Loudness ? QString() : loudnessNotForCopy_);
    for (QWidget* w : std::initializer_list<QWidget*>{lblLoudnessTarget_, cbLoudnessTarget_, udLoudnessTarget_})
        w->setEnabled(r.LoudnessTarget);
    lblCoverArt_->setEnabled(r.CoverArt);
    cbCoverArt_->setEnabled(r.CoverArt);
    udCoverFramePercent_->setEnabled(r.CoverFramePercent);
    // The time fields follow their own rules, separate from the switches that turn the ranges on.
    for (QSpinBox* s : timeStart_)
        s->setEnabled(r.TimeStartFields);
    for (QSpinBox* s : timeEnd_)
        s->setEnabled(r.TimeEndFields);
}

void TSettingsPanel::SetLang(const TAppStrings& S)
{
    const TMainModuleStrings& M = S.Main;
    // The captions follow the panel order 0 to 3 set in the constructor.
    const QString captions[] = {M.cpOutput, M.cpProfile, M.cpAudio, M.cpAdditional};
    for (int i = 0; i < 4; ++i)
        panels_[i]->SetCaption(captions[i]);
    lblOutDirMode_->setText(M.OutputDir);
    lblIfOutputExists_->setText(M.lblIfOutputExists);
    chKeepDates_->setText(M.chKeepDates);
    btnExplore_->setText(M.actExploreOutDir);
    // Copied from the action's text, because the button is not bound to the action as its default
    // action.
    btnLoadSelectedProfile_->setText(actions_.actLoadSelectedProfile->text());
    lblOutputFormat_->setText(M.lblOutputFormat);
    lblBitrateMode_->setText(M.lblBitrateMode);
    lblLamePreset_->setText(M.lblLamePreset);
    lblAudioBitrate_->setText(M.lblAudioBitrate);
    btnBitrateInfo_->setText(M.btnAudioBitrateInfo);
    btnBitrateInfo_->setToolTip(M.btnAudioBitrateInfoHint);
    lblAudioSampling_->setText(M.lblAudioSampling);
    lblAudioChannels_->setText(M.lblAudioChannels);
    lblFlacCompression_->setText(M.lblFlacCompression);
    // The Opus and AAC rows reuse the bitrate caption.
    lblOpusBitrate_->setText(M.lblAudioBitrate);
    chOpusVbr_->setText(M.chOpusVbr);
    lblAacBitrate_->setText(M.lblAudioBitrate);
    lblVorbisQuality_->setText(M.lblVorbisQuality);
    chNormalizeLoudness_->setText(M.chNormalizeLoudness);
    lblLoudnessTarget_->setText(M.lblLoudnessTarget);
    // SetComboItems keeps the old index; ShowLoudnessPreset then selects again from the spin box
    // value.
    SetComboItems(cbLoudnessTarget_, {M.LoudnessListening, M.LoudnessBroadcast, M.LoudnessCustom});
    ShowLoudnessPreset();
    loudnessNotForCopy_ = M.LoudnessNotForCopy;
    lblCoverArt_->setText(M.lblCoverArt);
    SetComboItems(cbCoverArt_, {M.CoverNone, M.CoverFromSource, M.CoverVideoFrame, M.CoverSourceOrFrame});
    // Falls back to "None" if the refill left no selection.
    if (cbCoverArt_->currentIndex() < 0) {
        const QSignalBlocker b(cbCoverArt_);
        cbCoverArt_->setCurrentIndex(0);
    }
    // The texts must be in place before FillItemLists, which reads them.
    texts_.Auto = M.Auto;
    texts_.FirstAudioTrack = M.FirstAudioTrack;
    texts_.AllAudioTracks = M.AllAudioTracks;
    texts_.ExtractAudioStream = M.ExtractAudioStream;
    FillItemLists();
    gbAudioTrackNo_->setTitle(M.gbAudioTrackNo);
    lblAudioVolume_->setText(M.lblAudioVolume);
    lblAfterConversion_->setText(M.lblAfterConversion);
    gbTimeRange_->setTitle(M.gbTimeRange);
    chTimeStart_->setText(M.chTimeStart);
    chTimeEnd_->setText(M.chTimeEnd);
    const QString units[] = {M.lblTimeH, M.lblTimeM, M.lblTimeS, M.lblTimeMs};
    for (int i = 0; i < 4; ++i)
        timeUnitLabels_[i]->setText(units[i]);
    showHint_ = M.actShowSettingsPanel;
    hideHint_ = M.actHideSettingsPanel;
    UpdateExpanderHint();
    // Texts of another length: the column needs another width.
    if (!collapsed_)
        setMinimumWidth(ExpandedMinimumWidth());
}

void TSettingsPanel::UpdateExpanderHint()
{
    // The button shows its action's hint, so the hint goes on the action.
    QAction* expander = actions_.actShowHideSettingsPanel;
    // "<<" while collapsed and ">>>" while expanded; the tooltip gives the matching show or hide
    // hint.
    expander->setText(collapsed_ ? QStringLiteral("<<") : QStringLiteral(">>>"));
    expander->setToolTip(collapsed_ ? showHint_ : hideHint_);
}

void TSettingsPanel::SetCollapsed(bool collapsed)
{
    const bool changed = collapsed != collapsed_;
    collapsed_ = collapsed;
    scroll_->setVisible(!collapsed);
    for (QToolButton* b : stripButtons_)
        b->setVisible(!collapsed);
    UpdateExpanderHint();
    if (collapsed) {
        // setFixedWidth sets minimum and maximum to 24 px. Expanding below measures the content
        // again and lifts the maximum that this set.
        setFixedWidth(kCollapsedWidth);
    } else {
        setMinimumWidth(ExpandedMinimumWidth());
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // Emitted only when the state really changed, after width and buttons are already in place.
    if (changed)
        emit CollapsedChanged(collapsed);
}

void TSettingsPanel::ExpandAll(bool expanded)
{
    // Each panel emits ExpandedChanged only if its state changes.
    for (TCollapsiblePanel* p : panels_)
        p->SetExpanded(expanded);
}

void TSettingsPanel::ShowOnly(int index)
{
    // Asking for a panel first expands a collapsed column.
    if (collapsed_)
        SetCollapsed(false);
    // Exactly the given panel is opened and all others folded: ShowOnly(2) leaves only audio open,
    // and an index outside 0-3 folds all four.
    for (int i = 0; i < panels_.size(); ++i)
        panels_[i]->SetExpanded(i == index);
}

} // namespace varnello::ui
