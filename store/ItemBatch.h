#pragma once

#include <QString>
#include <QStringList>

// Changes to many study items at once, by their keys as stored (not quoted). Each change is one statement
// in one transaction: a failure part of the way leaves every item as it was, and the database error
// reaches the caller. An empty key list changes nothing. The number of items changed is returned.

// Files the items under another catalogue node.
int MoveItems(const QStringList &itemIds, const QString &muLuId);
// Gives the items the keywords, replacing their old ones.
int SetItemKeywords(const QStringList &itemIds, const QString &keywords);
// Deletes the items; their pictures go with them by the database's own rule.
int DeleteItems(const QStringList &itemIds);
