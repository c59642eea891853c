/*
 * Reads and writes audio tags and embedded pictures through TagLib, turning TTagRec's text fields
 * into property maps and back. Reading merges every tag kind of a file into one map (readProps),
 * keeping the track number and the track total as separate keys. Writing resolves the requested
 * TTagType to one Target tag, reshapes the map for it (writeProps), replaces its pictures and
 * saves only that tag. Opened serves reads and Writable serves changes; Writable routes the I/O
 * through TTagFileStream, so a stop ends the work and TTagRun keeps the first system error.
 * ApplyOutputTags drives one output file: it copies the input's tags, read on a worker with a time
 * limit, adds the panel's tags, or removes tags.
 */
#include "engine/Metadata.h"

#include "engine/framing/TopLevelUnits.h"

#include "engine/AppStrings.h"
#include "engine/AppTitle.h"
#include "engine/framing/TopLevelUnits.h"

#include "engine/ConRun.h"
#include "engine/MediaInfoAhead.h"
#include "engine/MediaTables.h"
#include "engine/TagFileStream.h"
#include "platform/StopSignals.h"

#include <QFile>
#include <QFileInfo>

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

namespace kelvara
{

namespace
{

// An ID3v1 genre number plus this offset gives the GenreNames index: genre 17 is entry 19, "Rock".
constexpr int FirstId3v1Genre = 2; // the table entry of ID3v1 genre 0

// There is no bounds check, so callers keep i below genreCount().
QString genreName(int i)
{
    const std::string_view name = GenreNames[static_cast<size_t>(i)];
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

constexpr int genreCount()
{
    return static_cast<int>(GenreNames.size());
}

// Our names of the ten fields and the property keys TagLib knows them by.
struct FieldKey {
    const char *name;
    const char *key;
    // A member pointer into TTagRec, so ReadTags and writeTags handle all ten fields with one loop
    // through rec.*field.
    QString TTagRec::*field;
};
// Only key reaches TagLib. readProps folds TOTALTRACKS into TRACKTOTAL, so the map that writes see
// uses DATE and TRACKTOTAL.
const FieldKey Fields[] = {
    {"ARTIST", "ARTIST", &TTagRec::Artist},
    {"ALBUM", "ALBUM", &TTagRec::Album},
    {"TITLE", "TITLE", &TTagRec::Title},
    {"YEAR", "DATE", &TTagRec::Year},
    {"TRACKNUMBER", "TRACKNUMBER", &TTagRec::TrackNo},
    {"TOTALTRACKS", "TRACKTOTAL", &TTagRec::TrackCount},
    {"GENRE", "GENRE", &TTagRec::Genre},
    {"COMMENT", "COMMENT", &TTagRec::Comment},
    {"ENCODEDBY", "ENCODEDBY", &TTagRec::EncodedBy},
    {"SOFTWARESETTINGS", "ENCODING", &TTagRec::EncoderSettings},
};

// The INFO fields that TagLib's property map of a WAV file leaves out.
const std::pair<const char *, const char *> InfoExtras[] = {{"ITCH", "ENCODEDBY"},
                                                            {"ISFT", "ENCODING"}};

// MP4 has no atom for the settings; iTunes-style free-form items carry such texts.
const char *const Mp4SettingsItem = "----:com.apple.iTunes:ENCODING";

TagLib::String ts(const QString &s)
{
    // Converted through UTF-8 so that text outside Latin-1 survives in both directions.
    return TagLib::String(s.toUtf8().constData(), TagLib::String::UTF8);
}

QString qs(const TagLib::String &s)
{
    return QString::fromUtf8(s.toCString(true));
}

TagLib::ByteVector bytes(const QByteArray &b)
{
    return TagLib::ByteVector(b.constData(), static_cast<unsigned int>(b.size()));
}

QByteArray qbytes(const TagLib::ByteVector &b)
{
    return QByteArray(b.data(), static_cast<qsizetype>(b.size()));
}

bool fileExists(const QString &path)
{
    const QFileInfo fi(path);
    // An empty path, a missing path and a directory all count as absent.
    return !path.isEmpty() && fi.exists() && fi.isFile();
}

// An opened file; TagLib picks the format from the extension, then from the content.
TagLib::File *audioFileOf(const TagLib::FileRef &ref)
{
    if (ref.isNull() || !ref.file()->isValid())
        return nullptr;
    // TagLib takes any file named .mp3 as MPEG; tags are written only into real audio.
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(ref.file()))
        return mpeg->firstFrameOffset() < 0 ? nullptr : mpeg;
    return ref.file();
}

// A file of more top-level units than any real one is not given to the tag library, which
// keeps an entry for each (FramingUnits.h): it has no tags to read.
struct Opened {
    // The false passed to FileRef skips reading the audio properties; only tags are needed here.
    explicit Opened(const QString &path)
        : crafted(TooManyTopLevelUnits(path)),
          ref(crafted ? TagLib::FileRef()
                      : TagLib::FileRef(QFile::encodeName(path).constData(), false))
    {
    }
    // Read through a stream that a stop ends.
    Opened(const QString &path, const TTagFileStream::TStopped &stopped)
        : crafted(TooManyTopLevelUnits(path)),
          stream(crafted ? nullptr : std::make_unique<TTagFileStream>(path, true, stopped)),
          ref(crafted ? TagLib::FileRef() : TagLib::FileRef(stream.get(), false))
    {
    }
    // A crafted file gives nullptr, so every caller treats it like a file TagLib cannot read.
    TagLib::File *file() const { return crafted ? nullptr : audioFileOf(ref); }
    bool crafted; // first: the others are made by it
    // Declared before ref, so it is built before the FileRef that reads through it and destroyed
    // after it.
    std::unique_ptr<TTagFileStream> stream;
    TagLib::FileRef ref;
};

// How one row's tag changes go: the first system error, and whether a stop was asked for.
struct TTagRun {
    // An errno-style number where 0 means no error. Each step sets it only while it is still 0, so
    // the first cause is the one kept.
    int error = 0;
    // May be empty; stopped() treats an empty function as "not stopped".
    TTagFileStream::TStopped stopped;
};

// A file opened for changing its tags: every read and write goes through a stream that keeps
// the first that failed, which the tag library itself would drop, and that a stop ends.
struct Writable {
    // The stream is declared before ref, so it exists when ref is built over it.
    Writable(const QString &path, const TTagRun *run)
        : stream(path, false, run ? run->stopped : TTagFileStream::TStopped()), ref(&stream, false)
    {
    }
    TagLib::File *file() const { return audioFileOf(ref); }
    // Closes the file; saved is what the change's save returned, nullopt where there was
    // nothing to write. Into run's error (when given and still 0) goes the system's error number
    // of a step that failed.
    bool Finish(std::optional<bool> saved, TTagRun *run)
    {
        // Dropping the FileRef first destroys TagLib's file object before the stream under it is
        // closed.
        ref = TagLib::FileRef();
        const int failed = stream.Close();
        if (run && run->error == 0)
            run->error = failed != 0 ? failed : saved.value_or(true) ? 0 : EIO;
        return saved.value_or(false) && failed == 0;
    }
    TTagFileStream stream;
    TagLib::FileRef ref;
};

// Where a tag kind lives in a given file.
enum class Target {
    // No tag of the requested kind fits this file; callers then close without writing and record
    // no error.
    None,
    MpegID3v2,
    MpegID3v1,
    MpegAPE,
    MP4,
    FlacXiph,
    OggXiph,
    ASF,
    WavInfo,
    WavID3v2,
    AiffID3v2,
    Generic, // any other format TagLib reads: its own tag
};

// Maps the dynamic file type and the requested kind to one tag. ttAutomatic picks each format's
// main tag, for example ID3v2 for MPEG and INFO for WAV, and any mismatch gives None: a WAV file
// asked for ttID3v1 gets None.
Target resolve(TagLib::File *f, TTagType kind)
{
    if (!f)
        return Target::None;
    if (dynamic_cast<TagLib::MPEG::File *>(f)) {
        switch (kind) {
        case ttAutomatic:
        case ttID3v2:
            return Target::MpegID3v2;
        case ttID3v1:
            return Target::MpegID3v1;
        case ttAPEv2:
            return Target::MpegAPE;
        default:
            return Target::None;
        }
    }
    if (dynamic_cast<TagLib::MP4::File *>(f))
        return kind == ttAutomatic || kind == ttMP4 ? Target::MP4 : Target::None;
    if (dynamic_cast<TagLib::FLAC::File *>(f))
        return kind == ttAutomatic || kind == ttFlac ? Target::FlacXiph : Target::None;
    // Only Ogg files whose tag is a XiphComment land here; other Ogg files fall through and become
    // Generic under ttAutomatic.
    if (dynamic_cast<TagLib::Ogg::File *>(f) && dynamic_cast<TagLib::Ogg::XiphComment *>(f->tag()))
        return kind == ttAutomatic || kind == ttOpusVorbis ? Target::OggXiph : Target::None;
    if (dynamic_cast<TagLib::ASF::File *>(f))
        return kind == ttAutomatic || kind == ttWMA ? Target::ASF : Target::None;
    if (dynamic_cast<TagLib::RIFF::WAV::File *>(f)) {
        switch (kind) {
        case ttAutomatic:
        case ttWAV:
            return Target::WavInfo;
        case ttID3v2:
            return Target::WavID3v2;
        default:
            return Target::None;
        }
    }
    if (dynamic_cast<TagLib::RIFF::AIFF::File *>(f))
        return kind == ttAutomatic || kind == ttID3v2 ? Target::AiffID3v2 : Target::None;
    if (dynamic_cast<TagLib::APE::File *>(f))
        return kind == ttAutomatic || kind == ttAPEv2 ? Target::Generic : Target::None;
    return kind == ttAutomatic ? Target::Generic : Target::None;
}

TagLib::Tag *tagOf(TagLib::File *f, Target t)
{
    // The static casts are valid because resolve chose each Target from the file's dynamic type.
    // The true arguments create the MPEG and FLAC tag if the file has none yet.
    switch (t) {
    case Target::MpegID3v2:
        return static_cast<TagLib::MPEG::File *>(f)->ID3v2Tag(true);
    case Target::MpegID3v1:
        return static_cast<TagLib::MPEG::File *>(f)->ID3v1Tag(true);
    case Target::MpegAPE:
        return static_cast<TagLib::MPEG::File *>(f)->APETag(true);
    case Target::MP4:
        return static_cast<TagLib::MP4::File *>(f)->tag();
    case Target::FlacXiph:
        return static_cast<TagLib::FLAC::File *>(f)->xiphComment(true);
    case Target::OggXiph:
    case Target::ASF:
    case Target::AiffID3v2:
    case Target::Generic:
        return f->tag();
    case Target::WavInfo:
        return static_cast<TagLib::RIFF::WAV::File *>(f)->InfoTag();
    case Target::WavID3v2:
        return static_cast<TagLib::RIFF::WAV::File *>(f)->ID3v2Tag();
    case Target::None:
        break;
    }
    return nullptr;
}

bool saveTarget(TagLib::File *f, Target t)
{
    // MPEG and WAV files carry several tag kinds; only the written one is saved, the others
    // stay as they are on disk.
    using MPEG = TagLib::MPEG::File;
    using WAV = TagLib::RIFF::WAV::File;
    switch (t) {
    case Target::MpegID3v2:
        // StripNone leaves the other tag kinds on disk, and DoNotDuplicate keeps the written
        // values from being copied into them.
        return static_cast<MPEG *>(f)->save(MPEG::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4,
                                            TagLib::File::DoNotDuplicate);
    case Target::MpegID3v1:
        return static_cast<MPEG *>(f)->save(MPEG::ID3v1, TagLib::File::StripNone, TagLib::ID3v2::v4,
                                            TagLib::File::DoNotDuplicate);
    case Target::MpegAPE:
        return static_cast<MPEG *>(f)->save(MPEG::APE, TagLib::File::StripNone, TagLib::ID3v2::v4,
                                            TagLib::File::DoNotDuplicate);
    case Target::WavInfo:
        return static_cast<WAV *>(f)->save(WAV::Info, TagLib::File::StripNone, TagLib::ID3v2::v4);
    case Target::WavID3v2:
        return static_cast<WAV *>(f)->save(WAV::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4);
    case Target::None:
        return false;
    // Formats with a single tag kind save everything they hold.
    default:
        return f->save();
    }
}

// --- Property maps: TRACKNUMBER and TRACKTOTAL are kept apart inside -------------------------

// Keys of over replace those of base.
void overlay(TagLib::PropertyMap &base, const TagLib::PropertyMap &over)
{
    // Whole value lists are replaced, not merged: base ARTIST=A, TITLE=T with over ARTIST=B gives
    // ARTIST=B, TITLE=T.
    for (const auto &item : over)
        base[item.first] = item.second;
}

// The loaded tags of a file: all its tag kinds together, the richer kinds winning.
TagLib::PropertyMap readProps(TagLib::File *f)
{
    // Kinds are layered from weakest to strongest (ID3v1, then APE, then ID3v2), so a key in ID3v2
    // wins over the same key in the others.
    TagLib::PropertyMap m;
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(f)) {
        // TagLib shows only the first non-empty kind of an MP3; an ID3v1 tag written after
        // ffmpeg's ID3v2 would be hidden.
        if (mpeg->hasID3v1Tag()) {
            m = mpeg->ID3v1Tag()->properties();
            // ID3v1 keeps a genre number; name it as the program's table does.
            const int n = static_cast<int>(mpeg->ID3v1Tag()->genreNumber());
            // ID3v1 stores 255 for no genre; 255 + 2 lies past the table, so TagLib's own GENRE
            // text stays. The same holds for any number above 147.
            if (n + FirstId3v1Genre < genreCount())
                m["GENRE"] = TagLib::StringList(ts(genreName(n + FirstId3v1Genre)));
        }
        if (mpeg->hasAPETag())
            overlay(m, mpeg->APETag()->properties());
        if (mpeg->hasID3v2Tag())
            overlay(m, mpeg->ID3v2Tag()->properties());
    } else if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(f)) {
        if (wav->hasInfoTag()) {
            TagLib::RIFF::Info::Tag *info = wav->InfoTag();
            m = info->properties();
            // Fills ENCODEDBY and ENCODING from the ITCH and ISFT fields whenever those are
            // non-empty.
            for (const auto &[id, key] : InfoExtras) {
                if (!info->fieldText(id).isEmpty())
                    m[key] = TagLib::StringList(info->fieldText(id));
            }
        }
        if (wav->hasID3v2Tag())
            overlay(m, wav->ID3v2Tag()->properties());
    } else {
        m = f->properties();
    }
    // Checked apart from the chain above: MP4 goes through f->properties(), which lacks the
    // free-form settings item, and this item then overrides any ENCODING key.
    if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(f)) {
        if (mp4->tag() && mp4->tag()->contains(Mp4SettingsItem))
            m["ENCODING"] = mp4->tag()->item(Mp4SettingsItem).toStringList();
    }
    // The alternative key is folded in; an existing TRACKTOTAL wins over it.
    if (m.contains("TOTALTRACKS")) {
        if (!m.contains("TRACKTOTAL"))
            m["TRACKTOTAL"] = m["TOTALTRACKS"];
        m.erase("TOTALTRACKS");
    }
    // "3/12" becomes TRACKNUMBER "3" and TRACKTOTAL "12" unless a total is already present. "3/"
    // gives no total. Only the first value is looked at, and any further values are dropped.
    if (m.contains("TRACKNUMBER") && !m["TRACKNUMBER"].isEmpty()) {
        const QString track = qs(m["TRACKNUMBER"].front());
        const qsizetype slash = track.indexOf('/');
        if (slash >= 0) {
            m["TRACKNUMBER"] = TagLib::StringList(ts(track.left(slash).trimmed()));
            const QString total = track.mid(slash + 1).trimmed();
            if (!total.isEmpty() && !m.contains("TRACKTOTAL"))
                m["TRACKTOTAL"] = TagLib::StringList(ts(total));
        }
    }
    return m;
}

