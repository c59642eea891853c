// The program's main block: the application, the windows in their order, the automatic run of
// the command line before the event loop, and the exit status.
#include "ui/Main.h"
#include "engine/CloseGuard.h"
#include "engine/tools/ConRun.h"
#include "engine/ConsoleReport.h"
#include "engine/tools/EndTexts.h"
#include "engine/tools/HungTools.h"
#include "engine/analysis/MediaInfoAhead.h"
#include "engine/batch/OutputPublish.h"
#include "engine/settings/ProgramFolders.h"
#include "engine/settings/RunParams.h"
#include "engine/settings/SharedIni.h"
#include "engine/tools/ToolPaths.h"
#include "engine/Types.h"
#include "platform/CharacterSet.h"
#include "platform/Displays.h"
#include "platform/Process.h"
#include "platform/QtNotices.h"
#include "platform/StopSignals.h"
#include "ui/LangIniList.h"
#include "ui/MainControls.h"
#include "ui/Progress.h"
#include "ui/StyleManager.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
// A window is closed the way its own Close closes it, so it keeps its state (File info its tab
// and size). A box is left unanswered, so its text is said where someone may read it; one that
// refuses a close is rejected too. The progress window follows the batch: its close would abort
// a running one, which the stop ends by itself.
void CloseDialogsForStop()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        const QPointer<QDialog> dialog = qobject_cast<QDialog *>(w);
        if (!dialog || !dialog->isVisible())
            continue;
        if (!qobject_cast<QMessageBox *>(dialog) && !qobject_cast<kelvara::TFormProgress *>(dialog))
            dialog->close();
        if (dialog && dialog->isVisible())
            dialog->reject();
    }
}

// What is said before the main window exists is said in the language it will speak: the one
// the settings name, else the desktop's.
void LoadStartLanguage()
{
    using namespace kelvara;
    TAppParams params;
    InitAppParams(params);
    ApplyProgramFolders(params, ResolveProgramFolders(ProgramDir()));
    const QString name = QFileInfo(params.IniName).isFile()
                             ? ReadSharedIni(params.IniName, TIniEncoding::Utf8)
                                   ->ReadString(QStringLiteral("MAIN"),
                                                QStringLiteral("LanguageIni"), QString())
                             : LangFileForLocale(MessagesLocale());
    LoadLangFile(AppStrings, params.LangDir, name);
}
} // namespace

