#pragma once

#include "components/widgets/grid/GridFilter.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class GridModel;

// One column of a data grid: bound to a field of the grid's query, or unbound with values that live in
// the grid only (a check column), with how it shows, edits, filters and sorts.
class GridColumn : public QObject
{
    Q_OBJECT

public:
    enum class Kind {
        Text,     // text, edited in a line edit
        Spin,     // whole number with up and down buttons always shown
        CheckBox, // an integer shown as a check box; a click changes it at once
        Popup,    // a text with a button that opens a pop-up window
        Buttons,  // text buttons only, no value
    };

    // The text shown in a cell instead of its value: for the 0-based display row and the query row.
    using DisplayTextHook = std::function<QString(int displayRow, int sourceRow)>;

    const QString &fieldName() const { return m_fieldName; }
    bool isBound() const { return !m_fieldName.isEmpty(); }

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    Kind kind() const { return m_kind; }
    void setKind(Kind kind);

    // Width in logical pixels: as designed until the grid is shown, then as shown.
    int width() const { return m_width; }
    void setWidth(int width);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

    bool isEditable() const { return m_editable; }
    void setEditable(bool on) { m_editable = on; }
    bool isFilterable() const { return m_filterable; }
    bool isSortable() const { return m_sortable; }
    void setSortable(bool on) { m_sortable = on; }
    // A column without focusing is skipped by the keyboard; a click on it focuses its row.
    bool isFocusable() const { return m_focusable; }
    void setFocusable(bool on) { m_focusable = on; }

    // How filters compare: numbers for a spin column and for integer fields, texts otherwise.
    ColumnFilter::ValueKind valueKind() const;

    // Check box: the values of a checked and an unchecked box. A missing value shows unchecked.
    int checkedValue() const { return m_checkedValue; }
    int uncheckedValue() const { return m_uncheckedValue; }
    void setCheckValues(int checked, int unchecked);

    // Spin: the range the buttons and the editor keep to.
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    void setRange(int minimum, int maximum);

    // Buttons: their captions, left to right, and the one Enter presses.
    QStringList buttons() const { return m_buttons; }
    void setButtons(const QStringList &captions, int defaultButton = 0);
    int defaultButton() const { return m_defaultButton; }

    // Pop-up: the widget the button shows, lent to the pop-up window while it is open and given back when
    // it closes; none leaves the button without effect. The window opens at `size` and can be resized when
    // `sizeable`.
    QWidget *popupWidget() const { return m_popup; }
    void setPopupWidget(QWidget *widget) { m_popup = widget; }
    QSize popupSize() const { return m_popupSize; }
    bool popupSizeable() const { return m_popupSizeable; }
    void setPopupSize(const QSize &size, bool sizeable);

    const DisplayTextHook &displayTextHook() const { return m_displayText; }
    void setDisplayTextHook(DisplayTextHook hook);

    // Footer: the number of displayed rows in this format, whose first run of 0 takes the number
    // ("共：0题"). Empty: no footer text.
    QString footerCountFormat() const { return m_footerFormat; }
    void setFooterCountFormat(const QString &format);

    GridModel *model() const { return m_model; }
    // Position among the model's columns.
    int index() const;

signals:
    // Something the grid shows or lays out changed.
    void changed();

private:
    friend class GridModel;
    GridColumn(GridModel *model, const QString &fieldName);

    GridModel *m_model;
    QString m_fieldName;
    QString m_caption;
    Kind m_kind = Kind::Text;
    int m_width = 64;
    bool m_visible = true;
    bool m_editable = false;
    bool m_filterable = true;
    bool m_sortable = true;
    bool m_focusable = true;
    int m_checkedValue = 1;
    int m_uncheckedValue = 0;
    int m_minimum = 0;
    int m_maximum = 100;
    QStringList m_buttons;
    int m_defaultButton = 0;
    QPointer<QWidget> m_popup;
    QSize m_popupSize{600, 380};
    bool m_popupSizeable = true;
    DisplayTextHook m_displayText;
    QString m_footerFormat;
};
