// The tag operations over TagLib. This is the only place that knows TagLib:
// it maps the ten generic fields onto every tag kind the library offers and
// keeps the writes safe. TagLib rewrites files in place, so a save that fails
// half-way (full disk, I/O error) could leave a damaged file; every write
// therefore edits a private copy beside the file and renames it over the
// original only after TagLib reported success.
#include "media/tags.h"

#include "support/fileutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryFile>

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/apeitem.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/asfpicture.h>
#include <taglib/asftag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4coverart.h>
#include <taglib/mp4file.h>
#include <taglib/mp4item.h>
#include <taglib/mp4tag.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tiostream.h>
#include <taglib/trueaudiofile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace varnello {

void ClearTagRec(TTagRec& Rec)
{
    Rec = TTagRec{};
}

namespace {

using TagLib::ByteVector;
using TagLib::String;
using TagLib::StringList;

// ---- the tag object: the ten generic fields and the pictures ---------------

enum Field { fArtist, fAlbum, fTitle, fGenre, fYear, fComment, fTrackNo, fTrackCount, fEncodedBy, fSettings, kFields };

struct Picture {
    QByteArray data;
    QString mime;
    int type = 3; // ID3v2 picture type; 3 is the front cover
    QString description;
};

struct TagSet {
    std::array<QString, kFields> values;
    QList<Picture> pictures;
};

// Fills what the richer kinds left empty.
void Merge(TagSet& into, const TagSet& part)
{
    for (int i = 0; i < kFields; ++i)
        if (into.values[i].isEmpty())
            into.values[i] = part.values[i];
    if (into.pictures.isEmpty())
        into.pictures = part.pictures;
}

String ToT(const QString& s)
{
    return String(s.toStdString(), String::UTF8);
}
QString FromT(const String& s)
{
    return QString::fromStdString(s.to8Bit(true));
}
ByteVector ToBV(const QByteArray& b)
{
    return ByteVector(b.constData(), static_cast<unsigned int>(b.size()));
}
QByteArray FromBV(const ByteVector& v)
{
    return QByteArray(v.data(), static_cast<qsizetype>(v.size()));
}
QString Joined(const StringList& l)
{
    return FromT(l.toString(" / "));
}

QString SniffMime(const QByteArray& d)
{
    if (d.startsWith("\xFF\xD8"))
        return "image/jpeg";
    if (d.startsWith("\x89PNG"))
        return "image/png";
    if (d.startsWith("GIF8"))
        return "image/gif";
    if (d.startsWith("BM"))
        return "image/bmp";
    return {};
}

// "n/m" as the ID3v2, APE and INFO track fields hold it.
void SplitTrack(const QString text, TagSet& s) // by value: text may be a field of s
{
    const int slash = text.indexOf('/');
    s.values[fTrackNo] = (slash < 0 ? text : text.left(slash)).trimmed();
    if (slash >= 0)
        s.values[fTrackCount] = text.mid(slash + 1).trimmed();
}

QString JoinTrack(const TagSet& s)
{
    if (s.values[fTrackCount].isEmpty())
        return s.values[fTrackNo];
    return s.values[fTrackNo] + "/" + s.values[fTrackCount];
}

// The leading number of a text ("2024-05-01" -> 2024), 0 when there is none.
unsigned int LeadingNumber(const QString& text)
{
    QString digits;
    for (QChar c : text.trimmed()) {
        if (!c.isDigit() || digits.size() >= 9)
            break;
        digits += c;
    }
    return digits.toUInt();
}

// RIFF INFO text has no declared encoding; ffmpeg writes UTF-8, older tools
// an 8-bit code page. Read UTF-8 when it is valid, Latin-1 otherwise.
class InfoTextHandler : public TagLib::RIFF::Info::StringHandler {
public:
    String parse(const ByteVector& data) const override
    {
        ByteVector text = data;
        while (!text.isEmpty() && text[text.size() - 1] == '\0')
            text.resize(text.size() - 1);
        const String utf8(text, String::UTF8);
        const ByteVector back = utf8.data(String::UTF8);
        return back == text ? utf8 : String(text, String::Latin1);
    }
    ByteVector render(const String& s) const override { return s.data(String::UTF8); }
};

void InstallHandlers()
{
    static InfoTextHandler infoHandler;
    static const bool done = [] {
        TagLib::RIFF::Info::Tag::setStringHandler(&infoHandler);
        return true;
    }();
    (void)done;
}

// ---- opening a file --------------------------------------------------------

// TagLib's own file stream ignores failed writes, so a save that ran out of
// space would still report success. This stream works on a plain descriptor,
// moves data in place chunk by chunk and remembers any failed read or write.
class CheckedStream : public TagLib::IOStream {
public:
    CheckedStream(const QString& path, bool readOnly) : name_(QFile::encodeName(path)), readOnly_(readOnly)
    {
        fd_ = ::open(name_.constData(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    }
    ~CheckedStream() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    CheckedStream(const CheckedStream&) = delete;
    CheckedStream& operator=(const CheckedStream&) = delete;

    bool failed() const { return failed_; }
    bool sync() { return fd_ >= 0 && ::fsync(fd_) == 0; }

    TagLib::FileName name() const override { return name_.constData(); }
    bool readOnly() const override { return readOnly_; }
    bool isOpen() const override { return fd_ >= 0; }
    long tell() const override { return pos_; }

    long length() override
    {
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
            failed_ = true;
            return 0;
        }
        return long(st.st_size);
    }

    void seek(long offset, Position p = Beginning) override
    {
        const long base = p == Beginning ? 0 : p == Current ? pos_ : length();
        if (base + offset >= 0)
            pos_ = base + offset;
    }

    ByteVector readBlock(unsigned long count) override
    {
        const long size = length();
        if (!isOpen() || count == 0 || pos_ >= size)
            return ByteVector();
        count = std::min<unsigned long>(count, static_cast<unsigned long>(size - pos_));
        ByteVector block(static_cast<unsigned int>(count));
        const long got = readAt(pos_, block.data(), long(count));
        block.resize(static_cast<unsigned int>(got));
        pos_ += got;
        return block;
    }

    void writeBlock(const ByteVector& data) override
    {
        if (writeAt(pos_, data.data(), long(data.size())))
            pos_ += long(data.size());
    }

    void insert(const ByteVector& data, unsigned long start, unsigned long replace) override
    {
        const long size = length();
        const long delta = long(data.size()) - long(replace);
        if (delta != 0)
            moveTail(long(start + replace), size, delta);
        if (delta < 0)
            truncate(size + delta);
        pos_ = long(start);
        writeBlock(data);
    }

    void removeBlock(unsigned long start, unsigned long count) override
    {
        const long size = length();
        moveTail(long(start + count), size, -long(count));
        truncate(size - long(count));
    }

    void truncate(long newLength) override
    {
        if (readOnly_ || fd_ < 0 || ::ftruncate(fd_, newLength) != 0)
            failed_ = true;
    }

private:
    long readAt(long offset, char* into, long count)
    {
        long done = 0;
        while (done < count) {
            const ssize_t n = ::pread(fd_, into + done, size_t(count - done), offset + done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                failed_ = true;
            if (n <= 0)
                break;
            done += n;
        }
        return done;
    }

    bool writeAt(long offset, const char* from, long count)
    {
        if (readOnly_ || fd_ < 0) {
            failed_ = true;
            return false;
        }
        long done = 0;
        while (done < count) {
            const ssize_t n = ::pwrite(fd_, from + done, size_t(count - done), offset + done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                failed_ = true;
                return false;
            }
            done += n;
        }
        return true;
    }

    // Moves the bytes [from, end) by delta: towards the end starting with the
    // last chunk, towards the start beginning with the first, so nothing is
    // overwritten before it has been moved.
    void moveTail(long from, long end, long delta)
    {
        constexpr long kChunk = 1 << 16;
        std::vector<char> buffer(kChunk);
        if (delta > 0) {
            for (long pos = end; pos > from && !failed_;) {
                const long n = std::min(kChunk, pos - from);
                pos -= n;
                if (readAt(pos, buffer.data(), n) != n || !writeAt(pos + delta, buffer.data(), n))
                    failed_ = true;
            }
        } else if (delta < 0) {
            for (long pos = from; pos < end && !failed_; pos += kChunk) {
                const long n = std::min(kChunk, end - pos);
                if (readAt(pos, buffer.data(), n) != n || !writeAt(pos + delta, buffer.data(), n))
                    failed_ = true;
            }
        }
    }

    QByteArray name_;
    bool readOnly_;
    int fd_ = -1;
    long pos_ = 0;
    bool failed_ = false;
};

class OpenFile {
public:
    OpenFile(const QString& path, bool readOnly)
    {
        InstallHandlers();
        stream_ = std::make_unique<CheckedStream>(path, readOnly);
        if (!stream_->isOpen())
            return;
        ref_ = std::make_unique<TagLib::FileRef>(stream_.get(), false);
        // Raw AAC (ADTS) is read by TagLib's MPEG file, but FileRef does not
        // pick it by its extension. Copied AAC streams end up in such files.
        if (ref_->isNull() && QFileInfo(path).suffix().compare("aac", Qt::CaseInsensitive) == 0)
            ref_ = std::make_unique<TagLib::FileRef>(
                new TagLib::MPEG::File(stream_.get(), TagLib::ID3v2::FrameFactory::instance(), false));
    }
    TagLib::File* file() const
    {
        if (!ref_ || ref_->isNull() || !ref_->file()->isValid())
            return nullptr;
        return ref_->file();
    }
    // Closes the file; true when every read and write went through and the
    // data reached the disk.
    bool finish()
    {
        ref_.reset();
        return !stream_->failed() && stream_->sync();
    }

private:
    std::unique_ptr<CheckedStream> stream_; // declared first: outlives the file that reads it
    std::unique_ptr<TagLib::FileRef> ref_;
};

template <class T> T* As(TagLib::File* f)
{
    return dynamic_cast<T*>(f);
}

bool IsXiphFlac(TagLib::File* f)
{
    return As<TagLib::FLAC::File>(f) || As<TagLib::Ogg::FLAC::File>(f);
}
bool IsXiphOgg(TagLib::File* f)
{
    return As<TagLib::Ogg::Vorbis::File>(f) || As<TagLib::Ogg::Opus::File>(f) || As<TagLib::Ogg::Speex::File>(f);
}
bool IsApeFamily(TagLib::File* f)
{
    return As<TagLib::APE::File>(f) || As<TagLib::MPC::File>(f) || As<TagLib::WavPack::File>(f);
}

// Kinds a file can carry, the richest first: the order in which they are read.
QList<TTagType> CarriedKinds(TagLib::File* f)
{
    if (As<TagLib::MPEG::File>(f))
        return {ttID3v2, ttAPEv2, ttID3v1};
    if (As<TagLib::RIFF::WAV::File>(f))
        return {ttID3v2, ttWAV};
    if (As<TagLib::RIFF::AIFF::File>(f))
        return {ttID3v2};
    if (IsXiphFlac(f))
        return {ttFlac};
    if (IsXiphOgg(f))
        return {ttOpusVorbis};
    if (As<TagLib::MP4::File>(f))
        return {ttMP4};
    if (As<TagLib::ASF::File>(f))
        return {ttWMA};
    if (IsApeFamily(f))
        return {ttAPEv2, ttID3v1};
    if (As<TagLib::TrueAudio::File>(f))
        return {ttID3v2, ttID3v1};
    return {};
}

// What ttAutomatic writes: the format's usual tags, and a secondary kind only
// when the file already carries one (so it does not go stale).
QList<TTagType> AutomaticKinds(TagLib::File* f)
{
    if (auto* m = As<TagLib::MPEG::File>(f))
        return m->hasAPETag() ? QList<TTagType>{ttID3v2, ttID3v1, ttAPEv2} : QList<TTagType>{ttID3v2, ttID3v1};
    if (As<TagLib::RIFF::WAV::File>(f))
        return {ttWAV, ttID3v2};
    if (auto* a = As<TagLib::APE::File>(f))
        return a->hasID3v1Tag() ? QList<TTagType>{ttAPEv2, ttID3v1} : QList<TTagType>{ttAPEv2};
    if (auto* a = As<TagLib::MPC::File>(f))
        return a->hasID3v1Tag() ? QList<TTagType>{ttAPEv2, ttID3v1} : QList<TTagType>{ttAPEv2};
    if (auto* a = As<TagLib::WavPack::File>(f))
        return a->hasID3v1Tag() ? QList<TTagType>{ttAPEv2, ttID3v1} : QList<TTagType>{ttAPEv2};
    if (auto* t = As<TagLib::TrueAudio::File>(f))
        return t->hasID3v1Tag() ? QList<TTagType>{ttID3v2, ttID3v1} : QList<TTagType>{ttID3v2};
    return CarriedKinds(f);
}

// ---- access to the tag of one kind (nullptr: the file has none / cannot) ---

TagLib::ID3v2::Tag* Id3v2Of(TagLib::File* f, bool create)
{
    if (auto* m = As<TagLib::MPEG::File>(f))
        return m->ID3v2Tag(create);
    if (auto* w = As<TagLib::RIFF::WAV::File>(f))
        return (create || w->hasID3v2Tag()) ? w->ID3v2Tag() : nullptr;
    if (auto* a = As<TagLib::RIFF::AIFF::File>(f))
        return (create || a->hasID3v2Tag()) ? a->tag() : nullptr;
    if (auto* t = As<TagLib::TrueAudio::File>(f))
        return t->ID3v2Tag(create);
    return nullptr;
}

TagLib::ID3v1::Tag* Id3v1Of(TagLib::File* f, bool create)
{
    if (auto* m = As<TagLib::MPEG::File>(f))
        return m->ID3v1Tag(create);
    if (auto* a = As<TagLib::APE::File>(f))
        return a->ID3v1Tag(create);
    if (auto* a = As<TagLib::MPC::File>(f))
        return a->ID3v1Tag(create);
    if (auto* a = As<TagLib::WavPack::File>(f))
        return a->ID3v1Tag(create);
    if (auto* t = As<TagLib::TrueAudio::File>(f))
        return t->ID3v1Tag(create);
    return nullptr;
}

TagLib::APE::Tag* ApeOf(TagLib::File* f, bool create)
{
    if (auto* m = As<TagLib::MPEG::File>(f))
        return m->APETag(create);
    if (auto* a = As<TagLib::APE::File>(f))
        return a->APETag(create);
    if (auto* a = As<TagLib::MPC::File>(f))
        return a->APETag(create);
    if (auto* a = As<TagLib::WavPack::File>(f))
        return a->APETag(create);
    return nullptr;
}

TagLib::Ogg::XiphComment* XiphOf(TagLib::File* f, TTagType kind, bool create)
{
    if (kind == ttFlac) {
        if (auto* fl = As<TagLib::FLAC::File>(f))
            return fl->xiphComment(create);
        if (auto* of = As<TagLib::Ogg::FLAC::File>(f))
            return of->tag();
    }
    if (kind == ttOpusVorbis) {
        if (auto* v = As<TagLib::Ogg::Vorbis::File>(f))
            return v->tag();
        if (auto* o = As<TagLib::Ogg::Opus::File>(f))
            return o->tag();
        if (auto* s = As<TagLib::Ogg::Speex::File>(f))
            return s->tag();
    }
    return nullptr;
}

// ---- ID3v2 -----------------------------------------------------------------

QString Id3Text(TagLib::ID3v2::Tag* t, const char* id)
{
    const auto& frames = t->frameList(id);
    if (frames.isEmpty())
        return {};
    if (auto* tf = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frames.front()))
        return Joined(tf->fieldList());
    return FromT(frames.front()->toString());
}

void SetId3Text(TagLib::ID3v2::Tag* t, const char* id, const QString& value)
{
    t->removeFrames(id);
    if (value.isEmpty())
        return;
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, String::UTF8);
    frame->setText(ToT(value));
    t->addFrame(frame);
}

// The TXXX frames that hold a comment under the description "comment".
QList<TagLib::ID3v2::UserTextIdentificationFrame*> UserCommentFrames(TagLib::ID3v2::Tag* t)
{
    QList<TagLib::ID3v2::UserTextIdentificationFrame*> found;
    for (auto* frame : t->frameList("TXXX")) {
        auto* user = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
        if (user && user->description().upper() == "COMMENT")
            found.append(user);
    }
    return found;
}

String UserComment(TagLib::ID3v2::Tag* t)
{
    const auto frames = UserCommentFrames(t);
    if (frames.isEmpty() || frames.front()->fieldList().size() < 2)
        return String();
    return frames.front()->fieldList()[1];
}

void ReadId3v2(TagLib::ID3v2::Tag* t, TagSet& s)
{
    s.values[fArtist] = Id3Text(t, "TPE1");
    s.values[fAlbum] = Id3Text(t, "TALB");
    s.values[fTitle] = Id3Text(t, "TIT2");
    s.values[fGenre] = FromT(t->genre()); // resolves "(17)"-style references
    s.values[fYear] = Id3Text(t, "TDRC"); // TYER of ID3v2.3 is read as TDRC
    s.values[fComment] = FromT(t->comment());
    if (s.values[fComment].isEmpty()) // ffmpeg writes the comment as TXXX "comment"
        s.values[fComment] = FromT(UserComment(t));
    SplitTrack(Id3Text(t, "TRCK"), s);
    s.values[fEncodedBy] = Id3Text(t, "TENC");
    s.values[fSettings] = Id3Text(t, "TSSE");
    for (auto* frame : t->frameList("APIC")) {
        auto* pic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (!pic)
            continue;
        const QByteArray data = FromBV(pic->picture());
        QString mime = FromT(pic->mimeType());
        if (mime.isEmpty())
            mime = SniffMime(data);
        s.pictures.append({data, mime, int(pic->type()), FromT(pic->description())});
    }
}

void WriteId3v2(TagLib::ID3v2::Tag* t, const TagSet& s)
{
    SetId3Text(t, "TPE1", s.values[fArtist]);
    SetId3Text(t, "TALB", s.values[fAlbum]);
    SetId3Text(t, "TIT2", s.values[fTitle]);
    SetId3Text(t, "TCON", s.values[fGenre]);
    SetId3Text(t, "TDRC", s.values[fYear]);
    SetId3Text(t, "TRCK", JoinTrack(s));
    SetId3Text(t, "TENC", s.values[fEncodedBy]);
    SetId3Text(t, "TSSE", s.values[fSettings]);

    // The comment is the COMM frame without a description; described ones
    // (players' private data) stay.
    const auto& commList = t->frameList("COMM");
    const std::vector<TagLib::ID3v2::Frame*> comments(commList.begin(), commList.end());
    for (auto* frame : comments) {
        auto* c = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(frame);
        if (c && c->description().isEmpty())
            t->removeFrame(c);
    }
    for (auto* user : UserCommentFrames(t))
        t->removeFrame(user);
    if (!s.values[fComment].isEmpty()) {
        auto* c = new TagLib::ID3v2::CommentsFrame(String::UTF8);
        c->setLanguage("eng");
        c->setText(ToT(s.values[fComment]));
        t->addFrame(c);
    }

    t->removeFrames("APIC");
    for (const Picture& p : s.pictures) {
        auto* pic = new TagLib::ID3v2::AttachedPictureFrame;
        pic->setTextEncoding(String::UTF8);
        pic->setMimeType(ToT(p.mime));
        pic->setType(static_cast<TagLib::ID3v2::AttachedPictureFrame::Type>(p.type));
        pic->setDescription(ToT(p.description));
        pic->setPicture(ToBV(p.data));
        t->addFrame(pic);
    }
}

// ---- ID3v1: five texts, a year, a track number and a genre index -----------

void ReadId3v1(TagLib::ID3v1::Tag* t, TagSet& s)
{
    s.values[fArtist] = FromT(t->artist());
    s.values[fAlbum] = FromT(t->album());
    s.values[fTitle] = FromT(t->title());
    s.values[fGenre] = FromT(t->genre());
    s.values[fYear] = t->year() ? QString::number(t->year()) : QString();
    s.values[fComment] = FromT(t->comment());
    s.values[fTrackNo] = t->track() ? QString::number(t->track()) : QString();
}

void WriteId3v1(TagLib::ID3v1::Tag* t, const TagSet& s)
{
    t->setArtist(ToT(s.values[fArtist]));
    t->setAlbum(ToT(s.values[fAlbum]));
    t->setTitle(ToT(s.values[fTitle]));
    t->setGenre(ToT(s.values[fGenre])); // names outside the ID3v1 list become "none"
    t->setYear(LeadingNumber(s.values[fYear]));
    t->setComment(ToT(s.values[fComment]));
    t->setTrack(LeadingNumber(s.values[fTrackNo]) <= 255 ? LeadingNumber(s.values[fTrackNo]) : 0);
}

// ---- APEv2: items by key (keys are case-insensitive) ------------------------

// The first key is written; the others (as ffmpeg names them) are read too
// and cleared on writing so that no stale duplicate remains.
const QList<QList<const char*>> kApeKeys = {
    {"Artist"},
    {"Album"},
    {"Title"},
    {"Genre"},
    {"Year", "Date"},
    {"Comment"},
    {"Track"},
    {},
    {"EncodedBy", "Encoded_By", "Encoded By"},
    {"EncoderSettings"},
};

QString ApeText(TagLib::APE::Tag* t, const String& key)
{
    const auto& items = t->itemListMap();
    const auto it = items.find(key.upper());
    if (it == items.end() || it->second.type() != TagLib::APE::Item::Text)
        return {};
    return Joined(it->second.values());
}

void ReadApe(TagLib::APE::Tag* t, TagSet& s)
{
    for (int i = 0; i < kFields; ++i) {
        for (const char* key : kApeKeys[i]) {
            if (s.values[i].isEmpty())
                s.values[i] = ApeText(t, key);
        }
    }
    SplitTrack(s.values[fTrackNo], s);
    for (const auto& [key, item] : t->itemListMap()) {
        if (item.type() != TagLib::APE::Item::Binary || !key.startsWith("COVER ART"))
            continue;
        // The value is a file name or description, a zero byte, the image.
        const QByteArray raw = FromBV(item.binaryData());
        const int zero = raw.indexOf('\0');
        Picture p;
        p.description = zero > 0 ? QString::fromUtf8(raw.left(zero)) : QString();
        p.data = raw.mid(zero + 1);
        p.mime = SniffMime(p.data);
        p.type = key == "COVER ART (FRONT)" ? 3 : key == "COVER ART (BACK)" ? 4 : 0;
        s.pictures.append(p);
    }
}

void WriteApe(TagLib::APE::Tag* t, const TagSet& s)
{
    for (int i = 0; i < kFields; ++i) {
        if (i == fTrackCount)
            continue;
        const QString value = i == fTrackNo ? JoinTrack(s) : s.values[i];
        for (const char* key : kApeKeys[i])
            t->removeItem(key);
        if (!value.isEmpty())
            t->addValue(kApeKeys[i].front(), ToT(value), true);
    }
    QList<String> covers;
    for (const auto& [key, item] : t->itemListMap())
        if (key.startsWith("COVER ART"))
            covers.append(key);
    for (const String& key : covers)
        t->removeItem(key);
    for (const Picture& p : s.pictures) {
        const char* key = p.type == 3 ? "Cover Art (Front)" : p.type == 4 ? "Cover Art (Back)" : "Cover Art (Other)";
        const QByteArray raw = p.description.toUtf8() + QByteArray(1, '\0') + p.data;
        t->setItem(key, TagLib::APE::Item(key, ToBV(raw), true));
    }
}

// ---- Vorbis comments (FLAC, Ogg Vorbis, Opus, Speex) ------------------------

// The first key is written; the others are read too and cleared on writing.
const QList<QList<const char*>> kXiphKeys = {
    {"ARTIST"},
    {"ALBUM"},
    {"TITLE"},
    {"GENRE"},
    {"DATE", "YEAR"},
    {"COMMENT", "DESCRIPTION"},
    {"TRACKNUMBER"},
    {"TRACKTOTAL", "TOTALTRACKS"},
    {"ENCODEDBY", "ENCODED-BY", "ENCODED_BY"},
    {"ENCODING", "ENCODERSETTINGS"},
};

TagLib::List<TagLib::FLAC::Picture*> XiphPictures(TagLib::File* f, TagLib::Ogg::XiphComment* x)
{
    if (auto* fl = As<TagLib::FLAC::File>(f))
        return fl->pictureList(); // FLAC keeps pictures in blocks of its own
    return x->pictureList();
}

void ReadXiph(TagLib::File* f, TagLib::Ogg::XiphComment* x, TagSet& s)
{
    const auto& fields = x->fieldListMap();
    for (int i = 0; i < kFields; ++i) {
        for (const char* key : kXiphKeys[i]) {
            const auto it = fields.find(key);
            if (it != fields.end() && !it->second.isEmpty()) {
                s.values[i] = Joined(it->second);
                break;
            }
        }
    }
    if (s.values[fTrackNo].contains('/')) { // some taggers write "n/m" here
        TagSet split;
        SplitTrack(s.values[fTrackNo], split);
        s.values[fTrackNo] = split.values[fTrackNo];
        if (s.values[fTrackCount].isEmpty())
            s.values[fTrackCount] = split.values[fTrackCount];
    }
    for (auto* p : XiphPictures(f, x))
        s.pictures.append({FromBV(p->data()), FromT(p->mimeType()), int(p->type()), FromT(p->description())});
}

void WriteXiph(TagLib::File* f, TagLib::Ogg::XiphComment* x, const TagSet& s)
{
    for (int i = 0; i < kFields; ++i) {
        for (const char* key : kXiphKeys[i])
            x->removeFields(key);
        if (!s.values[i].isEmpty())
            x->addField(kXiphKeys[i].front(), ToT(s.values[i]), true);
    }
    auto* fl = As<TagLib::FLAC::File>(f);
    if (fl)
        fl->removePictures();
    else
        x->removeAllPictures();
    for (const Picture& p : s.pictures) {
        auto* pic = new TagLib::FLAC::Picture;
        pic->setType(static_cast<TagLib::FLAC::Picture::Type>(p.type));
        pic->setMimeType(ToT(p.mime));
        pic->setDescription(ToT(p.description));
        pic->setData(ToBV(p.data));
        if (fl)
            fl->addPicture(pic);
        else
            x->addPicture(pic);
    }
}

// ---- MP4 atoms --------------------------------------------------------------

const char* const kMp4Keys[kFields] = {"\251ART", "\251alb", "\251nam", "\251gen", "\251day",
                                       "\251cmt", "trkn",    "",        "\251enc", "\251too"};

void ReadMp4(TagLib::MP4::Tag* t, TagSet& s)
{
    for (int i = 0; i < kFields; ++i)
        if (i != fTrackNo && i != fTrackCount && t->contains(kMp4Keys[i]))
            s.values[i] = Joined(t->item(kMp4Keys[i]).toStringList());
    if (s.values[fGenre].isEmpty() && t->contains("gnre")) // numeric genre: ID3v1 index + 1
        s.values[fGenre] = FromT(TagLib::ID3v1::genre(t->item("gnre").toInt() - 1));
    if (t->contains("trkn")) {
        const auto pair = t->item("trkn").toIntPair();
        s.values[fTrackNo] = pair.first > 0 ? QString::number(pair.first) : QString();
        s.values[fTrackCount] = pair.second > 0 ? QString::number(pair.second) : QString();
    }
    if (t->contains("covr")) {
        for (const auto& art : t->item("covr").toCoverArtList()) {
            const QByteArray data = FromBV(art.data());
            const QString mime = art.format() == TagLib::MP4::CoverArt::JPEG  ? "image/jpeg"
                                 : art.format() == TagLib::MP4::CoverArt::PNG ? "image/png"
                                                                              : SniffMime(data);
            s.pictures.append({data, mime, 3, {}});
        }
    }
}

void WriteMp4(TagLib::MP4::Tag* t, const TagSet& s)
{
    for (int i = 0; i < kFields; ++i) {
        if (i == fTrackNo || i == fTrackCount)
            continue;
        if (s.values[i].isEmpty())
            t->removeItem(kMp4Keys[i]);
        else
            t->setItem(kMp4Keys[i], TagLib::MP4::Item(StringList(ToT(s.values[i]))));
    }
    t->removeItem("gnre");
    const int no = int(LeadingNumber(s.values[fTrackNo]));
    const int count = int(LeadingNumber(s.values[fTrackCount]));
    if (no == 0 && count == 0)
        t->removeItem("trkn");
    else
        t->setItem("trkn", TagLib::MP4::Item(no, count));
    TagLib::MP4::CoverArtList covers;
    for (const Picture& p : s.pictures) {
        const auto format = p.mime == "image/png"    ? TagLib::MP4::CoverArt::PNG
                            : p.mime == "image/gif"  ? TagLib::MP4::CoverArt::GIF
                            : p.mime == "image/bmp"  ? TagLib::MP4::CoverArt::BMP
                            : p.mime == "image/jpeg" ? TagLib::MP4::CoverArt::JPEG
                                                     : TagLib::MP4::CoverArt::Unknown;
        covers.append(TagLib::MP4::CoverArt(format, ToBV(p.data)));
    }
    if (covers.isEmpty())
        t->removeItem("covr");
    else
        t->setItem("covr", TagLib::MP4::Item(covers));
}

// ---- RIFF INFO list of WAV files (the ids ffmpeg reads and writes) ----------

const char* const kInfoIds[kFields] = {"IART", "IPRD", "INAM", "IGNR", "ICRD", "ICMT", "IPRT", "", "ITCH", "ISFT"};

void ReadInfo(TagLib::RIFF::Info::Tag* t, TagSet& s)
{
    for (int i = 0; i < kFields; ++i)
        if (i != fTrackNo && i != fTrackCount)
            s.values[i] = FromT(t->fieldText(kInfoIds[i]));
    QString track = FromT(t->fieldText("IPRT"));
    if (track.isEmpty())
        track = FromT(t->fieldText("ITRK"));
    SplitTrack(track, s);
}

void WriteInfo(TagLib::RIFF::Info::Tag* t, const TagSet& s)
{
    for (int i = 0; i < kFields; ++i) {
        if (i == fTrackCount)
            continue;
        t->setFieldText(kInfoIds[i], ToT(i == fTrackNo ? JoinTrack(s) : s.values[i]));
    }
    t->removeField("ITRK");
}

// ---- ASF attributes (WMA) ---------------------------------------------------

// Attribute names; the first is written, the others (ffmpeg's names) are read
// too and cleared on writing. Artist, title and comment live in the content
// description as well, which is read first.
const QList<QList<const char*>> kAsfNames = {
    {"Author"},      {"WM/AlbumTitle"},  {"Title", "title"}, {"WM/Genre"},     {"WM/Year", "date"},
    {"Description"}, {"WM/TrackNumber"}, {"TotalTracks"},    {"WM/EncodedBy"}, {"WM/EncodingSettings"},
};

QString AsfText(TagLib::ASF::Tag* t, const char* name)
{
    const TagLib::ASF::AttributeList list = t->attribute(name);
    if (list.isEmpty())
        return {};
    const TagLib::ASF::Attribute& a = list.front();
    switch (a.type()) {
    case TagLib::ASF::Attribute::UnicodeType:
        return FromT(a.toString());
    case TagLib::ASF::Attribute::DWordType:
        return QString::number(a.toUInt());
    case TagLib::ASF::Attribute::QWordType:
        return QString::number(a.toULongLong());
    case TagLib::ASF::Attribute::WordType:
        return QString::number(a.toUShort());
    default:
        return {};
    }
}

void ReadAsf(TagLib::ASF::Tag* t, TagSet& s)
{
    s.values[fArtist] = FromT(t->artist());
    s.values[fTitle] = FromT(t->title());
    s.values[fComment] = FromT(t->comment());
    for (int i = 0; i < kFields; ++i) {
        for (const char* name : kAsfNames[i]) {
            if (s.values[i].isEmpty())
                s.values[i] = AsfText(t, name);
        }
    }
    SplitTrack(s.values[fTrackNo], s);
    for (const auto& a : t->attribute("WM/Picture")) {
        const TagLib::ASF::Picture p = a.toPicture();
        if (p.isValid())
            s.pictures.append({FromBV(p.picture()), FromT(p.mimeType()), int(p.type()), FromT(p.description())});
    }
}

void WriteAsf(TagLib::ASF::Tag* t, const TagSet& s)
{
    t->setArtist(ToT(s.values[fArtist]));
    t->setTitle(ToT(s.values[fTitle]));
    t->setComment(ToT(s.values[fComment]));
    for (int i = 0; i < kFields; ++i) {
        for (const char* name : kAsfNames[i])
            t->removeItem(name);
        const bool inDescription = i == fArtist || i == fTitle || i == fComment;
        if (!inDescription && !s.values[i].isEmpty())
            t->setAttribute(kAsfNames[i].front(), TagLib::ASF::Attribute(ToT(s.values[i])));
    }
    t->removeItem("WM/Picture");
    for (const Picture& p : s.pictures) {
        TagLib::ASF::Picture pic;
        pic.setType(static_cast<TagLib::ASF::Picture::Type>(p.type));
        pic.setMimeType(ToT(p.mime));
        pic.setDescription(ToT(p.description));
        pic.setPicture(ToBV(p.data));
        t->addAttribute("WM/Picture", TagLib::ASF::Attribute(pic));
    }
}

// ---- one kind: read, write, save, strip -------------------------------------

// Reads the file's tag of that kind; false when the file has none.
bool ReadKind(TagLib::File* f, TTagType kind, TagSet& s)
{
    switch (kind) {
    case ttID3v2:
        if (auto* t = Id3v2Of(f, false)) {
            ReadId3v2(t, s);
            return true;
        }
        return false;
    case ttID3v1:
        if (auto* t = Id3v1Of(f, false)) {
            ReadId3v1(t, s);
            return true;
        }
        return false;
    case ttAPEv2:
        if (auto* t = ApeOf(f, false)) {
            ReadApe(t, s);
            return true;
        }
        return false;
    case ttFlac:
    case ttOpusVorbis:
        if (auto* x = XiphOf(f, kind, false)) {
            ReadXiph(f, x, s);
            return true;
        }
        return false;
    case ttMP4:
        if (auto* m = As<TagLib::MP4::File>(f); m && m->tag()) {
            ReadMp4(m->tag(), s);
            return true;
        }
        return false;
    case ttWAV:
        if (auto* w = As<TagLib::RIFF::WAV::File>(f); w && w->hasInfoTag()) {
            ReadInfo(w->InfoTag(), s);
            return true;
        }
        return false;
    case ttWMA:
        if (auto* a = As<TagLib::ASF::File>(f); a && a->tag()) {
            ReadAsf(a->tag(), s);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Puts the set into the file's tag of that kind (in memory); false when the
// file cannot carry that kind.
bool WriteKind(TagLib::File* f, TTagType kind, const TagSet& s)
{
    switch (kind) {
    case ttID3v2:
        if (auto* t = Id3v2Of(f, true)) {
            WriteId3v2(t, s);
            return true;
        }
        return false;
    case ttID3v1:
        if (auto* t = Id3v1Of(f, true)) {
            WriteId3v1(t, s);
            return true;
        }
        return false;
    case ttAPEv2:
        if (auto* t = ApeOf(f, true)) {
            WriteApe(t, s);
            return true;
        }
        return false;
    case ttFlac:
    case ttOpusVorbis:
        if (auto* x = XiphOf(f, kind, true)) {
            WriteXiph(f, x, s);
            return true;
        }
        return false;
    case ttMP4:
        if (auto* m = As<TagLib::MP4::File>(f); m && m->tag()) {
            WriteMp4(m->tag(), s);
            return true;
        }
        return false;
    case ttWAV:
        if (auto* w = As<TagLib::RIFF::WAV::File>(f)) {
            WriteInfo(w->InfoTag(), s);
            return true;
        }
        return false;
    case ttWMA:
        if (auto* a = As<TagLib::ASF::File>(f); a && a->tag()) {
            WriteAsf(a->tag(), s);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// An ID3v2.3 tag stays 2.3 when rewritten; new tags are 2.4.
TagLib::ID3v2::Version Id3v2VersionOf(TagLib::ID3v2::Tag* t)
{
    return t && t->header()->majorVersion() == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
}

// Writes the given kinds to disk, leaving the file's other kinds alone.
bool SaveKinds(TagLib::File* f, const QList<TTagType>& kinds, TagLib::ID3v2::Version id3Version)
{
    if (auto* m = As<TagLib::MPEG::File>(f)) {
        int mask = 0;
        for (TTagType k : kinds)
            mask |= k == ttID3v1   ? TagLib::MPEG::File::ID3v1
                    : k == ttID3v2 ? TagLib::MPEG::File::ID3v2
                    : k == ttAPEv2 ? TagLib::MPEG::File::APE
                                   : 0;
        return m->save(mask, TagLib::File::StripNone, id3Version, TagLib::File::DoNotDuplicate);
    }
    if (auto* w = As<TagLib::RIFF::WAV::File>(f)) {
        int mask = 0;
        for (TTagType k : kinds)
            mask |= k == ttID3v2 ? TagLib::RIFF::WAV::File::ID3v2 : k == ttWAV ? TagLib::RIFF::WAV::File::Info : 0;
        return w->save(static_cast<TagLib::RIFF::WAV::File::TagTypes>(mask), TagLib::File::StripNone, id3Version);
    }
    if (auto* a = As<TagLib::RIFF::AIFF::File>(f))
        return a->save(id3Version);
    return f->save();
}

// Removes the given kinds from the file on disk.
bool StripKinds(TagLib::File* f, const QList<TTagType>& kinds, bool everything)
{
    auto has = [&](TTagType k) { return kinds.contains(k); };
    if (auto* m = As<TagLib::MPEG::File>(f)) {
        const int mask = (has(ttID3v1) ? TagLib::MPEG::File::ID3v1 : 0) |
                         (has(ttID3v2) ? TagLib::MPEG::File::ID3v2 : 0) | (has(ttAPEv2) ? TagLib::MPEG::File::APE : 0);
        return m->strip(mask);
    }
    if (auto* w = As<TagLib::RIFF::WAV::File>(f)) {
        const int mask =
            (has(ttID3v2) ? TagLib::RIFF::WAV::File::ID3v2 : 0) | (has(ttWAV) ? TagLib::RIFF::WAV::File::Info : 0);
        w->strip(static_cast<TagLib::RIFF::WAV::File::TagTypes>(mask));
        return true;
    }
    if (auto* a = As<TagLib::RIFF::AIFF::File>(f)) {
        // Copy the pointers, not the list: the tag's own list owns its frames,
        // and a shared copy of it would delete them a second time.
        const auto& owned = a->tag()->frameList();
        const std::vector<TagLib::ID3v2::Frame*> frames(owned.begin(), owned.end());
        for (auto* frame : frames)
            a->tag()->removeFrame(frame);
        return a->save();
    }
    if (auto* fl = As<TagLib::FLAC::File>(f)) {
        // ID3 tags in a FLAC file are foreign; removing everything drops them too.
        fl->strip(everything ? int(TagLib::FLAC::File::AllTags) : int(TagLib::FLAC::File::XiphComment));
        fl->removePictures();
        return fl->save();
    }
    if (IsXiphFlac(f) || IsXiphOgg(f)) {
        auto* x = XiphOf(f, CarriedKinds(f).front(), false);
        if (x) {
            x->removeAllFields();
            x->removeAllPictures();
        }
        return f->save();
    }
    if (auto* m = As<TagLib::MP4::File>(f))
        return m->strip();
    if (auto* a = As<TagLib::ASF::File>(f)) {
        auto* t = a->tag();
        QList<String> names;
        for (const auto& entry : t->attributeListMap())
            names.append(entry.first);
        for (const String& name : names)
            t->removeItem(name);
        t->setTitle(String());
        t->setArtist(String());
        t->setComment(String());
        t->setCopyright(String());
        t->setRating(String());
        return a->save();
    }
    if (auto* a = As<TagLib::APE::File>(f)) {
        a->strip((has(ttAPEv2) ? TagLib::APE::File::APE : 0) | (has(ttID3v1) ? TagLib::APE::File::ID3v1 : 0));
        return a->save();
    }
    if (auto* a = As<TagLib::MPC::File>(f)) {
        a->strip((has(ttAPEv2) ? TagLib::MPC::File::APE : 0) | (has(ttID3v1) ? TagLib::MPC::File::ID3v1 : 0));
        return a->save();
    }
    if (auto* a = As<TagLib::WavPack::File>(f)) {
        a->strip((has(ttAPEv2) ? TagLib::WavPack::File::APE : 0) | (has(ttID3v1) ? TagLib::WavPack::File::ID3v1 : 0));
        return a->save();
    }
    if (auto* t = As<TagLib::TrueAudio::File>(f)) {
        t->strip((has(ttID3v2) ? TagLib::TrueAudio::File::ID3v2 : 0) |
                 (has(ttID3v1) ? TagLib::TrueAudio::File::ID3v1 : 0));
        return t->save();
    }
    return false;
}

// ---- file level ---------------------------------------------------------------

bool LoadTagSet(const QString& path, TagSet& set)
{
    if (!QFileInfo(path).isFile())
        return false;
    OpenFile open(path, true);
    TagLib::File* f = open.file();
    if (!f)
        return false;
    for (TTagType kind : CarriedKinds(f)) {
        TagSet part;
        if (ReadKind(f, kind, part))
            Merge(set, part);
    }
    return true;
}

bool IsWritableFile(const QString& path)
{
    // A file without any write permission counts as read-only even for the
    // superuser, whom access() would let through.
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    return ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0 &&
           ::access(name.constData(), W_OK) == 0;
}

bool CopyContents(const QString& from, QFile& to)
{
    QFile src(from);
    if (!src.open(QIODevice::ReadOnly))
        return false;
    QByteArray chunk;
    while (!(chunk = src.read(1 << 20)).isEmpty())
        if (to.write(chunk) != chunk.size())
            return false;
    return src.error() == QFileDevice::NoError && to.flush();
}

// Runs edit on a copy of the file (in the same folder, same extension so
// TagLib recognises the format) and puts the copy in the file's place only
// when edit succeeded. The file is never touched when anything fails.
bool EditSafely(const QString& path, const std::function<bool(TagLib::File*)>& edit)
{
    if (!IsWritableFile(path))
        return false;
    const QFileInfo info(QFileInfo(path).canonicalFilePath()); // a link's target is what gets tagged
    const QString target = info.absoluteFilePath();
    const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    QTemporaryFile copy(info.absolutePath() + "/.varnello-tags-XXXXXX" + suffix);
    if (!copy.open() || !CopyContents(target, copy))
        return false;
    const QString copyPath = copy.fileName();
    copy.close();

    bool ok = false;
    {
        OpenFile open(copyPath, false);
        TagLib::File* f = open.file();
        ok = f && !f->readOnly() && edit(f);
        ok = open.finish() && ok;
    }
    if (!ok)
        return false;
    // The copy takes the original's place, so it takes its mode and owner too.
    const QByteArray copyName = QFile::encodeName(copyPath);
    const QByteArray targetName = QFile::encodeName(target);
    struct stat st {};
    if (::stat(targetName.constData(), &st) != 0 || ::chmod(copyName.constData(), st.st_mode & 07777) != 0)
        return false;
    if (::chown(copyName.constData(), st.st_uid, st.st_gid) != 0) {
        // Only the superuser may give a file away; anyone else keeps their own.
    }
    if (::rename(copyName.constData(), targetName.constData()) != 0)
        return false;
    copy.setAutoRemove(false);
    return true;
}

bool SaveTagSet(const QString& path, const TagSet& set, TTagType tagType)
{
    if (tagType == ttNone)
        return false;
    return EditSafely(path, [&](TagLib::File* f) {
        const QList<TTagType> kinds = tagType == ttAutomatic ? AutomaticKinds(f) : QList<TTagType>{tagType};
        if (kinds.isEmpty())
            return false;
        const TagLib::ID3v2::Version version = Id3v2VersionOf(Id3v2Of(f, false));
        for (TTagType kind : kinds)
            if (!WriteKind(f, kind, set))
                return false;
        return SaveKinds(f, kinds, version);
    });
}

// The record's covers take the place of the front covers the file has, in
// whatever format those are: a player shows one front cover.
void AddCovers(TagSet& set, const TTagRec& rec)
{
    if (rec.CoverJpg.isEmpty() && rec.CoverPng.isEmpty())
        return;
    set.pictures.removeIf([](const Picture& p) { return p.type == 3; });
    if (!rec.CoverJpg.isEmpty())
        set.pictures.prepend({rec.CoverJpg, QStringLiteral("image/jpeg"), 3, {}});
    if (!rec.CoverPng.isEmpty())
        set.pictures.prepend({rec.CoverPng, QStringLiteral("image/png"), 3, {}});
}

} // namespace

void ReadTags(const QString& FileName, TTagRec& Rec)
{
    ClearTagRec(Rec);
    TagSet set;
    if (!LoadTagSet(FileName, set))
        return;
    Rec.Artist = set.values[fArtist];
    Rec.Album = set.values[fAlbum];
    Rec.Title = set.values[fTitle];
    Rec.Genre = set.values[fGenre];
    Rec.Year = set.values[fYear];
    Rec.Comment = set.values[fComment];
    Rec.TrackNo = set.values[fTrackNo];
    Rec.TrackCount = set.values[fTrackCount];
    Rec.EncodedBy = set.values[fEncodedBy];
    Rec.EncoderSettings = set.values[fSettings];
}

bool CopyTags(const QString& SrcFile, const QString& DstFile, TTagType TagType)
{
    // A source whose tags cannot be read copies nothing: saving an empty set
    // would wipe what the destination already carries.
    TagSet set;
    if (!QFileInfo(DstFile).isFile() || !LoadTagSet(SrcFile, set))
        return false;
    // What the source leaves empty keeps the destination's value: a converted
    // file holds what ffmpeg carried over from the same source, from places
    // TagLib does not read (a track's own tags, the streams of an Ogg film).
    TagSet kept;
    if (LoadTagSet(DstFile, kept))
        Merge(set, kept);
    return SaveTagSet(DstFile, set, TagType);
}

bool RemoveTags(const QString& FileName, TTagType TagType)
{
    const QFileInfo info(FileName);
    if (!info.isFile())
        return false;
    bool ok = false;
    if (TagType != ttNone) {
        ok = EditSafely(FileName, [&](TagLib::File* f) {
            const QList<TTagType> carried = CarriedKinds(f);
            if (TagType == ttAutomatic)
                return !carried.isEmpty() && StripKinds(f, carried, true);
            return carried.contains(TagType) && StripKinds(f, {TagType}, false);
        });
    }
    // Tag removal may leave an empty "<name>.tmp" behind; a non-empty one is
    // somebody's data and stays.
    const QString leftover = info.absolutePath() + "/" + info.completeBaseName() + ".tmp";
    if (QFileInfo(leftover).isFile() && GetFileSizeSafe(leftover) == 0)
        ForceDeleteFile(leftover);
    return ok;
}

bool WriteTags(const QString& FileName, const TTagRec& Rec, TTagType TagType)
{
    TagSet set;
    if (!LoadTagSet(FileName, set))
        return false;
    const std::array<const QString*, kFields> from = {
        &Rec.Artist,  &Rec.Album,   &Rec.Title,      &Rec.Genre,     &Rec.Year,
        &Rec.Comment, &Rec.TrackNo, &Rec.TrackCount, &Rec.EncodedBy, &Rec.EncoderSettings};
    for (int i = 0; i < kFields; ++i)
        if (*from[i] != TagCopyMarker)
            set.values[i] = *from[i];
    AddCovers(set, Rec);
    return SaveTagSet(FileName, set, TagType);
}

} // namespace varnello
