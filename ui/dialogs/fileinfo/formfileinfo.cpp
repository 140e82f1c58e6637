/*
 * Shows what the analysis tools report about one media file: the general facts, the facts of one
 * chosen audio stream, a table of data streams, MediaInfo's full text and ffprobe's output as a
 * tree. ShowFile runs the analysis and ffprobe, then UpdateList clears everything and fills each
 * part from the results. Picking another audio stream in the selector runs ShowFile again on the
 * remembered file name. The selector is refilled under fillingSelector_, so refilling it does not
 * start a new analysis. The same file name drives the text report that can be copied or saved.
 */
#include "ui/dialogs/fileinfo/formfileinfo.h"
#include "support/fileutil.h"
#include "support/ini.h"
#include "ui/dialogs/common/plaintext.h"

#include "appcore/appcontext.h"
#include "media/analysis.h"
#include "media/ffprobe.h"
#include "media/toolrun.h"
#include "filelist/fileinforeport.h"
#include "services/toolsreport.h"
#include "services/visualstyles.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace varnello {

namespace {

// Indexes into audio_, in the label order that SetLang uses: the codec is row 0 and the language
// row 7, the eighth label.
enum { kCodec = 0, kLanguage = 7 }; // rows of the audio block that have colours

// Both the file URL and the shown text are HTML-escaped; the link handler turns the URL back into
// a local path.
QString Link(const QString& target, const QString& text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(QUrl::fromLocalFile(target).toString().toHtmlEscaped(), text.toHtmlEscaped());
}

// Creates count pairs of caption and value labels in the form; the values can be selected with the
// mouse for copying.
std::vector<std::pair<QLabel*, QLabel*>> ValueRows(int count, QWidget* parent, QFormLayout* form)
{
    std::vector<std::pair<QLabel*, QLabel*>> rows;
    for (int i = 0; i < count; ++i) {
        auto* caption = new QLabel(parent);
        auto* value = PlainLabel(new QLabel(parent)); // media facts and tags
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption, value);
        rows.emplace_back(caption, value);
    }
    return rows;
}

void AddPairs(QTreeWidgetItem* parent, const QString& name, const TFFPairList& pairs)
{
    // An empty list adds no node at all, so the tree holds no empty branches.
    if (pairs.isEmpty())
        return;
    auto* node = new QTreeWidgetItem(parent, {name});
    for (const TFFPair& p : pairs)
        new QTreeWidgetItem(node, {p.first + QStringLiteral(": ") + p.second});
}

// Returns the first pair whose key matches; a missing key and an empty value both give an empty
// string.
QString PairValue(const TFFPairList& pairs, const QString& key)
{
    for (const TFFPair& p : pairs)
        if (p.first == key)
            return p.second;
    return QString();
}

} // namespace

