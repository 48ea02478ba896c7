/*
 * Runs the floating tool window of a form designer: a toolbar, a palette of component classes and
 * a property grid, all acting on a separate designer object. The designer reports selections, keys
 * and newly placed components through callbacks that SetDesignerControl installs, and the window
 * answers by updating its buttons and grid. Edits go straight into the component model, and the
 * layout counts as changed when its written form differs from the copy taken at attachment or at
 * the last save. One window exists at a time, opened and freed by the functions at the end. The
 * form type and data source must be set before it is first shown, because the palette is built
 * then.
 */
#include "fmUserDefForms.h"
#include "KvxFormDesigner.h"
#include "KvxFormStream.h"
#include "dmUserDefForms.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/MessageBox.h"
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace {

// Holds the single open window. The guarded pointer turns null by itself when the window is
// destroyed, whoever deletes it.
QPointer<TfrmUserDefForms> &designerWindow() {
    static QPointer<TfrmUserDefForms> w;
    return w;
}

// The palette glyph of a class: a short mark of its kind.
QIcon classGlyph(const QString &cls) {
    static const QHash<QString, QString> marks{{QStringLiteral("TLabel"), QStringLiteral("A")},
                                               {QStringLiteral("TGroupBox"), QStringLiteral("[G]")},
                                               {QStringLiteral("TPanel"), QStringLiteral("Pnl")},
                                               {QStringLiteral("TImage"), QStringLiteral("Img")},
                                               {QStringLiteral("TShape"), QStringLiteral("Shp")},
                                               {QStringLiteral("TBevel"), QStringLiteral("Bvl")},
                                               {QStringLiteral("TDBText"), QStringLiteral("DbA")},
                                               {QStringLiteral("TDBEdit"), QStringLiteral("ab|")},
                                               {QStringLiteral("TDBMemo"), QStringLiteral("Mem")},
                                               {QStringLiteral("TDBImage"), QStringLiteral("DbI")},
                                               {QStringLiteral("TDBComboBox"), QStringLiteral("Cbo")},
                                               {QStringLiteral("TDBCheckBox"), QStringLiteral("[x]")},
                                               {QStringLiteral("TDBRadioGroup"), QStringLiteral("(o)")},
                                               {QStringLiteral("TButton"), QStringLiteral("OK")},
                                               {QStringLiteral("TwwDBDateTimePicker"), QStringLiteral("D/T")},
                                               {QStringLiteral("TwwDBLookupCombo"), QStringLiteral("Lkp")}};
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = p.font();
    f.setPixelSize(8);
    p.setFont(f);
    // Data-bound classes are drawn in blue and the others in dark grey.
    p.setPen(cls.startsWith(QLatin1String("TDB")) || cls.startsWith(QLatin1String("Tww"))
                 ? QColor(0, 70, 150)
                 : QColor(40, 40, 40));
    p.drawRect(1, 3, 21, 17);
    // A class without a mark of its own shows the three letters after its first: TMemo would give
    // Mem.
    p.drawText(QRect(1, 3, 22, 18), Qt::AlignCenter, marks.value(cls, cls.mid(1, 3)));
    return QIcon(pm);
}

// Draws a mouse pointer from seven corner points, for the button that stands for selecting instead
// of placing.
QIcon arrowGlyph() {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::black);
    p.setPen(Qt::black);
    const QPointF arrow[] = {{7, 3}, {7, 19}, {11, 15}, {14, 21}, {16, 20}, {13, 14}, {18, 14}};
    p.drawPolygon(arrow, 7);
    return QIcon(pm);
}

// Decides which components are given a DataSource when placed and when saved: TDBEdit and
// TwwDBLookupCombo qualify, TLabel does not.
bool isDataAwareClass(const QString &cls) {
    return cls.startsWith(QLatin1String("TDB")) || cls.startsWith(QLatin1String("TwwDB"));
}

// Accepts a plain ASCII identifier: edt_1 passes, while an empty text, 1edt and "a b" fail. The
// first character must also pass the loop, which is what turns down an accented first letter.
bool validName(const QString &s) {
    if (s.isEmpty() || !(s[0].isLetter() || s[0] == QLatin1Char('_'))) return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')) || c.unicode() > 127) return false;
    return true;
}

// Beside the form on the side where the screen has room, top edges level; with no room on either
// side, at the screen's edge on the side with more room.
QPoint placeBeside(const QRect &form, const QSize &palette, const QRect &screen) {
    // std::clamp needs its upper bound to be no less than the lower. The inner max ensures that
    // when the palette is taller than the screen, and the palette then sits at the screen's top.
    const int y =
        std::clamp(form.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - palette.height()));
    // QRect's right is the last pixel inside, hence the + 1. A form ending at pixel 999 on a
    // screen ending at 1919 puts a palette 368 wide at 1000, since 1368 is within 1920.
    if (form.right() + 1 + palette.width() <= screen.right() + 1) return {form.right() + 1, y};
    if (form.left() - palette.width() >= screen.left()) return {form.left() - palette.width(), y};
    // Neither side fits, so the palette will overlap the form; equal room on both sides counts as
    // right.
    const bool right = screen.right() - form.right() >= form.left() - screen.left();
    return {right ? screen.right() + 1 - palette.width() : screen.left(), y};
}

} // namespace

