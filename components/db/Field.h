#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

class TUniQuery;

// One field of a query's current row, by position. Reading a field of a query without a current row gives
// null; writing needs the query in edit or insert state.
class Field
{
public:
    Field(TUniQuery *query, int index)
        : m_query(query)
        , m_index(index)
    {
    }

    int Index() const { return m_index; }

    bool IsNull() const;
    QVariant Value() const;
    // Null reads as "" and 0; a text that is not a number reads as 0.
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    // Text reads as its UTF-8 bytes.
    QByteArray AsBytes() const;

    void setValue(const QVariant &value);
    void setAsString(const QString &value) { setValue(value); }
    void setAsInteger(qint64 value) { setValue(QVariant(qlonglong(value))); }
    void setAsBytes(const QByteArray &value) { setValue(value); }
    void Clear() { setValue(QVariant()); }

private:
    TUniQuery *m_query;
    int m_index;
};
