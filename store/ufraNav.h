#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QMenu;
class QTimer;
class QToolButton;
class TcxDBTreeList;
class TcxLookupComboBox;
class TUniQuery;

// What deleting a catalogue node takes with it: the items filed under it and under the nodes below it in its
// category, and their pictures. One statement, however large the subtree.
struct NodeContents {
    qint64 items = 0;
    qint64 pictures = 0;
};
NodeContents ContentsOfNode(const QString &muLuID, const QString &fenLeiID);

// The category and catalogue frame: the learner picks a category and a node of its catalogue tree,
// creates, renames and deletes both, and the items of the focused node, or of several selected nodes, are
// loaded into the item list. Every frame works on the data module's shared queries: the categories, the
// one loaded catalogue and the item list.
class TfraNav : public QWidget
{
    Q_OBJECT

public:
    explicit TfraNav(QWidget *parent = nullptr);
    ~TfraNav() override;

    // Once, by the host, after creating the frame: single or multiple selection, and the catalogue's
    // new-record hook, which the frame initialised last holds.
    void Init(bool multiSel);

    // Loads the catalogue of one category and expands the whole tree.
    void GetMuLu(const QString &iFenLeiID);
    // The items of the focused node into the item list; nothing without one.
    void GetData_CurMuLu();
    // The items of all selected nodes into the item list, when two or more are selected.
    void GetData_MultiMuLu();

    // The category shown by the lookup; empty when it shows none. Writing it loads that category.
    QString CurFenLeiID() const;
    void setCurFenLeiID(const QString &value);
    // The catalogue's current node; empty when the catalogue has no rows. Writing it focuses that node
    // when it exists.
    QString CurMuLuID() const;
    void setCurMuLuID(const QString &value);

    // Fills the category of a new catalogue row: the category whose catalogue is loaded.
    void qryJieGouNewRecord(TUniQuery &DataSet);

    QToolButton *btnOperateFenLei;
    TcxLookupComboBox *lookupFenLei;
    TcxDBTreeList *treeLstMuLu;
    QMenu *pmCreate;

    QAction *actNew_FenLei;
    QAction *actNew_MuLu;
    QAction *actNew_SubMuLu;
    QAction *actMuLu_ReName;
    QAction *actFenLei_ReName;
    QAction *actMuLu_Del;
    QAction *actFenLei_Del;

private:
    void lookupFenLeiPropertiesEditValueChanged();
    void treeLstMuLuFocusedNodeChanged();
    void treeLstMuLuSelectionChanged();
    void treeLstMuLuEditValueChanged();
    void actNew_FenLeiExecute();
    void actNew_MuLuExecute();
    void actNew_SubMuLuExecute();
    void actMuLu_ReNameExecute();
    void actFenLei_ReNameExecute();
    void actMuLu_DelExecute();
    void actFenLei_DelExecute();

    void bindNewRecordHook();
    // The frame's reload of the item list after the tree's focus or selection moved, once per turn of the
    // event loop.
    void reloadItems();
    bool catalogueLoaded() const;
    void addNode(int mode);
    void showNoCategory(const QString &key);
    void emptyItemList();

    QPointer<TUniQuery> m_qryJieGou;
    QTimer *m_itemsReload;
};