int main(int argc, char *argv[])
{
    using namespace kelvara;
    InitProcessSignals(); // a tool that has gone away must not end the program
    // Ctrl-C, SIGTERM and SIGHUP stop the batch as a hard abort: the encoder is killed, its
    // unfinished output deleted, and the program ends with status 1.
    platform::InstallStopSignals();
    InstallQtNoticeFilter();
    // The tests of hanging tools wait a second for them, not the half minute of a real run.
    ShortRunLimitMs = ShortRunLimitFromSetting(qEnvironmentVariable("KELVARA_SHORT_RUN_LIMIT_MS"));
    // The tests of leftovers wait a second for a part to be old, not the minutes of a real run.
    LeftoverAgeMs = LeftoverAgeFromSetting(qEnvironmentVariable("KELVARA_LEFTOVER_AGE_MS"));

    // The parameters as the process got them, before Qt takes its own options out.
    QStringList params;
    for (int i = 1; i < argc; ++i)
        params << QString::fromLocal8Bit(argv[i]);

    // An unattended run on a machine without a display that answers still works, whatever
    // DISPLAY holds (a crontab's, a stale forwarded session's); any other start there says why
    // it cannot, rather than end by Qt's abort. A display is asked only when no platform was
    // chosen: then Qt's choice is its own.
    const bool platformChosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
                                params.contains(QLatin1String("-platform"));
    const QString x11 = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    const bool hasDisplay = !platformChosen && !x11.isEmpty() && platform::X11DisplayAnswers(x11);
    const bool hasWayland =
        !platformChosen && !wayland.isEmpty() &&
        platform::WaylandDisplayAnswers(wayland, qEnvironmentVariable("XDG_RUNTIME_DIR"));
    const bool offscreen = WantsOffscreenPlatform(params, hasDisplay, hasWayland, platformChosen);
    if (offscreen)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (StartFindsNoDisplay(params, hasDisplay, hasWayland, platformChosen)) {
        LoadStartLanguage();
        ReportLine(NoDisplayText(x11, hasDisplay, wayland, hasWayland));
        return 1;
    }
    // A display that takes the connection and still fails Qt ends the same way.
    if (!offscreen && !platformChosen) {
        LoadStartLanguage();
        SetQtPlatformFailureLine(ConsoleLine(NoDisplayText(x11, hasDisplay, wayland, hasWayland)));
    }
    QApplication app(argc, argv);
    SetQtPlatformFailureLine(QString());
    // Qt takes file names as UTF-8 in any locale; the C library, through which the MediaInfo
    // library turns wide names into bytes, must as well.
    platform::MakeCTypeUtf8();
    SetQtOffscreenRun(QGuiApplication::platformName() == QLatin1String("offscreen"));
    // The window repaints while its thread waits for a read of a user's file.
    SetWaitEventPump(ProcessEventsButInput);
    // The program ends when the main window closes, whatever other window is still open.
    QApplication::setQuitOnLastWindowClosed(false);
    // The built-in look before the first window exists, so every window starts from it.
    TStyleManager::Instance().TrySetStyle(QStringLiteral("Windows"));

    // Qt has taken out the options it handled (-platform and its value among them): the rest
    // is the program's, so a Qt option's value is never taken for an input file. They are read
    // as bytes, so a name that is not valid UTF-8 is never taken for another file.
    QList<QByteArray> rawParams;
    for (int i = 1; i < argc; ++i)
        rawParams << QByteArray(argv[i]);
    const TDecodedParams decoded = DecodeRunParams(rawParams);
    const QStringList &runParams = decoded.Params;

    int status = 0;
    {
        TFormMain FormMain(QString(), runParams);
        FormMain.CreateSecondaryForms();
        // In the event loop a stopping signal closes the main window; a running batch is
        // stopped by the tool runner and the batch itself, and the close waits for it.
        std::unique_ptr<QSocketNotifier> stopNotifier;
        if (platform::StopSignalFd() >= 0) {
            stopNotifier =
                std::make_unique<QSocketNotifier>(platform::StopSignalFd(), QSocketNotifier::Read);
            QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, &FormMain,
                             [&FormMain, &stopNotifier] {
                                 stopNotifier->setEnabled(false); // the pipe stays readable
                                 // No box or dialog waits for an answer: each is closed as
                                 // with Escape, and the close goes on once they have gone.
                                 CloseDialogsForStop();
                                 if (!FormMain.IsClosed())
                                     FormMain.close();
                             });
        }
        const bool autoRun = AppParams.RunParams.bAutoConvert;
        if (autoRun)
            for (const QString &bad : decoded.BadNames)
                WriteConsoleLine(bad);
        for (const QString &warning : FormMain.RunParamsWarnings())
            WriteConsoleLine(warning);

        // Unattended, a profile or encoder asked for that cannot be used converts nothing.
        if (autoRun && FormMain.RunParamsRefused()) {
            if (!FormMain.IsClosed())
                FormMain.close();
        } else if (autoRun && platform::StopSignalNumber() == 0) {
            // The run's batch goes on with what hung while its files were being added.
            KeepHangsForNextBatch();
            FormMain.actConvertExecute(); // the whole batch, before the event loop
            // A batch that ended early (nothing checked, no encoder) closes nothing itself;
            // an unattended run must still end.
            if (AppParams.RunParams.bAutoClose && !FormMain.IsClosed())
                FormMain.close();
        }
        if (!FormMain.IsClosed() && platform::StopSignalNumber() != 0)
            FormMain.close(); // stopped before the event loop
        if (!FormMain.IsClosed()) {
            FormMain.show();
            status = app.exec();
        }
        if (autoRun) {
            status = FormMain.AutoRunExitStatus();
            // An input named on the command line that was not there was not converted.
            if (FormMain.RunParamsMissingInputs() > 0 || !decoded.BadNames.isEmpty() ||
                FormMain.RunParamsRefused())
                status = 1;
        }
        // Stopped before the batch began (at start-up, while the files were added) or after it
        // had ended: the run still says what stopped it, in the batch's place.
        if (const int signo = platform::StopSignalNumber(); signo != 0) {
            if (autoRun && !Batch.StopReported)
                ReportLine(StoppedBySignalText(
                    signo, Batch.ConvertedCount, FormMain.FilesGivenToConvert(),
                    Batch.ConvertFileNo < FormMain.FilesGivenToConvert()));
            status = 1;
        }
        // The event loop has returned: nothing uses the shared objects any more.
        FormMain.FreeSharedObjects();
    }
    // A stop left a reader inside the media library: everything of the program's is written,
    // and the libraries' exit code must not run under that thread (it can hang or crash there).
    if (MediaInfoReadersAlive() > 0) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
