/*
 * Builds the widgets of an inmate record and ties them to one booking row: a person panel on top,
 * fifteen pages below it, and two rows of buttons that choose the page when the tab bar is hidden.
 * The constructor calls the build methods in order, then loads the site-defined interviews into
 * the menu that buildClassification made. Edits, boxes and look-ups are bound to fields of the
 * booking, while the lists are TfraTvxGenericGrid frames over queries of dtmTarvex or queries
 * handed in. The push buttons get no click handler here and many start disabled; both are left to
 * the window that holds the frame.
 */
#include "fraTvxInmRecView.h"
#include "foundation/forms/IAttachmentsFrame.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KvxMSQuery.h"
#include "fraTvxGenericGrid.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TabStyle.h"
#include "platform/ui/UpperCaseValidator.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Columns = QList<ui::DataSetModel::Column>;

// Passes the arguments first and the parent last, so a push button with a caption is made as
// QPushButton(caption, parent). It fits classes whose constructor ends with the parent, and the
// parent then owns the widget. The object name is copied, so a name built in a temporary
// QByteArray may go away after the call.
template <class T, class... A> T *named(QWidget *parent, const char *name, A &&...args) {
    auto *w = new T(std::forward<A>(args)..., parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// The index of a page is the number of tabs added before it, so the order of the calls fixes the
// indexes by which pages are looked up later.
QWidget *page(QTabWidget *tabs, const char *name, const QString &caption) {
    auto *p = new QWidget(tabs);
    p->setObjectName(QLatin1String(name));
    tabs->addTab(p, caption);
    return p;
}

// A read-only edit showing a field of the booking row.
QLineEdit *shown(QWidget *parent, const char *name, db::DataSet *booking, const char *field) {
    // Read-only stops typing, but a text set by code still gets in, so the binding can show the
    // field's value.
    auto *e = named<QLineEdit>(parent, name);
    e->setReadOnly(true);
    ui::bindLineEdit(e, booking, QLatin1String(field));
    return e;
}

// Bound like shown() but left open to typing. Choosing between the two helpers is what decides
// whether a booking field can be changed on a page: RELIGION and SID can, FACILITY cannot.
QLineEdit *edit(QWidget *parent, const char *name, db::DataSet *booking, const char *field) {
    auto *e = named<QLineEdit>(parent, name);
    ui::bindLineEdit(e, booking, QLatin1String(field));
    return e;
}

QCheckBox *box(QWidget *parent, const char *name, const QString &caption, db::DataSet *booking,
               const char *field) {
    auto *b = named<QCheckBox>(parent, name, caption);
    ui::bindCheckBox(b, booking, QLatin1String(field));
    return b;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption) {
    return named<QPushButton>(parent, name, caption);
}

// A row of buttons under a list, left to right.
QHBoxLayout *buttonRow(const QList<QPushButton *> &buttons) {
    auto *row = new QHBoxLayout;
    for (QPushButton *b : buttons)
        row->addWidget(b);
    // The stretch keeps the buttons at the left. A caller that adds a widget to the returned row
    // puts it behind the stretch, at the right edge; one that wants it before the buttons inserts
    // it at position 0, as the special requirements page does with its radio buttons.
    row->addStretch();
    return row;
}

// An employee look-up showing NAME (the key written into the name column).
ui::LookupCombo *officer(QWidget *parent, const char *name, db::DataSet *booking, const char *field) {
    auto *c = named<ui::LookupCombo>(parent, name);
    // Key and shown text are the same column, so the booking receives the employee's name and not
    // a number; the personnel numbers of a release have edits of their own. dtmMastCfg must exist
    // before the frame is built.
    c->setListSource(dtmMastCfg->tblEmpMast, QStringLiteral("NAME"), QStringLiteral("NAME"));
    ui::bindLookupCombo(c, booking, QLatin1String(field));
    return c;
}

ui::LookupCombo *codeLookup(QWidget *parent, const char *name, db::DataSet *list, const char *key,
                            db::DataSet *booking, const char *field) {
    auto *c = named<ui::LookupCombo>(parent, name);
    c->setMinimumWidth(90);
    // The code is both the key and the shown text. What a code means is told by a separate
    // read-only edit where the page has one, as beside the classification code and the inmate
    // status.
    c->setListSource(list, QLatin1String(key), QLatin1String(key));
    ui::bindLookupCombo(c, booking, QLatin1String(field));
    return c;
}

} // namespace

// The modules dtmTarvex, dtmJAILCFG, dtmMastCfg and dtmSharedINI are used without a test while
// building, so they must exist first. The datasets handed in are bound and not freed here: booking
// feeds the edits, incidents the Incidents tab, workerStatus the worker look-up, and attachments
// is used just when no attachments frame is registered.
TfraTvxInmRecView::TfraTvxInmRecView(QWidget *parent, db::DataSet *booking, TKvxMSQuery *incidents,
                                     TKvxMSQuery *attachments, TKvxMSQuery *workerStatus)
    : QFrame(parent) {
    setObjectName(QStringLiteral("fraTvxInmRecView"));
    resize(1024, 740);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // Creates pnlPerson, so it must run before the next line adds that panel to the layout.
    buildPersonPanel(booking);
    layout->addWidget(pnlPerson);

    pgctrlInmateRecView = named<QTabWidget>(this, "pgctrlInmateRecView");

    // Object names and captions are parallel lists: entry i of both describes page i. The tab
    // constants such as tabCases must follow the same order, because the build methods fetch their
    // page by that index. The loops run to the number of captions, so a caption added without a
    // name would read past the end of names.
    const char *names[] = {"tsInfo",
                           "tsProperty",
                           "tsMedicalScreening",
                           "tsClassification",
                           "tsVisitors",
                           "tsCases",
                           "tsSentence",
                           "tsEvents",
                           "tsTransportation",
                           "tsRelease",
                           "tsRelatedOfficerLog",
                           "tsAttachments",
                           "tsAllVictims",
                           "tsSpecialRequirements",
                           "tsIncidents"};
    const QStringList captions = {"Info",
                                  "Property",
                                  "Medical Screening",
                                  "Classification",
                                  "Visitors",
                                  "Cases",
                                  "Sentence",
                                  "Events",
                                  "Transportation",
                                  "Release",
                                  "Related Officer Log",
                                  "Attachments",
                                  "All Victims",
                                  "Special Requirements",
                                  "Incidents"};
    for (int i = 0; i < captions.size(); ++i)
        page(pgctrlInmateRecView, names[i], captions[i]);
    // Fifteen pages do not fit on one line of tabs: buttons in two rows choose them.
    pnlTabButtons = named<QWidget>(this, "pnlTabButtons");
    auto *rows = new QGridLayout(pnlTabButtons);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(1);
    TabButtons = new QButtonGroup(this);
    for (int i = 0; i < captions.size(); ++i) {
        // The name leaves out the two letters "ts" of the page's name: tsInfo gives btnTabInfo.
        // The temporary QByteArray lives until the end of the statement, long enough for named()
        // to copy its text.
        auto *b = named<QToolButton>(pnlTabButtons, QByteArray("btnTab").append(names[i] + 2).constData());
        b->setText(captions[i]);
        b->setCheckable(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The button's id in the group is the index of its tab. The connections below, ShowTab and
        // SyncTabButtons rely on the two being equal.
        TabButtons->addButton(b, i);
        // Eight buttons to a row: index 7 (Events) ends the first row, 8 (Transportation) starts
        // the second, and 14 (Incidents) stands in row 1, column 6.
        rows->addWidget(b, i / 8, i % 8);
    }
    // A click picks the page, and a page change marks its button, whatever caused the change. The
    // two do not chase each other: idClicked comes from clicks and not from setChecked, and
    // choosing the page that is already current sends no signal.
    connect(TabButtons, &QButtonGroup::idClicked, pgctrlInmateRecView, &QTabWidget::setCurrentIndex);
    connect(pgctrlInmateRecView, &QTabWidget::currentChanged, this, [this] { SyncTabButtons(); });
    layout->addWidget(pnlTabButtons);
    layout->addWidget(pgctrlInmateRecView, 1);

    // The first three calls fill the Info, Classification and Release pages, and buildLists fills
    // the other twelve. They fetch pages by index, so the loop that adds the pages has to come
    // before them.
    buildInfo(pgctrlInmateRecView->widget(tabInfo), booking);
    buildClassification(pgctrlInmateRecView->widget(tabClassification), booking, workerStatus);
    buildRelease(pgctrlInmateRecView->widget(tabRelease), booking);
    buildLists(incidents, attachments);
    // Needs the interview menu and its two built-in actions, which buildClassification has made by
    // now.
    LoadClassificationForms();
    pgctrlInmateRecView->setCurrentIndex(tabInfo);
    SetTabLook(int(ui::TabStyle::Buttons));
    // Info was the first page added and so is current already: setting it again sends no
    // currentChanged, and its button would stay unmarked without this call.
    SyncTabButtons();
}

// The Tabs look shows the tab bar and hides the buttons; the other looks do the reverse, and Flat
// also draws the buttons without a raised edge until the mouse is over them. One of the two ways
// to choose a page is visible and the other hidden, so a new look has to settle both.
void TfraTvxInmRecView::SetTabLook(int style) {
    const auto look = ui::TabStyle(style);
    ui::setTabStyle(pgctrlInmateRecView, look);
    pgctrlInmateRecView->tabBar()->setVisible(look == ui::TabStyle::Tabs);
    // A hidden tab bar takes no focus: the keyboard would be lost there (the window's first focus,
    // Tab round the window).
    pgctrlInmateRecView->tabBar()->setFocusPolicy(look == ui::TabStyle::Tabs ? Qt::TabFocus : Qt::NoFocus);
    pnlTabButtons->setVisible(look != ui::TabStyle::Tabs);
    // The cast relies on the group holding nothing but the QToolButtons made in the constructor. A
    // button of another class must not be added to the group.
    for (QAbstractButton *b : TabButtons->buttons())
        static_cast<QToolButton *>(b)->setAutoRaise(look == ui::TabStyle::Flat);
}

// Tab and button are hidden together, since the look decides which of them the user sees and the
// look can change later. If the tab hidden is the current one, QTabWidget moves to another and
// currentChanged marks that one's button. For an index without a button in the group the second
// step is skipped.
void TfraTvxInmRecView::ShowTab(int index, bool shown) {
    pgctrlInmateRecView->setTabVisible(index, shown);
    if (QAbstractButton *b = TabButtons->button(index)) b->setVisible(shown);
}

void TfraTvxInmRecView::SyncTabButtons() {
    // The group is exclusive by default, so checking this button clears the one marked before.
    // With no current page the index is -1, for which the group has no button, and nothing
    // changes.
    if (QAbstractButton *b = TabButtons->button(pgctrlInmateRecView->currentIndex())) b->setChecked(true);
}

// The forms query belongs to the configuration module, so it is closed here and not freed. The
// test covers a module that has gone before the frame and whose pointer has been cleared.
TfraTvxInmRecView::~TfraTvxInmRecView() {
    if (dtmJAILCFG) dtmJAILCFG->qryCfg_UserDef_Forms->close();
}

// Can run again after the site's forms change: deleting an action also takes it out of its menu,
// so the old entries disappear before the list is read anew. The two built-in interviews are not
// in ClassificationForms and stay.
void TfraTvxInmRecView::LoadClassificationForms() {
    for (QAction *a : std::as_const(ClassificationForms))
        delete a;
    ClassificationForms.clear();
    TKvxMSQuery *forms = dtmJAILCFG->qryCfg_UserDef_Forms;
    // Closed before the macro is set, so that open() runs the statement with this Where text; the
    // query can still be open from an earlier load. It stays open afterwards, because
    // ClassificationFormClick searches it.
    forms->close();
    forms->setMacro(QStringLiteral("Where"), QStringLiteral("AND FORM_TYPE = 1"));
    forms->open();
    for (forms->first(); !forms->eof(); forms->next()) {
        // The menu is made the parent so that it frees the action. addAction further down just
        // lists the action in the menu and does not take it over.
        auto *a = new QAction(forms->fieldByName(QStringLiteral("FORM_NAME"))->asString(),
                              miClassificationInterviews);
        // The number is taken before the new action joins the list, so the first form becomes
        // ClassificationForm1 and the second ClassificationForm2.
        a->setObjectName(QStringLiteral("ClassificationForm%1").arg(ClassificationForms.size() + 1));
        a->setData(1);
        // Site-defined interviews open with the classification windows.
        a->setEnabled(false);
        // The frame is the context object, so the connection ends with the frame or with the
        // action, whichever goes first. The captured action is therefore still alive whenever the
        // lambda runs.
        connect(a, &QAction::triggered, this, [this, a] { ClassificationFormClick(a); });
        miClassificationInterviews->addAction(a);
        ClassificationForms << a;
    }
    // True is the default when the site has no such setting. One setting governs both built-in
    // interviews; the forms added in the loop are not touched by it.
    const bool builtIn = dtmSharedINI->GetBooleanValue(QStringLiteral("Booking"),
                                                       QStringLiteral("ShowDefaultAssessmentForm"), true);
    miClassificationInterview->setVisible(builtIn);
    miDefaultClassificationInterview->setVisible(builtIn);
}

void TfraTvxInmRecView::ClassificationFormClick(QAction *item) {
    TKvxMSQuery *forms = dtmJAILCFG->qryCfg_UserDef_Forms;
    // The loop in LoadClassificationForms leaves the query behind its last row, so the chosen form
    // is found again by its name. The callback takes no argument: the query standing on that row
    // is what tells which form was picked. A query closed in the meantime, or a name no longer in
    // it, ends with the message and no callback.
    if (!forms->isActive() || !forms->locate(QStringLiteral("FORM_NAME"), item->text())) {
        ui::MessageBox::information(
            QStringLiteral("The asoicated form was not found.  Please ensure the jail "
                           "configuration has not been changed."));
        return;
    }
    if (OnUserDefinedInterview) OnUserDefinedInterview();
}

// Builds the panel above the tabs from three tables of fields, so showing another booking field
// takes just a new entry in one of them. The values are for reading even where a page below edits
// the same field, as with RELIGION.
void TfraTvxInmRecView::buildPersonPanel(db::DataSet *booking) {
    pnlPerson = new QWidget(this);
    pnlPerson->setObjectName(QStringLiteral("pnlPerson"));
    auto *outer = new QHBoxLayout(pnlPerson);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    struct F {
        const char *field, *title;
        int width; // characters
    };
    // Three lines: the name and description, the booking, the address and time served.
    const F first[] = {{"LNAME", "Last Name", 16}, {"FNAME", "First Name", 14}, {"MNAME", "Middle Name", 12},
                       {"TITLE", "Title", 4},      {"DOB", "DOB", 10},          {"RACE", "Race", 4},
                       {"SEX", "Sex", 3},          {"AGE", "Age", 3},           {"HEIGHT", "Height", 5},
                       {"WEIGHT", "Weight", 5},    {"HAIR", "Hair", 4},         {"EYES", "Eyes", 4}};
    const F second[] = {{"SSN", "SSN", 11},
                        {"CELLNO", "Cell No", 12},
                        {"BOOKDATE", "Book Date", 10},
                        {"BOOKTIME", "Book Time", 10},
                        {"RELIGION", "Religion", 12}};
    const F third[] = {{"CITIZENSHIP", "Citizenship", 10},
                       {"CITY", "City", 14},
                       {"STATE", "State", 4},
                       {"ZIP", "Zip", 6},
                       {"OBTS", "OBTS", 12},
                       {"InmateTimeServed", "Time Served", 8},
                       {"InmateTimeWorked", "Time Worked", 8},
                       {"ConfinmentDays", "Days Booked", 6}};
    // Widths are counted in average characters of the frame's font, so the panel grows with the
    // font and not with fixed pixel numbers.
    const int ch = fontMetrics().averageCharWidth();
    // Lays one table out as a line of pairs, title above value. Each line has a grid of its own,
    // so that a wide column in one line does not push the columns of the other two. The lambda
    // captures by reference and is used just inside this method.
    auto place = [&](const F *items, int n, int row) {
        auto *line = new QGridLayout;
        line->setHorizontalSpacing(4);
        line->setVerticalSpacing(0);
        for (int i = 0; i < n; ++i) {
            auto *title = new QLabel(QLatin1String(items[i].title), pnlPerson);
            QFont f = title->font();
            f.setPointSizeF(f.pointSizeF() * 0.9);
            title->setFont(f);
            // The object name is "pp" followed by the field name, such as ppLNAME, so changing a
            // field in the table also changes the name under which the box is found.
            auto *value = named<QLineEdit>(pnlPerson, QByteArray("pp").append(items[i].field).constData());
            value->setReadOnly(true);
            // Tab passes these boxes by, so the keyboard goes on to controls that can be used.
            value->setFocusPolicy(Qt::NoFocus);
            // Drawn on the window's colour, as shown values: no box here takes typing.
            QPalette shownLook = value->palette();
            shownLook.setColor(QPalette::Base, shownLook.color(QPalette::Window));
            value->setPalette(shownLook);
            // Characters times the average width plus 14 pixels: DOB, with 10 characters of 7
            // pixels, gets at least 84.
            value->setMinimumWidth(items[i].width * ch + 14);
            ui::bindLineEdit(value, booking, QLatin1String(items[i].field));
            line->addWidget(title, 0, i);
            line->addWidget(value, 1, i);
            // The title of OBTS is kept in a member. The other titles have neither a member nor an
            // object name.
            if (QLatin1String(items[i].field) == QLatin1String("OBTS")) lblOBTSTitle = title;
        }
        // Column n is empty, one past the last pair, and takes the spare width, so the boxes do
        // not spread over the window. In the second line five pairs fill columns 0 to 4 and column
        // 5 stretches.
        line->setColumnStretch(n, 1);
        grid->addLayout(line, row, 0);
    };
    place(first, int(std::size(first)), 0);
    place(second, int(std::size(second)), 1);
    place(third, int(std::size(third)), 2);
    outer->addLayout(grid, 1);

    auto *flags = new QVBoxLayout;
    flags->setSpacing(1);
    lblPublicRecord = named<QLabel>(pnlPerson, "lblPublicRecord");
    lblPublicRecord->setToolTip(QStringLiteral("Double Click Set Record Public or Not Public"));
    // Without this the label would not paint its Window colour, and a colour given to its palette
    // would not be seen. The label has no text yet.
    lblPublicRecord->setAutoFillBackground(true);
    lblPublicRecord->setAlignment(Qt::AlignCenter);
    lblUnivPrecautions = named<QLabel>(pnlPerson, "lblUnivPrecautions", QStringLiteral("Univ. Precautions"));
    lblUnivPrecautions->hide();
    flags->addWidget(lblPublicRecord);
    flags->addWidget(lblUnivPrecautions);
    auto *warnings = new QHBoxLayout;
    const struct {
        QLabel **label;
        const char *name, *text;
    } labels[] = {{&lblSuicidalRisk, "lblSuicidalRisk", "Suicide"},
                  {&lblEscapeRisk, "lblEscapeRisk", "Escape Risk"},
                  {&lblSexualOffender, "lblSexualOffender", "Sexual Offender"},
                  {&lblSexualPredator, "lblSexualPredator", "Sex Predator"},
                  {&lblViolent, "lblViolent", "Violent"}};
    // The table carries the addresses of the member pointers, so one loop both creates the labels
    // and stores them in their members. They start hidden and take no room in the row until one is
    // switched on. A new warning needs a member and one entry in the table.
    for (const auto &l : labels) {
        *l.label = named<QLabel>(pnlPerson, l.name, QLatin1String(l.text));
        QPalette p = (*l.label)->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        (*l.label)->setPalette(p);
        (*l.label)->hide();
        warnings->addWidget(*l.label);
    }
    flags->addLayout(warnings);
    outer->addLayout(flags);
}

// Three columns share the width 3 : 2 : 3: booking data with the person type, the picture, and the
// identifiers. The stretches at the foot of the columns keep the groups at the top when the window
// is higher than they need.
void TfraTvxInmRecView::buildInfo(QWidget *pageWidget, db::DataSet *booking) {
    auto *layout = new QHBoxLayout(pageWidget);
    auto *left = new QVBoxLayout;

    gbBookingInfo = named<QGroupBox>(pageWidget, "gbBookingInfo", QStringLiteral("Booking Information"));
    auto *bi = new QFormLayout(gbBookingInfo);
    dlkpBookedBy = officer(gbBookingInfo, "dlkpBookedBy", booking, "BOOKBY");
    dlkpSearchBy = officer(gbBookingInfo, "dlkpSearchBy", booking, "SEARCHBY");
    dlkpPhotoBy = officer(gbBookingInfo, "dlkpPhotoBy", booking, "PHOTOBY");
    dlkpPrintsBy = officer(gbBookingInfo, "dlkpPrintsBy", booking, "PRINTBY");
    bi->addRow(QStringLiteral("Booked By"), dlkpBookedBy);
    bi->addRow(QStringLiteral("Search By"), dlkpSearchBy);
    bi->addRow(QStringLiteral("Photo By"), dlkpPhotoBy);
    bi->addRow(QStringLiteral("Prints By"), dlkpPrintsBy);
    cbMugType = named<QComboBox>(gbBookingInfo, "cbMugType");
    // The text is what the user reads and the item data is the one-letter code, FRONTAL with F.
    // The items are added before the binding, so that a code already in the booking has an entry
    // to match.
    const QList<QPair<const char *, const char *>> mugTypes = {
        {"FRONTAL", "F"}, {"FULL BODY", "B"}, {"INJURY", "I"}, {"PROFILE", "P"}, {"SCARS/MARKS/TATOOS", "S"}};
    for (const auto &[text, code] : mugTypes)
        cbMugType->addItem(QLatin1String(text), QLatin1String(code));
    ui::bindCombo(cbMugType, booking, QStringLiteral("IMAGE_TYPE"));
    bi->addRow(QStringLiteral("Mugshot Type"), cbMugType);
    edtFacility = shown(gbBookingInfo, "edtFacility", booking, "FACILITY");
    bi->addRow(QStringLiteral("Facility"), edtFacility);
    edtReligion = edit(gbBookingInfo, "edtReligion", booking, "RELIGION");
    bi->addRow(QStringLiteral("Religion"), edtReligion);
    auto *juris = new QHBoxLayout;
    edtJurisdiction = shown(gbBookingInfo, "edtJurisdiction", booking, "JURISDICTION");
    btnJurisdiction = button(gbBookingInfo, "btnJurisdiction", QStringLiteral("View"));
    // The button as narrow as its captions, so that the jurisdiction's name shows whole.
    const QFontMetrics fm = btnJurisdiction->fontMetrics();
    btnJurisdiction->setFixedWidth(
        std::max(fm.horizontalAdvance(QStringLiteral("View")), fm.horizontalAdvance(QStringLiteral("Pick"))) +
        fm.averageCharWidth() * 4);
    // The box widens with the jurisdiction's name, so that the name shows whole: the name the
    // booking has now (shown as the box was bound) and each later one.
    const auto fitName = [e = edtJurisdiction](const QString &text) {
        QStyleOptionFrame o;
        o.initFrom(e);
        const int frame = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e);
        // The minimum is the text, both sides of the frame and 8 pixels, but no more than 40
        // average characters. With characters of 7 pixels the limit is 280: a name of 150 pixels
        // in a frame of 2 asks for 162, and a name of 400 pixels is held at 280.
        e->setMinimumWidth(std::min(40 * e->fontMetrics().averageCharWidth(),
                                    e->fontMetrics().horizontalAdvance(text) + 2 * frame + 8));
        // Setting a text leaves the cursor at its end, which scrolls a long name out at the left.
        // At position 0 its beginning shows.
        e->setCursorPosition(0);
    };
    // The edit is its own context object, so the connection ends with it and the captured pointer
    // is not used afterwards.
    connect(edtJurisdiction, &QLineEdit::textChanged, edtJurisdiction, fitName);
    fitName(edtJurisdiction->text());
    juris->addWidget(edtJurisdiction, 1);
    juris->addWidget(btnJurisdiction);
    // The name and its button on a line of their own under the caption: beside the captions an
    // agency's whole name has no room.
    auto *jurisCaption = named<QLabel>(gbBookingInfo, "lblJurisdiction", QStringLiteral("Jurisdiction"));
    jurisCaption->setBuddy(edtJurisdiction);
    bi->addRow(jurisCaption);
    bi->addRow(juris);
    edtMaritalStatus = edit(gbBookingInfo, "edtMaritalStatus", booking, "MARITALSTATUS");
    bi->addRow(QStringLiteral("Marital Status"), edtMaritalStatus);
    auto *pob = new QHBoxLayout;
    edtINSCountryCode = shown(gbBookingInfo, "edtINSCountryCode", booking, "INSCOUNTRYCODE");
    btnEmbassy = button(gbBookingInfo, "btnEmbassy", QStringLiteral("Embassy"));
    pob->addWidget(edtINSCountryCode, 1);
    pob->addWidget(btnEmbassy);
    btnConsulateNotification = button(gbBookingInfo, "btnConsulateNotification", QStringLiteral("Consulate"));
    btnConsulateNotification->setToolTip(QStringLiteral("Record the notification of the inmate's consulate"));
    pob->addWidget(btnConsulateNotification);
    bi->addRow(QStringLiteral("FBI POB"), pob);
    left->addWidget(gbBookingInfo);

    gbPersonType = named<QGroupBox>(pageWidget, "gbPersonType", QStringLiteral("Person Type"));
    auto *pt = new QGridLayout(gbPersonType); // two rows: the captions stay whole beside the identifiers
    chkAdult = box(gbPersonType, "chkAdult", QStringLiteral("Adult"), booking, "ADULT");
    chkJuvenile = box(gbPersonType, "chkJuvenile", QStringLiteral("Juvenile"), booking, "JUVENILE");
    chkINS = box(gbPersonType, "chkINS", QStringLiteral("ICE"), booking, "INS");
    chkDOC = box(gbPersonType, "chkDOC", QStringLiteral("DOC"), booking, "DOC");
    chkFederal = box(gbPersonType, "chkFederal", QStringLiteral("Federal"), booking, "FEDERAL");
    // A federal inmate is a vendor matter: the change is saved and sent at once (a booking still
    // being added waits for its save).
    connect(chkFederal, &QCheckBox::clicked, this, [booking] {
        // The signal is clicked and not toggled, so a mark that changes because another booking is
        // loaded does not come here. A row that is just being browsed has nothing to post.
        if (booking->state() != db::DataSetState::Edit) return;
        try {
            // Posted before sending: a post that fails throws, and the vendor hears nothing. The
            // booking numbers are read from dtmTarvex at the time of the click, not when the page
            // is built. Failures of either step end in the message below, since an exception must
            // not pass into Qt's signal code.
            booking->post();
            dtmTarvex->SynchInmateInfoForCommissaryVendor(dtmTarvex->xsTvxNO, dtmTarvex->xsTvxMNINO, false);
        } catch (const std::exception &e) {
            ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                    QStringLiteral(" / procedure: TfraTvxInmRecView.chkFederalClick"));
        }
    });
    int at = 0;
    // Three to a row: Adult, Juvenile and ICE have at 0 to 2 and stand in row 0; DOC and Federal
    // have 3 and 4 and stand in row 1.
    for (QCheckBox *b : {chkAdult, chkJuvenile, chkINS, chkDOC, chkFederal}) {
        pt->addWidget(b, at / 3, at % 3);
        ++at;
    }
    left->addWidget(gbPersonType);
    left->addStretch();
    layout->addLayout(left, 3);

    auto *middle = new QVBoxLayout;
    imgInmPicture = named<QLabel>(pageWidget, "imgInmPicture");
    // The fixed size keeps the page still whether a picture is loaded or not. A QLabel does not
    // scale its pixmap unless told to, so a picture should be brought to this size before it is
    // set.
    imgInmPicture->setFixedSize(240, 300);
    imgInmPicture->setFrameShape(QFrame::Box);
    imgInmPicture->setAlignment(Qt::AlignCenter);
    prgMug = named<QProgressBar>(pageWidget, "prgMug");
    // The bar knows the positions 0, 1 and 2 and starts empty. Without text and just 6 pixels
    // high, it reads as a thin line under the picture.
    prgMug->setRange(0, 2);
    prgMug->setValue(0);
    prgMug->setTextVisible(false);
    prgMug->setMaximumHeight(6);
    middle->addWidget(imgInmPicture);
    middle->addWidget(prgMug);
    middle->addStretch();
    layout->addLayout(middle, 2);

    gbIdentifiers = named<QGroupBox>(pageWidget, "gbIdentifiers", QStringLiteral("Identifiers"));
    auto *ids = new QFormLayout(gbIdentifiers);
    // Lets the edits take the spare width of the column; the minimum set below is just their lower
    // limit.
    ids->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const int idWidth = fontMetrics().averageCharWidth() * 16;
    edtDriverLicense = shown(gbIdentifiers, "edtDriverLicense", booking, "DRIVERLICENSENO");
    edtFBIID = shown(gbIdentifiers, "edtFBIID", booking, "FBI_ID");
    // Bound to OBTS, the field that the person panel shows too, so the two boxes show one value.
    // The caption of this line is kept in lblOtherID, as that of the DOC number is in
    // lblDOCNumber.
    edtOtherID = shown(gbIdentifiers, "edtOtherID", booking, "OBTS");
    edtOCAID = shown(gbIdentifiers, "edtOCAID", booking, "OCA_ID");
    edtPrints = shown(gbIdentifiers, "edtPrints", booking, "PRINTS");
    edtHenry = shown(gbIdentifiers, "edtHenry", booking, "HENRY");
    edtPhonePin = shown(gbIdentifiers, "edtPhonePin", booking, "InmatePhonePinNumber");
    // This identifier and the next two, INSNUMBER and DOCNumber, can be typed here. The seven
    // above are read-only.
    edtSID = edit(gbIdentifiers, "edtSID", booking, "SID");
    edtINSNumber = edit(gbIdentifiers, "edtINSNumber", booking, "INSNUMBER");
    edtDOCNumber = edit(gbIdentifiers, "edtDOCNumber", booking, "DOCNumber");
    lblOtherID = new QLabel(QStringLiteral("Other ID"), gbIdentifiers);
    lblDOCNumber = new QLabel(QStringLiteral("DOC Number"), gbIdentifiers);
    // Identifiers are read whole: each edit holds sixteen characters.
    for (QLineEdit *e : {edtDriverLicense, edtFBIID, edtOtherID, edtOCAID, edtPrints, edtHenry, edtPhonePin,
                         edtSID, edtINSNumber, edtDOCNumber})
        e->setMinimumWidth(idWidth);
    ids->addRow(QStringLiteral("Driver License"), edtDriverLicense);
    ids->addRow(QStringLiteral("FBI ID"), edtFBIID);
    ids->addRow(lblOtherID, edtOtherID);
    ids->addRow(QStringLiteral("OCA ID"), edtOCAID);
    ids->addRow(QStringLiteral("NCIC Prints Code"), edtPrints);
    ids->addRow(QStringLiteral("Henry"), edtHenry);
    ids->addRow(QStringLiteral("Inmate Phone Pin Number"), edtPhonePin);
    ids->addRow(QStringLiteral("SID"), edtSID);
    ids->addRow(QStringLiteral("ICE Number"), edtINSNumber);
    ids->addRow(lblDOCNumber, edtDOCNumber);
    auto *right = new QVBoxLayout;
    right->addWidget(gbIdentifiers);
    right->addStretch();
    layout->addLayout(right, 3);
}

