#pragma once

#include "ScriptedPrompts.h"
#include "TempHome.h"

#include "store/uIniOptions.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

class TdmMain;

// A fresh program folder holding a new, empty item database made from the project's schema with the
// program's key, and the data module open on it, so that OpenSQL, RunSQL and everything built on them work
// on a database of the test's own. Message and input boxes are answered by `prompts`; what the data module
// showed while it was created (the folder has no skin) is cleared before the test starts.
class ItemDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The single value of a query of one row and column.
    static QVariant scalar(const QString &sql);
    // A category, a catalogue node under it, an item and a picture, with the given keys.
    static void addCategory(const QString &id, const QString &name);
    static void addNode(const QString &id, const QString &category, const QString &name);
    static void addItem(const QString &id, const QString &node, const QString &topic);
    static void addPicture(const QString &id, const QString &item, int pos, const QByteArray &bytes);

    TempHome home;
    ScriptedPrompts prompts;
    std::unique_ptr<TdmMain> dataModule;

private:
    TIniOptions m_savedOptions;
};
