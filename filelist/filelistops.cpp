/*
 * Turns model rows and media analysis into the texts the main window shows: video and audio
 * summaries, track numbers, chapter size estimates, footer totals and the analysis progress line.
 * It also works out which list actions are enabled from a TGridInfo and a checked count, and which
 * file an icon click opens. It builds the audio track selector and keeps a remembered choice in
 * range. TAudioTrackChoices keeps one choice per file path, and KeepOnly prunes files that are no
 * longer listed. Footer totals read number cells through the model, never display texts.
 */
#include "filelist/filelistops.h"

#include "lang/appstrings.h"
#include "support/textutil.h"

#include <QFileInfo>


namespace varnello {

namespace {

// Thousands separator for row and footer texts, so 1500 reads "1 500".
const QChar kBlank = QLatin1Char(' ');

} // namespace

// ---- row texts ------------------------------------------------------------------------

QString VideoSummaryText(const TVideoFileInfo& Info)
{
    // A file without a video stream gets an empty summary, so its cell stays blank.
    if (Info.NumberOfVideoStreams == 0)
        return {};
    const TVideoStreamInfo& V = Info.VideoStreams[0];
    QString s = V.Codec;
    // A negative bitrate is clamped to 0, and a grouped text of "0" drops the bitrate part. For
    // example, codec AVC at 1500 kbit/s and 1920 x 1080 gives "AVC, 1 500 kbit/s, 1 920 x 1 080".
    const QString b = GroupThousands(std::max<qint64>(V.Bitrate, 0), kBlank);
    if (b != QLatin1String("0"))
        s += QStringLiteral(", ") + b + QStringLiteral(" kbit/s");
    if (V.Width > 0 && V.Height > 0)
        s += QStringLiteral(", ") + GroupThousands(V.Width, kBlank) + QStringLiteral(" x ") +
             GroupThousands(V.Height, kBlank);
    return s;
}

QString AudioCodecText(const TAudioStreamInfo& A)
{
    QString c = A.Codec;
    // The Windows Media Audio suffix is cut out before trimming, so the blanks it leaves behind go
    // too.
    const qsizetype wma = c.indexOf(QLatin1String("(Windows Media Audio)"));
    if (wma >= 0)
        c.remove(wma, int(qstrlen("(Windows Media Audio)")));
    c = TrimText(c);
    // MPEG version 1 with profile "Layer 3", or any codec text naming "(MP3)", is shown as plain
    // "MP3".
    if ((c.contains(QLatin1String("MPEG Audio - Version 1")) && A.Profile == QLatin1String("Layer 3")) ||
        c.contains(QLatin1String("(MP3)")))
        c = QStringLiteral("MP3");
    return c;
}

QString AudioSummaryText(const TAudioStreamInfo& A, const TAppStrings& S)
{
    QString s = AudioCodecText(A);
    const QString b = GroupThousands(A.Bitrate, kBlank);
    if (b != QLatin1String("0")) {
        s += QStringLiteral(", ") + b + QStringLiteral(" kbit/s");
        if (!A.BitrateMode.isEmpty())
            s += kBlank + A.BitrateMode;
    }
    if (A.Channels != 0)
        s += QStringLiteral(", ") + S.FileInfo.lblChannels + kBlank + QString::number(A.Channels);
    // An empty codec leaves a leading ", ", which is cut here. For example, ", 128 kbit/s" becomes
    // "128 kbit/s".
    if (s.startsWith(QLatin1String(", ")))
        s.remove(0, 2);
    if (s.endsWith(QLatin1String(", ")))
        s.chop(2);
    return s;
}

QString TagTrackNoText(const TTagRec& Tags)
{
    // The track shows as "3 / 12" only when both parts are known; otherwise it is the bare track
    // number, which may be empty.
    if (!Tags.TrackNo.isEmpty() && !Tags.TrackCount.isEmpty())
        return Tags.TrackNo + QStringLiteral(" / ") + Tags.TrackCount;
    return Tags.TrackNo;
}

double ChapterSizeEstimate(double fileDurationMs, double chapterDurationMs, qint64 fileSize)
{
    // Any non-positive input, or a chapter at least as long as its file, gives 0, meaning no
    // estimate. A NaN duration fails the > tests as well, so it also gives 0.
    if (!(fileDurationMs > 0) || !(chapterDurationMs > 0) || !(fileDurationMs > chapterDurationMs) || fileSize <= 0)
        return 0;
    return static_cast<double>(
        RoundHalfEven(PercentOf(PercentageOf(chapterDurationMs, fileDurationMs), static_cast<double>(fileSize))));
}

// ---- footer ---------------------------------------------------------------------------

TFooterTexts ClearFooter()
{
    return {};
}

TFooterTexts CalcFooter(const TFileListModel& Model, const TAppStrings& S)
{
    TFooterTexts f = ClearFooter();
    const int rows = Model.RowCount();
    if (rows == 0)
        return f;
    // The number column shows the row count and the check column the checked count; both are shown
    // even when nothing is checked.
    f[colNo] = GroupThousands(rows, kBlank);
    f[colActive] = GroupThousands(Model.GetNgCheckedCount(), kBlank);
    double size = 0, duration = 0, streamSize = 0, bitrateSum = 0;
    int bitrateCount = 0;
    // Only checked rows add to the size, duration, stream size and bitrate totals.
    for (int r = 0; r < rows; ++r) {
        if (!Model.IsChecked(r))
            continue;
        size += Model.Number(r, colSize);
        duration += Model.Number(r, colDuration);
        const double ss = Model.Number(r, colAudioStreamSize);
        // Zero cells mean unknown and are skipped, so the mean bitrate covers only rows that
        // report one. For example, 128, 192 and 0 give a mean of 160.00.
        if (ss > 0)
            streamSize += ss;
        const double br = Model.Number(r, colAudioBitrate);
        if (br > 0) {
            bitrateSum += br;
            ++bitrateCount;
        }
    }
    // A total appears only when above zero; otherwise its cell keeps the empty text from
    // ClearFooter.
    if (size > 0)
        f[colSize] = FileSizeToText(RoundHalfEven(size));
    if (duration > 0)
        f[colDuration] = MsToClockText(RoundHalfEven(duration), true);
    if (streamSize > 0)
        f[colAudioStreamSize] = FileSizeToText(RoundHalfEven(streamSize));
    if (bitrateCount > 0) {
        // The one number of the list shown in the user's notation.
        QString mean = QString::number(bitrateSum / bitrateCount, 'f', 2);
        // QString::number always writes '.', so it is swapped for the locale's decimal separator.
        mean.replace(QLatin1Char('.'), LocaleDecimalSeparator());
        f[colAudioBitrate] = S.Main.AverageShort + QStringLiteral("  ") + mean;
    }
    return f;
}

QString AnalysisProgressText(const TAppStrings& S, int done, int total)
{
    // Empty when nothing is being analysed or when done reaches total, so the progress text
    // disappears at the end. These counts are grouped with commas, not blanks.
    if (total <= 0 || done >= total)
        return {};
    const QChar comma = QLatin1Char(',');
    return ExpandLangText(S.Main.AnalysingFiles, GroupThousands(done, comma), GroupThousands(total, comma));
}

// ---- command availability -----------------------------------------------------------------

TListActionState ListActionAvailability(const TGridInfo& Info, int CheckedCount)
{
    TListActionState a;
    const bool rows = Info.RowCount > 0;
    a.actSaveFileList = rows;
    a.actClearFileList = rows;
    a.actInvertSelection = rows;
    a.actShowHideFileInfo = rows;
    a.actPlay = rows;
    // Convert, script export and remove need at least one checked row. Check all stays on while
    // some row is unchecked, and uncheck all while some row is checked.
    a.actConvert = CheckedCount > 0;
    a.actSaveBAT = CheckedCount > 0;
    a.actRemoveChecked = CheckedCount > 0;
    a.actCheckAll = rows && CheckedCount < Info.RowCount;
    a.actUncheckAll = rows && Info.UncheckedCount < Info.RowCount;
    // The selected-check actions need a selected row that is in the opposite state.
    a.actCheckSelected = Info.SelectedUncheckedCount > 0;
    a.actUncheckSelected = Info.SelectedCheckedCount > 0;
    a.actExploreDirectory = Info.SelectedCount > 0;
    return a;
}

QString ExploreDirectoryCaption(const TAppStrings& S, const QString& Directory)
{
    return ExpandLangText(S.Main.actExploreDirectory, Directory);
}

// ---- clicks ---------------------------------------------------------------------------------

QString FileToOpenAfterIconClick(const TFileListModel& Model, const TAppParams& Params, int Column, int Row)
{
    // Gives an empty name unless the click is on the icon column, the option is on and the row is
    // valid. A chapter row opens its file's path.
    if (Column != colIcon || !Params.OpenFileAfterIconClick || !Model.IsValidRowIndex(Row))
        return {};
    const QString f = Model.GetNgFullFileName(Row);
    // A missing path, or one that is not a regular file, gives an empty name.
    return QFileInfo(f).isFile() ? f : QString();
}

void RetranslateReadyStatus(TFileListModel& Model, const QString& OldReady, const QString& NewReady)
{
    // Only statuses equal to the old ready text change, so waiting and error statuses keep their
    // texts.
    if (OldReady == NewReady)
        return;
    for (int row = 0; row < Model.RowCount(); ++row)
        if (Model.Text(row, colStatus) == OldReady)
            Model.SetStatus(row, NewReady);
}

// ---- audio track selector ----------------------------------------------------------------

QStringList AudioTrackItems(const TVideoFileInfo& Info, const TAppStrings& S)
{
    const TMainModuleStrings& M = S.Main;
    QStringList items;
    // Item 0 is always the automatic entry, so audio stream i sits at index i + 1 and is labelled
    // i + 1.
    items << M.Auto + kBlank + M.FirstAudioTrack;
    const int n = FilledAudioSlots(Info);
    for (int i = 0; i < n; ++i) {
        const TAudioStreamInfo& A = Info.AudioStreams[i];
        // Only "(MP3)" is mapped to MP3 here; the MPEG Layer 3 rule of AudioCodecText does not
        // apply.
        const QString codec = A.Codec.contains(QLatin1String("(MP3)")) ? QStringLiteral("MP3") : A.Codec;
        const QString lang = A.Language.isEmpty() ? M.AudioLanguageUndefined : A.Language;
        QString item = QString::number(i + 1) + QStringLiteral(": ") + codec + QStringLiteral(" - ") +
                       QString::number(A.Bitrate) + QStringLiteral(" kbit/s - ") + M.AudioChannels + kBlank +
                       QString::number(A.Channels) + QStringLiteral(" - ") + M.AudioLanguage + kBlank + lang;
        // An unknown bitrate says nothing; its part goes.
        const qsizetype zero = item.indexOf(QLatin1String(" - 0 kbit/s"));
        // For example, "1: AAC - 0 kbit/s - …" becomes "1: AAC - …".
        if (zero >= 0)
            item.remove(zero, int(qstrlen(" - 0 kbit/s")));
        items << item;
    }
    return items;
}

int RestoredAudioTrackIndex(int rememberedIndex, int itemCount)
{
    // An index outside the items falls back to 0, the automatic entry. For example, a remembered 3
    // with 2 items gives 0.
    if (rememberedIndex < 0 || rememberedIndex >= itemCount)
        return 0;
    return rememberedIndex;
}

void UpdateAudioTrackChoice(TComboBoxState& Choice, const TVideoFileInfo& Info, const TAppStrings& S)
{
    // The old index is read before the items are replaced, because the new list may be shorter.
    const int remembered = Choice.ItemIndex;
    Choice.Items = AudioTrackItems(Info, S);
    Choice.ItemIndex = RestoredAudioTrackIndex(remembered, Choice.Count());
}

void TAudioTrackChoices::Remember(const QString& file, TAudioTrackChoice choice)
{
    FByFile.insert(file, choice);
}

TAudioTrackChoice TAudioTrackChoices::ChoiceFor(const QString& file, TAudioTrackChoice carried, int itemCount) const
{
    // A file with no remembered choice takes the carried one, and its track index is clamped to
    // the new item count either way.
    TAudioTrackChoice choice = FByFile.value(file, carried);
    choice.AudioTrack = RestoredAudioTrackIndex(choice.AudioTrack, itemCount);
    return choice;
}

void TAudioTrackChoices::KeepOnly(const std::function<bool(const QString&)>& listed)
{
    // Removes the choice of every path for which the predicate returns false.
    FByFile.removeIf([&listed](const auto& entry) { return !listed(entry.key()); });
}

} // namespace varnello
