#pragma once
// Whether a file the encoder wrote reads back whole before it is published: its own framing is
// complete and the length it declares is the time the encoder reported converting. The file
// is the program's own, written to a file it can seek in, so a header whose length its writer
// fills in at the end and which still declares none lost that rewrite (a share or a FUSE
// folder that drops writes, a stick pulled, an encoder that cuts its own output).
#include <QString>
#include <QStringList>

namespace kelvara
{

// Empty when file reads back whole and holds, within a frame or two, the time the encoder's
// lines (encoderOutput) report converted; else the row's failure, naming shownName (the
// output's name the user knows) and what is missing.
QString OutputNotWholeText(const QString &file, const QString &shownName,
                           const QStringList &encoderOutput);

} // namespace kelvara