// Fills the Classification tab with an inner tab widget and a row of buttons below it. The inner
// pages are added in the order Housing, Specials, Keep From List, Keep From Comments and Skills,
// which also fixes their indexes. The interview menu made at the end is extended by
// LoadClassificationForms, so this method has to run first.
void TfraTvxInmRecView::buildClassification(QWidget *pageWidget, db::DataSet *booking,
                                            TKvxMSQuery *workerStatus) {
    // The grids and skill lists of this tab read queries of this module. Nothing here opens them:
    // a grid made over a closed query shows its full column list and drops the columns without a
    // field once the query opens.
    TdtmTarvex *t = dtmTarvex;
    auto *layout = new QVBoxLayout(pageWidget);
    pgClassification = named<QTabWidget>(pageWidget, "pgClassification");
    layout->addWidget(pgClassification, 1);
    const int ch = fontMetrics().averageCharWidth();

    // Housing.
    QWidget *housing = page(pgClassification, "tsHousing", QStringLiteral("Housing"));
    auto *hl = new QGridLayout(housing);
    gbCustody = named<QGroupBox>(housing, "gbCustody", QStringLiteral("Custody"));
    auto *cl = new QVBoxLayout(gbCustody);
    chkSpecial = box(gbCustody, "chkSpecial", QStringLiteral("Special"), booking, "SPECIALSEGREGATION");
    chkGeneral = box(gbCustody, "chkGeneral", QStringLiteral("General"), booking, "GENERALPOPULATION");
    cl->addWidget(chkSpecial);
    cl->addWidget(chkGeneral);
    gbClassCode = named<QGroupBox>(housing, "gbClassCode", QStringLiteral("Classification Code"));
    auto *ccl = new QHBoxLayout(gbClassCode);
    dlkpClassCode =
        codeLookup(gbClassCode, "dlkpClassCode", dtmJAILCFG->tblCFGCLASS, "CODE", booking, "CLASSCODE");
    // Code and description are two fields of the booking: CLASSCODE is chosen in the look-up,
    // CLASSCODEDESC is just displayed.
    edtClassCodeDesc = shown(gbClassCode, "edtClassCodeDesc", booking, "CLASSCODEDESC");
    ccl->addWidget(dlkpClassCode);
    ccl->addWidget(edtClassCodeDesc, 1);
    gbLastReclass = named<QGroupBox>(housing, "gbLastReclass", QStringLiteral("Last Reclass Date"));
    auto *lrl = new QHBoxLayout(gbLastReclass);
    dtpLastReclass = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Date, gbLastReclass);
    dtpLastReclass->setObjectName(QStringLiteral("dtpLastReclass"));
    ui::bindDateTime(dtpLastReclass, booking, QStringLiteral("LASTRECLASSDATE"));
    lrl->addWidget(dtpLastReclass);
    gbCustodyLevel = named<QGroupBox>(housing, "gbCustodyLevel", QStringLiteral("Custody Level"));
    auto *cll = new QVBoxLayout(gbCustodyLevel);
    // Captions and columns use different words: Maximum is HIGHOBSERVATION, Medium is
    // CLOSEOBSERVATION and Minimum is LOWOBSERVATION. Code that reads the booking has to go by the
    // column.
    chkMaximum = box(gbCustodyLevel, "chkMaximum", QStringLiteral("Maximum"), booking, "HIGHOBSERVATION");
    chkMedium = box(gbCustodyLevel, "chkMedium", QStringLiteral("Medium"), booking, "CLOSEOBSERVATION");
    chkMinimum = box(gbCustodyLevel, "chkMinimum", QStringLiteral("Minimum"), booking, "LOWOBSERVATION");
    for (QCheckBox *b : {chkMaximum, chkMedium, chkMinimum})
        cll->addWidget(b);
    auto *locations = new QGroupBox(QStringLiteral("Location"), housing);
    auto *ll = new QFormLayout(locations);
    edtCurrentLocation = shown(locations, "edtCurrentLocation", booking, "CELLNO");
    // This memo and the next are bound to no field, unlike the current location above them, so
    // their text has to be set by code. Read-only stops the user from typing into them.
    memRecommendedLocation = named<QPlainTextEdit>(locations, "memRecommendedLocation");
    memReservedLocation = named<QPlainTextEdit>(locations, "memReservedLocation");
    for (QPlainTextEdit *m : {memRecommendedLocation, memReservedLocation}) {
        m->setReadOnly(true);
        m->setMaximumHeight(fontMetrics().height() * 3);
    }
    ll->addRow(QStringLiteral("Current Location"), edtCurrentLocation);
    ll->addRow(QStringLiteral("Latest Assessment Recommended Location"), memRecommendedLocation);
    ll->addRow(QStringLiteral("Reserved Location"), memReservedLocation);
    hl->addWidget(gbCustody, 0, 0);
    hl->addWidget(gbCustodyLevel, 0, 1);
    hl->addWidget(gbClassCode, 0, 2);
    hl->addWidget(gbLastReclass, 0, 3);
    hl->addWidget(locations, 1, 0, 1, 4);
    gbWatches = named<QGroupBox>(housing, "gbWatches", QStringLiteral("Confinement Watch"));
    auto *watchBox = new QVBoxLayout(gbWatches);
    // Widths are given in average characters and so follow the font. They are lower limits: the
    // grid widens a column whose title needs more, and the other way round a short title such as
    // Ended keeps the width set here.
    fraWatches = new TfraTvxGenericGrid(gbWatches, "fraWatches", t->qryTvxWatchLog,
                                        Columns{{"StatusFlag", "Status", 10 * ch},
                                                {"WatchStart", "Started", 16 * ch},
                                                {"Description", "Watch Type", 20 * ch},
                                                {"WatchStartPerNo", "Started By", 10 * ch},
                                                {"WatchEnd", "Ended", 16 * ch},
                                                {"WatchEndPerNo", "Ended By", 10 * ch}});
    btnAddWatch = button(gbWatches, "btnAddWatch", QStringLiteral("Add &Watch"));
    btnEditWatch = button(gbWatches, "btnEditWatch", QStringLiteral("&Edit Watch"));
    // Clearing has to come after the caption, because the ampersand in the text is what sets the
    // shortcut; a later setText with an ampersand would bring the key back.
    btnEditWatch->setShortcut(QKeySequence()); // Alt+E is the window's Save And Exit
    btnSuspendWatch = button(gbWatches, "btnSuspendWatch", QStringLiteral("S&uspend"));
    btnWatchComplete = button(gbWatches, "btnWatchComplete", QStringLiteral("Set Comple&te"));
    btnPrintWatch = button(gbWatches, "btnPrintWatch", QStringLiteral("&Print Watch"));
    btnPrintWatch->setShortcut(QKeySequence()); // Alt+P is the window's Print Inmate Record
    for (QPushButton *b : {btnAddWatch, btnEditWatch, btnSuspendWatch, btnWatchComplete, btnPrintWatch})
        b->setEnabled(false); // until the window's idle update
    watchBox->addWidget(fraWatches, 1);
    watchBox->addLayout(buttonRow({btnAddWatch, btnEditWatch, btnSuspendWatch, btnWatchComplete, btnPrintWatch}));
    // The watch box covers rows 2 and 3, and row 3 is the one that stretches. Extra height
    // therefore goes to the watch list, while the groups above keep the height they need.
    hl->addWidget(gbWatches, 2, 0, 2, 4);
    hl->setRowStretch(3, 1);

    // Specials.
    QWidget *specials = page(pgClassification, "tsSpecials", QStringLiteral("Specials"));
    auto *sl = new QGridLayout(specials);
    gbSpecials = named<QGroupBox>(specials, "gbSpecials", QStringLiteral("Specials"));
    auto *fl = new QGridLayout(gbSpecials);
    // The order of this table matters twice: it fills the two-column grid row by row, and the
    // members further down are taken from SpecialFlags by position. A new flag belongs at the end,
    // or the positions 2 to 6 used there have to move with it.
    const struct {
        const char *name, *caption, *field;
    } flagBoxes[] = {{"chkHighProfile", "High Profile", "HIGHPROF"},
                     {"chkIsolation", "Isolation", "ISOLATION"},
                     {"chkSuicide", "Suicide", "SUICIDEW"},
                     {"chkEscapeRisk", "Escape Risk", "ESCAPERISK"},
                     {"chkSexOffender", "Sex Offender", "SEXOFFENDER"},
                     {"chkViolent", "Violent", "VIOLENT"},
                     {"chkSexPredator", "Sex Predator", "SexualPredator"},
                     {"chkSexOffense", "Sex Offense", "SexualOffense"},
                     {"chkGang", "Known Gang Affiliation", "KNOWN_GANG_AFF"},
                     {"chkManagementProblems", "Known Management Problems", "KNOWN_MANAGEMENT_PROB"},
                     {"chkPhysicalVulnerability", "Physical Vulnerability", "PHYSICAL_VULNERABILITY"}};
    int i = 0;
    for (const auto &f : flagBoxes) {
        QCheckBox *b = box(gbSpecials, f.name, QLatin1String(f.caption), booking, f.field);
        // Makes a background colour set in the box's palette visible; without it the box stays
        // transparent.
        b->setAutoFillBackground(true);
        SpecialFlags << b;
        // Eleven boxes in two columns: entry 2 (Suicide) stands in row 1, column 0, and entry 10
        // (Physical Vulnerability) alone in row 5.
        fl->addWidget(b, i / 2, i % 2);
        ++i;
    }
    // Positions count from 0 in the table above: High Profile is 0 and Isolation 1, so Suicide is
    // 2 and Sex Predator 6. The flags not picked out here are reached through SpecialFlags or by
    // object name.
    chkSuicide = SpecialFlags[2];
    chkEscapeRisk = SpecialFlags[3];
    chkSexOffender = SpecialFlags[4];
    chkViolent = SpecialFlags[5];
    chkSexPredator = SpecialFlags[6];
    gbInmateStatus = named<QGroupBox>(specials, "gbInmateStatus", QStringLiteral("Inmate Status"));
    auto *isl = new QHBoxLayout(gbInmateStatus);
    lkplstInmateStatus = codeLookup(gbInmateStatus, "lkplstInmateStatus", dtmJAILCFG->tblImateStatus, "CODE",
                                    booking, "INMATESTATUS");
    // The open list says what each code means; the box keeps the code.
    lkplstInmateStatus->setListColumns({{QStringLiteral("CODE"), QStringLiteral("Code"), 8},
                                        {QStringLiteral("DESCRIPT"), QStringLiteral("Description"), 30}});
    edtInmateStatusDesc = shown(gbInmateStatus, "edtInmateStatusDesc", booking, "INMATESTATUSDESC");
    isl->addWidget(lkplstInmateStatus);
    isl->addWidget(edtInmateStatusDesc, 1);
    gbWorkRelease = named<QGroupBox>(specials, "gbWorkRelease", QStringLiteral("Work Release"));
    auto *wl = new QHBoxLayout(gbWorkRelease);
    chkWorkRelease =
        box(gbWorkRelease, "chkWorkRelease", QStringLiteral("Work Release?"), booking, "WORKRELEASE");
    // The inner groups are enabled and disabled whole; their captions stand beside their look-ups
    // rather than above them, so that the page leaves its restrictions list room for its rows.
    auto captionBeside = [](QGroupBox *group, const QString &caption) {
        // Flat and without a title, the group looks like a plain row. The layout is returned so
        // that the caller can add its controls after the caption.
        group->setFlat(true);
        auto *l = new QHBoxLayout(group);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(caption, group));
        return l;
    };
    gbWorkReleaseType = named<QGroupBox>(gbWorkRelease, "gbWorkReleaseType", QString());
    auto *wtl = captionBeside(gbWorkReleaseType, QStringLiteral("Type"));
    dlstWorkRelease = codeLookup(gbWorkReleaseType, "dlstWorkRelease", dtmJAILCFG->tblCFGWORKREL,
                                 "WORKRELTYPE", booking, "WORKRELTYPE");
    pnlWorkRelColor = named<QLabel>(gbWorkReleaseType, "pnlWorkRelColor");
    pnlWorkRelColor->setFixedSize(40, 20);
    pnlWorkRelColor->setFrameShape(QFrame::Box);
    // The label is a colour sample without text: what it shows is the Window colour of its
    // palette, which this setting lets it paint.
    pnlWorkRelColor->setAutoFillBackground(true);
    // Unlike NoContextMenu, this policy does not hand a right click on to the parent; the sample
    // receives the button press itself.
    pnlWorkRelColor->setContextMenuPolicy(Qt::PreventContextMenu);
    wtl->addWidget(dlstWorkRelease, 1);
    wtl->addWidget(pnlWorkRelColor);
    wl->addWidget(chkWorkRelease);
    wl->addWidget(gbWorkReleaseType, 1);
    gbTrusty = named<QGroupBox>(specials, "gbTrusty", QStringLiteral("Inmate Worker"));
    auto *tl = new QGridLayout(gbTrusty);
    chkTrusty = box(gbTrusty, "chkTrusty", QStringLiteral("Inmate Worker"), booking, "TRUSTY");
    gbTrustyStatus = named<QGroupBox>(gbTrusty, "gbTrustyStatus", QString());
    auto *tsl = captionBeside(gbTrustyStatus, QStringLiteral("Worker Status"));
    // The list comes from the query handed to the constructor, whereas the other code look-ups of
    // this tab read tables of dtmJAILCFG.
    dlkpTrustyStatus = codeLookup(gbTrustyStatus, "dlkpTrustyStatus", workerStatus, "TRUSTY_STATUS", booking,
                                  "TRUSTYSTATUS");
    tsl->addWidget(dlkpTrustyStatus);
    chkCleared =
        box(gbTrusty, "chkCleared", QStringLiteral("Inmate Worker Cleared"), booking, "ClearForWorkProgram");
    dtpClearedTimeStamp = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::DateTime, gbTrusty);
    dtpClearedTimeStamp->setObjectName(QStringLiteral("dtpClearedTimeStamp"));
    // The moment of clearance is shown and not entered by hand, although the edit is bound like
    // the other date edits. Enabling the group as a whole does not undo this, because the edit is
    // disabled by itself.
    dtpClearedTimeStamp->setEnabled(false);
    ui::bindDateTime(dtpClearedTimeStamp, booking, QStringLiteral("ClearForWorkProgramTimeStamp"));
    chkOfficerRequired =
        box(gbTrusty, "chkOfficerRequired", QStringLiteral("Officer Required"), booking, "OfficerRequired");
    chkRestricted = box(gbTrusty, "chkRestricted", QStringLiteral("Restricted"), booking, "Restricted");
    // Two rows, so that the page fits the window with its visitation list.
    tl->addWidget(chkTrusty, 0, 0);
    tl->addWidget(gbTrustyStatus, 0, 1, 1, 2);
    tl->addWidget(chkOfficerRequired, 0, 3);
    tl->addWidget(chkCleared, 1, 0);
    tl->addWidget(new QLabel(QStringLiteral("Cleared Date/Time"), gbTrusty), 1, 1);
    tl->addWidget(dtpClearedTimeStamp, 1, 2);
    tl->addWidget(chkRestricted, 1, 3);
    gbVisitRestrictions =
        named<QGroupBox>(specials, "gbVisitRestrictions", QStringLiteral("Visitation Restrictions"));
    auto *vrl = new QVBoxLayout(gbVisitRestrictions);
    lblVisitationStatus = named<QLabel>(gbVisitRestrictions, "lblVisitationStatus");
    // The list has no view button; its tooltip promises the whole comment on a double click, which
    // the grid passes to its OnDblClick callback. That callback is not set in this method.
    fraVisitRestrictions =
        new TfraTvxGenericGrid(gbVisitRestrictions, "fraVisitRestrictions", t->qryTvxVisitRestrictionLog,
                               Columns{{"StatusDisp", "Status", 8 * ch},
                                       {"EnteredOn", "Entered On", 16 * ch},
                                       {"EnteredByName", "Entered By", 20 * ch},
                                       {"ExpireDateDisp", "Expires On", 12 * ch},
                                       {"Comment", "Comment", 30 * ch},
                                       {"CancelOn", "Canceled On", 16 * ch},
                                       {"CancelByName", "Canceled By", 20 * ch}});
    fraVisitRestrictions->setToolTip(QStringLiteral("Double-Click to view full comment"));
    btnAddVisitRestriction = button(gbVisitRestrictions, "btnAddVisitRestriction", QStringLiteral("Add &Restriction"));
    btnCancelVisitRestriction =
        button(gbVisitRestrictions, "btnCancelVisitRestriction", QStringLiteral("Ca&ncel Restriction"));
    btnEditVisitRestriction =
        button(gbVisitRestrictions, "btnEditVisitRestriction", QStringLiteral("&Edit Restriction"));
    btnEditVisitRestriction->setShortcut(QKeySequence()); // Alt+E is the window's Save And Exit
    for (QPushButton *b : {btnAddVisitRestriction, btnCancelVisitRestriction, btnEditVisitRestriction})
        b->setEnabled(false); // until the window's idle update
    vrl->addWidget(fraVisitRestrictions, 1);
    auto *restrictionRow = buttonRow({btnAddVisitRestriction, btnCancelVisitRestriction, btnEditVisitRestriction});
    // Added behind the stretch of the row, so the status text stands at the right, away from the
    // buttons.
    restrictionRow->addWidget(lblVisitationStatus);
    vrl->addLayout(restrictionRow);
    // Tight margins and spacing: the page is the window's height and the restrictions list takes
    // what the groups above it leave, at least three of its rows.
    for (QLayout *l : std::initializer_list<QLayout *>{fl, isl, wl, tl, vrl})
        l->setContentsMargins(6, 3, 6, 3);
    fl->setVerticalSpacing(2);
    tl->setVerticalSpacing(2);
    vrl->setSpacing(3);
    sl->setContentsMargins(6, 6, 6, 6);
    sl->setVerticalSpacing(3);
    // Specials spans two rows beside Inmate Status and Work Release, while the worker group and
    // the restrictions span both columns. Row 3 alone stretches, which gives the restrictions the
    // height that is left.
    sl->addWidget(gbSpecials, 0, 0, 2, 1);
    sl->addWidget(gbInmateStatus, 0, 1);
    sl->addWidget(gbWorkRelease, 1, 1);
    sl->addWidget(gbTrusty, 2, 0, 1, 2);
    sl->addWidget(gbVisitRestrictions, 3, 0, 1, 2);
    sl->setRowStretch(3, 1);

    // Keep-from list, deleted ones, and the comments.
    QWidget *keepFrom = page(pgClassification, "tsKeepFromList", QStringLiteral("Keep From List"));
    auto *kl = new QVBoxLayout(keepFrom);
    auto *kinner = named<QTabWidget>(keepFrom, "pgKeepFrom");
    const Columns keepCols{{"calcInJail", "In Jail", 7 * ch},      {"KPF_BOOKNO", "KPF Book No", 12 * ch},
                           {"KPF_MNINO", "KPF MNI No", 12 * ch},   {"LNAME", "Last Name", 14 * ch},
                           {"FNAME", "First Name", 12 * ch},       {"MNAME", "Middle Name", 10 * ch},
                           {"CELLNO", "Cell No", 10 * ch},         {"FACILITY", "Facility", 14 * ch},
                           {"NAME", "Added By", 16 * ch},          {"AddedByPerno", "Added By Perno", 10 * ch},
                           {"AddedOn", "Added On", 16 * ch}};
    // A child of the inner tab widget, but it becomes a page just when addTab is called below.
    // Those two calls set the order: the current entries first, the deleted ones second.
    auto *keepPage = named<QWidget>(kinner, "tsKeepFrom");
    auto *kpl = new QVBoxLayout(keepPage);
    fraKeepFrom = new TfraTvxGenericGrid(keepPage, "fraKeepFrom", t->qryKpFrom, keepCols);
    btnViewKeepFrom = button(keepPage, "btnViewKeepFrom", QStringLiteral("&View Record"));
    btnAddKeepFrom = button(keepPage, "btnAddKeepFrom", QStringLiteral("Add Record"));
    btnDeleteKeepFrom = button(keepPage, "btnDeleteKeepFrom", QStringLiteral("Delete Record"));
    kpl->addWidget(fraKeepFrom, 1);
    kpl->addLayout(buttonRow({btnViewKeepFrom, btnAddKeepFrom, btnDeleteKeepFrom}));
    auto *deletedPage = named<QWidget>(kinner, "tsDeletedKeepFrom");
    auto *dpl = new QVBoxLayout(deletedPage);
    // The deleted entries have a column list of their own: it starts with who deleted the entry
    // and ends with the comment and the date, and it has no In Jail column. A column added to
    // keepCols does not appear here.
    fraDeletedKeepFrom = new TfraTvxGenericGrid(deletedPage, "fraDeletedKeepFrom", t->qryDeletedKeepFrom,
                                                Columns{{"DeletedByPerno", "Deleted By Perno", 10 * ch},
                                                        {"DeletedByName", "Deleted By Name", 16 * ch},
                                                        {"KPF_BOOKNO", "KPF Book No", 12 * ch},
                                                        {"KPF_MNINO", "KPF MNI No", 12 * ch},
                                                        {"LNAME", "Last Name", 14 * ch},
                                                        {"FNAME", "First Name", 12 * ch},
                                                        {"MNAME", "Middle Name", 10 * ch},
                                                        {"FACILITY", "Facility", 14 * ch},
                                                        {"CELLNO", "Cell No", 10 * ch},
                                                        {"Comment", "Comment", 30 * ch},
                                                        {"DeleteDate", "Deleted Date", 16 * ch}});
    btnViewDeletedKeepFrom = button(deletedPage, "btnViewDeletedKeepFrom", QStringLiteral("View Record"));
    dpl->addWidget(fraDeletedKeepFrom, 1);
    dpl->addLayout(buttonRow({btnViewDeletedKeepFrom}));
    kinner->addTab(keepPage, QStringLiteral("Keep From List"));
    kinner->addTab(deletedPage, QStringLiteral("Deleted Keep From"));
    kl->addWidget(kinner);
    QWidget *comments = page(pgClassification, "tsKeepFromComments", QStringLiteral("Keep From Comments"));
    auto *kcl = new QVBoxLayout(comments);
    gbKeepFromComments =
        named<QGroupBox>(comments, "gbKeepFromComments", QStringLiteral("Keep From Comments"));
    auto *kcg = new QVBoxLayout(gbKeepFromComments);
    // Mark and comments are fields of the booking itself, KPFROM and KPFROMCOMMENTS. They are
    // saved with the booking row and are independent of the rows in the two lists of the page
    // before.
    chkEnableKeepFrom =
        named<QCheckBox>(gbKeepFromComments, "chkEnableKeepFrom", QStringLiteral("Keep From"));
    ui::bindCheckBox(chkEnableKeepFrom, booking, QStringLiteral("KPFROM"));
    memKeepFromComments = named<QPlainTextEdit>(gbKeepFromComments, "memKeepFromComments");
    ui::bindMemo(memKeepFromComments, booking, QStringLiteral("KPFROMCOMMENTS"));
    btnSpellCheckKeepFrom =
        button(gbKeepFromComments, "btnSpellCheckKeepFrom", QStringLiteral("Spell Chec&k"));
    kcg->addWidget(chkEnableKeepFrom);
    kcg->addWidget(memKeepFromComments, 1);
    kcg->addLayout(buttonRow({btnSpellCheckKeepFrom}));
    kcl->addWidget(gbKeepFromComments);

    // Skills.
    QWidget *skills = page(pgClassification, "tsSkills", QStringLiteral("Skills"));
    auto *skl = new QHBoxLayout(skills);
    // Makes one skill list: a group box, a view in it and a model that the view owns. Both queries
    // are read through the same field name, AvailableSkills, including the one with the inmate's
    // current skills, so both statements must have that column. The box is returned for the layout
    // and the view for the member.
    auto list = [skills](const char *name, db::DataSet *d, const QString &title) {
        auto *box = new QGroupBox(title, skills);
        auto *l = new QVBoxLayout(box);
        auto *v = named<QListView>(box, name);
        auto *m = new ui::DataSetModel(d, v);
        m->setColumns({{QStringLiteral("AvailableSkills"), title, 0}});
        v->setModel(m);
        // Lets several skills be marked together, so code that acts on a list has to go through
        // the whole selection and not just the current row.
        v->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->addWidget(v);
        return std::pair{box, v};
    };
    auto [currentBox, current] =
        list("lstCurrentSkills", t->qryInmateSkills, QStringLiteral("Current Skills"));
    auto [availableBox, available] =
        list("lstAvailableSkills", t->qryInmateAvailibleSkills, QStringLiteral("Available Skills"));
    // A structured binding makes new local names and cannot fill members, so the two views are
    // copied into them here.
    lstCurrentSkills = current;
    lstAvailableSkills = available;
    auto *arrows = new QVBoxLayout;
    // The arrows match the places of the lists below: Current Skills at the left, Available Skills
    // at the right, so adding points left and removing points right. Swapping the boxes means
    // swapping these captions.
    btnAddSkill = button(skills, "btnAddSkill", QStringLiteral("<--"));
    btnRemoveSkill = button(skills, "btnRemoveSkill", QStringLiteral("-->"));
    arrows->addStretch();
    arrows->addWidget(btnAddSkill);
    arrows->addWidget(btnRemoveSkill);
    arrows->addStretch();
    skl->addWidget(currentBox, 1);
    skl->addLayout(arrows);
    skl->addWidget(availableBox, 1);

    // The buttons below the inner pages and their menus.
    btnWorkLog = button(pageWidget, "btnWorkLog", QStringLiteral("Work Log"));
    btnCellTransferOptions =
        button(pageWidget, "btnCellTransferOptions", QStringLiteral("Cell/Transfer Options"));
    btnQuestionnaires = button(pageWidget, "btnQuestionnaires", QStringLiteral("Questionnaires"));
    pmCellTransferOptions = new QMenu(btnCellTransferOptions);
    pmCellTransferOptions->setObjectName(QStringLiteral("pmCellTransferOptions"));
    // The record view puts its housing actions in (they are the window's).
    btnCellTransferOptions->setMenu(pmCellTransferOptions);
    pmQuestionnaires = new QMenu(btnQuestionnaires);
    pmQuestionnaires->setObjectName(QStringLiteral("pmQuestionnaires"));
    // This submenu changes with the site: the two built-in interviews are added here, and
    // LoadClassificationForms appends the site's forms after them and decides whether the two are
    // visible.
    miClassificationInterviews = pmQuestionnaires->addMenu(QStringLiteral("Classification Interview(s)"));
    miClassificationInterviews->setObjectName(QStringLiteral("miClassificationInterviews"));
    // The interviews themselves come with the classification windows.
    miClassificationInterview =
        miClassificationInterviews->addAction(QStringLiteral("Classification Interview"));
    miClassificationInterview->setObjectName(QStringLiteral("miClassificationInterview"));
    miDefaultClassificationInterview =
        miClassificationInterviews->addAction(QStringLiteral("Default Classification Interview (PREA)"));
    miDefaultClassificationInterview->setObjectName(QStringLiteral("miDefaultClassificationInterview"));
    for (QAction *a : {miClassificationInterview, miDefaultClassificationInterview})
        a->setEnabled(false);
    miCustodyAssessment = pmQuestionnaires->addAction(QStringLiteral("Custody Assessment"));
    miCustodyAssessment->setObjectName(QStringLiteral("miCustodyAssessment"));
    miCustodyAssessment->setEnabled(false);
    miSuicideTest = pmQuestionnaires->addAction(QStringLiteral("Suicide Test"));
    miSuicideTest->setObjectName(QStringLiteral("miSuicideTest"));
    miSuicideTest->setEnabled(false);
    // The button opens the menu itself once it is set, so no click handler is needed to show it.
    btnQuestionnaires->setMenu(pmQuestionnaires);
    layout->addLayout(buttonRow({btnWorkLog, btnCellTransferOptions, btnQuestionnaires}));
}

