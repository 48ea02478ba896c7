/*
 * Lets a user edit a form's layout by mouse and keyboard on top of a live picture of it. The
 * component tree under FRoot is the data; the widgets on the design control are a throwaway view
 * that Refresh deletes and rebuilds from that tree. A pane above them takes the input, previews a
 * drag by shifting widgets, and on release calls the designer methods that write Left, Top, Width
 * and Height into the tree. Moving, resizing, aligning and sizing then end in layoutChanged, which
 * rebuilds the view and reports the selection. FSelected is shared by pane and designer and holds
 * bare pointers into the tree, so a component has to leave it before it is destroyed.
 */
#include "KvxFormDesigner.h"
#include "KvxFormStream.h"
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>

// The MIME type that copy writes and paste looks for; clipboard content without it is ignored by
// paste.
const char *const kKvxFormClipboardFormat = "application/x-tvx-form-controls";

namespace {

// Decides where new and pasted controls may go: PlaceControl and PasteFromClipboard put children
// only into these classes or directly into the root.
bool isContainer(const QString &cls) {
    return cls == QLatin1String("TGroupBox") || cls == QLatin1String("TPanel") ||
           cls == QLatin1String("TDBRadioGroup");
}

bool hasCaption(const QString &cls) {
    return cls == QLatin1String("TLabel") || cls == QLatin1String("TGroupBox") ||
           cls == QLatin1String("TPanel") || cls == QLatin1String("TDBCheckBox") ||
           cls == QLatin1String("TDBRadioGroup") || cls == QLatin1String("TButton");
}

// Goes by prefix, so a further TDB or TwwDB class gets its data properties in PlaceControl without
// being listed here.
bool isDataAware(const QString &cls) {
    return cls.startsWith(QLatin1String("TDB")) || cls.startsWith(QLatin1String("TwwDB"));
}

QSize defaultSize(const QString &cls) {
    static const QHash<QString, QSize> sizes{{QStringLiteral("TLabel"), {65, 13}},
                                             {QStringLiteral("TGroupBox"), {185, 105}},
                                             {QStringLiteral("TPanel"), {185, 41}},
                                             {QStringLiteral("TImage"), {105, 105}},
                                             {QStringLiteral("TShape"), {65, 65}},
                                             {QStringLiteral("TBevel"), {50, 50}},
                                             {QStringLiteral("TDBText"), {65, 17}},
                                             {QStringLiteral("TDBEdit"), {121, 21}},
                                             {QStringLiteral("TDBMemo"), {185, 89}},
                                             {QStringLiteral("TDBImage"), {105, 105}},
                                             {QStringLiteral("TDBComboBox"), {145, 21}},
                                             {QStringLiteral("TDBCheckBox"), {97, 17}},
                                             {QStringLiteral("TDBRadioGroup"), {185, 105}},
                                             {QStringLiteral("TButton"), {75, 25}},
                                             {QStringLiteral("TwwDBDateTimePicker"), {121, 21}},
                                             {QStringLiteral("TwwDBLookupCombo"), {121, 21}}};
    // A class without an entry gets 28 by 28 pixels.
    return sizes.value(cls, QSize(28, 28));
}

// Rounds to the nearest multiple of the grid, halves away from zero. With a grid of 8, 11 gives 8,
// 12 gives 16 and -12 gives -16. A grid of 1 or less leaves the value alone, which also keeps a
// zero grid out of the division.
int snap(int v, int grid) {
    if (grid <= 1) return v;
    return int(std::lround(double(v) / grid)) * grid;
}

// The position is relative to the component's parent, not to the design control; boundsOf does
// that conversion. A property that is missing or not a number counts as 0.
QRect rectOf(const TKvxFormComponent &c) {
    return QRect(c.value(QStringLiteral("Left")).toInt(), c.value(QStringLiteral("Top")).toInt(),
                 c.value(QStringLiteral("Width")).toInt(), c.value(QStringLiteral("Height")).toInt());
}

void setRect(TKvxFormComponent &c, const QRect &r) {
    c.setValue(QStringLiteral("Left"), r.left());
    c.setValue(QStringLiteral("Top"), r.top());
    // Width and height are kept at 1 or more, so a rectangle that has collapsed still leaves a
    // control with an area.
    c.setValue(QStringLiteral("Width"), std::max(1, r.width()));
    c.setValue(QStringLiteral("Height"), std::max(1, r.height()));
}

// A deep copy: the children are owned through unique_ptr and are therefore cloned one by one.
// Names are copied unchanged, so a clone put back into the same tree needs renaming first, as
// PasteFromClipboard does.
std::unique_ptr<TKvxFormComponent> clone(const TKvxFormComponent &c) {
    auto copy = std::make_unique<TKvxFormComponent>();
    copy->ClassName = c.ClassName;
    copy->Name = c.Name;
    copy->Properties = c.Properties;
    for (const auto &child : c.Children)
        copy->Children.push_back(clone(*child));
    return copy;
}

// Adds the component's own name and those of its whole subtree. They are stored in upper case
// because names that differ only in case count as the same; freeName expects a list in that form.
void collectNames(const TKvxFormComponent &c, QStringList &names) {
    names << c.Name.toUpper();
    for (const auto &child : c.Children)
        collectNames(*child, names);
}

// The class without its first letter and the first number that makes a name not yet taken.
QString freeName(const QString &className, const QStringList &takenUpper) {
    const QString base = className.mid(1);
    // Counting starts at 1 each time, so gaps are filled: for TDBEdit with DBEDIT1 and DBEDIT3
    // taken the result is DBEdit2.
    for (int i = 1;; ++i) {
        const QString name = base + QString::number(i);
        if (!takenUpper.contains(name.toUpper())) return name;
    }
}

// Looks for c at any depth below the ancestor. The ancestor does not contain itself, and c is only
// compared by address, not read.
bool contains(const TKvxFormComponent &ancestor, const TKvxFormComponent *c) {
    for (const auto &child : ancestor.Children)
        if (child.get() == c || contains(*child, c)) return true;
    return false;
}

// Handles of a rectangle: corners and mid-points, clockwise from the top left.
QList<QRect> handles(const QRect &r) {
    const int s = 5;
    const QList<QPoint> points{r.topLeft(),     QPoint(r.center().x(), r.top()),
                               r.topRight(),    QPoint(r.right(), r.center().y()),
                               r.bottomRight(), QPoint(r.center().x(), r.bottom()),
                               r.bottomLeft(),  QPoint(r.left(), r.center().y())};
    QList<QRect> out;
    for (const QPoint &p : points)
        out << QRect(p.x() - s / 2, p.y() - s / 2, s, s);
    return out;
}

} // namespace

