// Metadata tags of media files: the record the file list and the tagging of
// converted files share, and the four operations on a file's tags. The tag
// formats themselves are TagLib's business; it stays behind this interface
// (only tags_taglib.cpp includes its headers), so the rest of the program sees
// plain values and Boolean results, never a TagLib type or an exception.
#pragma once

#include <QByteArray>
#include <QString>

namespace varnello {

// The metadata of one file. Each text field has a generic name under which it
// travels between the tag kinds (noted beside it); every kind stores it in its
// own place (ID3v2 frame, APE item, Vorbis comment, MP4 atom, ...).
struct TTagRec {
    QString Artist;          // "ARTIST"
    QString Album;           // "ALBUM"
    QString Title;           // "TITLE"
    QString Genre;           // "GENRE"
    QString Year;            // "YEAR" (the recording date, may be a full date)
    QString Comment;         // "COMMENT"
    QString TrackNo;         // "TRACKNUMBER"
    QString TrackCount;      // "TOTALTRACKS"
    QString EncodedBy;       // "ENCODEDBY"
    QString EncoderSettings; // "SOFTWARESETTINGS"
    // Encoded pictures, empty when absent. ReadTags leaves them empty; when
    // WriteTags is given one it becomes the file's front cover of that type.
    QByteArray CoverJpg;
    QByteArray CoverPng;
};

// Empties the ten text fields and drops both pictures.
void ClearTagRec(TTagRec& Rec);

// A text field holding exactly this keeps the file's own value when written.
inline const QString TagCopyMarker = QStringLiteral("<@COPY>");

// Tag kinds. ttAutomatic means the kinds that suit the file's type (for MP3:
// ID3v1 and ID3v2, plus APEv2 when the file already has one; for WAV: the
// RIFF INFO list and ID3v2; otherwise the format's own tag). Removing with
// ttAutomatic removes every kind the file carries. ttNone names no kind.
enum TTagType {
    ttNone = 0,
    ttAutomatic = 1,
    ttAPEv2 = 2,
    ttFlac = 3, // Vorbis comment and pictures of a FLAC file
    ttID3v1 = 4,
    ttID3v2 = 5,
    ttMP4 = 6,        // iTunes-style atoms of MP4/M4A
    ttOpusVorbis = 7, // Vorbis comment of Ogg Vorbis, Opus and Speex
    ttWAV = 8,        // RIFF INFO list of a WAV file
    ttWMA = 9,        // ASF attributes
};

// Clears Rec, then fills its ten text fields from the file's tags (all kinds
// merged, the richest kind first). A missing or unreadable file leaves Rec
// cleared.
void ReadTags(const QString& FileName, TTagRec& Rec);

// Loads every tag of SrcFile (the ten fields and the pictures) and saves them
// into DstFile as TagType; a field (or the pictures) SrcFile does not have
// keeps DstFile's own. False when either file is missing, DstFile cannot be
// written or cannot carry that kind.
bool CopyTags(const QString& SrcFile, const QString& DstFile, TTagType TagType);

// Removes the file's tags of TagType (every kind for ttAutomatic), then deletes
// an empty leftover "<name>.tmp" beside the file. False when the file is
// missing, cannot be written or cannot carry that kind.
bool RemoveTags(const QString& FileName, TTagType TagType);

// Loads the file's tags, sets every field of Rec that is not exactly
// TagCopyMarker (an empty value removes the field) and saves them as TagType.
// False when the file is missing, cannot be written or cannot carry that kind.
bool WriteTags(const QString& FileName, const TTagRec& Rec, TTagType TagType);

// Every writing operation works on a copy beside the file and replaces the
// file only when TagLib saved the copy completely: a failure leaves the file
// exactly as it was.

} // namespace varnello