// Fills the Release tab with three inner pages. For the first one the controls are created and
// bound, then listed in ReleaseReasons, and laid out last, so that a change of the layout leaves
// the bindings alone. The lambdas at the top capture by reference and are used just inside this
// method.
void TfraTvxInmRecView::buildRelease(QWidget *pageWidget, db::DataSet *booking) {
    auto *layout = new QVBoxLayout(pageWidget);
    pgRelease = named<QTabWidget>(pageWidget, "pgRelease");
    layout->addWidget(pgRelease, 1);
    QWidget *info = page(pgRelease, "tsReleaseInfo", QStringLiteral("Release Info"));
    auto *il = new QVBoxLayout(info);
    gbReleaseInfo = named<QGroupBox>(info, "gbReleaseInfo", QStringLiteral("Release Information"));
    lblReleaseFlag = named<QLabel>(info, "lblReleaseFlag");
    QFont flag = lblReleaseFlag->font();
    flag.setBold(true);
    lblReleaseFlag->setFont(flag);
    // An editable bound field for text in capitals. The validator is a child of its edit and is
    // freed with it.
    auto upper = [&](const char *name, const char *field) {
        QLineEdit *e = edit(gbReleaseInfo, name, booking, field);
        e->setValidator(new ui::UpperCaseValidator(e));
        return e;
    };
    // Date and time are separate fields of the booking, so one moment takes two of these edits,
    // one of kind Date and one of kind Time, as for the release and for the furlough.
    auto moment = [&](const char *name, ui::DateTimeEdit::Kind kind, const char *field) {
        auto *d = new ui::DateTimeEdit(kind, gbReleaseInfo);
        d->setObjectName(QLatin1String(name));
        ui::bindDateTime(d, booking, QLatin1String(field));
        return d;
    };
    auto reason = [&](const char *name, const char *caption, const char *field) {
        return box(gbReleaseInfo, name, QLatin1String(caption), booking, field);
    };
    // Qt's Tab order follows the order of creation and not the layout. Creating a reason right
    // before its detail fields, as here, lets the keyboard move along the lines as they are seen;
    // a new reason belongs at its place in this list.
    chkRelEscape = reason("chkRelEscape", "Escape", "RELESCAPE");
    chkRelTimeServed = reason("chkRelTimeServed", "Time Served", "RELTIMESERVED");
    chkRelOther = reason("chkRelOther", "Other", "RELOTH");
    chkRelRor = reason("chkRelRor", "ROR/PTR/OTHER", "RELROR");
    edtRorPerson = upper("edtRorPerson", "RELRORPER");
    chkRelCourtOrder = reason("chkRelCourtOrder", "Court Order", "RELCOURTORDER");
    edtCourtAuthority = upper("edtCourtAuthority", "RELCOURTAUTH");
    chkRelTransferred = reason("chkRelTransferred", "Transferred", "RELTXR");
    edtTransferredTo = upper("edtTransferredTo", "RELTXRTO");
    chkRelDemandAgency = reason("chkRelDemandAgency", "Demanding Agency", "RELDEMANDAGENCY");
    edtDemandingAgency = upper("edtDemandingAgency", "RELDEMANDAGNCYDESC");
    chkRelExtradited = reason("chkRelExtradited", "Extradited To:", "RELEXT");
    edtExtraditedTo = upper("edtExtraditedTo", "RELEXTTO");
    chkRelCareCenter = reason("chkRelCareCenter", "Care Center", "RELCARECENTER");
    edtCareCenter = upper("edtCareCenter", "RELCARECENTERDESC");
    chkBondOut = reason("chkBondOut", "Bond Out Payment", "BONDOUT");
    // A float column, entered and shown as money.
    edtBondOutAmount = named<QLineEdit>(gbReleaseInfo, "edtBondOutAmount");
    ui::bindMoney(edtBondOutAmount, booking, QStringLiteral("BONDOUTAMOUNT"));
    edtBondOutAmount->setAlignment(Qt::AlignRight);
    edtPowerNo = upper("edtPowerNo", "POWERNO");
    chkRelFurlough = reason("chkRelFurlough", "Furlough Person", "RELFUR");
    edtFurloughPerson = upper("edtFurloughPerson", "RELFURPER");
    edtFurloughDate = moment("edtFurloughDate", ui::DateTimeEdit::Kind::Date, "RELFURRETD");
    edtFurloughTime = moment("edtFurloughTime", ui::DateTimeEdit::Kind::Time, "RELFURRETT");
    chkHold = reason("chkHold", "Hold", "HOLD");
    chkHoldExt = reason("chkHoldExt", "Hold For Extradition On Release", "HOLDEXT");
    chkDoNotRelease = reason("chkDoNotRelease", "Do Not Release", "DONOTREL");
    // Pairs a reason with the widgets that give its details and the booking fields behind them, so
    // that code can treat the reasons alike. The field names must be the ones bound above. Bond
    // Out has two details and Furlough three, the others one. Escape, Time Served, Other and the
    // three hold boxes have none and are left out.
    ReleaseReasons = {{chkRelRor, {{edtRorPerson, QStringLiteral("RELRORPER")}}},
                      {chkRelCourtOrder, {{edtCourtAuthority, QStringLiteral("RELCOURTAUTH")}}},
                      {chkRelTransferred, {{edtTransferredTo, QStringLiteral("RELTXRTO")}}},
                      {chkRelDemandAgency, {{edtDemandingAgency, QStringLiteral("RELDEMANDAGNCYDESC")}}},
                      {chkRelExtradited, {{edtExtraditedTo, QStringLiteral("RELEXTTO")}}},
                      {chkRelCareCenter, {{edtCareCenter, QStringLiteral("RELCARECENTERDESC")}}},
                      {chkBondOut,
                       {{edtBondOutAmount, QStringLiteral("BONDOUTAMOUNT")}, {edtPowerNo, QStringLiteral("POWERNO")}}},
                      {chkRelFurlough,
                       {{edtFurloughPerson, QStringLiteral("RELFURPER")},
                        {edtFurloughDate, QStringLiteral("RELFURRETD")},
                        {edtFurloughTime, QStringLiteral("RELFURRETT")}}}};

    // Left: the reasons, each with its detail fields on its line.
    auto *reasons = new QGridLayout;
    reasons->setVerticalSpacing(2);
    // The next free row of the grid. The three plain reasons take rows 0 to 2, the eight with
    // details 3 to 10, the furlough date and time 11, and the three hold boxes 12 to 14.
    int line = 0;
    for (QCheckBox *b : {chkRelEscape, chkRelTimeServed, chkRelOther})
        reasons->addWidget(b, line++, 0);
    auto detailLine = [&](QCheckBox *b, QList<QPair<QString, QWidget *>> parts) {
        // Uses the row without raising it; that happens in the last statement, so the box and its
        // details stand on one line. The details share a layout of their own in column 1, which
        // lets a reason have one field or several. An empty caption adds no label.
        reasons->addWidget(b, line, 0);
        auto *row = new QHBoxLayout;
        for (const auto &[caption, w] : parts) {
            if (!caption.isEmpty()) row->addWidget(new QLabel(caption, gbReleaseInfo));
            row->addWidget(w, 1);
        }
        reasons->addLayout(row, line++, 1);
    };
    detailLine(chkRelRor, {{QString(), edtRorPerson}});
    detailLine(chkRelCourtOrder, {{QStringLiteral("Authority"), edtCourtAuthority}});
    detailLine(chkRelTransferred, {{QStringLiteral("Location"), edtTransferredTo}});
    detailLine(chkRelDemandAgency, {{QString(), edtDemandingAgency}});
    detailLine(chkRelExtradited, {{QString(), edtExtraditedTo}});
    detailLine(chkRelCareCenter, {{QString(), edtCareCenter}});
    detailLine(chkBondOut, {{QString(), edtBondOutAmount}, {QStringLiteral("Power No.:"), edtPowerNo}});
    detailLine(chkRelFurlough, {{QString(), edtFurloughPerson}});
    {
        // The date and time of a furlough go on a line of their own in the details column, under
        // the person's name. They are not passed to detailLine, which would need a check box for
        // column 0.
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Furlough Date"), gbReleaseInfo));
        row->addWidget(edtFurloughDate, 1);
        row->addWidget(new QLabel(QStringLiteral("Furlough Time"), gbReleaseInfo));
        row->addWidget(edtFurloughTime, 1);
        reasons->addLayout(row, line++, 1);
    }
    // These boxes span both columns; inside the first alone, the long extradition caption would
    // widen it and push the details of the reasons to the right.
    for (QCheckBox *b : {chkHold, chkHoldExt, chkDoNotRelease})
        reasons->addWidget(b, line++, 0, 1, 2);
    reasons->setColumnStretch(1, 1);

    // Right: when and by whom, the release status and the registration acknowledgement.
    edtReleaseDate = moment("edtReleaseDate", ui::DateTimeEdit::Kind::Date, "RELDATE");
    edtReleaseTime = moment("edtReleaseTime", ui::DateTimeEdit::Kind::Time, "RELTIME");
    // Not kept in a member, unlike its neighbours; it can be found by its object name.
    auto *relstatus = edit(gbReleaseInfo, "edtReleaseStatus", booking, "RELSTATUS");
    dlkpReleaseOfficer = officer(gbReleaseInfo, "dlkpReleaseOfficer", booking, "RELOFFNAME");
    // The personnel number is shown from a field of its own. The look-up above it writes the name
    // alone, so a change of officer has to bring the number along by other code. The supervisor
    // below works the same way.
    edtReleaseOfficerNo = shown(gbReleaseInfo, "edtReleaseOfficerNo", booking, "RELOFFNO");
    dlkpReleaseSupervisor = officer(gbReleaseInfo, "dlkpReleaseSupervisor", booking, "RELSUPNAME");
    edtReleaseSupervisorNo = shown(gbReleaseInfo, "edtReleaseSupervisorNo", booking, "RELSUPNO");
    edtRegistrationBy =
        shown(gbReleaseInfo, "edtRegistrationBy", booking, "SexualOffenderOrPredatorRegistrationBy");
    edtRegistrationByNo =
        shown(gbReleaseInfo, "edtRegistrationByNo", booking, "SexualOffenderOrPredatorRegistrationByPerNo");
    auto *who = new QFormLayout;
    who->addRow(QStringLiteral("Release Date"), edtReleaseDate);
    who->addRow(QStringLiteral("Release Time"), edtReleaseTime);
    who->addRow(QStringLiteral("Release Status"), relstatus);
    who->addRow(QStringLiteral("Officer Name"), dlkpReleaseOfficer);
    who->addRow(QStringLiteral("Officer Per No."), edtReleaseOfficerNo);
    who->addRow(QStringLiteral("Supervisor Name"), dlkpReleaseSupervisor);
    who->addRow(QStringLiteral("Supervisor Per No."), edtReleaseSupervisorNo);
    auto *ack = new QLabel(QStringLiteral("Sexual Offender / Predator Registration Acknowledged By"), gbReleaseInfo);
    ack->setWordWrap(true);
    who->addRow(ack);
    who->addRow(edtRegistrationBy);
    who->addRow(QStringLiteral("Acknowledge Officer No:"), edtRegistrationByNo);

    auto *rl = new QHBoxLayout(gbReleaseInfo);
    rl->addLayout(reasons, 3);
    rl->addSpacing(12);
    rl->addLayout(who, 2);
    bbReleaseInmate = button(info, "bbReleaseInmate", QStringLiteral("&Release Inmate"));
    il->addWidget(lblReleaseFlag);
    il->addWidget(gbReleaseInfo);
    il->addLayout(buttonRow({bbReleaseInmate}));
    il->addStretch();
    QWidget *comments = page(pgRelease, "tsReleaseComments", QStringLiteral("Release Comments"));
    auto *cl = new QVBoxLayout(comments);
    gbReleaseComments = named<QGroupBox>(comments, "gbReleaseComments", QStringLiteral("Release Comments"));
    auto *gl = new QVBoxLayout(gbReleaseComments);
    memReleaseComments = named<QPlainTextEdit>(gbReleaseComments, "memReleaseComments");
    ui::bindMemo(memReleaseComments, booking, QStringLiteral("RELCOMMENT"));
    btnSpellCheckRelease = button(gbReleaseComments, "btnSpellCheckRelease", QStringLiteral("Spell Chec&k"));
    gl->addWidget(memReleaseComments, 1);
    gl->addLayout(buttonRow({btnSpellCheckRelease}));
    cl->addWidget(gbReleaseComments);
    QWidget *cic = page(pgRelease, "tsCicWanted", QStringLiteral("CIC Wanted Persons"));
    auto *ccl = new QVBoxLayout(cic);
    const int ch = fontMetrics().averageCharWidth();
    // Made without a kind, so the list is Plain and no colour rule is set. The reply text is one
    // long column of at least 40 characters; the note below the list points to the double click
    // for the whole of it.
    fraCicReplies = new TfraTvxGenericGrid(cic, "fraCicReplies", dtmTarvex->qryCicReplies,
                                           Columns{{"RequestDate", "Request Sent Date", 18 * ch},
                                                   {"ReplyDate", "Reply Received Date", 18 * ch},
                                                   {"MessageType", "Message Type", 14 * ch},
                                                   {"CicText", "CIC Reply", 40 * ch}});
    btnCicWanted = button(cic, "btnCicWanted", QStringLiteral("Run CIC Wanted Check"));
    btnRefreshReplies = button(cic, "btnRefreshReplies", QStringLiteral("Refresh Replies"));
    auto *note = named<QLabel>(cic, "lblCicDoubleClick");
    note->setText(QStringLiteral("*Double click a row to view the full CIC reply."));
    auto *refreshed = named<QLabel>(cic, "lblCicLastRefreshed");
    refreshed->setText(QStringLiteral("Last Refreshed:"));
    // The time is a label apart from its caption, empty until a refresh is written into it. Both
    // follow the stretch of the button row and so stand at the right.
    lblCicRefreshed = named<QLabel>(cic, "lblCicRefreshed");
    ccl->addWidget(fraCicReplies, 1);
    ccl->addWidget(note);
    auto *row = buttonRow({btnCicWanted, btnRefreshReplies});
    row->addWidget(refreshed);
    row->addWidget(lblCicRefreshed);
    ccl->addLayout(row);
}