// The ID3v1 genre number of a name: the program's table first (TagLib spells several names
// differently), then TagLib's longer list; 255 means none.
unsigned int id3v1Genre(const QString &name)
{
    // A case-insensitive table match comes first: "rock" matches entry 19 and returns 17. An empty
    // name returns 255 without a lookup.
    const QString n = name.trimmed();
    if (n.isEmpty())
        return 255;
    for (int i = FirstId3v1Genre; i < genreCount(); ++i) {
        if (genreName(i).compare(n, Qt::CaseInsensitive) == 0)
            return static_cast<unsigned int>(i - FirstId3v1Genre);
    }
    return static_cast<unsigned int>(TagLib::ID3v1::genreIndex(ts(n)));
}

// TagLib 1.13 does not dispatch Tag::setProperties; the base one knows only seven fields.
void setTagProperties(TagLib::Tag *tag, const TagLib::PropertyMap &m)
{
    // Each branch casts to the concrete class so that the call binds to that class's own
    // setProperties.
    if (auto *id3v2 = dynamic_cast<TagLib::ID3v2::Tag *>(tag))
        id3v2->setProperties(m);
    else if (auto *ape = dynamic_cast<TagLib::APE::Tag *>(tag))
        ape->setProperties(m);
    else if (auto *mp4 = dynamic_cast<TagLib::MP4::Tag *>(tag))
        mp4->setProperties(m);
    else if (auto *xiph = dynamic_cast<TagLib::Ogg::XiphComment *>(tag))
        xiph->setProperties(m);
    else if (auto *asf = dynamic_cast<TagLib::ASF::Tag *>(tag))
        asf->setProperties(m);
    else
        tag->setProperties(m);
}

