#pragma once
// The tools report: for the encoder, the player, the prober, the media library and the ffmpeg
// libraries beside the encoder, the path, size, checksums, binary type and version of each
// file the program will really use.
#include "engine/tools/ShortRuns.h"

#include <QString>
#include <functional>
#include <optional>

namespace kelvara
{

// A file's version lines; a text left empty is not shown.
struct TToolVersion {
    QString ProductVersion;
    QString FileVersion;
    QString FileDescription;
};

// Asked for the version of the file being described; none for plain library files.
using TVersionSource = std::function<std::optional<TToolVersion>(const QString &FileName)>;

// The lines a tool prints for "-version": the word after " version " up to the next blank is
// the product's and the file's version (the executable is the build), the whole first line
// the description. None unless the run exited 0 and its first line holds " version ".
std::optional<TToolVersion> ToolVersionFromOutput(const TToolOutput &Output);
// The media library's answer "MediaInfoLib - v23.04": the text after the last " - v", and
// the whole answer. None for an empty answer. FileVersion stays empty (see below).
std::optional<TToolVersion> MediaInfoVersionFromAnswer(const QString &Answer);
// A shared library's own file version: what follows ".so." in the name of the file it really
// is (libmediainfo.so.0 -> libmediainfo.so.0.0.0 gives "0.0.0"). Empty when it has none.
QString SharedLibraryFileVersion(const QString &FileName);

// The block of one file, lines joined with CR LF, each label padded on the left to Width
// (never cut). Empty when the file does not exist. A file that cannot be read keeps its name
// and size lines but has no checksum and binary-type lines.
QString ToolFileInfoText(const QString &FileName, int Width, const TVersionSource &Versions = {});

// The whole report; the four tools are resolved again first (refreshing AppParams). run
// starts the tools for their version lines (the console runner when empty).
QString ToolsInfoText(int Width, const TToolRunner &run = {});

} // namespace kelvara
