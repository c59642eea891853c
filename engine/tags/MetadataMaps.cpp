#include "engine/tags/MetadataMaps.h"

#include "engine/MediaTables.h"

#include <QStringList>
#include <string_view>
#include <utility>

#include <taglib/aifffile.h>
#include <taglib/apetag.h>
#include <taglib/asftag.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

namespace kelvara::metadata_detail
{

namespace
{

constexpr int FirstId3v1Genre = 2; // the table entry of ID3v1 genre 0

QString genreName(int i)
{
    const std::string_view name = GenreNames[static_cast<size_t>(i)];
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

constexpr int genreCount()
{
    return static_cast<int>(GenreNames.size());
}

// The INFO fields that TagLib's property map of a WAV file leaves out.
const std::pair<const char *, const char *> InfoExtras[] = {{"ITCH", "ENCODEDBY"},
                                                            {"ISFT", "ENCODING"}};

// MP4 has no atom for the settings; iTunes-style free-form items carry such texts.
const char *const Mp4SettingsItem = "----:com.apple.iTunes:ENCODING";

// An AIFF's own text chunks and the fields they hold, read as a WAV's INFO chunk is.
const std::pair<const char *, const char *> AiffTextChunks[] = {
    {"NAME", "TITLE"}, {"AUTH", "ARTIST"}, {"ANNO", "COMMENT"}};
// Past these the walk stops: a real file has a handful of chunks and short texts.
constexpr int AiffChunksMax = 1024;
constexpr unsigned int AiffTextMax = 64 * 1024;

// The text chunks of an AIFF (or AIFC) form, read through the tag library's own opening of the
// file. The texts are ASCII by the format; UTF-8 where they are valid UTF-8, else Latin-1, as
// writers put either there.
TagLib::PropertyMap aiffTextChunks(TagLib::File *f)
{
    TagLib::PropertyMap m;
    const long position = f->tell();
    f->seek(0);
    const TagLib::ByteVector form = f->readBlock(12);
    const long length = f->length();
    if (form.size() == 12 && form.startsWith("FORM") &&
        (form.containsAt("AIFF", 8) || form.containsAt("AIFC", 8))) {
        long at = 12;
        for (int n = 0; n < AiffChunksMax && at + 8 <= length; ++n) {
            f->seek(at);
            const TagLib::ByteVector head = f->readBlock(8);
            if (head.size() != 8)
                break;
            const unsigned int size = head.toUInt(4U, true);
            const TagLib::ByteVector id = head.mid(0, 4);
            for (const auto &[chunk, key] : AiffTextChunks) {
                if (id != chunk || size == 0 || size > AiffTextMax)
                    continue;
                TagLib::ByteVector data = f->readBlock(size);
                while (!data.isEmpty() && data[data.size() - 1] == '\0')
                    data.resize(data.size() - 1); // writers pad with zero bytes
                const QByteArray bytes(data.data(), qsizetype(data.size()));
                const QString text = QString::fromUtf8(bytes).contains(QChar::ReplacementCharacter)
                                         ? QString::fromLatin1(bytes)
                                         : QString::fromUtf8(bytes);
                if (!text.trimmed().isEmpty())
                    m[key].append(ts(text));
            }
            at += 8 + long(size) + long(size & 1U);
        }
    }
    f->seek(position);
    return m;
}

// Keys of over replace those of base.
void overlay(TagLib::PropertyMap &base, const TagLib::PropertyMap &over)
{
    for (const auto &item : over)
        base[item.first] = item.second;
}

// The ID3v1 genre number of a name: the program's table first (TagLib spells several names
// differently), then TagLib's longer list; 255 means none.
unsigned int id3v1Genre(const QString &name)
{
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

} // namespace

TagLib::PropertyMap readProps(TagLib::File *f)
{
    TagLib::PropertyMap m;
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(f)) {
        // TagLib shows only the first non-empty kind of an MP3; an ID3v1 tag written after
        // ffmpeg's ID3v2 would be hidden.
        if (mpeg->hasID3v1Tag()) {
            m = mpeg->ID3v1Tag()->properties();
            // ID3v1 keeps a genre number; name it as the program's table does.
            const int n = static_cast<int>(mpeg->ID3v1Tag()->genreNumber());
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
            for (const auto &[id, key] : InfoExtras) {
                if (!info->fieldText(id).isEmpty())
                    m[key] = TagLib::StringList(info->fieldText(id));
            }
        }
        if (wav->hasID3v2Tag())
            overlay(m, wav->ID3v2Tag()->properties());
    } else if (auto *aiff = dynamic_cast<TagLib::RIFF::AIFF::File *>(f)) {
        // The library reads only an AIFF's ID3 chunk; the file's own chunks come beneath it.
        m = aiffTextChunks(aiff);
        if (aiff->hasID3v2Tag())
            overlay(m, aiff->tag()->properties());
    } else {
        m = f->properties();
    }
    if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(f)) {
        if (mp4->tag() && mp4->tag()->contains(Mp4SettingsItem))
            m["ENCODING"] = mp4->tag()->item(Mp4SettingsItem).toStringList();
    }
    if (m.contains("TOTALTRACKS")) {
        if (!m.contains("TRACKTOTAL"))
            m["TRACKTOTAL"] = m["TOTALTRACKS"];
        m.erase("TOTALTRACKS");
    }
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

void writeProps(TagLib::File *f, Target t, const TagLib::PropertyMap &canonical)
{
    TagLib::Tag *tag = tagOf(f, t);
    if (!tag)
        return;
    TagLib::PropertyMap m = canonical;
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
        const bool withTotal =
            !total.isEmpty() && t != Target::MpegID3v1 && t != Target::ASF && t != Target::WavInfo;
        if (!no.isEmpty())
            m["TRACKNUMBER"] = TagLib::StringList(ts(withTotal ? no + '/' + total : no));
    }
    TagLib::StringList settings;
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
    if (t == Target::WavInfo) {
        auto *info = static_cast<TagLib::RIFF::Info::Tag *>(tag);
        for (const auto &[id, key] : InfoExtras) {
            if (m.contains(key) && !m[key].isEmpty())
                info->setFieldText(id, m[key].front());
            else
                info->removeField(id);
        }
    }
    if (t == Target::MpegID3v1) {
        const QString genre =
            m.contains("GENRE") && !m["GENRE"].isEmpty() ? qs(m["GENRE"].front()) : QString();
        static_cast<TagLib::ID3v1::Tag *>(tag)->setGenreNumber(id3v1Genre(genre));
    }
}

QString fieldValue(const TagLib::PropertyMap &m, const char *key)
{
    if (!m.contains(key))
        return {};
    QStringList values;
    for (const auto &v : m[key])
        values << qs(v);
    return values.join("; ");
}

} // namespace kelvara::metadata_detail