// The pane over the design control that takes the mouse and draws the selection.
class TKvxFormDesigner::Glass : public QWidget {
public:
    explicit Glass(TKvxFormDesigner *d, QWidget *parent) : QWidget(parent), designer(d) {
        setObjectName(QStringLiteral("DesignerGlass"));
        // The background is not filled, so the controls beneath stay visible through the pane.
        setAttribute(Qt::WA_NoSystemBackground);
        // The pane needs the keyboard focus for the arrow keys and Escape; Refresh takes focus
        // away from the layout's own widgets for the same reason.
        setFocusPolicy(Qt::StrongFocus);
        // Without tracking, move events arrive only while a button is held down.
        setMouseTracking(false);
    }
    TKvxFormDesigner *designer;
    // Set by a press on a control (Moving) or on a handle (Resizing), and put back to None on
    // release.
    enum { None, Moving, Resizing } mode = None;
    // Where the button went down. Each delta is measured from here, not from the previous move
    // event.
    QPoint origin;
    // Index into the list from handles(), meaningful while resizing.
    int handle = -1;
    // Bounds of the control when the resize began, in the design control's coordinates.
    QRect startRect;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setPen(QColor(160, 160, 160));
        // The dots are at least 4 pixels apart, which keeps the loop step above zero and a fine
        // grid readable. Snapping still uses the real GridSize: with a grid of 2, dots show every
        // 4 pixels but controls snap to every 2.
        const int g = std::max(4, designer->GridSize);
        for (int x = 0; x < width(); x += g)
            for (int y = 0; y < height(); y += g)
                p.drawPoint(x, y);
        for (TKvxFormComponent *c : designer->FSelected) {
            const QRect r = designer->boundsOf(c);
            // A component without a widget has no bounds and gets no frame.
            if (r.isNull()) continue;
            const bool current = c == designer->CurrentControl();
            const QColor colour = designer->IsLocked(c) ? Qt::gray : current ? Qt::black : QColor(0, 0, 160);
            p.setPen(QPen(colour, 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            // drawRect covers one pixel more than the rectangle's width and height, so after this
            // adjustment the frame lies just outside the control: one spanning x 10 to 29 is
            // framed at 9 and 30.
            p.drawRect(r.adjusted(-1, -1, 0, 0));
            for (const QRect &h : handles(r.adjusted(-1, -1, 0, 0)))
                p.fillRect(h, colour);
        }
    }
    void mousePressEvent(QMouseEvent *e) override {
        setFocus();
        if (e->button() != Qt::LeftButton) return;
        const QPoint pos = e->position().toPoint();
        // While a class is waiting to be placed, a left press places it and neither selects nor
        // starts a drag.
        if (!designer->FPlacingClass.isEmpty()) {
            designer->PlaceControl(designer->FPlacingClass, QPoint(snap(pos.x(), designer->GridSize),
                                                                   snap(pos.y(), designer->GridSize)));
            return;
        }
        // Handles come before the controls under them, since they stick out of the selected
        // control and can overlap a neighbour. They work for a single, unlocked selection.
        if (TKvxFormComponent *cur = designer->CurrentControl();
            cur && designer->FSelected.size() == 1 && !designer->IsLocked(cur)) {
            // The same adjusted rectangle as in paintEvent, so the places that react are the
            // handles that were drawn.
            const QList<QRect> hs = handles(designer->boundsOf(cur).adjusted(-1, -1, 0, 0));
            for (int i = 0; i < hs.size(); ++i)
                if (hs[i].adjusted(-2, -2, 2, 2).contains(pos)) {
                    mode = Resizing;
                    handle = i;
                    origin = pos;
                    startRect = designer->boundsOf(cur);
                    return;
                }
        }
        TKvxFormComponent *c = designer->controlAt(pos);
        if (!c) {
            designer->ClearSelection();
            return;
        }
        if (e->modifiers() & Qt::ShiftModifier) {
            // A second Shift press on a selected control takes it out of the selection and starts
            // no drag.
            if (designer->FSelected.contains(c)) {
                designer->FSelected.removeAll(c);
                designer->selectionChanged();
                return;
            }
            designer->Select(c, true);
        } else if (!designer->FSelected.contains(c)) {
            designer->Select(c);
        } else {
            // Pressing a control that is already selected keeps the group, so that it can be
            // dragged together, but moves the control to the end of the list. The order matters to
            // Align, which uses the first entry: with A, B, C selected, pressing A gives B, C, A
            // and makes B the reference.
            designer->FSelected.removeAll(c);
            designer->FSelected.append(c);
            designer->selectionChanged();
        }
        mode = Moving;
        origin = pos;
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        const QPoint delta = e->position().toPoint() - origin;
        // A preview: the widgets move but the tree keeps the starting position. As rectOf still
        // returns that position, adding the whole delta each time does not accumulate. Snapping
        // waits for the release.
        if (mode == Moving) {
            for (TKvxFormComponent *c : designer->FSelected)
                if (QWidget *w = designer->WidgetOf(c); w && !designer->IsLocked(c))
                    w->move(rectOf(*c).topLeft() + delta);
        } else if (mode == Resizing) {
            // resized works in the design control's coordinates, while setGeometry wants those of
            // the widget's parent, so the parent's offset is subtracted. For a control in a panel
            // at (100, 40), x 120 becomes 20.
            if (QWidget *w = designer->WidgetOf(designer->CurrentControl()))
                w->setGeometry(resized(delta).translated(
                    -w->parentWidget()->mapTo(designer->FDesignControl, QPoint(0, 0))));
        }
        update();
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        const QPoint delta = e->position().toPoint() - origin;
        // Writes the drag into the tree, after which the rebuilt widgets replace the previewed
        // ones. A press and release on the same spot is skipped here, so merely selecting a
        // control does not snap it to the grid.
        if (mode == Moving && !delta.isNull())
            designer->MoveSelection(delta.x(), delta.y());
        else if (mode == Resizing)
            designer->ResizeCurrent(resized(delta));
        mode = None;
        update();
    }
    void keyPressEvent(QKeyEvent *e) override {
        // The owner sees each key first; returning true stops the designer's own handling.
        if (designer->OnKeyDown && designer->OnKeyDown(e)) return;
        const int step = (e->modifiers() & Qt::ControlModifier) ? 1 : designer->GridSize;
        switch (e->key()) {
        case Qt::Key_Left:
            designer->MoveSelection(-step, 0);
            break;
        case Qt::Key_Right:
            designer->MoveSelection(step, 0);
            break;
        case Qt::Key_Up:
            designer->MoveSelection(0, -step);
            break;
        case Qt::Key_Down:
            designer->MoveSelection(0, step);
            break;
        case Qt::Key_Escape:
            // An empty class ends placing without adding a control.
            designer->SetPlacingClass(QString());
            break;
        default:
            QWidget::keyPressEvent(e);
        }
    }
    void contextMenuEvent(QContextMenuEvent *e) override {
        if (designer->PopupMenu) designer->PopupMenu->exec(e->globalPos());
    }

private:
    // The rectangle dragged from the handle (design control's coordinates).
    QRect resized(const QPoint &d) const {
        // Starts from the bounds at the press, as d is the total distance dragged. Each case moves
        // just the edges its handle touches and leaves the opposite ones fixed.
        QRect r = startRect;
        switch (handle) {
        case 0:
            r.setTopLeft(r.topLeft() + d);
            break;
        case 1:
            r.setTop(r.top() + d.y());
            break;
        case 2:
            r.setTopRight(r.topRight() + d);
            break;
        case 3:
            r.setRight(r.right() + d.x());
            break;
        case 4:
            r.setBottomRight(r.bottomRight() + d);
            break;
        case 5:
            r.setBottom(r.bottom() + d.y());
            break;
        case 6:
            r.setBottomLeft(r.bottomLeft() + d);
            break;
        case 7:
            r.setLeft(r.left() + d.x());
            break;
        default:
            break;
        }
        // Dragging an edge past the opposite one gives a negative width or height; normalizing
        // swaps the edges back.
        return r.normalized();
    }
};

TKvxFormDesigner::TKvxFormDesigner(TKvxFormComponent *root, QWidget *designControl, QObject *owner)
    : QObject(owner), FRoot(root) {
    setObjectName(QStringLiteral("cmpFormDesigner"));
    SetDesignControl(designControl);
}

// The pane is a child of the design control, which can outlive the designer, and it holds a plain
// pointer to the designer. It is therefore deleted here and the event filter removed.
TKvxFormDesigner::~TKvxFormDesigner() {
    if (FDesignControl) FDesignControl->removeEventFilter(this);
    delete FGlass.data();
}

// Detaches from the old control before attaching to the new one, so just one pane and one event
// filter exist. Passing null only detaches. The selection is dropped in both cases.
void TKvxFormDesigner::SetDesignControl(QWidget *control) {
    if (FDesignControl) FDesignControl->removeEventFilter(this);
    delete FGlass.data();
    FDesignControl = control;
    FSelected.clear();
    if (!control) return;
    control->installEventFilter(this);
    FGlass = new Glass(this, control);
    FGlass->setGeometry(control->rect());
    // Respects an earlier SetActive, so switching controls does not turn an inactive designer on.
    FGlass->setVisible(FActive);
    Refresh();
}

QWidget *TKvxFormDesigner::ParentForm() const {
    return FDesignControl ? FDesignControl->window() : nullptr;
}

void TKvxFormDesigner::SetActive(bool on) {
    FActive = on;
    if (FGlass) {
        FGlass->setVisible(on);
        FGlass->raise();
    }
}

bool TKvxFormDesigner::eventFilter(QObject *watched, QEvent *event) {
    // The pane is not in a layout manager, so its size has to follow the design control by hand.
    // The event is passed on, not consumed.
    if (watched == FDesignControl && event->type() == QEvent::Resize && FGlass)
        FGlass->setGeometry(FDesignControl->rect());
    return QObject::eventFilter(watched, event);
}

// Finds the widget by object name, which relies on names being unique within the layout;
// uniqueName and the renaming on paste keep them so. The tvxClass property tells layout widgets
// from others with the same name. The root and components without a widget give null.
QWidget *TKvxFormDesigner::WidgetOf(const TKvxFormComponent *c) const {
    if (!c || !FDesignControl || c == FRoot) return nullptr;
    for (QWidget *w : FDesignControl->findChildren<QWidget *>(c->Name))
        if (w->property("tvxClass").isValid()) return w;
    return nullptr;
}

// From the layout, not the widgets: a change shows in the bounds before the widgets are rebuilt.
QRect TKvxFormDesigner::boundsOf(const TKvxFormComponent *c) const {
    // The widget serves only as a test that the component is visible; a null rectangle tells
    // callers to skip it.
    if (!WidgetOf(c)) return {};
    QRect r = rectOf(*c);
    // Adds up the positions of the enclosing containers, leaving out the root. A control at Left
    // 10 in a panel at Left 100 has its bounds at x 110.
    for (const TKvxFormComponent *p = ParentOf(c); p && p != FRoot; p = ParentOf(p))
        r.translate(rectOf(*p).topLeft());
    return r;
}

// Components do not lead back to their parent here, so the tree is searched from the root on each
// call. The result is null for the root itself and for anything outside the tree.
TKvxFormComponent *TKvxFormDesigner::ParentOf(const TKvxFormComponent *c) const {
    std::function<TKvxFormComponent *(TKvxFormComponent *)> walk =
        [&](TKvxFormComponent *p) -> TKvxFormComponent * {
        for (const auto &child : p->Children) {
            if (child.get() == c) return p;
            if (TKvxFormComponent *f = walk(child.get())) return f;
        }
        return nullptr;
    };
    return walk(FRoot);
}

// The innermost control under the point; the last built lies on top.
TKvxFormComponent *TKvxFormDesigner::controlAt(const QPoint &pos) const {
    std::function<TKvxFormComponent *(TKvxFormComponent *)> walk =
        [&](TKvxFormComponent *p) -> TKvxFormComponent * {
        // Children are tried from last to first because later ones are drawn on top. A container
        // must itself hold the point before its children are looked at, so a part of a child
        // sticking out of its container is not hit.
        for (auto it = p->Children.rbegin(); it != p->Children.rend(); ++it) {
            const QRect r = boundsOf(it->get());
            if (r.isNull() || !r.contains(pos)) continue;
            if (TKvxFormComponent *inner = walk(it->get())) return inner;
            return it->get();
        }
        return nullptr;
    };
    return walk(FRoot);
}

// Locks go by name, ignoring case, so a control whose name changes no longer matches its entry.
bool TKvxFormDesigner::IsLocked(const TKvxFormComponent *c) const {
    return c && LockedNames.contains(c->Name, Qt::CaseInsensitive);
}

// The selection stays; whoever shows its properties reads them again.
void TKvxFormDesigner::layoutChanged() {
    Refresh();
    selectionChanged();
}

void TKvxFormDesigner::selectionChanged() {
    if (FGlass) FGlass->update();
    if (OnControlSelected) OnControlSelected(CurrentControl());
}

// With add, the control joins the selection; without, it replaces it. One that is already selected
// is moved to the end instead of being listed twice. Null without add empties the selection.
void TKvxFormDesigner::Select(TKvxFormComponent *c, bool add) {
    if (!add) FSelected.clear();
    if (c) {
        FSelected.removeAll(c);
        FSelected.append(c);
    }
    selectionChanged();
}

void TKvxFormDesigner::ClearSelection() {
    FSelected.clear();
    selectionChanged();
}

void TKvxFormDesigner::SelectAll() {
    FSelected.clear();
    std::function<void(TKvxFormComponent *)> walk = [&](TKvxFormComponent *p) {
        for (const auto &child : p->Children) {
            // Components without a widget are left out, but their children are still visited.
            if (WidgetOf(child.get())) FSelected.append(child.get());
            walk(child.get());
        }
    };
    walk(FRoot);
    selectionChanged();
}

// The class is not checked until PlaceControl. An empty string means that nothing is being placed
// and restores the arrow.
void TKvxFormDesigner::SetPlacingClass(const QString &className) {
    FPlacingClass = className;
    if (FGlass) FGlass->setCursor(className.isEmpty() ? Qt::ArrowCursor : Qt::CrossCursor);
}

QString TKvxFormDesigner::uniqueName(const QString &className) const {
    QStringList names;
    collectNames(*FRoot, names);
    return freeName(className, names);
}

TKvxFormComponent *TKvxFormDesigner::PlaceControl(const QString &className, const QPoint &pos) {
    if (!KvxFormClasses().contains(className)) return nullptr;
    // Inside the container under the point, else on the form.
    TKvxFormComponent *parent = FRoot;
    // Climbs from the innermost control until a container is found: a press on a label inside a
    // panel places the new control in the panel.
    for (TKvxFormComponent *c = controlAt(pos); c; c = ParentOf(c))
        if (c != FRoot && isContainer(c->ClassName)) {
            parent = c;
            break;
        }
    // pos is in the design control's coordinates, while Left and Top are relative to the parent.
    // With pos (120, 60) and a panel at (100, 40), the control is stored at (20, 20).
    const QPoint origin = parent == FRoot ? QPoint() : boundsOf(parent).topLeft();
    auto c = std::make_unique<TKvxFormComponent>();
    c->ClassName = className;
    c->Name = uniqueName(className);
    setRect(*c, QRect(pos - origin, defaultSize(className)));
    if (hasCaption(className)) c->setValue(QStringLiteral("Caption"), c->Name);
    if (className == QLatin1String("TwwDBLookupCombo")) c->setValue(QStringLiteral("Tag"), 0);
    if (isDataAware(className)) {
        c->setIdent(QStringLiteral("DataSource"), QStringLiteral("dsDataSource"));
        c->setValue(QStringLiteral("DataField"), QString());
    }
    // The pointer is taken before ownership passes to the parent; it stays valid because the
    // component itself does not move.
    TKvxFormComponent *placed = c.get();
    parent->Children.push_back(std::move(c));
    SetPlacingClass(QString());
    // The widget has to exist before the selection is announced, since boundsOf returns nothing
    // without one and no frame would be drawn. OnComponentPlaced comes last, with the control in
    // the tree, visible and selected.
    Refresh();
    Select(placed);
    if (OnComponentPlaced) OnComponentPlaced(placed);
    return placed;
}

void TKvxFormDesigner::MoveSelection(int dx, int dy) {
    for (TKvxFormComponent *c : std::as_const(FSelected)) {
        if (IsLocked(c)) continue;
        const QRect r = rectOf(*c);
        // The resulting position is snapped, not the distance: with a grid of 8, a control at 16
        // dragged by 5 lands on 24, as 21 is nearer to that. Both coordinates are snapped even if
        // one delta is zero.
        c->setValue(QStringLiteral("Left"), snap(r.left() + dx, GridSize));
        c->setValue(QStringLiteral("Top"), snap(r.top() + dy, GridSize));
    }
    layoutChanged();
}

// Takes bounds in the design control's coordinates, as the pane produces them, and stores them
// relative to the parent. Does nothing without a current control or when it is locked.
void TKvxFormDesigner::ResizeCurrent(const QRect &bounds) {
    TKvxFormComponent *c = CurrentControl();
    if (!c || IsLocked(c)) return;
    TKvxFormComponent *parent = ParentOf(c);
    const QPoint origin = parent && parent != FRoot ? boundsOf(parent).topLeft() : QPoint();
    const QRect local = bounds.translated(-origin);
    const int left = snap(local.left(), GridSize), top = snap(local.top(), GridSize);
    // The far edges are left plus width, since QRect::right() is one less. Edges are snapped
    // instead of the size, so both sides end on the grid: with a grid of 8, left 13 and width 50
    // become 16 and 64, a width of 48.
    const int right = snap(local.left() + local.width(), GridSize),
              bottom = snap(local.top() + local.height(), GridSize);
    // Edges that snap to the same line would give no size, so one grid step is the minimum.
    setRect(*c, QRect(left, top, std::max(GridSize, right - left), std::max(GridSize, bottom - top)));
    layoutChanged();
}

// Snaps positions only; sizes stay as they are.
void TKvxFormDesigner::AlignToGrid() {
    for (TKvxFormComponent *c : std::as_const(FSelected)) {
        if (IsLocked(c)) continue;
        const QRect r = rectOf(*c);
        c->setValue(QStringLiteral("Left"), snap(r.left(), GridSize));
        c->setValue(QStringLiteral("Top"), snap(r.top(), GridSize));
    }
    layoutChanged();
}

// Aligned to the first control selected.
void TKvxFormDesigner::Align(TKvxAlign horizontal, TKvxAlign vertical) {
    if (FSelected.size() < 2) return;
    // Read once, before the loop changes anything. Comparing bounds and not Left and Top lets
    // controls in different containers line up.
    const QRect ref = boundsOf(FSelected.first());
    for (TKvxFormComponent *c : std::as_const(FSelected)) {
        if (c == FSelected.first() || IsLocked(c)) continue;
        const QRect b = boundsOf(c);
        if (b.isNull()) continue;
        QPoint to = b.topLeft();
        switch (horizontal) {
        case TKvxAlign::LeftSides:
            to.setX(ref.left());
            break;
        case TKvxAlign::Centers:
            to.setX(ref.center().x() - b.width() / 2);
            break;
        case TKvxAlign::RightSides:
            // QRect::right() is the last pixel inside, hence the 1. With a reference from 10 to
            // 109 and a control 40 wide, the new left is 70 and its last pixel is 109 too.
            to.setX(ref.right() - b.width() + 1);
            break;
        default:
            break;
        }
        switch (vertical) {
        case TKvxAlign::Tops:
            to.setY(ref.top());
            break;
        case TKvxAlign::Middles:
            to.setY(ref.center().y() - b.height() / 2);
            break;
        case TKvxAlign::Bottoms:
            to.setY(ref.bottom() - b.height() + 1);
            break;
        default:
            break;
        }
        const QRect r = rectOf(*c);
        // Applies the shift found in the design control's coordinates to the position relative to
        // the parent. A control at Left 20 in a panel at 100 has bounds at 120; moving it to 90
        // stores -10.
        c->setValue(QStringLiteral("Left"), r.left() + to.x() - b.left());
        c->setValue(QStringLiteral("Top"), r.top() + to.y() - b.top());
    }
    layoutChanged();
}

void TKvxFormDesigner::Size(TKvxSize width, int widthValue, TKvxSize height, int heightValue) {
    if (FSelected.isEmpty()) return;
    int minW = INT_MAX, maxW = 0, minH = INT_MAX, maxH = 0;
    // Locked controls count towards the smallest and largest size although they are not resized
    // below. With widths 50, 80 and 120, Shrink picks 50 and Grow 120, whichever of them is
    // locked.
    for (TKvxFormComponent *c : std::as_const(FSelected)) {
        const QRect r = rectOf(*c);
        minW = std::min(minW, r.width());
        maxW = std::max(maxW, r.width());
        minH = std::min(minH, r.height());
        maxH = std::max(maxH, r.height());
    }
    // Chooses one dimension, so width and height can follow different rules. Other choices keep
    // the control's own size.
    auto pick = [](TKvxSize how, int value, int smallest, int largest, int own) {
        switch (how) {
        case TKvxSize::Shrink:
            return smallest;
        case TKvxSize::Grow:
            return largest;
        case TKvxSize::Value:
            return std::max(1, value);
        default:
            return own;
        }
    };
    for (TKvxFormComponent *c : std::as_const(FSelected)) {
        if (IsLocked(c)) continue;
        const QRect r = rectOf(*c);
        c->setValue(QStringLiteral("Width"), pick(width, widthValue, minW, maxW, r.width()));
        c->setValue(QStringLiteral("Height"), pick(height, heightValue, minH, maxH, r.height()));
    }
    layoutChanged();
}

// The order of the children is the stacking order, with the last on top, as controlAt assumes.
// This changes the tree alone; the widgets show it after the next Refresh.
void TKvxFormDesigner::BringToFront(TKvxFormComponent *c) {
    TKvxFormComponent *p = ParentOf(c);
    if (!p) return;
    auto it =
        std::find_if(p->Children.begin(), p->Children.end(), [c](const auto &x) { return x.get() == c; });
    // Rotating puts the control last and keeps the others in order: with B chosen, A, B, C, D
    // becomes A, C, D, B.
    std::rotate(it, it + 1, p->Children.end());
}

void TKvxFormDesigner::SendToBack(TKvxFormComponent *c) {
    TKvxFormComponent *p = ParentOf(c);
    if (!p) return;
    auto it =
        std::find_if(p->Children.begin(), p->Children.end(), [c](const auto &x) { return x.get() == c; });
    // The mirror image: with C chosen, A, B, C, D becomes C, A, B, D.
    std::rotate(p->Children.begin(), it, it + 1);
}

void TKvxFormDesigner::removeFromTree(TKvxFormComponent *c) {
    TKvxFormComponent *p = ParentOf(c);
    if (!p) return;
    // Neither it nor anything inside it stays selected.
    FSelected.erase(std::remove_if(FSelected.begin(), FSelected.end(),
                                   [c](TKvxFormComponent *s) { return s == c || contains(*c, s); }),
                    FSelected.end());
    // Destroys the component and its whole subtree, so c must not be used afterwards. The
    // selection is cleaned first because that check still reads the subtree.
    p->Children.erase(
        std::find_if(p->Children.begin(), p->Children.end(), [c](const auto &x) { return x.get() == c; }));
}

void TKvxFormDesigner::DeleteSelected() {
    // Locked controls stay; they leave the selection.
    while (!FSelected.isEmpty()) {
        // The first entry is fetched anew each time, as removeFromTree may drop several entries at
        // once, for instance a panel and the selected controls inside it.
        TKvxFormComponent *c = FSelected.first();
        if (IsLocked(c))
            FSelected.removeFirst();
        else
            removeFromTree(c);
    }
    Refresh();
    selectionChanged();
}

void TKvxFormDesigner::CopyToClipboard() {
    if (FSelected.isEmpty()) return;
    // A temporary root that lets several controls be written as one form. It owns clones, so the
    // layout is untouched when it goes out of scope.
    TKvxFormComponent wrapper;
    wrapper.ClassName = QStringLiteral("TKvxClipboard");
    wrapper.Name = QStringLiteral("Clipboard");
    for (TKvxFormComponent *c : std::as_const(FSelected)) {
        // A control inside another selected one travels with it.
        const bool inside = std::any_of(FSelected.begin(), FSelected.end(),
                                        [c](TKvxFormComponent *o) { return o != c && contains(*o, c); });
        if (!inside) wrapper.Children.push_back(clone(*c));
    }
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(kKvxFormClipboardFormat), WriteKvxForm(wrapper));
    // The clipboard takes ownership of the mime object, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime);
}

