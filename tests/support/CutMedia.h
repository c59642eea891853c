#pragma once
// The inputs of the early-end decision, shared by the batch's suite and the program's: whole
// files that must convert and files cut short that must fail, each made with lavfi.
#include <QString>
#include <QStringList>
#include <vector>

namespace kelvara::test
{

// What is done to the whole file the encoder made.
enum class TMediaEdit {
    Cut,          // only its head is kept (head -c), Keep of it
    DoubleLength, // its header claims twice its length (FLV, Matroska and MP4 headers)
    NoSize,       // a WAV as written to a pipe: its sizes hold the largest value there is
    Appended,     // bytes that are none of the file's follow its end
};

// What the row converts to.
enum class TOutput {
    Mp3,
    Wav,
    Copy, // the audio stream copied
};

// What the failing row says.
enum class TSaid {
    Nothing,  // the row converts
    OfLength, // "input ended early: 15.00 s of 30.00 s converted"
    NoLength, // "input ended early: 15.00 s converted"
};

struct TCutMediaCase {
    QString Name;      // the input's base name; the output is Name + OutExt
    QString Ext;       // the input's extension, with the dot
    QStringList Make;  // the encoder's arguments before the output path
    double Keep = 1.0; // the share of the file's bytes kept (head -c)
    TOutput Output = TOutput::Mp3;
    int Track = 0;  // the audio track chosen in the window (0: automatic)
    QString OutExt; // the output's extension, with the dot
    TSaid Said = TSaid::Nothing;
    TMediaEdit Edit = TMediaEdit::Cut;
    bool NoLibrary = false; // converted without the media library
    bool Fails() const { return Said != TSaid::Nothing; }
};

// Every row of the table.
std::vector<TCutMediaCase> cutMediaCases();

// Makes c's input in dir (the whole file, then its edit); the input's path, empty on failure.
QString makeCutMedia(const QString &dir, const TCutMediaCase &c);

// What a failed row's message must look like; for OfLength the converted time is below the
// length. Empty when text says it.
QString checkEndedEarlyText(const QString &text, TSaid said);

} // namespace kelvara::test
