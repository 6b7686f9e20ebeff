#pragma once

#include <QString>
#include <QWidget>

// One page of a TRzPageControl. Its hint holds the key of what the page shows (a picture's key for the
// picture tabs of an item); the page's one child control fills it.
class TRzTabSheet : public QWidget
{
    Q_OBJECT

public:
    explicit TRzTabSheet(QWidget *parent = nullptr);

    QString Hint() const { return m_hint; }
    void setHint(const QString &hint) { m_hint = hint; }

    // The page's control, laid out to fill it; the page owns it. nullptr before one is set.
    QWidget *Control() const { return m_control; }
    void setControl(QWidget *control);

private:
    QString m_hint;
    QWidget *m_control = nullptr;
};
