#pragma once
// Tags of the output files: reading, copying, writing and removing them through TagLib, the
// tag handling of a converted row, and the tag clipboard of the metadata panel. What each format
// keeps is read and written by MetadataMaps.h (the fields) and MetadataPictures.h (the covers).
#include "engine/FileRows.h"
#include "engine/Types.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace kelvara
{

// The tag kinds, in the order the settings know them. The program uses ttAutomatic (the
// file format's own tag), ttID3v1 and ttID3v2; the format kinds are accepted for files of
// that format. A kind the file cannot carry is refused: an ID3 block in front of an MP4 or
// Ogg file could make it unreadable.
enum TTagType : std::uint8_t {
    ttNone,
    ttAutomatic,
    ttAPEv2,
    ttFlac,
    ttID3v1,
    ttID3v2,
    ttMP4,
    ttOpusVorbis,
    ttWAV,
    ttWMA,
    ttMP4Xtra
};

// A field holding exactly this text leaves the file's tag unchanged when writing.
inline constexpr const char *TagCopyMarker = "<@COPY>";

// The values of the main window's metadata panel.
struct TTagPanel {
    QString Artist;                  // edTagArtist
    QString Album;                   // edTagAlbum
    QString Title;                   // edTagTitle, may hold "<FILE_NAME>"
    QString Genre;                   // cbTagGenres (free text)
    QString Year;                    // cbTagYear
    QString Comment;                 // meTagComment
    QString TrackNo;                 // edTagTrackNo
    QString TrackCount;              // edTagTrackNo2
    bool AutoNumbering = false;      // chTagAutoNumbering
    bool AddEncoderInfo = false;     // chTagAddEncoderInfo
    std::int32_t TagSettings = 0;    // cbTagSettings: 0 copy from source, 1 custom, 2 none
    std::int32_t MP3TagsToWrite = 0; // cbMP3TagsToWrite: 0 ID3v1 & ID3v2, 1 ID3v2, 2 ID3v1
};

// The program's name in the encoder information, and the address after it.
QString TagEncoderName();
QString TagHomePage();

// --- Tag operations; each returns false (or an empty record) for a missing file ----------

// Empties the ten texts and the covers.
void ClearTagRec(TTagRec &rec);
// Reads the ten texts of the file's tags (covers are left empty).
void ReadTags(const QString &fileName, TTagRec &rec);
// Reads the file's first JPEG and first PNG picture (front covers first).
void ReadCovers(const QString &fileName, TTagRec &rec);
// Writes the source's tags and pictures into the target's tag of the given kind.
bool CopyTags(const QString &srcFile, const QString &targetFile, TTagType kind);
// Removes the tag of the given kind; ttAutomatic removes every tag and picture of the file.
bool RemoveTags(const QString &fileName, TTagType kind);
// Sets the record's fields (not those holding "<@COPY>") over the file's tags and saves them
// as the given kind, leaving the file's other tag kinds as they are. Non-empty covers replace
// the pictures of that tag.
bool WriteTags(const QString &fileName, const TTagRec &rec, TTagType kind);

// Builds the tag record from the panel for grid row RowIndex and writes it into the output.
bool AddTag(const QString &SrcFile, const QString &Mp3File, std::int32_t RowIndex,
            const IFileRows &rows, const TTagPanel &panel);

// The tag handling of a row converted with exit code 0, for MP3 and copied-stream outputs
// (WAV outputs get none): copy, write or remove as the panel says. The MP3 tag choice applies
// to .mp3 outputs; any other output gets its format's own tag. 0 when every change that was
// made went through (or none was needed), else the system's error number of the first write
// that failed: the file is then no complete output. Once stop says so, the changes end at the
// next block read or written, with ECANCELED. The input's tags are read on a worker with the
// short-call limit (rows are looked at only on the calling thread); past it the output goes on
// without them and inputTagsLate (when given) is set.
int ApplyOutputTags(const QString &inputFile, const QString &outputFile, std::int32_t RowIndex,
                    const IFileRows &rows, const TTagPanel &panel,
                    const std::function<bool()> &stop = {}, bool *inputTagsLate = nullptr);

// --- Tag clipboard ---------------------------------------------------------------------------

// Empties the eight texts of the panel.
void ClearTagPanel(TTagPanel &panel);
// Copies the eight texts into TagClipboard and sets TagClipboardFilled (the window then
// enables Paste).
void CopyTagPanel(const TTagPanel &panel);
// Sets the eight texts from TagClipboard.
void PasteTagPanel(TTagPanel &panel);

} // namespace kelvara
