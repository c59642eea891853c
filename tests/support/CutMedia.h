#pragma once
// The inputs of the early-end decision, shared by the batch's suite and the program's: media
// of every container the program reads, written every way real tools write them (to a file,
// to a pipe, fragmented, moov first, with placeholder sizes), each whole and cut at a few
// points, made with lavfi.
#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

namespace kelvara::test
{

// How the encoder writes the file.
enum class TWriting {
    File,
    Pipe, // to its standard output, as a recorder or a live tool does: nothing rewritten
};

// What is done to the whole file the encoder made.
enum class TMediaEdit {
    None,
    Recorder,     // a WAV's RIFF and data sizes as a sound recorder leaves them: 0x7FFFFFFF
    Editor,       // the same as a sound editor leaves them: 0x7FFFF000
    DoubleLength, // its header claims twice its length (Matroska's Duration, MP4's mvhd)
    Appended,     // bytes that are none of the file's follow its end
};

// What the row converts to.
enum class TOutput {
    Mp3,
    Wav,
    Copy, // the audio stream copied
};

// What a failing row says beside "input ended early: ".
enum class TSaid {
    Nothing,  // the row converts
    Cut,      // what the framing shows ("the file ends inside its last frame, ...")
    Declared, // "declared 20.0 s, converted 10.0 s"
};

struct TCutMediaCase {
    QString Name;     // the input's base name; the output is Name + the output's extension
    QString Ext;      // the input's extension, with the dot
    QStringList Make; // the encoder's arguments before the output
    TWriting Writing = TWriting::File;
    TMediaEdit Edit = TMediaEdit::None;
    QString CopyExt;                  // the extension of the copied stream, with the dot
    double Seconds = 0;               // the length of the whole file's converted audio
    std::vector<double> Cuts;         // the shares of the bytes kept by the cut copies (each fails)
    int Track = 0;                    // the audio track chosen in the window (0: automatic)
    TSaid WholeSaid = TSaid::Nothing; // what the whole file says (a header that lies)
    double CopySeconds = 0;           // the copy's length where it keeps a late start (0: Seconds)
};

// One cut copy of a case, or the whole file (Keep 1).
struct TCutMediaInput {
    const TCutMediaCase *Case = nullptr;
    double Keep = 1.0;
    QString Name; // the input's base name (the case's, with the share kept when cut)
    // The bytes past the share kept are zeros, the size kept (a copy or a download that sets
    // its size first, stopped); a WAV's sample data of zeros is silence, and converts.
    bool Zeros = false;
    TSaid Said() const
    {
        return Keep < 1.0 && !(Zeros && Case->Ext == QLatin1String(".wav")) ? TSaid::Cut
                                                                            : Case->WholeSaid;
    }
};

// Every row of the table.
const std::vector<TCutMediaCase> &cutMediaCases();
// Every case whole and each of its cuts; a few with their second half lost to zeros.
std::vector<TCutMediaInput> cutMediaInputs();

// Makes the input in dir (the whole file, its edit, then its cut); its path, empty on failure.
// The whole file is made once per case and kept in dir beside.
QString makeCutMedia(const QString &dir, const TCutMediaInput &input);

// The mode's name, for a case's test name and for how a failing case is printed.
const char *outputName(TOutput output);
inline void PrintTo(TOutput output, std::ostream *os)
{
    *os << outputName(output);
}

// The output's extension for the case in the given mode.
QString outputExt(const TCutMediaCase &c, TOutput output);

// What a failed row's message must look like: "input ended early: " and what shows the cut,
// never a bare "N s converted"; for Declared, the converted time below the declared length.
// Empty when text says it.
QString checkEndedEarlyText(const QString &text, TSaid said);

} // namespace kelvara::test
