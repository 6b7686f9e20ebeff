/*
 * Draws each cell by its column's kind (plain text, a centred check box, a value with spin arrows,
 * a value with a drop-down button, or a row of push buttons) and turns clicks, and the space key
 * on a check box, into calls on the owning DataGrid. The static rect helpers are used both when
 * painting and when hit-testing events, so a click is matched against exactly the area that was
 * drawn. Editors are a QSpinBox for spin columns and a QLineEdit otherwise. Both start a row edit
 * on the grid as soon as the user changes them, and a spin box writes back only a value the user
 * touched. Indexes whose column the model does not return fall back to QStyledItemDelegate.
 */
#include "components/widgets/grid/GridDelegate.h"

#include "components/widgets/grid/DataGrid.h"
#include "components/widgets/grid/GridModel.h"
#include "components/widgets/grid/GridView.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

// The grid becomes the delegate's QObject parent, so the delegate is destroyed with it; every
// other method reaches the model and view through m_grid.
GridDelegate::GridDelegate(DataGrid *grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{
}

// Looks the column up by the index's column number only; callers treat a null result as a cell
// this delegate does not draw specially.
GridColumn *GridDelegate::columnOf(const QModelIndex &index) const
{
    return m_grid->model()->column(index.column());
}

// The up arrow takes the top half of the cell's right edge, at most 14 px wide and never more than
// half the cell. For a cell at (0,0) sized 100x21: w = 14, and the rect starts at x 85 and covers
// rows 1 to 9.
QRect GridDelegate::spinUpRect(const QRect &cell)
{
    const int w = std::min(14, cell.width() / 2);
    return QRect(cell.right() - w, cell.top() + 1, w, cell.height() / 2 - 1);
}

// The down arrow starts at the cell's vertical middle and takes the rest of the height less a 1 px
// margin, so an odd height gives it the extra pixel: for a height of 21 it covers rows 10 to 19.
QRect GridDelegate::spinDownRect(const QRect &cell)
{
    const int w = std::min(14, cell.width() / 2);
    return QRect(cell.right() - w, cell.top() + cell.height() / 2, w, cell.height() - cell.height() / 2 - 1);
}

// Same width rule as the spin arrows with a 16 px cap, spanning the full height inside a 1 px
// margin.
QRect GridDelegate::popupButtonRect(const QRect &cell)
{
    const int w = std::min(16, cell.width() / 2);
    return QRect(cell.right() - w, cell.top() + 1, w, cell.height() - 2);
}

// Splits the cell into `count` equal slots, zero-based by `button`; the last slot runs to the
// cell's right edge to absorb the remainder, and each slot is inset by 1 px. For a cell from x 0,
// 100 wide, with 3 buttons: w = 33, button 0 spans 1 to 31 and button 2 spans 67 to 98.
QRect GridDelegate::buttonRect(const QRect &cell, int button, int count)
{
    if (count <= 0)
        return QRect();
    const int w = cell.width() / count;
    const int left = cell.left() + button * w;
    const int right = button + 1 == count ? cell.right() : left + w - 1;
    return QRect(QPoint(left + 1, cell.top() + 1), QPoint(right - 1, cell.bottom() - 1));
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GridColumn *column = columnOf(index);
    if (!column) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyle *style = m_grid->style();
    // A styled copy loaded with the index's data serves the custom kinds; text cells pass the
    // untouched option so the base class paints them as usual.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    switch (column->kind()) {
    case GridColumn::Kind::Text:
        QStyledItemDelegate::paint(painter, option, index);
        return;
    case GridColumn::Kind::CheckBox: {
        // Text and the built-in indicator are removed so CE_ItemViewItem draws only background and
        // selection; the check box is then drawn by hand, centred in the cell.
        item.text.clear();
        item.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        QStyleOptionButton check;
        // The style is asked for the indicator rect only for its size; it is then moved onto the
        // cell's centre.
        check.rect = style->subElementRect(QStyle::SE_CheckBoxIndicator, &check, item.widget);
        check.rect.moveCenter(option.rect.center());
        // Only Qt::Checked draws as on; partially checked and unchecked both draw as off, and the
        // box always draws enabled.
        check.state = QStyle::State_Enabled
                      | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        check.palette = option.palette;
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, item.widget);
        return;
    }
    case GridColumn::Kind::Spin: {
        // The text area is narrowed by the arrow width, computed as in spinUpRect, plus 1 px so
        // the value never runs under the arrows.
        item.rect = option.rect.adjusted(0, 0, -std::min(14, option.rect.width() / 2) - 1, 0);
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        for (const bool up : {true, false}) {
            QStyleOptionButton button;
            button.rect = up ? spinUpRect(option.rect) : spinDownRect(option.rect);
            button.state = QStyle::State_Enabled | QStyle::State_Raised;
            button.palette = option.palette;
            style->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, painter, item.widget);
            QStyleOption arrow = button;
            arrow.rect = button.rect.adjusted(2, 1, -2, -1);
            style->drawPrimitive(up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow, painter,
                                 item.widget);
        }
        return;
    }
    case GridColumn::Kind::Popup: {
        // Narrowed by the drop-down button's width, computed as in popupButtonRect, plus 1 px.
        item.rect = option.rect.adjusted(0, 0, -std::min(16, option.rect.width() / 2) - 1, 0);
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        QStyleOptionButton button;
        button.rect = popupButtonRect(option.rect);
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.palette = option.palette;
        style->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, painter, item.widget);
        QStyleOption arrow = button;
        arrow.rect = button.rect.adjusted(3, 3, -3, -3);
        style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, item.widget);
        return;
    }
    case GridColumn::Kind::Buttons: {
        item.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        const QStringList captions = column->buttons();
        for (int i = 0; i < captions.size(); ++i) {
            QStyleOptionButton button;
            // Each rect comes from buttonRect with the caption count, the same call editorEvent
            // uses to map a click to a button index.
            button.rect = buttonRect(option.rect, i, int(captions.size()));
            button.text = captions.at(i);
            button.state = QStyle::State_Enabled | QStyle::State_Raised;
            button.palette = option.palette;
            button.fontMetrics = option.fontMetrics;
            style->drawControl(QStyle::CE_PushButtonBevel, &button, painter, item.widget);
            // The caption is drawn by hand in the ButtonText colour, elided 2 px inside the bevel;
            // save and restore keep that pen from reaching later drawing.
            painter->save();
            painter->setPen(option.palette.color(QPalette::ButtonText));
            painter->drawText(button.rect, Qt::AlignCenter,
                              option.fontMetrics.elidedText(button.text, Qt::ElideRight, button.rect.width() - 2));
            painter->restore();
        }
        return;
    }
    }
}