void TKvxFormDesigner::CutToClipboard() {
    // Copying comes first because deleting destroys the components and empties the selection.
    CopyToClipboard();
    DeleteSelected();
}

void TKvxFormDesigner::PasteFromClipboard() {
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(QLatin1String(kKvxFormClipboardFormat))) return;
    auto wrapper =
        ReadKvxForm(mime->data(QLatin1String(kKvxFormClipboardFormat)), QStringLiteral("Clipboard"));
    // Pastes into the current control if it is a container, otherwise into the root.
    TKvxFormComponent *target =
        CurrentControl() && isContainer(CurrentControl()->ClassName) ? CurrentControl() : FRoot;
    QList<TKvxFormComponent *> pasted;
    QStringList taken;
    collectNames(*FRoot, taken);
    // Names are compared with the layout and with those already pasted, so the list grows as it
    // goes. A free name is kept; if DBEdit1 is taken, a pasted TDBEdit becomes DBEdit2 and the
    // next one DBEdit3.
    std::function<void(TKvxFormComponent &)> rename = [&](TKvxFormComponent &c) {
        if (taken.contains(c.Name.toUpper())) c.Name = freeName(c.ClassName, taken);
        taken << c.Name.toUpper();
        for (const auto &child : c.Children)
            rename(*child);
    };
    for (auto &c : wrapper->Children) {
        const QRect r = rectOf(*c);
        // Shifted by one grid step in each direction, so a copy pasted into the same container
        // does not hide its original.
        c->setValue(QStringLiteral("Left"), r.left() + GridSize);
        c->setValue(QStringLiteral("Top"), r.top() + GridSize);
        rename(*c);
        pasted << c.get();
        // The wrapper's entry is empty after this move, which is why the pointer is noted in
        // pasted first.
        target->Children.push_back(std::move(c));
    }
    Refresh();
    // Selects what was pasted once its widgets exist, so that it can be dragged into place
    // straight away.
    FSelected = pasted;
    selectionChanged();
}