// Turns the canonical map into the target tag's form and stores it in the tag; saving is left to
// the caller. Works on a copy, so the caller's map stays unchanged.
void writeProps(TagLib::File *f, Target t, const TagLib::PropertyMap &canonical)
{
    TagLib::Tag *tag = tagOf(f, t);
    if (!tag)
        return;
    TagLib::PropertyMap m = canonical;
    // Vorbis comments keep TRACKNUMBER and TRACKTOTAL as separate fields, so for them the map
    // passes through as it is.
    const bool xiph = t == Target::FlacXiph || t == Target::OggXiph;
    if (!xiph) {
        // Everything but Vorbis comments keeps the count with the number: "3/12".
        const QString no = m.contains("TRACKNUMBER") && !m["TRACKNUMBER"].isEmpty()
                               ? qs(m["TRACKNUMBER"].front())
                               : QString();
        const QString total = m.contains("TRACKTOTAL") && !m["TRACKTOTAL"].isEmpty()
                                  ? qs(m["TRACKTOTAL"].front())
                                  : QString();
        m.erase("TRACKTOTAL");
        // ID3v1, ASF and INFO get the bare number. With 3 and 12, ID3v2 gets "3/12" and ID3v1 gets
        // "3". A total without a number is dropped.
        const bool withTotal =
            !total.isEmpty() && t != Target::MpegID3v1 && t != Target::ASF && t != Target::WavInfo;
        if (!no.isEmpty())
            m["TRACKNUMBER"] = TagLib::StringList(ts(withTotal ? no + '/' + total : no));
    }
    TagLib::StringList settings;
    // ENCODING is taken out before setProperties and written afterwards as the free-form item; an
    // empty value removes that item.
    if (t == Target::MP4) {
        if (m.contains("ENCODING"))
            settings = m["ENCODING"];
        m.erase("ENCODING");
    }
    if (t == Target::Generic)
        f->setProperties(m); // the format's own tags, however many it keeps
    else
        setTagProperties(tag, m);
    if (t == Target::MP4) {
        auto *mp4 = static_cast<TagLib::MP4::Tag *>(tag);
        if (settings.isEmpty())
            mp4->removeItem(Mp4SettingsItem);
        else
            mp4->setItem(Mp4SettingsItem, TagLib::MP4::Item(settings));
    }
    // INFO keeps these two fields outside its property map, so each is set or removed to match the
    // map.
    if (t == Target::WavInfo) {
        auto *info = static_cast<TagLib::RIFF::Info::Tag *>(tag);
        for (const auto &[id, key] : InfoExtras) {
            if (m.contains(key) && !m[key].isEmpty())
                info->setFieldText(id, m[key].front());
            else
                info->removeField(id);
        }
    }
    // ID3v1 keeps only a genre number; an empty or unknown name stores 255.
    if (t == Target::MpegID3v1) {
        const QString genre =
            m.contains("GENRE") && !m["GENRE"].isEmpty() ? qs(m["GENRE"].front()) : QString();
        static_cast<TagLib::ID3v1::Tag *>(tag)->setGenreNumber(id3v1Genre(genre));
    }
}

