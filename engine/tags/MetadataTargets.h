#pragma once
// Where each tag kind lives in a file of a given format and how that one tag is saved, and the
// tag library's texts and bytes as Qt's: what the tag units (Metadata, MetadataMaps,
// MetadataPictures) share.
#include "engine/tags/Metadata.h"

#include <QByteArray>
#include <QString>

#include <taglib/tag.h>
#include <taglib/tbytevector.h>
#include <taglib/tfile.h>
#include <taglib/tstring.h>

namespace kelvara::metadata_detail
{

TagLib::String ts(const QString &s);
QString qs(const TagLib::String &s);
TagLib::ByteVector bytes(const QByteArray &b);
QByteArray qbytes(const TagLib::ByteVector &b);

// Where a tag kind lives in a given file.
enum class Target {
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

// The target of kind in f; None where f cannot carry that kind.
Target resolve(TagLib::File *f, TTagType kind);
// The target's tag (created where the format makes it on demand); null for None.
TagLib::Tag *tagOf(TagLib::File *f, Target t);
// Saves the file with the target's tag; the file's other tag kinds stay as they are on disk.
bool saveTarget(TagLib::File *f, Target t);

} // namespace kelvara::metadata_detail