// Covers the direct children of one container, not those nested deeper, and leaves out components
// without a widget.
QList<TKvxFormComponent *> TKvxFormDesigner::TabOrder(TKvxFormComponent *parent) const {
    QList<TKvxFormComponent *> out;
    for (const auto &c : parent->Children)
        if (WidgetOf(c.get())) out << c.get();
    std::stable_sort(out.begin(), out.end(), [&out](TKvxFormComponent *a, TKvxFormComponent *b) {
        const QVariant ta = a->value(QStringLiteral("TabOrder")), tb = b->value(QStringLiteral("TabOrder"));
        return (ta.isValid() ? ta.toInt() : 1000 + out.indexOf(a)) <
               (tb.isValid() ? tb.toInt() : 1000 + out.indexOf(b));
    });
    return out;
}

// Numbers the controls from 0 in the order given, replacing whatever TabOrder they had. Controls
// not in the list keep theirs.
void TKvxFormDesigner::SetTabOrder(const QList<TKvxFormComponent *> &order) {
    for (int i = 0; i < order.size(); ++i)
        order[i]->setValue(QStringLiteral("TabOrder"), i);
}

void TKvxFormDesigner::ShowAlignDialog(QWidget *parent) {
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("dlgAlign"));
    dlg.setWindowTitle(QStringLiteral("Alignment"));
    auto *layout = new QVBoxLayout(&dlg);
    auto *row = new QHBoxLayout;
    layout->addLayout(row);
    auto group = [&](const QString &title, const char *name, const QStringList &choices) {
        auto *box = new QGroupBox(title, &dlg);
        box->setObjectName(QLatin1String(name));
        auto *v = new QVBoxLayout(box);
        auto *buttons = new QButtonGroup(box);
        for (int i = 0; i < choices.size(); ++i) {
            auto *b = new QRadioButton(choices[i], box);
            b->setObjectName(QLatin1String(name) + QString::number(i));
            // One button starts checked and the group is exclusive, so checkedId() gives a valid
            // index, not -1. The ids are the positions in choices.
            b->setChecked(i == 0);
            buttons->addButton(b, i);
            v->addWidget(b);
        }
        row->addWidget(box);
        return buttons;
    };
    QButtonGroup *h = group(QStringLiteral("Horizontal"), "rgHorizontal",
                            {QStringLiteral("No change"), QStringLiteral("Left sides"),
                             QStringLiteral("Centers"), QStringLiteral("Right sides")});
    QButtonGroup *v = group(QStringLiteral("Vertical"), "rgVertical",
                            {QStringLiteral("No change"), QStringLiteral("Tops"), QStringLiteral("Centers"),
                             QStringLiteral("Bottoms")});
    auto *ok = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    layout->addWidget(ok);
    connect(ok, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(ok, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted) return;
    // Indexed by button id, so both tables must stay in the order of the captions above: id 3 is
    // right sides in one and bottoms in the other.
    static const TKvxAlign hs[] = {TKvxAlign::None, TKvxAlign::LeftSides, TKvxAlign::Centers,
                                   TKvxAlign::RightSides};
    static const TKvxAlign vs[] = {TKvxAlign::None, TKvxAlign::Tops, TKvxAlign::Middles, TKvxAlign::Bottoms};
    Align(hs[h->checkedId()], vs[v->checkedId()]);
}

