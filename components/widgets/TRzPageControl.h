#pragma once

#include <QTabWidget>

class TRzTabSheet;

// A tab widget whose tabs the user can drag to new places and close, with the close button shown on the
// active tab only and the active tab's caption in bold. Closing goes through OnClose, whose handler decides;
// the page control never closes a tab by itself.
class TRzPageControl : public QTabWidget
{
    Q_OBJECT

public:
    explicit TRzPageControl(QWidget *parent = nullptr);

    // Lets the user drag tabs to new places.
    bool TabReorder() const;
    void setTabReorder(bool on);
    // Shows a close button on the active tab.
    bool ShowCloseButtonOnActiveTab() const { return m_closeOnActive; }
    void setShowCloseButtonOnActiveTab(bool on);

    int PageCount() const { return count(); }
    TRzTabSheet *Pages(int index) const;
    TRzTabSheet *ActivePage() const;
    void setActivePage(TRzTabSheet *page);

    // Appends a new page with `caption` as the last tab; the control owns it.
    TRzTabSheet *AddPage(const QString &caption);

signals:
    // The active page has changed.
    void OnChange();
    // The user asked to close the active tab. The handler does what it decides; the page control closes
    // nothing itself.
    void OnClose();
    // A drag that moved tabs has ended.
    void OnEndDrag();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateCloseButton();

    bool m_closeOnActive = false;
    bool m_tabsMoved = false;
};
