#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QStackedWidget;
class QVBoxLayout;

// The view behind a ribbon's application button. It covers its parent widget with a column of commands and
// tabs on the left and the current tab's page on the right. A command runs and closes the view; Esc closes
// it too.
class BackstageView : public QWidget
{
    Q_OBJECT

public:
    explicit BackstageView(QWidget *parent);

    // The room around the current tab's page, on the page's own background.
    static constexpr int PageMargin = 12;

    // A command of the column, in the order added; the column shows the action's icon and text.
    QAbstractButton *addButton(QAction *action);
    // A tab of the column with the page it shows; the first tab added is the current one.
    int addTab(const QString &caption, QWidget *page);

    int tabCount() const;
    int currentTab() const;
    void setCurrentTab(int index);
    QWidget *page(int index) const;
    QAbstractButton *tabButton(int index) const;

    // Shows the view over its parent, in front of everything else there.
    void popup();
    void closeUp();

signals:
    void visibilityChanged(bool visible);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *m_column;
    QVBoxLayout *m_columnLayout;
    int m_commandCount = 0;
    QStackedWidget *m_pages;
    QButtonGroup *m_tabs;
    QList<QAbstractButton *> m_tabButtons;
};
