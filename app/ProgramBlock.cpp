#include "app/ProgramBlock.h"

#include "app/StartupCheck.h"
#include "app/ZorventApplication.h"
#include "app/uSplash.h"
#include "app/uZorventMain.h"
#include "platform/ChineseFonts.h"
#include "platform/InstanceLock.h"
#include "platform/ProgramFolder.h"
#include "platform/TerminationSignals.h"
#include "store/DatabaseArchive.h"
#include "store/uPublic_Progress.h"
#include "store/uWinPublic.h"
#include "store/udmMain.h"

#include <QFont>
#include <QIcon>

#include <memory>

namespace {

bool CheckDateFormatOrRestart()
{
    if (DecideStartup(GetShortDateFormat(), WasRestarted()) == StartupAction::Start)
        return true;
    SetShortDateFormat(QString::fromLatin1(DateFormatStr));
    MarkRestart();
    // Always this name, whatever the running executable is called.
    RunProgram(QCoreApplication::applicationDirPath() + QLatin1String("/prjZorvent"));
    return false;
}

} // namespace

int RunProgramBlock(ZorventApplication &app)
{
    if (!CheckDateFormatOrRestart())
        return 0;

    // The desktop shows the program with its own icon, the one its menu entry has. The library's resources
    // are registered by hand: a static library's own registration would be dropped by the linker.
    Q_INIT_RESOURCE(zorvent);
    QGuiApplication::setDesktopFileName(QStringLiteral("zorvent"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zorvent.svg")));
    ChineseFonts::installSubstitutes();
    // The windows' own font: "宋体" 13 pixels high.
    QFont windowFont(ChineseFonts::SongTi);
    windowFont.setPixelSize(13);
    app.setFont(windowFont);

    // Until the main window shows, closing the splash or a start-up error box must not end the program.
    app.setQuitOnLastWindowClosed(false);

    // One run per program folder: a second one would save into the database the first one has open, and
    // a restore in either would replace it under the other.
    const InstanceLock instance(ProgramFolder());
    if (instance.heldElsewhere()) {
        ShowWarning(QStringLiteral("程序已经在运行，请使用已打开的窗口。"));
        return 0;
    }
    // With the folder held, nothing of the program writes there but this run: what a run stopped by force
    // left can go.
    DatabaseArchive::removeLeftovers(ProgramFolder() + DatabaseArchive::EntryName);

    {
        TfrmSplash splash;
        splash.exec();
    }

    std::unique_ptr<TdmMain> dataModule;
    RunGuarded([&] { dataModule = std::make_unique<TdmMain>(); });

    std::unique_ptr<TfrmZorventMain> mainWindow;
    RunGuarded([&] { mainWindow = std::make_unique<TfrmZorventMain>(); });
    if (!mainWindow)
        return 1;

    // A window of the main window's, so that it stands over it and centres on it.
    auto progress = std::make_unique<TfrmPublic_Progress>(mainWindow.get());
    frmPublic_Progress = progress.get();

    // A logout or kill closes the main window as a click on its close box would.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, mainWindow.get(),
                     [&mainWindow] { mainWindow->close(); });

    mainWindow->show();
    app.setQuitOnLastWindowClosed(true);
    const int exitCode = app.exec();

    // The main window goes before the data module, so what it writes into the settings while it closes
    // reaches the settings file.
    frmPublic_Progress = nullptr;
    progress.reset();
    mainWindow.reset();
    dataModule.reset();
    return exitCode;
}
