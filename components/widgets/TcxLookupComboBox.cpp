#include "components/widgets/TcxLookupComboBox.h"

#include "components/db/TDataSource.h"
#include "components/db/TUniQuery.h"

#include <QSignalBlocker>

namespace {

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toString() == b.toString();
}

} // namespace

TcxLookupComboBox::TcxLookupComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    // Only a pick by the user counts: index changes also come from filling the list.
    connect(this, &QComboBox::activated, this, &TcxLookupComboBox::onActivated);
}

void TcxLookupComboBox::setListSource(TDataSource *source)
{
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = source ? source->DataSet() : nullptr;
    if (m_query) {
        connect(m_query, &TUniQuery::dataReset, this, &TcxLookupComboBox::refill);
        connect(m_query, &TUniQuery::rowInserted, this, &TcxLookupComboBox::refill);
        connect(m_query, &TUniQuery::rowRemoved, this, &TcxLookupComboBox::refill);
        connect(m_query, &TUniQuery::rowChanged, this, &TcxLookupComboBox::refill);
        connect(m_query, &QObject::destroyed, this, &TcxLookupComboBox::refill);
    }
    refill();
}

void TcxLookupComboBox::setKeyFieldName(const QString &name)
{
    m_keyFieldName = name;
    refill();
}

void TcxLookupComboBox::setListFieldName(const QString &name)
{
    m_listFieldName = name;
    refill();
}

void TcxLookupComboBox::setEditValue(const QVariant &value)
{
    if (sameValue(value, m_editValue))
        return;
    m_editValue = value;
    showValue();
    emit EditValueChanged();
}

void TcxLookupComboBox::refill()
{
    const QSignalBlocker blocker(this);
    clear();
    if (m_query && m_query->Active()) {
        const int keyColumn = m_query->FieldIndex(m_keyFieldName);
        const int listColumn = m_query->FieldIndex(m_listFieldName);
        if (keyColumn >= 0 && listColumn >= 0) {
            for (int row = 0; row < m_query->RecordCount(); ++row)
                addItem(m_query->cell(row, listColumn).toString(), m_query->cell(row, keyColumn));
        }
    }
    showValue();
}

void TcxLookupComboBox::showValue()
{
    const QSignalBlocker blocker(this);
    int found = -1;
    if (!m_editValue.isNull()) {
        for (int i = 0; i < count(); ++i) {
            if (sameValue(itemData(i), m_editValue)) {
                found = i;
                break;
            }
        }
    }
    setCurrentIndex(found);
}

void TcxLookupComboBox::onActivated(int index)
{
    if (index < 0 || index >= count())
        return;
    const QVariant picked = itemData(index);
    if (sameValue(picked, m_editValue))
        emit ValuePickedAgain();
    else
        setEditValue(picked);
}