// Returning true tells the view the event was used here, so it goes no further.
bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    GridColumn *column = columnOf(index);
    if (!column)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto kind = column->kind();
    // Release and double-click are both claimed over an active part, but only the release acts, so
    // the double-click event itself never toggles, steps or opens anything.
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Other mouse buttons are declined without asking the base class.
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QPoint pos = mouse->position().toPoint();
        const bool release = event->type() == QEvent::MouseButtonRelease;
        switch (kind) {
        case GridColumn::Kind::CheckBox:
            // A check box cell toggles wherever it is clicked, not just on the indicator.
            if (release)
                m_grid->userToggled(index);
            return true;
        case GridColumn::Kind::Spin:
            // The up arrow steps by +1 and the down arrow by -1; clicks on the value part return
            // false so the view handles them as on any other cell.
            if (spinUpRect(option.rect).contains(pos) || spinDownRect(option.rect).contains(pos)) {
                if (release)
                    m_grid->userStepped(index, spinUpRect(option.rect).contains(pos) ? 1 : -1);
                return true;
            }
            return false;
        case GridColumn::Kind::Popup:
            if (popupButtonRect(option.rect).contains(pos)) {
                if (release) {
                    m_grid->focusRowOf(index);
                    m_grid->showPopup(column);
                }
                return true;
            }
            return false;
        case GridColumn::Kind::Buttons:
            for (int i = 0; i < column->buttons().size(); ++i) {
                if (buttonRect(option.rect, i, int(column->buttons().size())).contains(pos)) {
                    if (release)
                        m_grid->userButton(index, i);
                    return true;
                }
            }
            // A click in the gaps between buttons is still claimed, so a buttons cell never
            // reaches the view's own mouse handling.
            return true;
        case GridColumn::Kind::Text:
            return false;
        }
    }
    // Space without modifiers toggles a check box cell; with a modifier the key is left to the
    // view.
    if (event->type() == QEvent::KeyPress && kind == GridColumn::Kind::CheckBox) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            m_grid->userToggled(index);
            return true;
        }
    }
    return false;
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const GridColumn *column = columnOf(index);
    // A column the model does not return gets no editor.
    if (!column)
        return nullptr;
    QWidget *editor = nullptr;
    if (column->kind() == GridColumn::Kind::Spin) {
        auto *spin = new QSpinBox(parent);
        spin->setRange(column->minimum(), column->maximum());
        spin->setFrame(false);
        spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        editor = spin;
    } else {
        auto *line = new QLineEdit(parent);
        line->setFrame(false);
        // textEdited fires only for user typing, not for setText in setEditorData, so loading a
        // value does not start a row edit.
        connect(line, &QLineEdit::textEdited, m_grid, [grid = m_grid] { grid->beginRowEdit(); });
        editor = line;
    }
    // The grid's view is told of each editor created here before the editor is returned.
    m_grid->m_view->setOpenEditor(editor);
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        {
            // Blocked while loading so the stored value neither marks the editor touched nor
            // starts a row edit.
            const QSignalBlocker quiet(spin);
            spin->setValue(index.data(Qt::EditRole).toInt());
        }
        // Only a value the user set is written back: a stored value outside the range stays as it is
        // when the editor merely passes by.
        if (!spin->property("connected").toBool()) {
            // The property keeps the connection from being made twice when setEditorData runs
            // again for the same editor.
            spin->setProperty("connected", true);
            connect(spin, &QSpinBox::valueChanged, m_grid, [grid = m_grid, spin] {
                spin->setProperty("touched", true);
                grid->beginRowEdit();
            });
        }
        return;
    }
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        // interpretText turns text still being typed into the value; if that changes the value,
        // valueChanged fires and the editor counts as touched.
        spin->interpretText();
        if (spin->property("touched").toBool())
            model->setData(index, spin->value());
        return;
    }
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        // Line edit text is always written back, even when unchanged.
        model->setData(index, line->text());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The editor covers the whole cell, arrows and drop-down button included.
    editor->setGeometry(option.rect);
}
