#include "texts/UDevExpressToChinese.h"

#include "texts/LibraryTextTable.h"
#include "texts/TextRegistry.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

void SetChineseResourceStrings(TextRegistry &registry)
{
    for (const LibraryTextEntry &entry : chineseTextTable())
        registry.set(entry.record(), entry.newText());
}

void UDevExpressToChinese()
{
    SetChineseResourceStrings(TextRegistry::instance());
}

void InstallQtChineseTranslations(QCoreApplication &app)
{
    static const QString name = QStringLiteral("qtbase_zh_CN");
    if (app.findChild<QTranslator *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto translator = std::make_unique<QTranslator>();
    translator->setObjectName(name);
    // A fixed locale: the program speaks Chinese also on a machine set to C or English.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    // The application owns it from here and keeps it as long as the program runs.
    translator->setParent(&app);
    QCoreApplication::installTranslator(translator.release());
}
