#pragma once

#include <QPointer>
#include <QWidget>

// The window a pop-up column opens: it borrows the column's widget and gives it back when it closes.
class GridPopup : public QWidget
{
    Q_OBJECT

public:
    explicit GridPopup(QWidget *parent);
    ~GridPopup() override;

    void open(QWidget *content, const QRect &below, const QSize &size, bool sizeable);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void giveBack();

    QPointer<QWidget> m_content;
    QPointer<QWidget> m_owner;
    int m_ownerIndex = -1;
    QWidget *m_grip;
};
