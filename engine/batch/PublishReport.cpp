/*
 * Turns what publishing a temporary output did into the words a row shows: a skip, or a file
 * published under another name, becomes a notice for standard error, and a refusal becomes the
 * row's failure, with the system's reason where an error number exists.
 */
#include "engine/batch/PublishReport.h"

#include "engine/AppStrings.h"
#include "engine/ConsoleReport.h"
#include "platform/FileSystem.h"

namespace kelvara
{

QString CannotWriteText(const QString &output, int error, bool replacing)
{
    // An error of 0 takes the platform's unsaid write error instead, so the text always carries a
    // reason.
    const QString why = platform::ErrorText(error != 0 ? error : platform::UnsaidWriteError());
    return FormatLangStr(replacing ? AppStrings.Main.CannotReplaceFileBecause
                                   : AppStrings.Main.CannotSaveFileBecause,
                         why, output);
}

// Each end fills at most one field: Skipped, or Published under a taken name, gives Notice;
// Refused gives Failure; Published under its own name leaves both empty.
TPublishWords WordPublishResult(const TPublishResult &result, const QString &input,
                                const QString &output)
{
    TPublishWords w;
    switch (result.End) {
    case TPublishEnd::Skipped:
        w.Notice = ConsoleText(AppStrings.Console.RowSkipped, {input, output});
        break;
    case TPublishEnd::Refused:
        // No name left to take has no system reason.
        w.Failure = result.Error == 0
                        ? ConsoleText(AppStrings.Main.NoFreeOutputName, {output})
                        : CannotWriteText(output, result.Error, result.ReplaceRefused);
        break;
    case TPublishEnd::Published:
        // Not under the name it was meant for: the line says where it went.
        if (!result.Taken.isEmpty())
            w.Notice = FormatLangStr(result.TakenByInput ? AppStrings.Main.OutputTakenInBatch
                                                         : AppStrings.Main.OutputTakenMeanwhile,
                                     result.Taken, output);
        break;
    }
    return w;
}

} // namespace kelvara