// --- Pictures ----------------------------------------------------------------------------------

struct Picture {
    QByteArray data;
    // MP4 reads derive this from the cover format, and MP4 writes map it back, with any other type
    // becoming JPEG.
    QString mime;
    int type = 3; // front cover
    QString description;
};

using Pictures = std::vector<Picture>;

// For MPEG and WAV only an existing ID3v2 tag is returned, so reading never creates one.
TagLib::ID3v2::Tag *id3v2Of(TagLib::File *f)
{
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(f))
        return mpeg->hasID3v2Tag() ? mpeg->ID3v2Tag() : nullptr;
    if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(f))
        return wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr;
    if (auto *aiff = dynamic_cast<TagLib::RIFF::AIFF::File *>(f))
        return aiff->tag();
    return nullptr;
}

Picture fromFlac(const TagLib::FLAC::Picture *p)
{
    return {qbytes(p->data()), qs(p->mimeType()), static_cast<int>(p->type()),
            qs(p->description())};
}

Pictures readPictures(TagLib::File *f)
{
    // The first matching branch decides. The Ogg branch tests the tag type rather than the file
    // type, and formats outside these branches give an empty list.
    Pictures out;
    if (auto *id3 = id3v2Of(f)) {
        for (auto *frame : id3->frameList("APIC")) {
            if (auto *p = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame))
                out.push_back({qbytes(p->picture()), qs(p->mimeType()), static_cast<int>(p->type()),
                               qs(p->description())});
        }
    } else if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(f)) {
        if (mp4->tag() && mp4->tag()->contains("covr")) {
            for (const auto &c : mp4->tag()->item("covr").toCoverArtList()) {
                const char *mime = c.format() == TagLib::MP4::CoverArt::PNG   ? "image/png"
                                   : c.format() == TagLib::MP4::CoverArt::BMP ? "image/bmp"
                                   : c.format() == TagLib::MP4::CoverArt::GIF ? "image/gif"
                                                                              : "image/jpeg";
                // MP4 cover atoms carry no picture type or description, so every MP4 cover reads
                // as a front cover without text.
                out.push_back({qbytes(c.data()), mime, 3, {}});
            }
        }
    } else if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(f)) {
        for (const auto *p : flac->pictureList())
            out.push_back(fromFlac(p));
    } else if (auto *xiph = dynamic_cast<TagLib::Ogg::XiphComment *>(f->tag())) {
        for (const auto *p : xiph->pictureList())
            out.push_back(fromFlac(p));
    } else if (auto *asf = dynamic_cast<TagLib::ASF::File *>(f)) {
        if (asf->tag() && asf->tag()->contains("WM/Picture")) {
            for (const auto &a : asf->tag()->attribute("WM/Picture")) {
                const TagLib::ASF::Picture p = a.toPicture();
                // ASF attributes that do not hold a valid picture are skipped.
                if (p.isValid())
                    out.push_back({qbytes(p.picture()), qs(p.mimeType()),
                                   static_cast<int>(p.type()), qs(p.description())});
            }
        }
    }
    return out;
}

