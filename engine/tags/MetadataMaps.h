#pragma once
// The tag library's property maps of a file's tags: every tag kind of the file read as one map
// (the richer kinds winning), and one map written into the tag of one target as its format keeps
// the fields. TRACKNUMBER and TRACKTOTAL are kept apart inside a map.
#include "engine/tags/MetadataTargets.h"
#include "engine/Types.h"

#include <QString>

#include <taglib/tfile.h>
#include <taglib/tpropertymap.h>

namespace kelvara::metadata_detail
{

// Our names of the ten fields and the property keys TagLib knows them by.
struct FieldKey {
    const char *name;
    const char *key;
    QString TTagRec::*field;
};
inline const FieldKey Fields[] = {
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

// The loaded tags of a file: all its tag kinds together, the richer kinds winning.
TagLib::PropertyMap readProps(TagLib::File *f);
// Writes the map into the target's tag of f (a file without that tag is left).
void writeProps(TagLib::File *f, Target t, const TagLib::PropertyMap &canonical);
// The values of key joined with "; "; empty where the map has none.
QString fieldValue(const TagLib::PropertyMap &m, const char *key);

} // namespace kelvara::metadata_detail
