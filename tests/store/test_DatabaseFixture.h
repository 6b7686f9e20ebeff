#pragma once

#include "TempHome.h"

#include "store/TUniConnection.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

// A new database file with the program's tables, made the way the build tool makes the shipped one (4 KiB
// pages). An empty key makes a plain, unencrypted file; a page size of 0 keeps the library's default.
void CreateTestDatabase(const QString &fileName, const QByteArray &key, int pageSize = 4096);
void CreateTestDatabase(const QString &fileName);

QByteArray FileBytes(const QString &fileName);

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