TagLib::FLAC::Picture *toFlac(const Picture &p)
{
    // A heap object whose ownership passes to the FLAC file or the Xiph comment that adds it.
    auto *fp = new TagLib::FLAC::Picture;
    fp->setData(bytes(p.data));
    fp->setMimeType(ts(p.mime));
    fp->setType(static_cast<TagLib::FLAC::Picture::Type>(p.type));
    fp->setDescription(ts(p.description));
    return fp;
}

// Replaces the pictures of the target tag; tags without pictures (ID3v1, APE, INFO) are left.
void writePictures(TagLib::File *f, Target t, const Pictures &pics)
{
    // Existing pictures are removed first, so an empty list clears the tag's pictures; writeTags
    // calls this only when it has covers.
    switch (t) {
    case Target::MpegID3v2:
    case Target::WavID3v2:
    case Target::AiffID3v2: {
        auto *id3 = static_cast<TagLib::ID3v2::Tag *>(tagOf(f, t));
        if (!id3)
            return;
        id3->removeFrames("APIC");
        for (const auto &p : pics) {
            auto *frame = new TagLib::ID3v2::AttachedPictureFrame;
            frame->setPicture(bytes(p.data));
            frame->setMimeType(ts(p.mime));
            frame->setType(static_cast<TagLib::ID3v2::AttachedPictureFrame::Type>(p.type));
            frame->setDescription(ts(p.description));
            id3->addFrame(frame);
        }
        return;
    }
    case Target::MP4: {
        auto *tag = static_cast<TagLib::MP4::Tag *>(tagOf(f, t));
        TagLib::MP4::CoverArtList list;
        for (const auto &p : pics) {
            const auto fmt = p.mime == "image/png"   ? TagLib::MP4::CoverArt::PNG
                             : p.mime == "image/bmp" ? TagLib::MP4::CoverArt::BMP
                             : p.mime == "image/gif" ? TagLib::MP4::CoverArt::GIF
                                                     : TagLib::MP4::CoverArt::JPEG;
            list.append(TagLib::MP4::CoverArt(fmt, bytes(p.data)));
        }
        // An empty list removes the atom, because an empty covr item would still be written.
        if (list.isEmpty())
            tag->removeItem("covr");
        else
            tag->setItem("covr", TagLib::MP4::Item(list));
        return;
    }
    case Target::FlacXiph: {
        auto *flac = static_cast<TagLib::FLAC::File *>(f);
        flac->removePictures();
        for (const auto &p : pics)
            flac->addPicture(toFlac(p));
        return;
    }
    case Target::OggXiph: {
        auto *xiph = static_cast<TagLib::Ogg::XiphComment *>(f->tag());
        xiph->removeAllPictures();
        for (const auto &p : pics)
            xiph->addPicture(toFlac(p));
        return;
    }
    case Target::ASF: {
        auto *tag = static_cast<TagLib::ASF::Tag *>(f->tag());
        tag->removeItem("WM/Picture");
        for (const auto &p : pics) {
            TagLib::ASF::Picture ap;
            ap.setPicture(bytes(p.data));
            ap.setMimeType(ts(p.mime));
            ap.setType(static_cast<TagLib::ASF::Picture::Type>(p.type));
            ap.setDescription(ts(p.description));
            tag->addAttribute("WM/Picture", TagLib::ASF::Attribute(ap));
        }
        return;
    }
    default:
        return;
    }
}

Pictures coversOf(const TTagRec &rec)
{
    // At most two pictures, both front covers, with the JPEG always first.
    Pictures pics;
    if (!rec.CoverJpg.isEmpty())
        pics.push_back({rec.CoverJpg, "image/jpeg", 3, {}});
    // ID3v2 wants the descriptions of pictures of one type to differ.
    if (!rec.CoverPng.isEmpty())
        pics.push_back({rec.CoverPng, "image/png", 3, pics.empty() ? QString() : "PNG"});
    return pics;
}