TfrmUserDefForms::TfrmUserDefForms(QWidget *owner)
    : TVtxThemeForm(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint |
                               Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmUserDefForms"));
    setWindowTitle(QStringLiteral("Verantix Form Designer"));
    setModal(false);
    resize(360, 499);
    // The property is kept out of the grid because ComponentPlaced and SaveLayout write it
    // themselves.
    FHiddenProps << QStringLiteral("DataSource");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A plain row: eleven buttons share the window's 360 pixels, none hidden behind an extension.
    RzToolbar1 = new QWidget(this);
    RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
    RzToolbar1->setFixedHeight(29);
    auto *row = new QHBoxLayout(RzToolbar1);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(0);
    QFont small = RzToolbar1->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    RzToolbar1->setFont(small);
    layout->addWidget(RzToolbar1);
    // toolButton appends to the row, so the order of these calls is the order of the buttons on
    // screen.
    sbtSave = toolButton("sbtSave", QStringLiteral("Save"), QString());
    sbtCut = toolButton("sbtCut", QStringLiteral("Cut"), QStringLiteral("Cut (Shift+Del)"));
    sbtCopy = toolButton("sbtCopy", QStringLiteral("Copy"), QStringLiteral("Copy (Ctrl+Ins)"));
    sbtPaste = toolButton("sbtPaste", QStringLiteral("Paste"), QStringLiteral("Paste (Shift+Ins)"));
    sbtDelete = toolButton("sbtDelete", QStringLiteral("Del"), QStringLiteral("Delete (Del)"));
    sbtLock = toolButton("sbtLock", QStringLiteral("Lock"), QStringLiteral("Lock/Unlock"));
    sbtSelectAll = toolButton("sbtSelectAll", QStringLiteral("All"), QStringLiteral("Select All"));
    sbtAlignToGrid = toolButton("sbtAlignToGrid", QStringLiteral("Grid"), QStringLiteral("Align to grid"));
    sbtAlign = toolButton("sbtAlign", QStringLiteral("Align"), QStringLiteral("Align"));
    sbtSize = toolButton("sbtSize", QStringLiteral("Size"), QStringLiteral("Size"));
    sbtTabOrder = toolButton("sbtTabOrder", QStringLiteral("Tab"), QStringLiteral("Tab order"));
    sbtLock->setCheckable(true);
    sbtLock->setChecked(true);
    // These need a selected component; ControlSelected switches them on and off from here on.
    for (QToolButton *b : {sbtCut, sbtCopy, sbtDelete, sbtLock, sbtAlignToGrid, sbtAlign, sbtSize})
        b->setEnabled(false);

    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    pgcMain->setFixedHeight(57);
    layout->addWidget(pgcMain);

    ComponentInspector = new QTableWidget(0, 2, this);
    ComponentInspector->setObjectName(QStringLiteral("ComponentInspector"));
    ComponentInspector->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    ComponentInspector->verticalHeader()->hide();
    ComponentInspector->verticalHeader()->setDefaultSectionSize(20);
    ComponentInspector->horizontalHeader()->setStretchLastSection(true);
    ComponentInspector->setColumnWidth(0, 130);
    ComponentInspector->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(ComponentInspector, 1);
    // The signal also fires when code writes a cell, so InspectorEdited relies on FFilling to tell
    // a refill from an edit.
    connect(ComponentInspector, &QTableWidget::cellChanged, this, &TfrmUserDefForms::InspectorEdited);

    pmnMain = new QMenu(this);
    pmnMain->setObjectName(QStringLiteral("pmnMain"));
    // An empty key sequence leaves the action without a shortcut.
    auto item = [this](const char *name, const QString &caption, const QKeySequence &keys) {
        auto *a = pmnMain->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (!keys.isEmpty()) a->setShortcut(keys);
        return a;
    };
    mniCut = item("mniCut", QStringLiteral("Cu&t"), QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    mniCopy = item("mniCopy", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_Insert));
    mniPaste = item("mniPaste", QStringLiteral("&Paste"), QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    mniDelete = item("mniDelete", QStringLiteral("&Delete"), QKeySequence(Qt::Key_Delete));
    pmnMain->addSeparator();
    mniLock = item("mniLock", QStringLiteral("&Lock"), {});
    mniLock->setCheckable(true);
    mniSelectAll = item("mniSelectAll", QStringLiteral("Select &All"), {});
    mniAlignToGrid = item("mniAlignToGrid", QStringLiteral("Align to &Grid"), {});
    mniBringToFront = item("mniBringToFront", QStringLiteral("Bring to &Front"), {});
    mniSendToBack = item("mniSendToBack", QStringLiteral("Send to &Back"), {});
    pmnMain->addSeparator();
    mniSave = item("mniSave", QStringLiteral("&Save"), QKeySequence(Qt::ALT | Qt::Key_S));
    for (QAction *a : {mniCut, mniCopy, mniDelete, mniLock, mniAlignToGrid})
        a->setEnabled(false);
    // The shortcuts are the surface's keys (DesignerKeyDown); the menu only shows them.
    for (QAction *a : pmnMain->actions())
        a->setShortcutContext(Qt::WidgetShortcut);
    // The lock button holds the real state; the menu's tick is copied from it each time the menu
    // opens.
    connect(pmnMain, &QMenu::aboutToShow, this, [this] { mniLock->setChecked(sbtLock->isChecked()); });

    connect(sbtSave, &QToolButton::clicked, this, &TfrmUserDefForms::sbtSaveClick);
    connect(sbtCut, &QToolButton::clicked, this, &TfrmUserDefForms::CutClick);
    connect(mniCut, &QAction::triggered, this, &TfrmUserDefForms::CutClick);
    connect(sbtCopy, &QToolButton::clicked, this, &TfrmUserDefForms::CopyClick);
    connect(mniCopy, &QAction::triggered, this, &TfrmUserDefForms::CopyClick);
    connect(sbtPaste, &QToolButton::clicked, this, &TfrmUserDefForms::PasteClick);
    connect(mniPaste, &QAction::triggered, this, &TfrmUserDefForms::PasteClick);
    connect(sbtDelete, &QToolButton::clicked, this, &TfrmUserDefForms::DeleteClick);
    connect(mniDelete, &QAction::triggered, this, &TfrmUserDefForms::DeleteClick);
    // A checkable button has already toggled by the time clicked arrives, whereas the menu entry
    // must toggle the button itself; the argument tells LockClick which case it is.
    connect(sbtLock, &QToolButton::clicked, this, [this] { LockClick(true); });
    connect(mniLock, &QAction::triggered, this, [this] { LockClick(false); });
    connect(sbtSelectAll, &QToolButton::clicked, this, &TfrmUserDefForms::SelectAllClick);
    connect(mniSelectAll, &QAction::triggered, this, &TfrmUserDefForms::SelectAllClick);
    connect(sbtAlignToGrid, &QToolButton::clicked, this, &TfrmUserDefForms::AlignToGridClick);
    connect(mniAlignToGrid, &QAction::triggered, this, &TfrmUserDefForms::AlignToGridClick);
    // The designer is tested at the click, not at connection time, because none is attached yet
    // when the constructor runs.
    connect(sbtAlign, &QToolButton::clicked, this, [this] {
        if (cmpFormDesigner) cmpFormDesigner->ShowAlignDialog(this);
    });
    connect(sbtSize, &QToolButton::clicked, this, [this] {
        if (cmpFormDesigner) cmpFormDesigner->ShowSizeDialog(this);
    });
    connect(sbtTabOrder, &QToolButton::clicked, this, [this] {
        if (cmpFormDesigner) cmpFormDesigner->ShowTabOrderDialog(this);
    });
    connect(mniBringToFront, &QAction::triggered, this, &TfrmUserDefForms::BringToFrontClick);
    connect(mniSendToBack, &QAction::triggered, this, &TfrmUserDefForms::SendToBackClick);
}

// The designer can outlive this window, and its callbacks capture this, so they are cleared here.
// The popup menu is taken back only if it is still this window's own, which is destroyed along
// with it.
TfrmUserDefForms::~TfrmUserDefForms() {
    if (cmpFormDesigner) {
        cmpFormDesigner->OnControlSelected = nullptr;
        cmpFormDesigner->OnKeyDown = nullptr;
        cmpFormDesigner->OnComponentPlaced = nullptr;
        if (cmpFormDesigner->PopupMenu == pmnMain) cmpFormDesigner->PopupMenu = nullptr;
    }
}

QToolButton *TfrmUserDefForms::toolButton(const char *name, const QString &text, const QString &hint) {
    auto *b = new QToolButton(RzToolbar1);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    // Expanding with a very small minimum width lets the layout divide the row among the buttons,
    // whatever their captions would ask for.
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    b->setMinimumWidth(10);
    RzToolbar1->layout()->addWidget(b);
    return b;
}

// Attaches a designer: takes the baseline for LayoutChanged, installs the callbacks, then
// activates the designer. With null it only drops the designer and the baseline.
void TfrmUserDefForms::SetDesignerControl(TKvxFormDesigner *designer) {
    cmpFormDesigner = designer;
    FSavedLayout.clear();
    if (!designer) return;
    // Taken before any editing through this window, so that later differences count as unsaved
    // work.
    if (designer->Root()) FSavedLayout = WriteKvxForm(*designer->Root());
    // Installed before the designer is refreshed and activated, so a selection reported during
    // either call reaches the property grid.
    designer->OnControlSelected = [this](TKvxFormComponent *c) { ControlSelected(c); };
    designer->OnKeyDown = [this](QKeyEvent *e) { return DesignerKeyDown(e); };
    designer->OnComponentPlaced = [this](TKvxFormComponent *c) { ComponentPlaced(c); };
    setFocus();
    designer->Refresh();
    designer->SetActive(true);
    designer->PopupMenu = pmnMain;
}

QWidget *TfrmUserDefForms::WinControlRoot() const {
    return cmpFormDesigner ? cmpFormDesigner->DesignControl() : nullptr;
}

// Needs an attached designer and does nothing without one. A root already in use is not set again,
// but the property grid returns to the root component either way.
void TfrmUserDefForms::SetWinControlRoot(QWidget *root) {
    if (!root || !cmpFormDesigner) return;
    if (cmpFormDesigner->DesignControl() != root) cmpFormDesigner->SetDesignControl(root);
    FInspected = cmpFormDesigner->Root();
    RefreshInspector();
}

// Returns a pointer to one of this window's own lists, so it is valid only as long as the window.
// Null means the class has no field list, and RefreshInspector then offers no choice of fields.
const QStringList *TfrmUserDefForms::FieldsOfClass(const QString &cls) const {
    if (cls == QLatin1String("TDBText") || cls == QLatin1String("TDBEdit")) return &FDBTextFields;
    if (cls == QLatin1String("TDBComboBox")) return &FDBComboFields;
    if (cls == QLatin1String("TDBImage")) return &FDBImageFields;
    if (cls == QLatin1String("TDBMemo")) return &FDBMemoFields;
    if (cls == QLatin1String("TDBRadioGroup")) return &FDBRadioFields;
    if (cls == QLatin1String("TDBCheckBox")) return &FDBCheckFields;
    if (cls == QLatin1String("TwwDBDateTimePicker")) return &FDBDateTimeFields;
    if (cls == QLatin1String("TwwDBLookupCombo")) return &FDBLookUpFields;
    return nullptr;
}

// Reads the classes back from the buttons of the page with that title. The arrow button carries no
// componentClass property and is skipped; an unknown title gives an empty list.
QStringList TfrmUserDefForms::PaletteClasses(const QString &page) const {
    QStringList out;
    for (int i = 0; i < pgcMain->count(); ++i) {
        if (pgcMain->tabText(i) != page) continue;
        for (QToolButton *b : pgcMain->widget(i)->findChildren<QToolButton *>())
            if (!b->property("componentClass").toString().isEmpty())
                out << b->property("componentClass").toString();
    }
    return out;
}

void TfrmUserDefForms::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    // Show events come every time the window reappears, and a second FormShow would add the three
    // palette pages again.
    if (FShown) return;
    FShown = true;
    FormShow();
}