TFormFileInfo::TFormFileInfo(TAppContext& context, QWidget* parent) : TVarnelloDialog(context, parent)
{
    setObjectName(QStringLiteral("FormFileInfo"));
    setSizeGripEnabled(true);
    // The default handler opens a path with the desktop's associated program; OpenPath can be
    // replaced, and a link does nothing while it is empty.
    OpenPath = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    lblFileName_ = new QLabel(this);
    lblDirectory_ = new QLabel(this);
    valFileName_ = new QLabel(this);
    valFileName_->setObjectName(QStringLiteral("lblFileName"));
    valDirectory_ = new QLabel(this);
    valDirectory_->setObjectName(QStringLiteral("lblDirectory"));
    for (QLabel* l : {valFileName_, valDirectory_}) {
        l->setTextFormat(Qt::RichText);
        connect(l, &QLabel::linkActivated, this, [this](const QString& url) {
            if (OpenPath)
                OpenPath(QUrl(url).toLocalFile());
        });
    }
    auto* top = new QFormLayout;
    top->addRow(lblFileName_, valFileName_);
    top->addRow(lblDirectory_, valDirectory_);

    pnGeneralInfo_ = new QGroupBox(this);
    auto* generalForm = new QFormLayout(pnGeneralInfo_);
    // The 7 rows must match the 7 captions in SetLang and the 7 values in UpdateList.
    general_ = ValueRows(7, pnGeneralInfo_, generalForm);

    tabs_ = new QTabWidget(this);
    auto* basic = new QWidget(tabs_);
    pnAudioStream_ = new QGroupBox(basic);
    auto* audioLayout = new QVBoxLayout(pnAudioStream_);
    cbAudioStreamNo_ = new QComboBox(pnAudioStream_);
    cbAudioStreamNo_->setObjectName(QStringLiteral("cbAudioStreamNo"));
    audioLayout->addWidget(cbAudioStreamNo_, 0, Qt::AlignLeft);
    auto* audioForm = new QFormLayout;
    audioLayout->addLayout(audioForm);
    // 12 rows, matching the 12 audio captions and values.
    audio_ = ValueRows(12, pnAudioStream_, audioForm);
    audio_[kCodec].second->setObjectName(QStringLiteral("lblAudioCodecValue"));
    // The selector index is 0-based and ShowFile's stream number 1-based, so index 2 asks for
    // stream 3.
    connect(cbAudioStreamNo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!fillingSelector_ && index >= 0 && !fileName_.isEmpty())
            ShowFile(fileName_, index + 1);
    });
    lblDataStreams_ = PlainLabel(new QLabel(basic));
    ng_ = new QTableWidget(0, 2, basic);
    ng_->setObjectName(QStringLiteral("ng"));
    ng_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are read-only and shown without row numbers.
    ng_->verticalHeader()->hide();
    ng_->horizontalHeader()->setStretchLastSection(true);
    ng_->setColumnWidth(0, 150);
    auto* basicLayout = new QVBoxLayout(basic);
    basicLayout->addWidget(pnAudioStream_);
    basicLayout->addWidget(lblDataStreams_);
    basicLayout->addWidget(ng_, 1);
    meMediaInfo_ = new QPlainTextEdit(tabs_);
    meMediaInfo_->setObjectName(QStringLiteral("meMediaInfo"));
    meMediaInfo_->setReadOnly(true);
    meMediaInfo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    meMediaInfo_->setFont(MonospaceQFont(ctx_.AppParams.MonospaceFont));
    ngDetails_ = new QTreeWidget(tabs_);
    ngDetails_->setObjectName(QStringLiteral("ngDetails"));
    ngDetails_->setHeaderHidden(true);
    tabs_->addTab(basic, QString());
    tabs_->addTab(meMediaInfo_, QStringLiteral("MediaInfo"));
    tabs_->addTab(ngDetails_, QStringLiteral("FFprobe"));

    btnCopy_ = new QPushButton(this);
    btnCopy_->setObjectName(QStringLiteral("btnCopy"));
    btnSave_ = new QPushButton(this);
    btnSave_->setObjectName(QStringLiteral("btnSave"));
    btnClose_ = new QPushButton(this);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* b : {btnCopy_, btnSave_, btnClose_})
        b->setAutoDefault(false);
    connect(btnCopy_, &QPushButton::clicked, this, &TFormFileInfo::actCopyToClipboardExecute);
    connect(btnSave_, &QPushButton::clicked, this, &TFormFileInfo::actSaveExecute);
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnCopy_);
    bottom->addWidget(btnSave_);
    bottom->addStretch(1);
    bottom->addWidget(btnClose_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pnGeneralInfo_);
    layout->addWidget(tabs_, 1);
    layout->addLayout(bottom);
    resize(620, 720);
    InitWindow();
}

void TFormFileInfo::SetLang()
{
    const auto& F = Strings().FileInfo;
    setWindowTitle(F.Caption);
    lblFileName_->setText(F.lblFileName);
    lblDirectory_->setText(F.lblDirectory);
    pnGeneralInfo_->setTitle(F.gbGeneralInfo);
    const QString* general[] = {&F.lblFileSize,
                                &F.lblDuration,
                                &F.lblOverallBitrate,
                                &F.lblFormat,
                                &F.lblEncodedApplication,
                                &F.lblNumberOfDataStreams,
                                &F.lblNumberOfAudioStreams};
    for (size_t i = 0; i < general_.size(); ++i)
        general_[i].first->setText(*general[i]);
    pnAudioStream_->setTitle(F.gbAudioStream);
    const QString* audio[] = {
        &F.lblAudioCodec,      &F.lblAudioProfile,        &F.lblAudioBitrate,     &F.lblChannels,
        &F.lblSamplingRate,    &F.lblBitsPerSample,       &F.lblAudioFrames,      &F.lblAudioLanguage,
        &F.lblAudioStreamSize, &F.lblAudioEncodedLibrary, &F.lblAudioStreamIndex, &F.lblVideoDelay};
    for (size_t i = 0; i < std::size(audio); ++i)
        audio_[i].first->setText(*audio[i]);
    // A trailing colon is dropped because the label stands alone above the table.
    QString streams = F.lblDataStreams;
    if (streams.endsWith(QLatin1Char(':')))
        streams.chop(1);
    lblDataStreams_->setText(QStringLiteral("  ") + streams + QStringLiteral("   (FFmpeg)"));
    ng_->setHorizontalHeaderLabels({F.ColumnTitle_Stream, F.ColumnTitle_Details});
    tabs_->setTabText(0, F.tabBasicInfo);
    btnCopy_->setText(F.btnCopy);
    btnCopy_->setToolTip(F.actCopy);
    btnSave_->setText(F.actSave);
    btnClose_->setText(F.actClose);
}