// Removes every tag and picture of the file.
bool stripAll(TagLib::File *f)
{
    // Each format uses its own removal. Where TagLib's strip returns nothing, success is assumed
    // and true is returned.
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(f))
        return mpeg->strip(TagLib::MPEG::File::AllTags);
    if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(f))
        return mp4->strip();
    if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(f)) {
        wav->strip();
        return true;
    }
    if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(f)) {
        // Pictures and Vorbis fields are emptied, the ID3 blocks around the stream are stripped,
        // and a single save writes all of it.
        flac->removePictures();
        if (auto *x = flac->xiphComment(false))
            x->removeAllFields();
        flac->strip(TagLib::FLAC::File::ID3v1 | TagLib::FLAC::File::ID3v2);
        return flac->save();
    }
    if (auto *xiph = dynamic_cast<TagLib::Ogg::XiphComment *>(f->tag())) {
        xiph->removeAllFields();
        xiph->removeAllPictures();
        return f->save();
    }
    if (auto *asf = dynamic_cast<TagLib::ASF::File *>(f)) {
        TagLib::ASF::Tag *tag = asf->tag();
        std::vector<TagLib::String> names;
        // The names are collected before any removal, so the attribute map is not changed while it
        // is being walked. The five basic fields live outside that map and are cleared one by one
        // after it.
        for (const auto &item : tag->attributeListMap())
            names.push_back(item.first);
        for (const auto &name : names)
            tag->removeItem(name);
        tag->setTitle({});
        tag->setArtist({});
        tag->setComment({});
        tag->setCopyright({});
        tag->setRating({});
        return asf->save();
    }
    if (auto *ape = dynamic_cast<TagLib::APE::File *>(f)) {
        ape->strip();
        return ape->save();
    }
    if (auto *aiff = dynamic_cast<TagLib::RIFF::AIFF::File *>(f)) {
        // The property map does not cover APIC frames, so AIFF pictures are removed here before
        // the shared path below.
        aiff->tag()->removeFrames("APIC");
    }
    f->setProperties({});
    return f->save();
}

bool stripTarget(TagLib::File *f, Target t)
{
    using MPEG = TagLib::MPEG::File;
    // The MPEG strip calls write to the file themselves. WAV strip returns nothing, so true is
    // returned. Other targets have one tag kind, and stripAll clears all of it.
    switch (t) {
    case Target::MpegID3v2:
        return static_cast<MPEG *>(f)->strip(MPEG::ID3v2);
    case Target::MpegID3v1:
        return static_cast<MPEG *>(f)->strip(MPEG::ID3v1);
    case Target::MpegAPE:
        return static_cast<MPEG *>(f)->strip(MPEG::APE);
    case Target::WavID3v2:
        static_cast<TagLib::RIFF::WAV::File *>(f)->strip(TagLib::RIFF::WAV::File::ID3v2);
        return true;
    case Target::WavInfo:
        static_cast<TagLib::RIFF::WAV::File *>(f)->strip(TagLib::RIFF::WAV::File::Info);
        return true;
    case Target::None:
        return false;
    default:
        return stripAll(f); // the format has one tag kind
    }
}

QString fieldValue(const TagLib::PropertyMap &m, const char *key)
{
    // Several values are joined into one field: ARTIST ["A", "B"] gives "A; B". A missing key
    // gives an empty string.
    if (!m.contains(key))
        return {};
    QStringList values;
    for (const auto &v : m[key])
        values << qs(v);
    return values.join("; ");
}

} // namespace

QString TagEncoderName()
{
    return AppTitleText();
}

QString TagHomePage()
{
    // The home page follows the product host setting, like every other address of ours.
    return QStringLiteral("https://") + AppStrings.ProductHost;
}

void ClearTagRec(TTagRec &rec)
{
    rec = TTagRec{};
}

void ReadTags(const QString &fileName, TTagRec &rec)
{
    // Cleared first, so a missing or unreadable file leaves an empty record.
    ClearTagRec(rec);
    if (!fileExists(fileName))
        return;
    const Opened o(fileName);
    if (TagLib::File *f = o.file()) {
        const TagLib::PropertyMap m = readProps(f);
        for (const auto &fk : Fields)
            rec.*fk.field = fieldValue(m, fk.key);
    }
}

void ReadCovers(const QString &fileName, TTagRec &rec)
{
    rec.CoverJpg.clear();
    rec.CoverPng.clear();
    if (!fileExists(fileName))
        return;
    const Opened o(fileName);
    if (TagLib::File *f = o.file()) {
        Pictures pics = readPictures(f);
        // Front covers move to the front while keeping their order, so the first JPEG and the
        // first PNG taken are front covers when the file has any. Other MIME types are ignored.
        std::stable_partition(pics.begin(), pics.end(),
                              [](const Picture &p) { return p.type == 3; });
        for (const auto &p : pics) {
            if (p.mime == "image/jpeg" && rec.CoverJpg.isEmpty())
                rec.CoverJpg = p.data;
            else if (p.mime == "image/png" && rec.CoverPng.isEmpty())
                rec.CoverPng = p.data;
        }
    }
}

