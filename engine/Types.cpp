#include "engine/Types.h"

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
    info = TVideoFileInfo();
}

} // namespace kelvara