// Loads the field lists for the form type and builds the palette from them, so FFormType must be
// set before the window is first shown.
void TfrmUserDefForms::FormShow() {
    QStringList dbClasses;
    // Without the data module, or when the form type cannot be set up, the Database page holds
    // just its arrow.
    if (dtmUserDefForms && dtmUserDefForms->SetupFormType(FFormType)) {
        struct Kind {
            int kind;
            QStringList *list;
            QStringList classes;
        };
        // Ties each kind of field to the list it fills and the classes that can show it; text
        // fields serve two classes.
        const Kind kinds[] = {
            {ufkText, &FDBTextFields, {QStringLiteral("TDBText"), QStringLiteral("TDBEdit")}},
            {ufkComboBox, &FDBComboFields, {QStringLiteral("TDBComboBox")}},
            {ufkImage, &FDBImageFields, {QStringLiteral("TDBImage")}},
            {ufkMemo, &FDBMemoFields, {QStringLiteral("TDBMemo")}},
            {ufkRadioGroup, &FDBRadioFields, {QStringLiteral("TDBRadioGroup")}},
            {ufkCheckBox, &FDBCheckFields, {QStringLiteral("TDBCheckBox")}},
            {ufkDateTime, &FDBDateTimeFields, {QStringLiteral("TwwDBDateTimePicker")}},
            {ufkLookup, &FDBLookUpFields, {QStringLiteral("TwwDBLookupCombo")}}};
        for (const Kind &k : kinds) {
            k.list->clear();
            // A class is offered only if the form type has a field for it: with no image fields,
            // TDBImage does not appear.
            if (dtmUserDefForms->GetDBFieldsByType(*k.list, k.kind) > 0) dbClasses << k.classes;
            k.list->sort(Qt::CaseInsensitive);
        }
    }
    BuildPalettePage(QStringLiteral("Standard"),
                     {QStringLiteral("TLabel"), QStringLiteral("TGroupBox"), QStringLiteral("TPanel")});
    BuildPalettePage(QStringLiteral("Additional"),
                     {QStringLiteral("TImage"), QStringLiteral("TShape"), QStringLiteral("TBevel")});
    BuildPalettePage(QStringLiteral("Database"), dbClasses);
}

