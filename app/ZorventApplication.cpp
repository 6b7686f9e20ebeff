#include "app/ZorventApplication.h"

#include "store/uWinPublic.h"

ZorventApplication::ZorventApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool ZorventApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ShowUncaughtError(error);
    } catch (...) {
        ShowUncaughtError();
    }
    return false;
}

void ShowUncaughtError(const std::exception &error)
{
    ShowError(QString::fromUtf8(error.what()));
}

void ShowUncaughtError()
{
    ShowError(QStringLiteral("发生未知错误。"));
}

bool RunGuarded(const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const std::exception &error) {
        ShowUncaughtError(error);
    } catch (...) {
        ShowUncaughtError();
    }
    return false;
}
