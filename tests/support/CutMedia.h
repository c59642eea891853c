#pragma once
// The inputs of the early-end decision, shared by the batch's suite and the program's: whole
// files that must convert and files cut short that must fail, each made with lavfi.
#include <QString>
#include <QStringList>
#include <vector>

namespace kelvara::test
{

struct TCutMediaCase {
    QString Name;       // the input's base name; the output is Name + OutExt
    QString Ext;        // the input's extension, with the dot
    QStringList Make;   // the encoder's arguments before the output path
    double Keep = 1.0;  // the share of the file's bytes kept (head -c)
    bool Copy = false;  // stream copy instead of MP3
    int Track = 0;      // the audio track chosen in the window (0: automatic)
    QString OutExt;     // the output's extension, with the dot
    bool Fails = false; // the row must fail and keep the older output
};

// Every row of the table.
std::vector<TCutMediaCase> cutMediaCases();

// Makes c's input in dir (the whole file, then its head); the input's path, empty on failure.
QString makeCutMedia(const QString &dir, const TCutMediaCase &c);

} // namespace kelvara::test