// Adds one page holding an arrow followed by a button for each class. The exclusive group keeps
// one button pressed on the page, at first the arrow.
void TfrmUserDefForms::BuildPalettePage(const QString &title, const QStringList &classes) {
    auto *page = new QWidget(pgcMain);
    page->setObjectName(QStringLiteral("tab") + title);
    auto *group = new QButtonGroup(page);
    group->setExclusive(true);
    auto *arrow = new QToolButton(page);
    arrow->setObjectName(QStringLiteral("btnArrow") + title);
    arrow->setIcon(arrowGlyph());
    arrow->setIconSize(QSize(22, 22));
    arrow->setAutoRaise(true);
    arrow->setCheckable(true);
    arrow->setChecked(true);
    arrow->setGeometry(2, 1, 28, 28);
    // The arrow must join the group first, because PressArrowButtons takes the first button of
    // each group to be the arrow.
    group->addButton(arrow);
    connect(arrow, &QToolButton::clicked, this, [this] { PaletteClick(QString()); });
    for (int i = 0; i < classes.size(); ++i) {
        auto *b = new QToolButton(page);
        b->setObjectName(QStringLiteral("btn") + classes[i]);
        // PaletteClasses recognises class buttons by this property.
        b->setProperty("componentClass", classes[i]);
        b->setIcon(classGlyph(classes[i]));
        b->setIconSize(QSize(24, 24));
        // Drops the leading T, so TLabel is shown as Label.
        b->setToolTip(classes[i].mid(1));
        b->setAutoRaise(true);
        b->setCheckable(true);
        // The arrow is 28 wide, so the first class button starts at 32 and the second at 60.
        b->setGeometry((i + 1) * arrow->width() + 4, 1, 28, 28);
        group->addButton(b);
        // The handler needs its own copy, since the list passed in may be gone by the time of the
        // click.
        const QString cls = classes[i];
        connect(b, &QToolButton::clicked, this, [this, cls] { PaletteClick(cls); });
    }
    FPaletteGroups << group;
    pgcMain->addTab(page, title);
}