namespace
{

// The operations below with the error of a write that failed (see Writable::Finish); a file
// that holds no tag kind of that sort is no failure, only not written.
// A step of a run that was stopped does nothing.
bool stopped(TTagRun *run)
{
    // Without a run or a stop function nothing can stop. ECANCELED is recorded only if no earlier
    // error was.
    if (!run || !run->stopped || !run->stopped())
        return false;
    if (run->error == 0)
        run->error = ECANCELED;
    return true;
}

// A source's tags and pictures as read, for writing into another file.
struct SourceTags {
    // Tells "not read" apart from a file that was read and has no tags.
    bool read = false;
    TagLib::PropertyMap props;
    Pictures pics;
};

void readSourceTags(const QString &srcFile, const TTagFileStream::TStopped &stop, SourceTags &out)
{
    if (!fileExists(srcFile))
        return;
    // With a stop function the file is read through a stream that the stop ends; without one the
    // plain path is opened.
    const Opened src = stop ? Opened(srcFile, stop) : Opened(srcFile);
    TagLib::File *f = src.file();
    if (!f)
        return;
    out.props = readProps(f);
    out.pics = readPictures(f);
    out.read = true;
}

bool writeSourceTags(const SourceTags &src, const QString &targetFile, TTagType kind, TTagRun *run)
{
    // A source that could not be read gives false and records no error.
    if (!src.read || stopped(run) || !fileExists(targetFile))
        return false;
    Writable dst(targetFile, run);
    TagLib::File *f = dst.file();
    const Target t = f ? resolve(f, kind) : Target::None;
    if (t == Target::None)
        return dst.Finish(std::nullopt, run);
    writeProps(f, t, src.props);
    writePictures(f, t, src.pics);
    return dst.Finish(saveTarget(f, t), run);
}

bool copyTags(const QString &srcFile, const QString &targetFile, TTagType kind, TTagRun *run)
{
    // The target is checked before the source is read, so a missing target costs no read.
    if (stopped(run) || !fileExists(targetFile))
        return false;
    SourceTags src;
    readSourceTags(srcFile, run ? run->stopped : TTagFileStream::TStopped(), src);
    return writeSourceTags(src, targetFile, kind, run);
}

// The input's tags read on a worker with the short-call limit: a user's file on a share that
// stops answering must not hold the batch, and a stop must not wait for it. The worker looks
// at nothing of the caller's (it may outlive the wait); past the limit or after a stop it
// gives up at its next block.
TAsideRead readSourceTagsAside(const QString &srcFile, SourceTags &out)
{
    struct Shared {
        std::atomic<bool> givenUp{false};
        SourceTags tags;
    };
    // Heap state shared by the caller and the worker, which captures srcFile by value, so the
    // worker never touches the caller's stack.
    auto shared = std::make_shared<Shared>();
    const TAsideRead done = RunAside(
        [shared, srcFile] {
            readSourceTags(
                srcFile,
                [shared] { return shared->givenUp.load() || platform::StopSignalNumber() != 0; },
                shared->tags);
        },
        ShortRunLimitMs);
    // Tags are taken only when RunAside reports Read. Any other result sets givenUp, which turns
    // the worker's stop check true.
    if (done == TAsideRead::Read)
        out = std::move(shared->tags);
    else
        shared->givenUp = true;
    return done;
}

bool removeTags(const QString &fileName, TTagType kind, TTagRun *run)
{
    if (stopped(run) || !fileExists(fileName))
        return false;
    Writable o(fileName, run);
    TagLib::File *f = o.file();
    // ttAutomatic strips every kind the file holds; a named kind strips only its own tag, and a
    // kind with no place in the file writes nothing.
    if (!f || (kind != ttAutomatic && resolve(f, kind) == Target::None))
        return o.Finish(std::nullopt, run);
    return o.Finish(kind == ttAutomatic ? stripAll(f) : stripTarget(f, resolve(f, kind)), run);
}

bool writeTags(const QString &fileName, const TTagRec &rec, TTagType kind, TTagRun *run)
{
    if (stopped(run) || !fileExists(fileName))
        return false;
    Writable o(fileName, run);
    TagLib::File *f = o.file();
    const Target t = f ? resolve(f, kind) : Target::None;
    if (t == Target::None)
        return o.Finish(std::nullopt, run);
    // Starts from the file's current tags, so keys outside Fields survive. A field equal to
    // TagCopyMarker keeps its present value.
    TagLib::PropertyMap m = readProps(f);
    for (const auto &fk : Fields) {
        const QString &value = rec.*fk.field;
        if (value == QLatin1String(TagCopyMarker))
            continue;
        if (value.isEmpty())
            m.erase(fk.key); // an empty field clears the tag
        else
            m[fk.key] = TagLib::StringList(ts(value));
    }
    writeProps(f, t, m);
    const Pictures covers = coversOf(rec);
    // Pictures are replaced only when the record has covers; otherwise the file's pictures stay.
    if (!covers.empty())
        writePictures(f, t, covers);
    return o.Finish(saveTarget(f, t), run);
}

bool addTag(const QString &SrcFile, const QString &Mp3File, std::int32_t RowIndex,
            const IFileRows &rows, const TTagPanel &panel, TTagRun *run)
{
    TTagRec rec;
    const bool valid = rows.IsValidRowIndex(RowIndex);
    const bool chapter = rows.IsChapterRow(RowIndex);

    rec.Artist = panel.Artist;
    rec.Album = panel.Album;
    rec.Title = panel.Title;
    // Only the first "<FILE_NAME>" (11 characters) is replaced, with the base name without the
    // last suffix: "Track <FILE_NAME>" for "song.live.mp4" becomes "Track song.live".
    const qsizetype at = rec.Title.indexOf(QLatin1String("<FILE_NAME>"));
    if (at >= 0)
        rec.Title.replace(at, 11, QFileInfo(SrcFile).completeBaseName());
    if (chapter && rec.Title.isEmpty())
        rec.Title = rows.Row(RowIndex).ChapterTitle;

    rec.Genre = panel.Genre;
    rec.Year = panel.Year;
    rec.Comment = panel.Comment;
    rec.TrackNo = panel.TrackNo;
    rec.TrackCount = panel.TrackCount;

    // Auto numbering overrides the panel. An invalid row gets no number, a chapter gets its
    // chapter number and no total, and otherwise row 0 of 12 gets "1" of "12".
    if (panel.AutoNumbering) {
        if (!valid) {
            rec.TrackNo.clear();
            rec.TrackCount.clear();
        } else if (chapter) {
            rec.TrackNo = QString::number(rows.Row(RowIndex).ChapterNo);
            rec.TrackCount.clear();
        } else {
            rec.TrackNo = QString::number(RowIndex + 1);
            rec.TrackCount = QString::number(rows.RowCount());
        }
    }

    if (panel.AddEncoderInfo) {
        rec.EncodedBy = AppTitleText() + " - " + TagHomePage();
        rec.EncoderSettings = EncodingParams.ParamsAudio;
    }

    // Only MP3 output honours MP3TagsToWrite. Its default writes ID3v1 and then ID3v2, and the &&
    // skips ID3v2 when ID3v1 fails.
    if (QFileInfo(Mp3File.trimmed()).suffix().toUpper() != QLatin1String("MP3"))
        return writeTags(Mp3File, rec, ttAutomatic, run);
    switch (panel.MP3TagsToWrite) {
    case 1:
        return writeTags(Mp3File, rec, ttID3v2, run);
    case 2:
        return writeTags(Mp3File, rec, ttID3v1, run);
    default:
        return writeTags(Mp3File, rec, ttID3v1, run) && writeTags(Mp3File, rec, ttID3v2, run);
    }
}

} // namespace

