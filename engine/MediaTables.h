#pragma once
// Fixed tables of the engine: the extension a copied audio stream gets, the MP3 bit-rate
// ladder, the media extensions accepted when all media files are allowed, the default input
// extensions and the genre names of the metadata panel.
#include <QString>
#include <array>
#include <cstdint>
#include <string_view>

namespace kelvara
{

// The extension for AAC streams.
inline constexpr std::string_view AacExt = "m4a";

// Upper-case extensions without a dot, in the order the open dialog lists them.
inline constexpr std::array<std::string_view, 78> MediaFileExts = {
    "WEBM",  "AVI",    "DIVX",    "XVID",  "MPG",    "MPEG", "MPE",  "MP4V", "WMV", "ASF",
    "MP4",   "M4V",    "MOV",     "QT",    "3GP",    "3GPP", "3G2",  "3GP2", "3GA", "MKV",
    "MKA",   "FLV",    "SWF",     "F4V",   "F4P",    "F4A",  "F4B",  "VOB",  "DAT", "RM",
    "RMVB",  "OGM",    "OGV",     "AMV",   "DVR-MS", "DAV",  "M2TS", "MTS",  "WTV", "TS",
    "VIDEO", "HEVC",   "WAV",     "MP3",   "AC3",    "EAC3", "AAC",  "MPC",  "MPA", "MP1",
    "MP2",   "M4A",    "M4B",     "M4P",   "WMA",    "FLAC", "SHN",  "APE",  "OGG", "OGA",
    "OPUS",  "WV",     "AMR",     "AIFF",  "AIF",    "DTS",  "GSM",  "QCP",  "RA",  "VQF",
    "THD",   "TRUEHD", "TRUE-HD", "DTSHD", "DTS-HD", "AVS",  "M4R",  "TTA"};

// The input extensions accepted in the default mode, comma-separated.
inline constexpr std::string_view DefaultInputExts = "WEBM,MP4,FLV,3GP";

// Entry 0 is empty and not offered; 1 is "Audiobook"; 2 to 149 are the ID3v1 genres 0 to 147.
inline constexpr std::array<std::string_view, 150> GenreNames = {
    "",
    "Audiobook",
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip-Hop",
    "Jazz",
    "Metal",
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",
    "Soundtrack",
    "Euro-Techno",
    "Ambient",
    "Trip-Hop",
    "Vocal",
    "Jazz+Funk",
    "Fusion",
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",
    "Noise",
    "AlternRock",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",
    "Instrumental Pop",
    "Instrumental Rock",
    "Ethnic",
    "Gothic",
    "Darkwave",
    "Techno-Industrial",
    "Electronic",
    "Pop-Folk",
    "Eurodance",
    "Dream",
    "Southern Rock",
    "Comedy",
    "Cult",
    "Gangsta",
    "Top 40",
    "Christian Rap",
    "Pop/Funk",
    "Jungle",
    "Native American",
    "Cabaret",
    "New Wave",
    "Psychedelic",
    "Rave",
    "Showtunes",
    "Trailer",
    "Lo-Fi",
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock & Roll",
    "Hard Rock",
    "Folk",
    "Folk-Rock",
    "National Folk",
    "Swing",
    "Fast Fusion",
    "Bebob",
    "Latin",
    "Revival",
    "Celtic",
    "Bluegrass",
    "Avantgarde",
    "Gothic Rock",
    "Progressive Rock",
    "Psychedelic Rock",
    "Symphonic Rock",
    "Slow Rock",
    "Big Band",
    "Chorus",
    "Easy Listening",
    "Acoustic",
    "Humour",
    "Speech",
    "Chanson",
    "Opera",
    "Chamber Music",
    "Sonata",
    "Symphony",
    "Booty Bass",
    "Primus",
    "Porn Groove",
    "Satire",
    "Slow Jam",
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "Power Ballad",
    "Rhythmic Soul",
    "Freestyle",
    "Duet",
    "Punk Rock",
    "Drum Solo",
    "A capella",
    "Euro-House",
    "Dance Hall",
    "Goa",
    "Drum & Bass",
    "Club-House",
    "Hardcore",
    "Terror",
    "Indie",
    "BritPop",
    "Negerpunk",
    "Polsk Punk",
    "Beat",
    "Christian Gangsta Rap",
    "Heavy Metal",
    "Black Metal",
    "Crossover",
    "Contemporary Christian",
    "Christian Rock",
    "Merengue",
    "Salsa",
    "Trash Metal",
    "Anime",
    "JPop",
    "SynthPop",
};

// How a codec rule compares the lower-cased, trimmed codec text with a name.
enum class TCodecMatch : std::uint8_t { Unused, Equals, Contains, BeginsWith };

struct TCodecPattern {
    TCodecMatch Match = TCodecMatch::Unused;
    std::string_view Name;
};

// A rule matches when any of its patterns does.
struct TCodecExtRule {
    std::array<TCodecPattern, 6> Patterns;
    std::string_view Ext;
};

namespace codecrule
{
using M = TCodecMatch;
inline constexpr TCodecPattern Eq(std::string_view n)
{
    return {M::Equals, n};
}
inline constexpr TCodecPattern Has(std::string_view n)
{
    return {M::Contains, n};
}
inline constexpr TCodecPattern Starts(std::string_view n)
{
    return {M::BeginsWith, n};
}
} // namespace codecrule

// The rules in the order they are tried; the first match decides. PCM goes into ".wav" only
// in the forms WAV holds unchanged: copying big-endian or disc PCM (pcm_bluray, pcm_dvd) into
// a WAV file succeeds and yields a file no player reads, so those are decoded instead.
inline constexpr std::array<TCodecExtRule, 18> CodecExtRules = [] {
    using namespace codecrule;
    return std::array<TCodecExtRule, 18>{{
        {{Eq("pcm_s16be")}, "aiff"},
        {{Eq("pcm_s16le"), Eq("pcm_s24le"), Eq("pcm_s32le")}, "wav"},
        {{Eq("pcm_u8")}, "wav"},
        {{Has("mp3")}, "mp3"},
        {{Has("truehd")}, "thd"},
        {{Eq("liba52")}, "ac3"},
        {{Eq("ac3"), Has("ac-3")}, "ac3"},
        {{Has("wmav"), Has("wma")}, "wma"},
        {{Eq("mpeg4aac"), Eq("aac"), Eq("libfaad"), Eq("libfaac"), Eq("libfdk_aac"), Eq("mp4a")},
         AacExt},
        {{Eq("mp2")}, "mp2"},
        {{Eq("mp1")}, "mpa"},
        {{Eq("flac")}, "flac"},
        {{Eq("vorbis")}, "ogg"},
        {{Eq("alac")}, "m4a"},
        {{Starts("dts")}, "dts"},
        {{Starts("amr")}, "amr"},
        {{Eq("pcm_f32le"), Eq("pcm_f64le"), Eq("pcm_alaw"), Eq("pcm_mulaw")}, "wav"},
        {{Eq("wavpack")}, "wv"},
    }};
}();

// The extension (lower case, no dot) for a copied audio stream of the codec, or defaultExt.
QString CodecToExt(const QString &codec, const QString &defaultExt);

// Rounds an automatic bit rate (kbit/s) up the standard MP3 ladder, within min and max.
std::uint16_t RoundUpToStdBitrate(std::uint16_t bitrate, std::uint16_t defaultBitrate,
                                  std::uint8_t min, std::uint16_t max);

// A table text as a QString.
inline QString TableStr(std::string_view s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

} // namespace kelvara