void TKvxFormDesigner::ShowSizeDialog(QWidget *parent) {
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("dlgSize"));
    dlg.setWindowTitle(QStringLiteral("Size"));
    auto *layout = new QVBoxLayout(&dlg);
    auto *row = new QHBoxLayout;
    layout->addLayout(row);
    // Builds one group and hands its spin box back through value, so that the number can be read
    // after the dialog closes.
    auto group = [&](const QString &title, const char *name, QSpinBox *&value) {
        auto *box = new QGroupBox(title, &dlg);
        box->setObjectName(QLatin1String(name));
        auto *grid = new QGridLayout(box);
        auto *buttons = new QButtonGroup(box);
        const QStringList choices{QStringLiteral("No change"), QStringLiteral("Shrink to smallest"),
                                  QStringLiteral("Grow to largest"), QStringLiteral("Value:")};
        for (int i = 0; i < choices.size(); ++i) {
            auto *b = new QRadioButton(choices[i], box);
            b->setObjectName(QLatin1String(name) + QString::number(i));
            b->setChecked(i == 0);
            buttons->addButton(b, i);
            grid->addWidget(b, i, 0);
        }
        value = new QSpinBox(box);
        value->setObjectName(QLatin1String(name) + QStringLiteral("Value"));
        value->setRange(1, 2000);
        // Row 3 puts the spin box beside the "Value:" button, the fourth choice.
        grid->addWidget(value, 3, 1);
        row->addWidget(box);
        return buttons;
    };
    QSpinBox *wv = nullptr, *hv = nullptr;
    QButtonGroup *w = group(QStringLiteral("Width"), "rgWidth", wv);
    QButtonGroup *h = group(QStringLiteral("Height"), "rgHeight", hv);
    auto *ok = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    layout->addWidget(ok);
    connect(ok, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(ok, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted) return;
    // The button id is cast directly, so TKvxSize must number its values from 0 in the order of
    // the choices: no change, shrink, grow, value. The spin box values are passed in any case and
    // used for the last choice alone.
    Size(TKvxSize(w->checkedId()), wv->value(), TKvxSize(h->checkedId()), hv->value());
}

