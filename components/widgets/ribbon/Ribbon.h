#pragma once

#include <QList>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QMenu;
class QStackedWidget;
class QVBoxLayout;
class BackstageView;
class RibbonGroup;
class RibbonTab;
class RibbonTabRow;

// A button of a ribbon, drawn flat until the pointer is over it. A large button shows its icon above a
// caption of one or two lines (a caption breaks at its first blank, as "保存 全部内容"); a small one shows
// a small icon beside its caption. A button whose action has a menu opens it and shows an arrow.
class RibbonButton : public QToolButton
{
    Q_OBJECT

public:
    enum class Kind { Large, Small };

    RibbonButton(QAction *action, Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // The caption as it is drawn, one entry per line.
    QStringList captionLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int LargeIconSize = 32;
    static constexpr int SmallIconSize = 16;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Kind m_kind;
};

// One group of a ribbon tab: its buttons side by side, small ones stacked three to a column, and its title
// underneath.
class RibbonGroup : public QWidget
{
    Q_OBJECT

public:
    explicit RibbonGroup(const QString &title, QWidget *parent = nullptr);

    QString title() const { return m_title; }

    RibbonButton *addLargeAction(QAction *action);
    RibbonButton *addSmallAction(QAction *action);
    // Any small control (a check box, a text field) as one row of a column of small items.
    void addSmallWidget(QWidget *widget);
    void addSeparator();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void addToColumn(QWidget *widget);

    QString m_title;
    QHBoxLayout *m_columns;
    QVBoxLayout *m_column = nullptr; // the column that takes the next small item
    int m_columnItems = 0;
};

// One tab of a ribbon: a row of groups.
class RibbonTab : public QWidget
{
    Q_OBJECT

public:
    explicit RibbonTab(const QString &caption, QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    RibbonGroup *addGroup(const QString &title);
    QList<RibbonGroup *> groups() const { return m_groups; }

signals:
    void captionChanged();

private:
    QString m_caption;
    QHBoxLayout *m_layout;
    QList<RibbonGroup *> m_groups;
};

// The command bar of a main window, as office programs have it: the application button and the tabs on one
// row, under them the groups of the active tab, and a quick access bar of frequent commands above or below.
// Each tab stands for a page of the window; whoever hosts the ribbon turns its tabs into pages through
// currentChanged. Turning the mouse wheel over the ribbon does nothing: the tab changes only when the user
// picks one.
//
// A right click on the ribbon, or the arrow at the end of the quick access bar, offers to move that bar
// below or above the ribbon and to minimise the ribbon to its tab row (a double click on a tab does that
// too). The menu's texts come from the text registry.
class Ribbon : public QWidget
{
    Q_OBJECT

public:
    explicit Ribbon(QWidget *parent = nullptr);
    ~Ribbon() override;

    // The application button, at the left end of the tab row.
    QString applicationButtonText() const;
    void setApplicationButtonText(const QString &text);
    QToolButton *applicationButton() const { return m_appButton; }
    // The view the application button opens and closes; nullptr for none. Picking a tab closes it.
    void setBackstageView(BackstageView *view);
    BackstageView *backstageView() const { return m_backstage; }

    RibbonTab *addTab(const QString &caption);
    int count() const;
    RibbonTab *tab(int index) const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    // Where the tab's caption is drawn, in the ribbon's coordinates.
    QRect tabRect(int index) const;

    // The quick access bar: small buttons for actions, and any small control.
    RibbonButton *addQuickAccessAction(QAction *action);
    void addQuickAccessWidget(QWidget *widget);
    QWidget *quickAccessBar() const { return m_quickBar; }
    bool quickAccessBelow() const { return m_quickBelow; }
    void setQuickAccessBelow(bool below);

    // Only the tab row shows; picking a tab shows its groups until a command runs.
    bool isMinimized() const { return m_minimized; }
    void setMinimized(bool minimized);

    // The menu of the right click and of the quick access bar's arrow.
    QMenu *createCustomizeMenu(QWidget *parent);

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class RibbonTabRow;
    friend class RibbonButton;
    void tabClicked(int index);
    void tabDoubleClicked(int index);
    void toggleBackstage();
    void updatePanelVisibility();
    void commandRan();
    void placeQuickBar();
    void updatePanelHeight();

    QVBoxLayout *m_layout;
    QWidget *m_quickBar;
    QHBoxLayout *m_quickLayout;
    QToolButton *m_quickMenuButton;
    QWidget *m_tabRowHost;
    QToolButton *m_appButton;
    RibbonTabRow *m_tabRow;
    QStackedWidget *m_panel;
    QPointer<BackstageView> m_backstage;
    bool m_quickBelow = false;
    bool m_minimized = false;
    bool m_poppedUp = false; // a minimised ribbon showing its groups for one command
};