void TFormFileInfo::SetStyleColors()
{
    // Codec green and language blue; lighter shades on the dark styles.
    const bool dark = IsDarkStyle(ctx_.AppParams.StyleName);
    const QColor codec = dark ? QColor(102, 255, 102) : QColor(0, 128, 0);
    const QColor language = dark ? QColor(141, 191, 245) : QColor(0, 0, 255);
    // Only these two value labels get their own colour; all the others follow the palette.
    audio_[kCodec].second->setStyleSheet(QStringLiteral("color: %1;").arg(codec.name()));
    audio_[kLanguage].second->setStyleSheet(QStringLiteral("color: %1;").arg(language.name()));
}

void TFormFileInfo::ClearAll()
{
    // Only the values are cleared; the captions keep their texts.
    for (auto& [caption, value] : general_)
        value->clear();
    for (auto& [caption, value] : audio_)
        value->clear();
    valFileName_->clear();
    valDirectory_->clear();
    meMediaInfo_->clear();
    ng_->setRowCount(0);
    ngDetails_->clear();
}

void TFormFileInfo::ShowFile(const QString& fileName, int streamNo)
{
    // A FIFO or a device is neither analysed nor read: it could block for ever.
    if (const QString problem = RegularFileProblem(fileName); !problem.isEmpty()) {
        // The file name is still remembered, so the report can be copied or saved for this file.
        fileName_ = fileName;
        ClearAll();
        cbAudioStreamNo_->clear();
        valFileName_->setText(Link(fileName, QFileInfo(fileName).fileName()));
        valDirectory_->setText(Link(QFileInfo(fileName).path(), QFileInfo(fileName).path()));
        meMediaInfo_->setPlainText(fileName + QStringLiteral(": ") + problem);
        // The problem text sits on the MediaInfo tab, which is brought to the front so it is seen.
        tabs_->setCurrentWidget(meMediaInfo_);
        return;
    }
    TVideoFileInfo info;
    AnalyzeMediaFile(info, fileName, GetFFmpegExe(ctx_.AppParams), GetMediaInfoDll(ctx_.AppParams),
                     ConsoleToolReader(ctx_.Process));
    TFFProbe probe(ConsoleToolReader(ctx_.Process));
    probe.ReadFile(GetFFprobeExe(ctx_.AppParams), fileName);
    // fileName_ is set only after both tools have run.
    fileName_ = fileName;
    UpdateList(info, streamNo, probe);
}

void TFormFileInfo::UpdateList(const TVideoFileInfo& info, int audioStreamNo, const TFFProbe& probe)
{
    ClearAll();
    meMediaInfo_->setPlainText(info.MediaInfoFull.trimmed());

    // Clearing and refilling the selector fires currentIndexChanged; the flag keeps those signals
    // from starting a new analysis.
    fillingSelector_ = true;
    cbAudioStreamNo_->clear();
    for (int i = 1; i <= info.NumberOfAudioStreams; ++i)
        cbAudioStreamNo_->addItem(QString::number(i));
    // A stream number of 0 or less means the first stream. A number past the last stream leaves
    // the selector with no current item: asking for stream 3 of 2 gives index 2, which is not
    // below the count of 2, so the index is -1.
    const int selected = audioStreamNo > 0 ? audioStreamNo - 1 : 0;
    cbAudioStreamNo_->setCurrentIndex(selected < cbAudioStreamNo_->count() ? selected : -1);
    // With a single stream there is nothing to choose, so the selector stays disabled.
    cbAudioStreamNo_->setEnabled(info.NumberOfAudioStreams > 1);
    fillingSelector_ = false;

    // The shown name and directory come from the analysis result, not from the argument given to
    // ShowFile.
    const QFileInfo file(VideoFileName(info));
    valFileName_->setText(Link(file.filePath(), file.fileName()));
    valDirectory_->setText(Link(file.path(), file.path()));

    const TGeneralInfoValues g = GeneralInfoValues(info);
    const QString generalValues[] = {g.FileSize,
                                     g.Duration,
                                     g.OverallBitrate,
                                     g.Format,
                                     g.EncodedApplication,
                                     g.NumberOfDataStreams,
                                     g.NumberOfAudioStreams};
    for (size_t i = 0; i < general_.size(); ++i)
        general_[i].second->setText(generalValues[i]);

    // When the requested stream does not exist, the audio values stay empty after ClearAll.
    if (selected < info.NumberOfAudioStreams) {
        const TAudioStreamValues a = AudioStreamValues(info, selected);
        const QString audioValues[] = {a.Codec,        a.Profile,        a.Bitrate,     a.Channels,
                                       a.SamplingRate, a.BitsPerSample,  a.Samples,     a.Language,
                                       a.StreamSize,   a.EncodedLibrary, a.StreamIndex, a.VideoDelay};
        for (size_t i = 0; i < std::size(audioValues); ++i)
            audio_[i].second->setText(audioValues[i]);
    }

    const QVector<TDataStreamRow> rows = DataStreamRows(info);
    ng_->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        ng_->setItem(r, 0, new QTableWidgetItem(rows[r].Stream));
        ng_->setItem(r, 1, new QTableWidgetItem(rows[r].Details));
    }
    FillDetailList(probe);
}

