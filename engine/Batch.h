#pragma once
// The batch driver: Convert walks the grid's rows and, for every checked row, analyses the
// input, works out the output's name, runs the encoder, logs failures, writes the tags and
// keeps the file dates; afterwards it shows the error window, closes the program or powers
// the computer off. With Batch.SaveBatMode the same walk writes a shell script instead of
// running the encoder. The windows are reached through the small interfaces below, so the
// whole batch runs without them.
#include "engine/Types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kelvara
{

// --- The batch script ------------------------------------------------------------------------
// A POSIX shell script of the batch's encoder commands, UTF-8 without a mark, LF line ends:
//   #!/bin/sh
//   # UTF-8 encoding
//
//   ffmpeg='/usr/bin/ffmpeg'
//   # //////// file 1 ////…(93 slashes)
//   "$ffmpeg" -y -i '/media/a b.webm' -vn … '/out/a b.mp3'
//
//   printf 'Press Enter to continue...'; read -r _

// An argument as the shell must see it: as it is when it holds only ASCII letters, digits
// and _ . / : = , + -, else in single quotes with every ' written as '\''. Empty gives ''.
QString ShellQuote(const QString &arg);
// Always in single quotes (the encoder's path in the script's assignment).
QString ShellSingleQuote(const QString &text);

class TBatchScript
{
  public:
    // The head: "#!/bin/sh", "# UTF-8 encoding" and an empty line.
    void Begin();
    // ffmpeg='<path>'
    void AddEncoder(const QString &ffmpegPath);
    // "# //////// file k " and 93 slashes.
    void AddFileHeader(int k);
    // "$ffmpeg" and the arguments, each quoted as the shell needs.
    void AddCommand(const QStringList &args);
    // An empty line and the line that waits for Enter.
    void End();
    void Clear() { FLines.clear(); }

    const QStringList &Lines() const { return FLines; }
    // The file's bytes: UTF-8, every line ended by LF.
    QByteArray Bytes() const;
    // Writes the script atomically with mode 0755; false when it could not be written.
    bool Save(const QString &fileName) const;

  private:
    QStringList FLines;
};

// --- The windows the batch speaks to ------------------------------------------------------

// The error window: its caption, and showing it after a batch with failures.
class IBatchErrorWindow
{
  public:
    virtual ~IBatchErrorWindow() = default;
    virtual void SetErrorCaption(const QString &caption) = 0;
    virtual void ShowErrors() = 0;
    virtual void ShowErrorsModal() = 0;
};

} // namespace kelvara