void TKvxFormDesigner::ShowTabOrderDialog(QWidget *parent) {
    // Tab order is kept per container: the dialog lists the siblings of the current control, or
    // the root's children if there is none.
    TKvxFormComponent *container =
        CurrentControl() && ParentOf(CurrentControl()) ? ParentOf(CurrentControl()) : FRoot;
    QList<TKvxFormComponent *> order = TabOrder(container);
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("dlgTabOrder"));
    dlg.setWindowTitle(QStringLiteral("Tab Order"));
    auto *layout = new QGridLayout(&dlg);
    auto *list = new QListWidget(&dlg);
    list->setObjectName(QStringLiteral("lstTabOrder"));
    for (TKvxFormComponent *c : order)
        list->addItem(c->Name + QStringLiteral(": ") + c->ClassName);
    layout->addWidget(list, 0, 0, 3, 1);
    auto *up = new QPushButton(QStringLiteral("Up"), &dlg);
    up->setObjectName(QStringLiteral("btnUp"));
    auto *down = new QPushButton(QStringLiteral("Down"), &dlg);
    down->setObjectName(QStringLiteral("btnDown"));
    layout->addWidget(up, 0, 1);
    layout->addWidget(down, 1, 1);
    // Changes order and the list in step, so that their rows keep matching. Order is captured by
    // reference, which holds because the dialog runs modally inside this method. Without a
    // selected row, or at either end, nothing happens.
    auto move = [list, &order](int step) {
        const int i = list->currentRow(), j = i + step;
        if (i < 0 || j < 0 || j >= list->count()) return;
        order.swapItemsAt(i, j);
        // The item is taken out before it is put back, so j counts in the shortened list. Moving
        // row 1 down takes it out, row 2 slides to 1, and the item goes in at 2.
        list->insertItem(j, list->takeItem(i));
        list->setCurrentRow(j);
    };
    connect(up, &QPushButton::clicked, &dlg, [move] { move(-1); });
    connect(down, &QPushButton::clicked, &dlg, [move] { move(1); });
    auto *ok = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    layout->addWidget(ok, 3, 0, 1, 2);
    connect(ok, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(ok, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // The tree is written on OK alone; cancelling drops the reordered list.
    if (dlg.exec() == QDialog::Accepted) SetTabOrder(order);
}

void TKvxFormDesigner::Refresh() {
    if (!FDesignControl) return;
    // A copy of the list, since deleting a widget removes it from its parent's children while the
    // loop runs.
    const QObjectList children = FDesignControl->children();
    for (QObject *o : children)
        if (auto *w = qobject_cast<QWidget *>(o); w && w->property("tvxClass").isValid()) delete w;
    BuildKvxFormChildren(*FRoot, FDesignControl);
    // The controls only show the layout while it is designed. Other children of the design
    // control (the designer's own window among them) are not the layout's.
    for (QWidget *w : FDesignControl->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!w->property("tvxClass").isValid()) continue;
        // The layout's widgets must not take the focus, or the arrow keys would go to them and not
        // to the pane.
        w->setFocusPolicy(Qt::NoFocus);
        for (QWidget *inner : w->findChildren<QWidget *>())
            inner->setFocusPolicy(Qt::NoFocus);
        // Widgets added to a parent that is already visible stay hidden until they are shown.
        w->show();
    }
    if (FGlass) {
        FGlass->setGeometry(FDesignControl->rect());
        // The widgets just built lie above the pane, so it has to be raised again to get the mouse
        // and draw the selection over them.
        FGlass->raise();
        FGlass->update();
    }
}
