// Metadata of converted files.
//
// After ffmpeg has written an output, Varnello sets its tags itself, as the
// main window's metadata panel says: copy the source's tags, write custom
// values (copying the source's first), or strip every tag; for MP3 outputs
// also which ID3 versions the file keeps. The tag formats are TagLib's
// business (media/tags.h); this module decides what goes where.
//
// The panel's eight text fields are a plain value record (TTagFields), like
// every other control state; the panel's check boxes and choices are
// TTagSettings of the settings file.
#pragma once

#include "convert/listrow.h"
#include "core/appparams.h"
#include "media/tags.h"

#include <QString>

namespace varnello {

struct TTagSettings;

// The metadata panel's text fields: edTagArtist, edTagAlbum, edTagTitle,
// cbTagGenres, edTagYear, meTagComment (its lines joined with line breaks),
// edTagTrackNo, edTagTrackNo2.
struct TTagFields {
    QString Artist;
    QString Album;
    QString Title;
    QString Genre;
    QString Year;
    QString Comment;
    QString TrackNo;
    QString TrackCount;
};

// The title placeholder that stands for the source file's name.
inline const QString kFileNameTagPlaceholder = QStringLiteral("<FILE_NAME>");

// The metadata modes (cbTagSettings items).
enum TTagMode : int { tmCopy = 0, tmAddCustom = 1, tmNone = 2 };

// What AddTag needs besides the files and the row.
struct TAddTagContext {
    const TTagSettings& Settings; // chTagAutoNumbering, chTagAddEncoderInfo
    const TTagFields& Fields;
    QString ParamsAudio; // the audio part of the current conversion (encoder info)
    TMP3TagsToWrite MP3TagsToWrite = mttwBoth;
    TAACTagsToWrite AACTagsToWrite = attwAPE;
};

// The "encoded by" text written with the encoder info.
QString EncodedByText();

// The custom record AddTag writes for SrcFile and row (null: no row).
TTagRec BuildCustomTagRec(const QString& SrcFile, const TListRowInfo* row, const TAddTagContext& tc);

// Builds the custom record and writes it into Mp3File in the tag kinds its
// extension calls for (MP3: by MP3TagsToWrite; AAC/M4A: by AACTagsToWrite;
// others: the automatic kinds). True when every write succeeded.
bool AddTag(const QString& SrcFile, const QString& Mp3File, const TListRowInfo* row, const TAddTagContext& tc);

// The tagging of one converted file by the metadata mode and the MP3 tag
// choice (cbMP3TagsToWrite). The batch driver calls it for the MP3 and extract
// formats only, never for WAV and never in script export. Results are not
// checked by the driver: a failed operation leaves the file as ffmpeg wrote it.
// Puts jpeg as the front cover of a converted file, keeping its other tags.
bool AddCoverPicture(const QString& file, const QByteArray& jpeg);

void TagConvertedFile(const QString& input, const QString& output, const TListRowInfo* row, const TAddTagContext& tc);

// The panel's tag clipboard (actTagCopy, actTagPaste, actTagClear,
// btnTagFileName) over the eight fields.
struct TTagClipboard {
    TTagRec Rec;
    bool Filled = false; // enables Paste
};

void TagCopy(TTagClipboard& clip, const TTagFields& fields);
void TagPaste(const TTagClipboard& clip, TTagFields& fields);
void TagClear(TTagFields& fields);
void TagFileNameButton(TTagFields& fields);

} // namespace varnello
