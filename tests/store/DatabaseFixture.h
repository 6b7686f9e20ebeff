#pragma once

#include "TempHome.h"
#include "TestDatabase.h"
#include "TestFiles.h"

#include "components/db/TUniConnection.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

// A fresh program folder holding a new empty database, and a connection keyed for it (closed).
class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override;

    // The single value of a query of one row and column.
    QVariant scalar(const QString &sql);
    // A category, a node, an item and a picture, with the given keys.
    void addCategory(const QString &id, const QString &name);
    void addNode(const QString &id, const QString &parent, const QString &category, const QString &name);
    void addItem(const QString &id, const QString &node, const QString &topic);
    void addPicture(const QString &id, const QString &item, int pos, const QByteArray &bytes);

    TempHome home;
    QString dbFile;
    TUniConnection connection;
};