// The arrow passes an empty name, which tells the designer that no class is waiting to be placed.
void TfrmUserDefForms::PaletteClick(const QString &className) {
    FComponentClass = className;
    if (cmpFormDesigner) cmpFormDesigner->SetPlacingClass(className);
}

// Returns every page to its arrow. Setting a button checked from code does not emit clicked, so
// PaletteClick does not run, and the class name and the designer have to be reset here as well.
void TfrmUserDefForms::PressArrowButtons() {
    for (QButtonGroup *g : std::as_const(FPaletteGroups))
        if (!g->buttons().isEmpty()) g->buttons().first()->setChecked(true);
    FComponentClass.clear();
    if (cmpFormDesigner) cmpFormDesigner->SetPlacingClass(QString());
}

// The palette goes back to the arrow after each placement, so another component needs another
// press. A data-bound one gets the name of the current data source, or dsDataSource when there is
// none or it has no name.
void TfrmUserDefForms::ComponentPlaced(TKvxFormComponent *c) {
    PressArrowButtons();
    if (c && isDataAwareClass(c->ClassName))
        c->setIdent(QStringLiteral("DataSource"), FDataSource && !FDataSource->objectName().isEmpty()
                                                      ? FDataSource->objectName()
                                                      : QStringLiteral("dsDataSource"));
}

// Follows the designer's selection. With nothing current, the grid shows the root component and
// the actions that need a selection are disabled.
void TfrmUserDefForms::ControlSelected(TKvxFormComponent *c) {
    if (!cmpFormDesigner) return;
    // The lock button shows the state of the component just reported, which LockClick then takes
    // as its starting point.
    if (c) sbtLock->setChecked(cmpFormDesigner->IsLocked(c));
    TKvxFormComponent *current = cmpFormDesigner->CurrentControl();
    FInspected = current ? current : cmpFormDesigner->Root();
    RefreshInspector();
    const bool has = current != nullptr;
    for (QToolButton *b : {sbtLock, sbtAlignToGrid, sbtAlign, sbtSize, sbtDelete, sbtCopy, sbtCut})
        b->setEnabled(has);
    for (QAction *a : {mniLock, mniAlignToGrid, mniDelete, mniCopy, mniCut})
        a->setEnabled(has);
}

// Handles the four editing keys and returns true for them, even if the action then does nothing
// because its button is disabled. Any other key returns false.
bool TfrmUserDefForms::DesignerKeyDown(QKeyEvent *e) {
    // Only Shift, Ctrl and Alt are compared; the keypad flag is masked out, so Insert and Delete
    // on the numeric keypad work as well.
    const Qt::KeyboardModifiers m =
        e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (e->key() == Qt::Key_Insert && m == Qt::ShiftModifier)
        PasteClick();
    else if (e->key() == Qt::Key_Insert && m == Qt::ControlModifier)
        CopyClick();
    else if (e->key() == Qt::Key_Delete && m == Qt::ShiftModifier)
        CutClick();
    else if (e->key() == Qt::Key_Delete && m == Qt::NoModifier)
        DeleteClick();
    else
        return false;
    return true;
}

