#pragma once
// The pictures of a file's tags: read from whichever tag of the file keeps them, and written
// into the tag of one target; the record's covers as pictures.
#include "engine/tags/MetadataTargets.h"
#include "engine/Types.h"

#include <QByteArray>
#include <QString>
#include <vector>

#include <taglib/tfile.h>

namespace kelvara::metadata_detail
{

struct Picture {
    QByteArray data;
    QString mime;
    int type = 3; // front cover
    QString description;
};

using Pictures = std::vector<Picture>;

// The pictures the file's tags keep (ID3v2, MP4, FLAC, Vorbis comments, WMA); none for others.
Pictures readPictures(TagLib::File *f);
// Replaces the pictures of the target tag; tags without pictures (ID3v1, APE, INFO) are left.
void writePictures(TagLib::File *f, Target t, const Pictures &pics);
// The record's JPEG and PNG covers as front covers.
Pictures coversOf(const TTagRec &rec);

} // namespace kelvara::metadata_detail
