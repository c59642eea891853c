/*
 * Holds the global records of a batch run, builds a media-information record with its arrays at
 * their fixed sizes, and converts a grid column's layout to and from its settings-file text.
 */
#include "engine/Types.h"

#include "foundation/Conversion.h"
#include "foundation/Strings.h"

namespace kelvara {

TAppParams AppParams;
TBatchState Batch;
TEncodingParams EncodingParams;
TVideoFileInfo CurrentFileInfo;
TTagRec TagClipboard;
bool TagClipboardFilled = false;
QStringList ToolOutput;

TVideoFileInfo::TVideoFileInfo()
    : StreamsStr(MaxStreamLines), VideoStreams(MaxVideoStreams), AudioStreams(MaxAudioStreams),
      Chapters(MaxChapters)
{
}

void ClearVideoFileInfo(TVideoFileInfo &info)
{
    // A fresh record has its arrays rebuilt at full size, not left empty.
    info = TVideoFileInfo();
}

QString ColumnInfoToIniStr(const TColumnInfo &ci)
{
    // Example: Position 2, Width 120, shown gives "2,120,1".
    return QString::number(ci.Position) + u',' + QString::number(ci.Width) + u',' +
           (ci.Visible ? u'1' : u'0');
}

bool ngTryIniStrToColumnInfo(const QString &IniValue, TColumnInfo &ci)
{
    QStringList parts;
    // Blanks go first, so " 2, 120 ,1" is read as "2,120,1".
    SplitStrToArray(RemoveSpaces(IniValue), parts, QStringLiteral(","));
    if (parts.size() != 3)
        return false;
    qint32 values[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        if (!TryStrToInt(parts[i], values[i]))
            return false;
    // The fields are set only after all three numbers were read, so invalid text leaves ci as it
    // was.
    ci.Position = values[0];
    ci.Width = values[1];
    ci.Visible = values[2] != 0;
    return true;
}

} // namespace kelvara
