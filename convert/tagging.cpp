/*
 * Turns the metadata panel's fields and settings into tag records and writes them into converted
 * files. BuildCustomTagRec fills a TTagRec from the fields, the list row and the settings. AddTag
 * writes that record in the tag kinds the output's extension calls for. TagConvertedFile applies
 * the metadata mode: copy, strip, or copy and then add custom tags. The clipboard functions move
 * the eight panel fields to and from a TTagClipboard.
 */
#include "convert/tagging.h"

#include "core/identity.h"
#include "settings/settingsfile.h"
#include "support/textutil.h"

#include <QFileInfo>

namespace varnello {

namespace {

// The program's product page, named in the "encoded by" tag.
const QString kProductPageUrl = QStringLiteral("https://varnello.example.org/products/varnello/");

// Takes the suffix after the last dot of the name alone, so a dot in a folder name never counts;
// empty when the name has no dot.
QString UpperExt(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? UpperTrim(name.mid(dot)) : QString();
}

// The second write runs even when the first fails; true only when both succeed.
bool WriteBoth(const QString& file, const TTagRec& rec, TTagType first, TTagType second)
{
    const bool a = WriteTags(file, rec, first);
    const bool b = WriteTags(file, rec, second);
    return a && b;
}

} // namespace

QString EncodedByText()
{
    return kAppTitle + QStringLiteral(" - ") + kProductPageUrl;
}

TTagRec BuildCustomTagRec(const QString& SrcFile, const TListRowInfo* row, const TAddTagContext& tc)
{
    TTagRec rec;
    const bool validRow = row && row->IsValid();
    const bool chapterRow = validRow && row->IsChapterRow;
    const TTagFields& f = tc.Fields;

    rec.Artist = f.Artist;
    rec.Album = f.Album;
    rec.Title = f.Title;
    // Only the first placeholder is replaced, by the source name without folder or last suffix:
    // "<FILE_NAME> (live)" with "/m/a.b.flac" gives "a.b (live)".
    const qsizetype at = rec.Title.indexOf(kFileNameTagPlaceholder);
    if (at >= 0)
        rec.Title.replace(at, kFileNameTagPlaceholder.size(), QFileInfo(SrcFile).completeBaseName());
    // A chapter row's title is used only when the panel title, after substitution, is empty.
    if (chapterRow && rec.Title.isEmpty())
        rec.Title = row->ChapterTitle;
    rec.Genre = f.Genre;
    rec.Year = f.Year;
    rec.Comment = f.Comment;
    rec.TrackNo = f.TrackNo;
    rec.TrackCount = f.TrackCount;

    // Auto numbering overrides the panel. A chapter row gets its chapter number and no count. Any
    // other valid row gets its 1-based position and the row count, e.g. RowIndex 2 of RowCount 10
    // gives "3" of "10". A count of zero or less gives an empty count. With no valid row, both
    // values are cleared.
    if (tc.Settings.chTagAutoNumbering) {
        if (validRow) {
            const qint64 trackNo = chapterRow ? row->ChapterNo : row->RowIndex + 1;
            const qint64 count = chapterRow ? 0 : row->RowCount;
            rec.TrackNo = QString::number(trackNo);
            rec.TrackCount = count > 0 ? QString::number(count) : QString();
        } else {
            rec.TrackNo.clear();
            rec.TrackCount.clear();
        }
    }

    if (tc.Settings.chTagAddEncoderInfo) {
        rec.EncodedBy = EncodedByText();
        rec.EncoderSettings = tc.ParamsAudio;
    }
    return rec;
}

bool AddTag(const QString& SrcFile, const QString& Mp3File, const TListRowInfo* row, const TAddTagContext& tc)
{
    const TTagRec rec = BuildCustomTagRec(SrcFile, row, tc);
    const QString ext = UpperExt(Mp3File);
    // Any MP3TagsToWrite other than mttwID3v2 or mttwBoth writes ID3v1 only.
    if (ext == QLatin1String(".MP3")) {
        switch (tc.MP3TagsToWrite) {
        case mttwID3v2:
            return WriteTags(Mp3File, rec, ttID3v2);
        case mttwBoth:
            return WriteBoth(Mp3File, rec, ttID3v1, ttID3v2);
        default:
            return WriteTags(Mp3File, rec, ttID3v1);
        }
    }
    // Any AACTagsToWrite other than attwAPE or atteBoth writes ID3v2 only.
    if (ext == QLatin1String(".AAC") || ext == QLatin1String(".M4A")) {
        bool written = false;
        switch (tc.AACTagsToWrite) {
        case attwAPE:
            written = WriteTags(Mp3File, rec, ttAPEv2);
            break;
        case atteBoth:
            written = WriteBoth(Mp3File, rec, ttAPEv2, ttID3v2);
            break;
        default:
            written = WriteTags(Mp3File, rec, ttID3v2);
            break;
        }
        // An MP4 container carries neither APEv2 nor ID3v2: the custom fields
        // then go into its own atoms instead of being lost.
        return written || WriteTags(Mp3File, rec, ttAutomatic);
    }
    return WriteTags(Mp3File, rec, ttAutomatic);
}

void TagConvertedFile(const QString& input, const QString& output, const TListRowInfo* row, const TAddTagContext& tc)
{
    switch (tc.Settings.cbTagSettings.ItemIndex) {
    case tmCopy:
        CopyTags(input, output, ttAutomatic);
        break;
    case tmNone:
        RemoveTags(output, ttAutomatic);
        break;
    case tmAddCustom: {
        // The MP3 tag choice is about MP3 files; any other container gets
        // its own kind (Vorbis comments, MP4 atoms) from the automatic choice.
        const bool mp3 = UpperExt(output) == QLatin1String(".MP3");
        // Item 1 keeps ID3v2 only and item 2 ID3v1 only. Any other item, or a non-MP3 output,
        // copies with the automatic kind and removes nothing.
        const int mp3Item = mp3 ? tc.Settings.cbMP3TagsToWrite.ItemIndex : 0;
        const TTagType kind = mp3Item == 1 ? ttID3v2 : (mp3Item == 2 ? ttID3v1 : ttAutomatic);
        // The copy comes first so that AddTag's custom values land over the copied ones. The
        // removal comes last because AddTag may have written both ID3 versions.
        CopyTags(input, output, kind);
        AddTag(input, output, row, tc);
        if (mp3Item == 1)
            RemoveTags(output, ttID3v1);
        else if (mp3Item == 2)
            RemoveTags(output, ttID3v2);
        break;
    }
    default:
        break;
    }
}

bool AddCoverPicture(const QString& file, const QByteArray& jpeg)
{
    // Without picture data nothing is written and the result is false.
    if (jpeg.isEmpty())
        return false;
    TTagRec rec;
    // Each text field is set to TagCopyMarker, so the record carries only the picture as new
    // content.
    for (QString* field : {&rec.Artist, &rec.Album, &rec.Title, &rec.Genre, &rec.Year, &rec.Comment, &rec.TrackNo,
                           &rec.TrackCount, &rec.EncodedBy, &rec.EncoderSettings})
        *field = TagCopyMarker;
    rec.CoverJpg = jpeg;
    return WriteTags(file, rec, ttAutomatic);
}

void TagCopy(TTagClipboard& clip, const TTagFields& fields)
{
    ClearTagRec(clip.Rec);
    clip.Rec.Artist = fields.Artist;
    clip.Rec.Album = fields.Album;
    clip.Rec.Title = fields.Title;
    clip.Rec.Genre = fields.Genre;
    clip.Rec.Year = fields.Year;
    clip.Rec.Comment = fields.Comment;
    clip.Rec.TrackNo = fields.TrackNo;
    clip.Rec.TrackCount = fields.TrackCount;
    clip.Filled = true;
}

void TagPaste(const TTagClipboard& clip, TTagFields& fields)
{
    // A paste before any TagCopy leaves the fields untouched.
    if (!clip.Filled)
        return;
    fields.Artist = clip.Rec.Artist;
    fields.Album = clip.Rec.Album;
    fields.Title = clip.Rec.Title;
    fields.Genre = clip.Rec.Genre;
    fields.Year = clip.Rec.Year;
    fields.Comment = clip.Rec.Comment;
    fields.TrackNo = clip.Rec.TrackNo;
    fields.TrackCount = clip.Rec.TrackCount;
}

void TagClear(TTagFields& fields)
{
    fields = TTagFields{};
}

void TagFileNameButton(TTagFields& fields)
{
    // The whole title becomes the placeholder; BuildCustomTagRec later swaps in each source file's
    // name.
    fields.Title = kFileNameTagPlaceholder;
}

} // namespace varnello
