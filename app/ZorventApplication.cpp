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