void TFormFileInfo::FillDetailList(const TFFProbe& probe)
{
    ngDetails_->clear();
    const TFFFormat& format = probe.Format();
    QString formatName = QStringLiteral("FORMAT");
    // The format root shows the format name when ffprobe reported one.
    if (const QString name = PairValue(format.FFormatInfo, QStringLiteral("format_name")); !name.isEmpty())
        formatName += QStringLiteral(" - ") + name;
    auto* root = new QTreeWidgetItem(ngDetails_, {formatName});
    AddPairs(root, QStringLiteral("Info"), format.FFormatInfo);
    AddPairs(root, QStringLiteral("Tags"), format.FFormatTags);

    const auto& streams = probe.Streams().FItems;
    auto* streamsRoot = new QTreeWidgetItem(ngDetails_, {QStringLiteral("STREAMS (%1)").arg(streams.size())});
    for (size_t k = 0; k < streams.size(); ++k) {
        const TFFStream& s = streams[k];
        QString name = QStringLiteral("Stream %1").arg(k + 1);
        // Stream nodes read like "Stream 1 - audio - aac", with each part added only when ffprobe
        // gave it.
        for (const char* key : {"codec_type", "codec_name"})
            if (const QString v = PairValue(s.FStreamInfo, QString::fromLatin1(key)); !v.isEmpty())
                name += QStringLiteral(" - ") + v;
        auto* node = new QTreeWidgetItem(streamsRoot, {name});
        AddPairs(node, QStringLiteral("Info"), s.FStreamInfo);
        AddPairs(node, QStringLiteral("Disposition"), s.FStreamDisposition);
        AddPairs(node, QStringLiteral("Tags"), s.FStreamTags);
    }
    const auto& chapters = probe.Chapters().FItems;
    // The chapters branch appears only when there are chapters.
    if (!chapters.empty()) {
        auto* chaptersRoot = new QTreeWidgetItem(ngDetails_, {QStringLiteral("CHAPTERS %1").arg(chapters.size())});
        for (size_t k = 0; k < chapters.size(); ++k) {
            auto* node = new QTreeWidgetItem(chaptersRoot, {QStringLiteral("Chapter %1").arg(k + 1)});
            AddPairs(node, QStringLiteral("Info"), chapters[k].FChapterInfo);
            AddPairs(node, QStringLiteral("Tags"), chapters[k].FChapterTags);
        }
    }
    // Expands only the top-level nodes, so their direct children are visible and everything deeper
    // stays folded.
    ngDetails_->expandToDepth(0);
}

QString TFormFileInfo::GetInfoAsText()
{
    // With no file shown there is no report; copying then puts an empty text on the clipboard.
    if (fileName_.isEmpty())
        return QString();
    // The same tools report as the command line's, MediaInfo's version included.
    const TToolsReportContext report = ProgramToolsContext(ctx_.Process);
    // Qualified with the namespace to call the free function rather than this member of the same
    // name.
    return varnello::GetInfoAsText(fileName_, ctx_.AppParams, Strings().FileInfo, report);
}

bool TFormFileInfo::SaveReport(const QString& fileName)
{
    // The old file stays whole unless the new one is written completely.
    const TSaveResult saved = SaveFileAtomic(fileName, GetInfoAsText().toUtf8());
    // The failure message appears only when a SaveFailed handler is set.
    if (!saved && SaveFailed)
        SaveFailed(SaveFailedText(fileName, saved));
    return saved.Ok;
}

void TFormFileInfo::actCopyToClipboardExecute()
{
    QApplication::clipboard()->setText(GetInfoAsText());
}

void TFormFileInfo::actSaveExecute()
{
    // Nothing to save before a file has been shown.
    if (fileName_.isEmpty())
        return;
    QFileDialog dlg(this, btnSave_->text(), QFileInfo(fileName_).path(),
                    QtFileFilter(Strings().FileInfo.dlgSaveFilter, QStringLiteral("*.txt")));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("txt"));
    // Suggests the media file's full name with "_info.txt" appended, in its own directory;
    // "/v/a.mkv" becomes "/v/a.mkv_info.txt".
    dlg.selectFile(fileName_ + QStringLiteral("_info.txt"));
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        SaveReport(dlg.selectedFiles().constFirst());
}

} // namespace varnello