void TfrmUserDefForms::CutClick() {
    // The key handler gets here without going through the button, so the enabled state has to be
    // tested again; the copy, paste and delete handlers do the same.
    if (!sbtCut->isEnabled() || !cmpFormDesigner) return;
    cmpFormDesigner->CutToClipboard();
}

void TfrmUserDefForms::CopyClick() {
    if (!sbtCopy->isEnabled() || !cmpFormDesigner) return;
    cmpFormDesigner->CopyToClipboard();
}

void TfrmUserDefForms::PasteClick() {
    if (!sbtPaste->isEnabled() || !cmpFormDesigner) return;
    cmpFormDesigner->PasteFromClipboard();
}

void TfrmUserDefForms::DeleteClick() {
    if (!sbtDelete->isEnabled() || !cmpFormDesigner) return;
    // Cleared before the deletion, because the inspected component may be among those removed and
    // the pointer would then dangle.
    FInspected = nullptr;
    cmpFormDesigner->DeleteSelected();
}

// Gives all selected components the state the lock button ends up in, instead of flipping each
// one. With one locked and one unlocked component and the button ending checked, the unlocked one
// is added and the other stays as it is.
void TfrmUserDefForms::LockClick(bool fromButton) {
    if (!cmpFormDesigner) return;
    if (!fromButton) sbtLock->setChecked(!sbtLock->isChecked());
    for (TKvxFormComponent *c : cmpFormDesigner->Selected()) {
        const bool locked = cmpFormDesigner->LockedNames.contains(c->Name, Qt::CaseInsensitive);
        if (sbtLock->isChecked() && !locked)
            cmpFormDesigner->LockedNames << c->Name;
        else if (!sbtLock->isChecked() && locked)
            cmpFormDesigner->LockedNames.removeAll(c->Name);
    }
    cmpFormDesigner->Refresh();
}

void TfrmUserDefForms::SelectAllClick() {
    if (cmpFormDesigner) cmpFormDesigner->SelectAll();
}

void TfrmUserDefForms::AlignToGridClick() {
    if (cmpFormDesigner && sbtAlignToGrid->isEnabled()) cmpFormDesigner->AlignToGrid();
}

void TfrmUserDefForms::BringToFrontClick() {
    if (!cmpFormDesigner) return;
    const QList<TKvxFormComponent *> s = cmpFormDesigner->Selected();
    // Walked from the end, so the first component in the selection is the last one raised. The
    // loop runs over a copy of the selection.
    for (auto it = s.rbegin(); it != s.rend(); ++it)
        cmpFormDesigner->BringToFront(*it);
    cmpFormDesigner->Refresh();
}

void TfrmUserDefForms::SendToBackClick() {
    if (!cmpFormDesigner) return;
    const QList<TKvxFormComponent *> s = cmpFormDesigner->Selected();
    // The same backward walk: the first selected component is the last one sent back.
    for (auto it = s.rbegin(); it != s.rend(); ++it)
        cmpFormDesigner->SendToBack(*it);
    cmpFormDesigner->Refresh();
}

// Rebuilds the grid from FInspected. FFilling is set throughout, so the cells written here are not
// taken for edits, and it must be cleared on each way out or later edits would be ignored.
void TfrmUserDefForms::RefreshInspector() {
    FFilling = true;
    ComponentInspector->clearContents();
    ComponentInspector->setRowCount(0);
    if (!FInspected) {
        FFilling = false;
        return;
    }
    // Returns the index of the new row, which the field combo below needs to place itself.
    auto addRow = [this](const QString &name, const QString &value, bool editable) {
        const int row = ComponentInspector->rowCount();
        ComponentInspector->insertRow(row);
        auto *n = new QTableWidgetItem(name);
        n->setFlags(Qt::ItemIsEnabled);
        ComponentInspector->setItem(row, 0, n);
        auto *v = new QTableWidgetItem(value);
        v->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                             : Qt::ItemIsEnabled);
        ComponentInspector->setItem(row, 1, v);
        return row;
    };
    // The name must be the first row, since InspectorEdited treats row 0 as the name. The root's
    // own name is read-only.
    addRow(QStringLiteral("Name"), FInspected->Name,
           FInspected != (cmpFormDesigner ? cmpFormDesigner->Root() : nullptr));
    const QStringList *fields = FieldsOfClass(FInspected->ClassName);
    for (const TKvxFormProperty &p : FInspected->Properties) {
        if (FHiddenProps.contains(p.Name, Qt::CaseInsensitive)) continue;
        const bool simple = p.IsSimple();
        // A value that is not simple is shown as text squeezed onto one line, and its cell cannot
        // be edited.
        const QString text = simple ? p.Value().toString() : KvxFormValueText(p).simplified();
        // Values whose Raw starts with 8 or 9 are read as booleans; InspectorEdited uses the same
        // test to turn the text back.
        const int row = addRow(p.Name,
                               p.Raw[0] == 8 || p.Raw[0] == 9
                                   ? (p.Value().toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                                   : text,
                               simple);
        if (p.Name.compare(QLatin1String("DataField"), Qt::CaseInsensitive) == 0 && fields) {
            auto *combo = new QComboBox(ComponentInspector);
            combo->setObjectName(QStringLiteral("cboDataField"));
            // The blank entry lets the user clear the field.
            combo->addItem(QString());
            combo->addItems(*fields);
            combo->setCurrentText(text);
            // setCurrentText on a combo that is not editable ignores a text missing from its list.
            // A stored field that is not on offer is therefore added, so that the grid does not
            // show a blank in its place.
            if (combo->currentText() != text) {
                combo->addItem(text);
                combo->setCurrentText(text);
            }
            // Connected after the stored value is selected, so filling is not mistaken for a
            // change. A later choice is written to the cell beneath, whose cellChanged signal
            // leads to InspectorEdited.
            connect(combo, &QComboBox::currentTextChanged, this,
                    [this, row](const QString &t) { ComponentInspector->item(row, 1)->setText(t); });
            ComponentInspector->setCellWidget(row, 1, combo);
        }
    }
    FFilling = false;
}

