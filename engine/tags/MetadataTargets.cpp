/*
 * Converts texts and bytes between Qt and TagLib, and maps a file plus a requested tag kind to the
 * one Target that gets written. tagOf and saveTarget then act on that target. Both cast f to the
 * file class that the target implies without checking, so the Target must come from resolve on the
 * same file. The order is resolve, then the writes through tagOf, then saveTarget.
 */
#include "engine/tags/MetadataTargets.h"

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

namespace kelvara::metadata_detail
{

// Passes through UTF-8 so that text outside Latin-1 survives the conversion.
TagLib::String ts(const QString &s)
{
    return TagLib::String(s.toUtf8().constData(), TagLib::String::UTF8);
}

QString qs(const TagLib::String &s)
{
    // toCString(true) yields UTF-8 bytes, matching ts.
    return QString::fromUtf8(s.toCString(true));
}

TagLib::ByteVector bytes(const QByteArray &b)
{
    // The Qt size is narrowed to the unsigned int length that TagLib uses.
    return TagLib::ByteVector(b.constData(), static_cast<unsigned int>(b.size()));
}

QByteArray qbytes(const TagLib::ByteVector &b)
{
    return QByteArray(b.data(), static_cast<qsizetype>(b.size()));
}

// File classes are tested first and the requested kind second. For example, MP3 with ttAutomatic
// gives MpegID3v2, WAV with ttID3v1 gives None, and MP4 with ttID3v2 gives None, so no ID3 block
// is put in front of it. A null file gives None.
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
    // Ogg files count only when their tag is a Xiph comment; others fall to the last line.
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
    // APE files go through Generic, which uses the file's own setProperties and save.
    if (dynamic_cast<TagLib::APE::File *>(f))
        return kind == ttAutomatic || kind == ttAPEv2 ? Target::Generic : Target::None;
    // Any other format accepts only ttAutomatic, written through its own tag.
    return kind == ttAutomatic ? Target::Generic : Target::None;
}

TagLib::Tag *tagOf(TagLib::File *f, Target t)
{
    // MPEG and FLAC tags are created when missing; WAV, MP4 and tag() results are returned as they
    // are and may be null.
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
    // StripNone keeps the other tag kinds in the file, DoNotDuplicate stops TagLib from copying
    // the written tag into them, and ID3v2 is saved as version 2.4. None returns false so the
    // caller sees a failure, and other targets use the format's own save.
    switch (t) {
    case Target::MpegID3v2:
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
    default:
        return f->save();
    }
}

} // namespace kelvara::metadata_detail
