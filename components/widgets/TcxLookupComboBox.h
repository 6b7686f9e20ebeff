#pragma once

#include <QComboBox>
#include <QPointer>
#include <QString>
#include <QVariant>

class TDataSource;
class TUniQuery;

// A fixed drop-down list of the rows of a query, showing one field and keyed by another. It is bound to no
// field: its edit value (null, or a key) is its own, and may name a key the list does not hold, which then
// shows no text.
//
// Filling or refilling the list never changes the value: a combo box would otherwise pick its first entry
// by itself and report it as a choice the user never made.
class TcxLookupComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TcxLookupComboBox(QWidget *parent = nullptr);

    void setListSource(TDataSource *source);
    void setKeyFieldName(const QString &name);
    void setListFieldName(const QString &name);

    QVariant EditValue() const { return m_editValue; }
    // Emits EditValueChanged when the value changes.
    void setEditValue(const QVariant &value);

signals:
    // The value changed, by the user's choice or by setEditValue.
    void EditValueChanged();
    // The user picked the entry of the value it already holds: no change, but a choice all the same.
    void ValuePickedAgain();

private:
    void refill();
    void showValue();
    void onActivated(int index);

    QPointer<TUniQuery> m_query;
    QString m_keyFieldName;
    QString m_listFieldName;
    QVariant m_editValue;
};
