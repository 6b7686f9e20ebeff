#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class CheckColumnModel;
class QAction;
class QMenu;
class QTableView;
class QToolButton;

// The review plan frame: the plans in a grid, newest first, with a check box each; plans are created,
// renamed and deleted here, and the items of all checked plans are loaded into the item list. Every frame
// works on the data module's shared plan query and item list, so the current plan is the same in all of
// them; the check marks belong to each frame alone and are lost whenever the plan query is reopened.
class TfraJiHua : public QWidget
{
    Q_OBJECT

public:
    explicit TfraJiHua(QWidget *parent = nullptr);

    // Once, by the host, after creating the frame. Opens the plan query when nobody has yet.
    void Init();

    // Asks for a plan name; empty when the learner cancels or enters nothing.
    QString GetMC();
    // The keys of the checked plans, each as an SQL string literal, in the order of the plan query.
    QStringList GetSelIDs() const;
    // The items of all checked plans into the item list; an empty list without any.
    void GetData_JiHua();
    // Every plan's check mark to `sel` (1 checked, 0 not).
    void Sel_All(int sel);

    // The plan of the current row; empty when there are no plans.
    QString CurJiHuaID() const;

    // The chooser hides the check column and gives the columns other widths.
    void setCheckColumnVisible(bool visible);
    void setColumnWidths(int nameWidth, int dateWidth);

    QToolButton *btnCreatePlan;
    QToolButton *btnJiHua_Del;
    QToolButton *btnJiHua_Rename;
    QTableView *tbViewJiHua;
    CheckColumnModel *tbViewJiHuaModel;
    QMenu *pmJiHua;

    QAction *actJiHua_Create;
    QAction *actJiHua_Del;
    QAction *actJiHua_Rename;
    QAction *actSel_All;   // Tag 1
    QAction *actUnSel_All; // Tag 0

    // Grid columns.
    static constexpr int grdColJiHua_Sel = 0;
    int columnOf(const QString &fieldName) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void actJiHua_CreateExecute();
    void actJiHua_DelExecute();
    void actJiHua_RenameExecute();
    void actSel_AllExecute(int tag);
    void grdColJiHua_SelHeaderClick();
    void tbViewJiHuaEditValueChanged();
    void tbViewJiHuaSelectionChanged();

    QStringList checkedPlanKeys() const;
    void applyColumns();
    void fitColumns();

    bool m_checkColumnVisible = true;
    int m_nameWidth = 141;
    int m_dateWidth = 91;
};

// Adds items to a review plan by the plan's key: the plan keeps its items in their order and gets each new
// item at the end, once (keys that differ only in letter case are the same item). `tiMuIDs` are plain keys,
// not quoted. Written through the shared plan query, so every frame shows the change. False when there is
// no such plan; a plan that would stay without items is not written.
bool AddToJiHua(const QString &jiHuaID, const QStringList &tiMuIDs);
