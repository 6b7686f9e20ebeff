#include "components/db/EDatabaseError.h"

#include "platform/Prompts.h"

QString messageOf(const std::exception &error)
{
    if (const auto *db = dynamic_cast<const EDatabaseError *>(&error))
        return db->message();
    return QString::fromUtf8(error.what());
}

void showErrorBox(const std::exception &error)
{
    Prompts::instance().messageBox(QStringLiteral("错误"), messageOf(error), Prompts::Icon::Error, Prompts::Buttons::Ok);
}
