#pragma once
// The design surface of the site-defined forms: it edits a stored layout (the component tree of
// KvxFormStream) shown as Qt widgets on a design control. A glass over the control takes the mouse:
// clicking selects (Shift adds), dragging moves the selection, the handles of the current control
// resize it, and a chosen class is placed at the next click. Moves and sizes end on the grid.
// Every change is made in the tree and the widgets are built again from it, so that properties the
// program does not map stay as stored.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <functional>

class QWidget;
class QMenu;
class QKeyEvent;
struct TKvxFormComponent;

enum class TKvxAlign { None, LeftSides, Centers, RightSides, Tops, Middles, Bottoms };
enum class TKvxSize { None, Shrink, Grow, Value };

class TKvxFormDesigner : public QObject {
    Q_OBJECT
public:
    // `root` is the layout being designed (not owned); `designControl` shows it.
    TKvxFormDesigner(TKvxFormComponent *root, QWidget *designControl, QObject *owner = nullptr);
    ~TKvxFormDesigner() override;

    TKvxFormComponent *Root() const { return FRoot; }
    QWidget *DesignControl() const { return FDesignControl; }
    void SetDesignControl(QWidget *control);
    // The window the design control lies in (what is stored).
    QWidget *ParentForm() const;

    bool Active() const { return FActive; }
    void SetActive(bool on);
    int GridSize = 8;

    // Selection: the current control is the last one selected.
    QList<TKvxFormComponent *> Selected() const { return FSelected; }
    TKvxFormComponent *CurrentControl() const { return FSelected.isEmpty() ? nullptr : FSelected.last(); }
    void Select(TKvxFormComponent *c, bool add = false);
    void ClearSelection();
    void SelectAll();
    QWidget *WidgetOf(const TKvxFormComponent *c) const;

    // Placing: the class placed at the next click; empty cancels.
    void SetPlacingClass(const QString &className);
    QString PlacingClass() const { return FPlacingClass; }
    // Places a control of that class with its top left corner at `pos` (design control's
    // coordinates, inside the container there); answers it.
    TKvxFormComponent *PlaceControl(const QString &className, const QPoint &pos);

    QStringList LockedNames;
    bool IsLocked(const TKvxFormComponent *c) const;

    void MoveSelection(int dx, int dy);      // unlocked controls; ends on the grid
    void ResizeCurrent(const QRect &bounds); // the current control to these bounds (snapped)
    void AlignToGrid();
    void Align(TKvxAlign horizontal, TKvxAlign vertical);
    void Size(TKvxSize width, int widthValue, TKvxSize height, int heightValue);
    void BringToFront(TKvxFormComponent *c);
    void SendToBack(TKvxFormComponent *c);
    void DeleteSelected();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    // The controls of `parent` in tab order (their TabOrder properties), and setting that order.
    QList<TKvxFormComponent *> TabOrder(TKvxFormComponent *parent) const;
    void SetTabOrder(const QList<TKvxFormComponent *> &order);
    // The designer's dialogs: align, size and tab order.
    void ShowAlignDialog(QWidget *parent);
    void ShowSizeDialog(QWidget *parent);
    void ShowTabOrderDialog(QWidget *parent);

    // Builds the widgets again from the layout.
    void Refresh();
    TKvxFormComponent *ParentOf(const TKvxFormComponent *c) const;
    QMenu *PopupMenu = nullptr;

    // Events: a control was selected (none: the selection is empty), also told again when a move
    // or size changed the selection's bounds; a key on the surface (true: handled); a control was
    // placed.
    std::function<void(TKvxFormComponent *)> OnControlSelected;
    std::function<bool(QKeyEvent *)> OnKeyDown;
    std::function<void(TKvxFormComponent *)> OnComponentPlaced;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Glass;
    friend class Glass;
    QRect boundsOf(const TKvxFormComponent *c) const; // in design control coordinates
    TKvxFormComponent *controlAt(const QPoint &pos) const;
    QString uniqueName(const QString &className) const;
    void selectionChanged();
    void layoutChanged();
    void removeFromTree(TKvxFormComponent *c);

    TKvxFormComponent *FRoot;
    QPointer<QWidget> FDesignControl;
    QPointer<Glass> FGlass; // a child of the design control: it may go first
    bool FActive = false;
    QString FPlacingClass;
    QList<TKvxFormComponent *> FSelected;
};

// The clipboard format of copied controls.
extern const char *const kKvxFormClipboardFormat;
