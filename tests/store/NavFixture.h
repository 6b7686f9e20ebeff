#pragma once

#include "ScriptedPrompts.h"
#include "TempHome.h"

#include "store/uIniOptions.h"
#include "store/udmMain.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

class TfraNav;

// A program folder with an empty item database, the data module over it with the categories open, and
// scripted message and input boxes. Settings are put back afterwards.
class NavTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Straight to the database, past the shared queries.
    void exec(const QString &sql);
    QVariant scalar(const QString &sql);
    int count(const QString &tableAndCondition);
    void addCategory(const QString &id, const QString &name);
    void addNode(const QString &id, const QString &parent, const QString &category, const QString &name = {});
    void addItem(const QString &id, const QString &node);
    void addPicture(const QString &id, const QString &item);
    // Re-reads the categories, as the main window does when it shows.
    void reopenCategories();

    // A frame set up as a host does: created, initialised, shown.
    std::unique_ptr<TfraNav> makeFrame(bool multiSel);

    // Lets deferred work (the item list reload) run.
    static void settle();

    TempHome home;
    ScriptedPrompts prompts;
    std::unique_ptr<TdmMain> module;

private:
    TIniOptions m_savedOptions;
};