// Writes one edited cell back to the component, converting the text by the kind of the stored
// value. Refused text leaves the model as it was, and the refill at the end brings the stored
// value back into view.
void TfrmUserDefForms::InspectorEdited(int row, int column) {
    if (FFilling || column != 1 || !FInspected || !cmpFormDesigner) return;
    const QString name = ComponentInspector->item(row, 0)->text();
    const QString text = ComponentInspector->item(row, 1)->text();
    if (row == 0) {
        TKvxFormComponent *clash = cmpFormDesigner->Root()->find(text);
        // A new name must be a valid identifier not held by another component; re-entering the
        // present name is accepted without these checks.
        if (text != FInspected->Name && (!validName(text) || (clash && clash != FInspected))) {
            ui::MessageBox::error(QStringLiteral("%1 is not a valid component name.").arg(text));
        } else {
            cmpFormDesigner->LockedNames.replaceInStrings(FInspected->Name, text);
            FInspected->Name = text;
        }
    } else if (const TKvxFormProperty *p = FInspected->property(name)) {
        const char kind = p->Raw[0];
        // These kinds are stored as integers, so a text such as 12a is refused with a message.
        if (kind == 2 || kind == 3 || kind == 4) {
            bool ok = false;
            const int v = text.toInt(&ok);
            if (ok)
                FInspected->setValue(name, v);
            else
                ui::MessageBox::error(QStringLiteral("'%1' is not a valid integer value.").arg(text));
        } else if (kind == 8 || kind == 9) {
            // Only True, in any letter case, is stored as true; yes would give False.
            FInspected->setValue(name, text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
        } else if (p->IsIdent()) {
            // An invalid identifier is dropped without a message.
            if (validName(text)) FInspected->setIdent(name, text);
        } else {
            FInspected->setValue(name, text);
        }
    }
    // The designer is refreshed at once, but the grid's rebuild is queued: this code runs inside
    // the table's own signal, perhaps raised by a combo that the rebuild would delete.
    cmpFormDesigner->Refresh();
    // The row shows what is stored now (a refused entry goes back).
    QMetaObject::invokeMethod(
        this, [this] { RefreshInspector(); }, Qt::QueuedConnection);
}

void TfrmUserDefForms::sbtSaveClick() {
    SaveLayout();
}

// Brings the data properties up to date, saves the form and takes a new baseline. Returns false
// when there is no designer or data module, or when the save fails, which keeps QueryEndDesign
// from letting the form close.
bool TfrmUserDefForms::SaveLayout() {
    if (!cmpFormDesigner || !dtmUserDefForms) return false;
    // Ends any pending placement first, so the designer is back to selecting.
    PressArrowButtons();
    const QString source = FDataSource && !FDataSource->objectName().isEmpty()
                               ? FDataSource->objectName()
                               : QStringLiteral("dsDataSource");
    // The names are written again at each save, so components that arrived without going through
    // ComponentPlaced also get the current source.
    ForEachKvxFormControl(*cmpFormDesigner->Root(), [this, &source](TKvxFormComponent &c) {
        if (isDataAwareClass(c.ClassName) || c.property(QStringLiteral("DataSource")))
            c.setIdent(QStringLiteral("DataSource"), source);
        const bool hasLookupTable =
            c.ClassName == QLatin1String("TwwDBLookupCombo") || c.property(QStringLiteral("LookupTable"));
        // Only lookup components with a Tag of 1 take their table, field and columns from
        // FEmpMastLookUp; others keep what they have.
        if (hasLookupTable && c.value(QStringLiteral("Tag")).toInt() == 1 && FEmpMastLookUp) {
            const db::DataSet *table = FEmpMastLookUp->DataSet();
            c.setIdent(QStringLiteral("LookupTable"), table && !table->objectName().isEmpty()
                                                          ? table->objectName()
                                                          : QStringLiteral("tblEmpMast"));
            c.setValue(QStringLiteral("LookupField"), FEmpMastLookUp->LookupFieldName());
            // The columns come as one text with line breaks and are stored as a list; empty parts,
            // such as one after a final break, are dropped.
            c.setStrings(QStringLiteral("Selected"), FEmpMastLookUp->FormatLookupDisplayed().split(
                                                         QStringLiteral("\r\n"), Qt::SkipEmptyParts));
        }
    });
    if (!dtmUserDefForms->SaveForm(FFormType, *cmpFormDesigner->Root())) return false;
    // Moved forward only after a successful save, so a failed one still counts as unsaved work.
    // The properties rewritten above are part of the new baseline.
    FSavedLayout = WriteKvxForm(*cmpFormDesigner->Root());
    ui::MessageBox::information(QStringLiteral("The form has been saved."));
    return true;
}

// Compares whole written layouts instead of keeping a changed flag, so an edit that is put back
// exactly no longer counts.
bool TfrmUserDefForms::LayoutChanged() const {
    return cmpFormDesigner && cmpFormDesigner->Root() &&
           WriteKvxForm(*cmpFormDesigner->Root()) != FSavedLayout;
}

// Tells whether designing may end. Yes depends on the save succeeding, No gives up the changes,
// and any other answer keeps the form open.
bool TfrmUserDefForms::QueryEndDesign() {
    if (!LayoutChanged()) return true;
    switch (ui::MessageBox::yesNoCancel(
        QStringLiteral("The layout of this form has changed. Would you like to save your changes?"))) {
    case ui::Yes:
        return SaveLayout();
    case ui::No:
        return true;
    default:
        return false;
    }
}

// With a form attached, the base class is not called, so this window stays up if the form refuses
// to close.
void TfrmUserDefForms::reject() {
    // Without its tools the form cannot be designed; the form asks about unsaved work as it closes.
    if (QWidget *form = cmpFormDesigner ? cmpFormDesigner->ParentForm() : nullptr)
        form->close();
    else
        TVtxThemeForm::reject();
}

// Without a parent window or a screen to measure, the window is shown without being moved.
void TfrmUserDefForms::showBesideForm() {
    if (QWidget *form = parentWidget() ? parentWidget()->window() : nullptr) {
        const QScreen *screen = form->screen();
        // The frame is not known before the first show: a title bar's and borders' allowance.
        const QSize frame = isVisible() ? frameGeometry().size() : size() + QSize(8, 30);
        if (screen) move(placeBeside(form->frameGeometry(), frame, screen->availableGeometry()));
    }
    show();
}

// Null when no designer window is open.
TfrmUserDefForms *UserDefinedFormDesigner() {
    return designerWindow();
}

// Opens the tool window for a designer and connects it to the form. A call while a window already
// exists, or without a designer, does nothing.
void ShowUserDefinedFormDesigner(TKvxFormDesigner *designer, QWidget *root, int formType,
                                 TKvxUserFormLookup *lookup, db::DataSource *dataSource) {
    if (designerWindow() || !designer) return;
    TfrmUserDefForms *w = nullptr;
    try {
        // Owned by the designer: it goes with the window being designed.
        w = new TfrmUserDefForms(designer->ParentForm());
        // Covers a designer that is destroyed before its form. With w as the context object, the
        // connection ends if the window goes first.
        QObject::connect(designer, &QObject::destroyed, w, [w] { w->deleteLater(); });
        designerWindow() = w;
        // The designer comes first because SetWinControlRoot does nothing without one; the
        // remaining settings must be in place before the window is shown and builds its palette.
        w->SetDesignerControl(designer);
        w->SetWinControlRoot(root);
        w->SetDataSource(dataSource);
        w->SetEmpMastLookUp(lookup);
        w->SetFormType(formType);
        w->SetEnableDBComponents(dataSource != nullptr);
        // Shown once the form is on screen: a window shown before its modal host would stay
        // blocked by the windows under that host, taking no click, not even on its close box.
        QWidget *host = designer->ParentForm();
        // A host that is not visible yet postpones the show to the next turn of the event loop.
        // The timer is bound to w, so nothing runs if the window is deleted before then.
        if (host && host->windowHandle() && host->windowHandle()->isVisible())
            w->showBesideForm();
        else
            QTimer::singleShot(0, w, [w] { w->showBesideForm(); });
    } catch (const std::exception &e) {
        // If the constructor itself threw, w is still null and deleting it does nothing; otherwise
        // the half-prepared window is removed, so a later call can open a new one.
        delete w;
        designerWindow() = nullptr;
        ui::MessageBox::message(QString::fromUtf8(e.what()));
    }
}

// Deletes the window at once, and its destructor detaches it from the designer. Calling this with
// no window open is harmless, as deleting null does nothing.
void FreeUserDefinedFormDesigner() {
    delete designerWindow().data();
    designerWindow() = nullptr;
}