// Fills the twelve pages not built by the other methods, mostly by one pattern: the page's layout,
// a grid, its buttons and their row. A grid drops the columns whose field the opened statement
// lacks, so a list may name fields that just some statements have. Both queries handed in are used
// here, incidents for the Incidents tab and attachments for the fallback list.
void TfraTvxInmRecView::buildLists(TKvxMSQuery *incidents, TKvxMSQuery *attachments) {
    TdtmTarvex *t = dtmTarvex;
    const int ch = fontMetrics().averageCharWidth();
    // Sets a new layout on the page, so it may be called once per tab: Qt refuses a second layout
    // on a widget that already has one. The caller adds the grid with stretch 1, which leaves the
    // buttons at the foot.
    auto listPage = [this](int tab) {
        QWidget *p = pgctrlInmateRecView->widget(tab);
        auto *l = new QVBoxLayout(p);
        l->setContentsMargins(2, 2, 2, 2);
        return l;
    };
    // Like button(), but the result also joins LaterButtons, the list that the last loop of this
    // method disables. A button that is to start enabled, such as btnPrintSelected, is made with
    // button() instead.
    auto later = [this](QWidget *parent, const char *name, const char *caption) {
        QPushButton *b = button(parent, name, QLatin1String(caption));
        LaterButtons << b;
        return b;
    };

    // Property: the inmate's property and the issued property.
    {
        auto *l = listPage(tabProperty);
        QWidget *p = pgctrlInmateRecView->widget(tabProperty);
        pgProperty = named<QTabWidget>(p, "pgProperty");
        auto *own = new QWidget(pgProperty);
        auto *ol = new QVBoxLayout(own);
        // The kind at the end chooses the colour rule of the list. The issued property below is
        // made without one, so it is Plain and keeps the default colours.
        fraProperty = new TfraTvxGenericGrid(own, "fraProperty", t->qryProperty,
                                             Columns{{"PROPERTYNO", "Prop No.", 10 * ch},
                                                     {"PROPRELEASE", "Released?", 8 * ch},
                                                     {"LOCATIONCODE", "Storage Code", 8 * ch},
                                                     {"LOCATION", "Location", 14 * ch},
                                                     {"RECDATE", "Received", 10 * ch},
                                                     {"RECTIME", "Time", 8 * ch},
                                                     {"RECOFFNAME", "Received By", 16 * ch},
                                                     {"RECOFFNO", "Per No", 7 * ch},
                                                     {"RETDATE", "Returned", 10 * ch},
                                                     {"RETTIME", "Time", 8 * ch},
                                                     {"RETOFFNAME", "Returned By", 16 * ch},
                                                     {"RETOFFNO", "Per No", 7 * ch},
                                                     {"RELEASETONAME", "Released To", 16 * ch},
                                                     {"RELEASETOMNINO", "MNI No.", 10 * ch}},
                                             TRecGridKind::Property);
        // The same Alt keys return on many pages. The pages do not disturb one another, since Qt
        // ignores the shortcut of a button that is not visible.
        btnViewProperty = later(own, "btnViewProperty", "&View Record");
        btnAddProperty = later(own, "btnAddProperty", "&Add Record");
        btnDeleteProperty = later(own, "btnDeleteProperty", "&Delete Record");
        ol->addWidget(fraProperty, 1);
        auto *note = new QLabel(
            QStringLiteral("Note : Right click to Release or Unrelease Complete Property Record"), own);
        note->setObjectName(QStringLiteral("lblPropertyNote"));
        ol->addWidget(note);
        ol->addLayout(buttonRow({btnViewProperty, btnAddProperty, btnDeleteProperty}));
        auto *issued = new QWidget(pgProperty);
        auto *isl = new QVBoxLayout(issued);
        fraIssuedProperty = new TfraTvxGenericGrid(issued, "fraIssuedProperty", t->qryTvxIssuedProp,
                                                   Columns{{"IssuedOnDisp", "Issued On", 10 * ch},
                                                           {"IssuedOnTimeDisp", "Time", 8 * ch},
                                                           {"Returned", "Returned?", 8 * ch},
                                                           {"Item", "Item", 18 * ch},
                                                           {"Size", "Size", 8 * ch},
                                                           {"Quantity", "Quantity", 7 * ch},
                                                           {"IssuedByName", "Issued By", 16 * ch},
                                                           {"ReceivedOnDisp", "Returned On", 10 * ch},
                                                           {"ReceivedByName", "Received Return", 16 * ch}});
        btnViewIssuedProperty = later(issued, "btnViewIssuedProperty", "&View Record");
        btnAddIssuedProperty = later(issued, "btnAddIssuedProperty", "&Add Record");
        btnDeleteIssuedProperty = later(issued, "btnDeleteIssuedProperty", "&Delete Record");
        isl->addWidget(fraIssuedProperty, 1);
        isl->addLayout(buttonRow({btnViewIssuedProperty, btnAddIssuedProperty, btnDeleteIssuedProperty}));
        // The order of these two calls sets the inner indexes: the inmate's own property is 0 and
        // the issued property 1.
        pgProperty->addTab(own, QStringLiteral("Inmate Property"));
        pgProperty->addTab(issued, QStringLiteral("Issued Property"));
        l->addWidget(pgProperty);
    }
    // Medical screenings.
    {
        auto *l = listPage(tabMedical);
        QWidget *p = pgctrlInmateRecView->widget(tabMedical);
        // Boolean columns such as ALCOHOLABUSE are painted as check marks by the grid's delegate,
        // so they need little room and their width comes mainly from the title.
        fraMedical = new TfraTvxGenericGrid(p, "fraMedical", t->qryMedical,
                                            Columns{{"MEDICALNO", "Med. No.", 9 * ch},
                                                    {"RPTDATE", "Date", 10 * ch},
                                                    {"RPTTIME", "Time", 8 * ch},
                                                    {"ALCOHOLABUSE", "Alcohol", 6 * ch},
                                                    {"DRUGUSAGE", "Drugs", 6 * ch},
                                                    {"PREGNANT", "Pregnant", 7 * ch},
                                                    {"CANCER", "Cancer", 6 * ch},
                                                    {"SEIZURES", "Seizures", 7 * ch},
                                                    {"HIGHBLOOD", "High Blood Pressure", 8 * ch},
                                                    {"USEMEDICINE", "Medication", 8 * ch},
                                                    {"EMERGCONTLNAME", "Contact Last Name", 14 * ch},
                                                    {"EMERGCONTFNAME", "First Name", 12 * ch},
                                                    {"EMERGCONTMNAME", "Middle Name", 10 * ch},
                                                    {"EMERGCONTADDRESS", "Address", 20 * ch},
                                                    {"EMERGCONTCITY", "City", 12 * ch},
                                                    {"EMERGCONTSTATE", "State", 5 * ch},
                                                    {"EMERGENCYCONTZIPCODE", "Zip", 7 * ch},
                                                    {"EMERGCONTPHONE", "Phone", 12 * ch}},
                                            TRecGridKind::MedicalScreening);
        fraMedical->ShowLegend(true);
        // Keeps the entries 0 to 3, the word Legend and the three medical colours, and hides the
        // rest, which starts with First Appearance and EscapeRisk. The 4 is a position in the
        // legend table of the grid frame, so a change of order there has to be followed here.
        for (int i = 4; i < fraMedical->LegendLabels.size(); ++i)
            fraMedical->LegendLabels[i]->hide();
        // Stands in for the grid when the user may not see the screenings. Both are added with
        // stretch 1, so whichever is visible fills the page; the code that hides one has to show
        // the other.
        lblNoAccessMedical =
            named<QLabel>(p, "lblNoAccessMedical", QStringLiteral("No Access To View Medical Screening"));
        lblNoAccessMedical->setAlignment(Qt::AlignCenter);
        lblNoAccessMedical->hide();
        // A widget and not a bare layout, so that the three buttons can be hidden or shown with
        // one call.
        pnlMedicalButtons = new QWidget(p);
        btnViewMedical = later(pnlMedicalButtons, "btnViewMedical", "&View Record");
        btnAddMedical = later(pnlMedicalButtons, "btnAddMedical", "&Add Record");
        btnDeleteMedical = later(pnlMedicalButtons, "btnDeleteMedical", "&Delete Record");
        auto *bl = buttonRow({btnViewMedical, btnAddMedical, btnDeleteMedical});
        // A layout set on a widget brings margins of its own; without them this row lines up with
        // the button rows of the other tabs.
        bl->setContentsMargins(0, 0, 0, 0);
        pnlMedicalButtons->setLayout(bl);
        l->addWidget(fraMedical, 1);
        l->addWidget(lblNoAccessMedical, 1);
        l->addWidget(pnlMedicalButtons);
    }
    // Visitors.
    {
        auto *l = listPage(tabVisitors);
        QWidget *p = pgctrlInmateRecView->widget(tabVisitors);
        fraVisitors =
            new TfraTvxGenericGrid(p, "fraVisitors", t->qryVisit,
                                   Columns{{"VKORVID", "MNI No", 12 * ch},
                                           {"LNAME", "Last Name", 14 * ch},
                                           {"FNAME", "First Name", 12 * ch},
                                           {"MNAME", "Middle Name", 10 * ch},
                                           {"RELATIONSHIP", "Relationship", 12 * ch},
                                           {"CanVisit", "Can Visit?", 8 * ch},
                                           {"ACTIVE", "Visiting?", 8 * ch},
                                           {"ISVICTIM", "Victim?", 7 * ch},
                                           {"WARRANT", "Warrant?", 7 * ch},
                                           {"WAITINGLIST", "Waiting List?", 9 * ch},
                                           {"ScheduledDateTime", "Scheduled Date/Time", 16 * ch},
                                           {"DATE", "Date", 10 * ch},
                                           {"TIME", "Time", 8 * ch},
                                           {"DisAllowedExpirationDate", "Disallow Expiration Date", 16 * ch}},
                                   TRecGridKind::Visitors);
        lblNoVisitsAllowed = named<QLabel>(
            p, "lblNoVisitsAllowed",
            QStringLiteral(
                "No Visits Allowed (To Allow Visits Go To Classification Tab or Contact Your Supervisor)"));
        // A copy of the palette is changed and set back, so the red stays with this label. It
        // starts hidden, like the warnings in the person panel.
        QPalette pal = lblNoVisitsAllowed->palette();
        pal.setColor(QPalette::WindowText, Qt::red);
        lblNoVisitsAllowed->setPalette(pal);
        lblNoVisitsAllowed->hide();
        btnViewVisitor = later(p, "btnViewVisitor", "&View Record");
        btnAddVisitor = later(p, "btnAddVisitor", "&Add Record");
        btnDeleteVisitor = later(p, "btnDeleteVisitor", "&Delete Record");
        btnScheduleVisits = later(p, "btnScheduleVisits", "Sch&edule Visits");
        // As with the watch buttons, this must follow the creation, where the caption sets the
        // key.
        btnScheduleVisits->setShortcut(QKeySequence()); // Alt+E is the window's Save And Exit
        // The menu is a child of the visitors frame and is freed with it; the actions in turn
        // belong to the menu.
        ppmVisitors = new QMenu(fraVisitors);
        ppmVisitors->setObjectName(QStringLiteral("ppmVisitors"));
        actAllowVisitor = ppmVisitors->addAction(QStringLiteral("Allow"));
        actAllowVisitor->setObjectName(QStringLiteral("actAllowVisitor"));
        actDisallowVisitor = ppmVisitors->addAction(QStringLiteral("Disallow"));
        actDisallowVisitor->setObjectName(QStringLiteral("actDisallowVisitor"));
        for (QAction *a : {actAllowVisitor, actDisallowVisitor})
            a->setEnabled(false); // the window's rules decide these
        l->addWidget(fraVisitors, 1);
        l->addWidget(lblNoVisitsAllowed);
        l->addLayout(buttonRow({btnViewVisitor, btnAddVisitor, btnDeleteVisitor, btnScheduleVisits}));
    }
    // Cases.
    {
        auto *l = listPage(tabCases);
        QWidget *p = pgctrlInmateRecView->widget(tabCases);
        // The widest list of the frame. The kind sets the generic case colours, which hold until
        // SetRule puts the window's own rule in their place. Titles are often wider than the 6 or
        // 7 characters set here, and then the title decides the width.
        fraCases = new TfraTvxGenericGrid(p, "fraCases", t->qryCases,
                                          Columns{{"ExcludeFromLiveScan", "Exclude From LiveScan", 8 * ch},
                                                  {"IsSealed", "Sealed?", 6 * ch},
                                                  {"CASENO", "Case No", 10 * ch},
                                                  {"CASE_STATE", "Case State", 7 * ch},
                                                  {"SENTENCE_STATUS", "Sentence State", 7 * ch},
                                                  {"STATUS", "Case Level", 8 * ch},
                                                  {"BONDSATISFIED", "Bond Satisfied", 8 * ch},
                                                  {"FINESATISFIED", "Fine Satisfied", 8 * ch},
                                                  {"BONDNONE", "Bond None ?", 7 * ch},
                                                  {"FIRSTAPPEARANCEDONE", "FAD", 5 * ch},
                                                  {"ARRESTNO", "Arrest No", 10 * ch},
                                                  {"COURTCASENUM", "Court Case No", 12 * ch},
                                                  {"OBTS", "OBTS", 10 * ch},
                                                  {"AGENCYNAME", "Agency", 14 * ch},
                                                  {"ARROFFNAME", "Arresting Officer", 14 * ch},
                                                  {"ARR_DATE", "Arrest Date", 10 * ch},
                                                  {"BONDJUD", "Bond Judge?", 7 * ch},
                                                  {"BONDCASH", "Judge Cash", 6 * ch},
                                                  {"BONDANY", "Judge Any", 6 * ch},
                                                  {"BONDPRO", "Judge Property", 6 * ch},
                                                  {"BONDPTRIQ", "Judge PTR IQ", 6 * ch},
                                                  {"BONDROR", "Judge ROR", 6 * ch},
                                                  {"BONDPTR", "Judge PTR", 6 * ch},
                                                  {"JUDOPTION8", "Judge Option 8", 6 * ch},
                                                  {"JUDOPTION9", "Judge Option 9", 6 * ch},
                                                  {"JUDOPTION10", "Judge Option 10", 6 * ch},
                                                  {"BONDLEO", "Bond LEO?", 7 * ch},
                                                  {"LEO_ROR", "LEO ROR", 6 * ch},
                                                  {"LEO_OPTION3", "LEO Option 3", 6 * ch},
                                                  {"LEO_OPTION4", "LEO Option 4", 6 * ch},
                                                  {"LEO_OPTION5", "LEO Option 5", 6 * ch},
                                                  {"LEO_OPTION6", "LEO Option 6", 6 * ch},
                                                  {"LEO_OPTION7", "LEO Option 7", 6 * ch},
                                                  {"LEO_OPTION8", "LEO Option 8", 6 * ch},
                                                  {"LEO_OPTION9", "LEO Option 9", 6 * ch},
                                                  {"LEO_OPTION10", "LEO Option 10", 6 * ch},
                                                  {"BONDLEOAMOUNT", "LEO Amount", 10 * ch},
                                                  {"BONDJUDGEAMOUNT", "Judge Amount", 10 * ch},
                                                  {"TOTALBONDS", "Total Bonds", 10 * ch}},
                                          TRecGridKind::Cases);
        // The grid creates its footer hidden; this is the one list here that shows it. The text is
        // written by other code.
        fraCases->lblFooter->show();
        btnViewCase = later(p, "btnViewCase", "&View Record");
        btnAddCase = later(p, "btnAddCase", "&Add Record");
        btnDeleteCase = later(p, "btnDeleteCase", "&Delete Record");
        ppmCaseState = new QMenu(fraCases);
        ppmCaseState->setObjectName(QStringLiteral("ppmCaseState"));
        // As with the warning labels, the table holds the addresses of member pointers and the
        // loop stores the new actions there. Caption and name differ in two cases: actOpenCase
        // reads Active and actCancelCase reads Dismissed.
        const struct {
            QAction **action;
            const char *name, *caption;
        } states[] = {{&actCloseCase, "actCloseCase", "Close"},
                      {&actOpenCase, "actOpenCase", "Active"},
                      {&actCancelCase, "actCancelCase", "Dismissed"},
                      {&actBondSatisfied, "actBondSatisfied", "Bond Satisfied"},
                      {&actFineSatisfied, "actFineSatisfied", "Fine Satisfied"},
                      {&actFirstAppearanceDone, "actFirstAppearanceDone", "First Appearance Done"}};
        for (const auto &st : states) {
            *st.action = ppmCaseState->addAction(QLatin1String(st.caption));
            (*st.action)->setObjectName(QLatin1String(st.name));
            (*st.action)->setEnabled(false); // the window's rules decide these
        }
        // The three totals have no text yet. They are added after the stretch of the row, so they
        // stand at the right and grow to the left without moving the buttons.
        lblLEOBondTotal = named<QLabel>(p, "lblLEOBondTotal");
        lblJudgeBondTotal = named<QLabel>(p, "lblJudgeBondTotal");
        lblTotalBonds = named<QLabel>(p, "lblTotalBonds");
        l->addWidget(fraCases, 1);
        // Put together by hand and not by buttonRow(), because a fixed gap of 253 pixels comes
        // before the buttons.
        auto *row = new QHBoxLayout;
        row->addSpacing(261 - 8);
        for (QPushButton *b : {btnViewCase, btnAddCase, btnDeleteCase})
            row->addWidget(b);
        row->addStretch();
        for (QLabel *lb : {lblLEOBondTotal, lblJudgeBondTotal, lblTotalBonds})
            row->addWidget(lb);
        l->addLayout(row);
    }
    // Events and transportation.
    {
        auto *l = listPage(tabEvents);
        QWidget *p = pgctrlInmateRecView->widget(tabEvents);
        fraEvents = new TfraTvxGenericGrid(p, "fraEvents", t->qryEvent,
                                           Columns{{"EVENTNO", "Event No", 10 * ch},
                                                   {"REPORTDATE", "Date", 10 * ch},
                                                   {"REPORTTIME", "Time", 8 * ch},
                                                   {"INCIDENT", "Incident", 7 * ch},
                                                   {"DISCIPLINE", "Disciplinary", 8 * ch},
                                                   {"USEOFFORCE", "Use Of Force", 8 * ch},
                                                   {"LOCATION_DISP", "Location", 18 * ch},
                                                   {"REPOFFNAME", "Reporting Officer", 18 * ch}},
                                           TRecGridKind::Events);
        btnViewEvent = later(p, "btnViewEvent", "&View Record");
        btnAddEvent = later(p, "btnAddEvent", "&Add Record");
        btnDeleteEvent = later(p, "btnDeleteEvent", "&Delete Record");
        l->addWidget(fraEvents, 1);
        l->addLayout(buttonRow({btnViewEvent, btnAddEvent, btnDeleteEvent}));
    }
    {
        auto *l = listPage(tabTransportation);
        QWidget *p = pgctrlInmateRecView->widget(tabTransportation);
        fraMove = new TfraTvxGenericGrid(p, "fraMove", t->qryTvxMove,
                                         Columns{{"MOVENO", "Move No", 10 * ch},
                                                 {"CANCELED", "Cancelled", 7 * ch},
                                                 {"COMPLETE", "Completed", 7 * ch},
                                                 {"FIRSTAPPEAR", "First Appearance", 8 * ch},
                                                 {"SCHMOVDATE", "Date", 10 * ch},
                                                 {"SCHMOVTIME", "Time", 8 * ch},
                                                 {"DEST", "Destination", 30 * ch},
                                                 {"CreatedByName", "Created By", 16 * ch}},
                                         TRecGridKind::Movements);
        // All nine legend entries stay visible here, whereas the medical page hides those from
        // position 4 on.
        fraMove->ShowLegend(true);
        btnViewMove = later(p, "btnViewMove", "&View Record");
        btnAddMove = later(p, "btnAddMove", "&Add Record");
        btnDeleteMove = later(p, "btnDeleteMove", "&Delete Record");
        pmMoveFilter = new QMenu(fraMove);
        pmMoveFilter->setObjectName(QStringLiteral("pmMoveFilter"));
        miShowCellMovements = pmMoveFilter->addAction(QStringLiteral("Show Cell Movements"));
        miShowCellMovements->setObjectName(QStringLiteral("miShowCellMovements"));
        miShowAll = pmMoveFilter->addAction(QStringLiteral("Show All"));
        miShowAll->setObjectName(QStringLiteral("miShowAll"));
        // Checkable so that the menu can show which filter is on. No action group joins the two,
        // so checking one does not uncheck the other by itself.
        for (QAction *a : {miShowCellMovements, miShowAll})
            a->setCheckable(true);
        // With the default policy the table would get the right click as a context menu event and
        // customContextMenuRequested would not be sent.
        fraMove->wwDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(fraMove->wwDBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
            // For a scroll area such as QTableView the position counts from the viewport, so the
            // viewport has to map it. Mapped through the table, the menu would open too far up and
            // left by the size of the headers.
            pmMoveFilter->popup(fraMove->wwDBGrid1->viewport()->mapToGlobal(at));
        });
        l->addWidget(fraMove, 1);
        l->addLayout(buttonRow({btnViewMove, btnAddMove, btnDeleteMove}));
    }
    // Related officer log.
    {
        auto *l = listPage(tabOfficerLog);
        QWidget *p = pgctrlInmateRecView->widget(tabOfficerLog);
        fraOfficerLog = new TfraTvxGenericGrid(p, "fraOfficerLog", t->qryJL_TVX_XRef,
                                               Columns{{"JAILOGNO", "Log No.", 10 * ch},
                                                       {"LOGCODE", "Log Code", 8 * ch},
                                                       {"CODEDESC", "Description", 20 * ch},
                                                       {"DATE", "Date", 10 * ch},
                                                       {"TIME", "Time", 8 * ch},
                                                       {"PERNO", "Per No.", 7 * ch},
                                                       {"OFFICER", "Name", 18 * ch},
                                                       {"DOORMSCODE", "Dorm", 6 * ch},
                                                       {"DOORMSDESC", "Dorm Description", 16 * ch},
                                                       {"FACILITY", "Facility", 16 * ch}});
        // Made with button(), so it is not in LaterButtons and is disabled on its own line; the
        // other two buttons of this row are in that list.
        btnViewOfficerLog = button(p, "btnViewOfficerLog", QStringLiteral("&View Record"));
        btnViewOfficerLog->setEnabled(false); // until the window's idle update
        btnAddOfficerLog = later(p, "btnAddOfficerLog", "&Add Record");
        btnDeleteOfficerLog = later(p, "btnDeleteOfficerLog", "&Delete Record");
        l->addWidget(fraOfficerLog, 1);
        l->addLayout(buttonRow({btnViewOfficerLog, btnAddOfficerLog, btnDeleteOfficerLog}));
    }
    // Attachments: the attachments frame; a plain list of the rows when none is registered.
    {
        auto *l = listPage(tabAttachments);
        QWidget *p = pgctrlInmateRecView->widget(tabAttachments);
        // Answers null when no attachments frame is registered, and then a plain grid over the
        // query handed in takes its place. Just one of fraAttachments and fraAttachmentList is
        // created, so code that uses either has to ask first which one there is.
        fraAttachments = CreateAttachmentsFrame(p);
        if (fraAttachments) {
            fraAttachments->ShowGetSignature();
            l->addWidget(fraAttachments->Widget(), 1);
        } else {
        // The grid's object name is fraAttachments although its member is fraAttachmentList, so a
        // search by name has to use the former.
        fraAttachmentList = new TfraTvxGenericGrid(p, "fraAttachments", attachments,
                                                Columns{{"FileName", "File Name", 30 * ch},
                                                        {"Description", "Description", 24 * ch},
                                                        {"DateAdded", "Date Added", 16 * ch},
                                                        {"AddedByFKey", "Added By", 10 * ch},
                                                        {"Comments", "Comments", 30 * ch}});
        l->addWidget(fraAttachmentList, 1);
        }
    }
    // All victims.
    {
        auto *l = listPage(tabAllVictims);
        QWidget *p = pgctrlInmateRecView->widget(tabAllVictims);
        fraVictims = new TfraTvxGenericGrid(p, "fraVictims", t->qryVictims,
                                            Columns{{"VICLNAME", "Last Name", 14 * ch},
                                                    {"VICFNAME", "First Name", 12 * ch},
                                                    {"VICMNAME", "Middle Name", 10 * ch},
                                                    {"RELATIONSHIP", "Relationship", 12 * ch},
                                                    {"AGE", "Age", 4 * ch},
                                                    {"ADDRESS", "Address", 20 * ch},
                                                    {"CITY", "City", 12 * ch},
                                                    {"STATE", "State", 5 * ch},
                                                    {"PHONE", "Phone", 12 * ch},
                                                    {"NOTIFYOFREL", "Notify Of Release", 8 * ch},
                                                    {"VICKORVID", "Victim MNI No.", 12 * ch}});
        // The tab has this one button: victims are viewed here and neither added nor deleted.
        btnViewVictim = later(p, "btnViewVictim", "&View Record");
        l->addWidget(fraVictims, 1);
        l->addLayout(buttonRow({btnViewVictim}));
    }
    // Special requirements.
    {
        auto *l = listPage(tabSpecialRequirements);
        QWidget *p = pgctrlInmateRecView->widget(tabSpecialRequirements);
        fraSpecialRequirements =
            new TfraTvxGenericGrid(p, "fraSpecialRequirements", t->qrySpecialRequirements,
                                   Columns{{"Description", "Description", 30 * ch},
                                           {"MealService", "Meal Service", 10 * ch},
                                           {"StartDate", "Start Date", 10 * ch},
                                           {"EndDate", "End Date", 10 * ch},
                                           {"Comments", "Comments", 25 * ch},
                                           {"AddedByName", "Added By", 24 * ch},
                                           {"AddedOn", "Added On", 21 * ch},
                                           {"ModifiedLastName", "Modified By", 35 * ch},
                                           {"LastModifiedOn", "Modified On", 22 * ch}});
        // The group box is the parent of both radio buttons, and Qt unchecks one when the other is
        // checked just among children of the same parent. Active is checked before anything is
        // connected, so no handler runs for it.
        auto *radio = new QGroupBox(p);
        auto *rl = new QHBoxLayout(radio);
        rbActive = named<QRadioButton>(radio, "rbActive", QStringLiteral("Active"));
        rbInactive = named<QRadioButton>(radio, "rbInactive", QStringLiteral("Inactive"));
        rbActive->setChecked(true);
        rl->addWidget(rbActive);
        rl->addWidget(rbInactive);
        btnEditSpecialRequirement = later(p, "btnEditSpecialRequirement", "&Edit Record");
        btnEditSpecialRequirement->setShortcut(QKeySequence()); // Alt+E is the window's Save And Exit
        btnAddSpecialRequirement = later(p, "btnAddSpecialRequirement", "&Add Record");
        btnDeleteSpecialRequirement = later(p, "btnDeleteSpecialRequirement", "&Delete Record");
        l->addWidget(fraSpecialRequirements, 1);
        auto *row =
            buttonRow({btnEditSpecialRequirement, btnAddSpecialRequirement, btnDeleteSpecialRequirement});
        // Position 0 puts the choice before the buttons; addWidget would place it behind the
        // stretch, at the right edge.
        row->insertWidget(0, radio);
        l->addLayout(row);
    }
    // Incidents of the person.
    {
        auto *l = listPage(tabIncidents);
        QWidget *p = pgctrlInmateRecView->widget(tabIncidents);
        // The rows come from the query given to the constructor and not from dtmTarvex, as with
        // the attachments list and the worker states.
        fraIncidents = new TfraTvxGenericGrid(p, "fraIncidents", incidents,
                                              Columns{{"INCIDENTNO", "Incident No", 10 * ch},
                                                      {"INCDATE", "Date", 10 * ch},
                                                      {"INCTIME", "Time", 8 * ch},
                                                      {"SHORTDESC", "Description", 30 * ch},
                                                      {"INCLOCATION", "Location", 16 * ch},
                                                      {"INMATEALLNAME", "Inmate", 20 * ch},
                                                      {"REPOFFICERALLNAME", "Reporting Officer", 18 * ch},
                                                      {"COMPLETED", "Completed", 7 * ch}},
                                              TRecGridKind::Incidents);
        btnViewIncident = later(p, "btnViewIncident", "&View Record");
        btnPrintSelected = button(p, "btnPrintSelected", QStringLiteral("P&rint Selected"));
        // Marked rows are the incidents printed.
        fraIncidents->wwDBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->addWidget(fraIncidents, 1);
        l->addLayout(buttonRow({btnViewIncident, btnPrintSelected}));
    }
    // The Sentence tab has no page of its own.
    listPage(tabSentence)->addStretch();
    // Stands last, when the blocks above have filled the list; a button that joins LaterButtons
    // after this loop would stay enabled.
    for (QPushButton *b : LaterButtons)
        b->setEnabled(false);
}