bool CopyTags(const QString &srcFile, const QString &targetFile, TTagType kind)
{
    // These public forms pass no run, so nothing stops them and only the bool reports the outcome.
    return copyTags(srcFile, targetFile, kind, nullptr);
}

bool RemoveTags(const QString &fileName, TTagType kind)
{
    return removeTags(fileName, kind, nullptr);
}

bool WriteTags(const QString &fileName, const TTagRec &rec, TTagType kind)
{
    return writeTags(fileName, rec, kind, nullptr);
}

bool AddTag(const QString &SrcFile, const QString &Mp3File, std::int32_t RowIndex,
            const IFileRows &rows, const TTagPanel &panel)
{
    return addTag(SrcFile, Mp3File, RowIndex, rows, panel, nullptr);
}

int ApplyOutputTags(const QString &inputFile, const QString &outputFile, std::int32_t RowIndex,
                    const IFileRows &rows, const TTagPanel &panel,
                    const std::function<bool()> &stop, bool *inputTagsLate)
{
    // Returns 0 or the first errno-style error of the steps below. TagSettings 0 copies the
    // input's tags, 1 copies the chosen kind then adds the panel's tags, 2 removes all tags, and
    // any other value does nothing.
    const bool mp3 = QFileInfo(outputFile.trimmed()).suffix().toUpper() == QLatin1String("MP3");
    TTagRun run;
    run.stopped = stop;
    if (inputTagsLate)
        *inputTagsLate = false;
    // The copied tags are read first, away from the caller's thread; the output is the
    // program's own and is changed here.
    const auto copy = [&](TTagType kind) {
        if (stopped(&run))
            return;
        SourceTags src;
        switch (readSourceTagsAside(inputFile, src)) {
        case TAsideRead::Read:
            writeSourceTags(src, outputFile, kind, &run);
            break;
        // A read that took too long is no error; the caller learns of it only through
        // inputTagsLate.
        case TAsideRead::TimedOut:
            if (inputTagsLate)
                *inputTagsLate = true;
            break;
        // Any other outcome counts as a stop.
        default:
            if (run.error == 0)
                run.error = ECANCELED;
            break;
        }
    };
    switch (panel.TagSettings) {
    case 0:
        copy(ttAutomatic);
        break;
    case 1: {
        // For non-MP3 output the choice is forced to 0, so copying and tagging use the automatic
        // kind.
        const int choice = mp3 ? panel.MP3TagsToWrite : 0;
        const TTagType kind = choice == 1 ? ttID3v2 : choice == 2 ? ttID3v1 : ttAutomatic;
        copy(kind);
        addTag(inputFile, outputFile, RowIndex, rows, panel, &run);
        // Removing the other MP3 kind keeps only the chosen one, even where the copy brought both.
        if (choice == 1)
            removeTags(outputFile, ttID3v1, &run);
        else if (choice == 2)
            removeTags(outputFile, ttID3v2, &run);
        break;
    }
    case 2:
        removeTags(outputFile, ttAutomatic, &run);
        break;
    default:
        break;
    }
    return run.error;
}

void ClearTagPanel(TTagPanel &panel)
{
    // Only the eight text fields are cleared; the panel's options stay as they are.
    for (QString *s : {&panel.Artist, &panel.Album, &panel.Title, &panel.Genre, &panel.Year,
                       &panel.Comment, &panel.TrackNo, &panel.TrackCount})
        s->clear();
}

void CopyTagPanel(const TTagPanel &panel)
{
    // Cleared first, so the clipboard's encoder fields and covers are empty; only the eight panel
    // texts are carried.
    ClearTagRec(TagClipboard);
    TagClipboard.Artist = panel.Artist;
    TagClipboard.Album = panel.Album;
    TagClipboard.Title = panel.Title;
    TagClipboard.Genre = panel.Genre;
    TagClipboard.Year = panel.Year;
    TagClipboard.Comment = panel.Comment;
    TagClipboard.TrackNo = panel.TrackNo;
    TagClipboard.TrackCount = panel.TrackCount;
    TagClipboardFilled = true;
}

void PasteTagPanel(TTagPanel &panel)
{
    // TagClipboardFilled is not checked here, so an unfilled clipboard pastes its empty fields.
    panel.Artist = TagClipboard.Artist;
    panel.Album = TagClipboard.Album;
    panel.Title = TagClipboard.Title;
    panel.Genre = TagClipboard.Genre;
    panel.Year = TagClipboard.Year;
    panel.Comment = TagClipboard.Comment;
    panel.TrackNo = TagClipboard.TrackNo;
    panel.TrackCount = TagClipboard.TrackCount;
}

} // namespace kelvara
