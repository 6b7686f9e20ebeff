#include "components/db/Field.h"

#include "components/db/TUniQuery.h"

bool Field::IsNull() const
{
    return Value().isNull();
}

QVariant Field::Value() const
{
    return m_query->fieldValue(m_index);
}

QString Field::AsString() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

qint64 Field::AsLargeInt() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    if (v.typeId() == QMetaType::Double)
        return qint64(v.toDouble());
    bool ok = false;
    const qint64 number = v.toString().trimmed().toLongLong(&ok);
    return ok ? number : 0;
}

int Field::AsInteger() const
{
    return int(AsLargeInt());
}

QByteArray Field::AsBytes() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QByteArray();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return v.toString().toUtf8();
}

void Field::setValue(const QVariant &value)
{
    m_query->setFieldValue(m_index, value);
}
