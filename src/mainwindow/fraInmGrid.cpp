/*
 * Shows the inmate list as a table whose cells are painted by hand from the status values of their
 * row. The frame keeps its columns in characters in m_columns, and applyColumns turns them into
 * pixel widths for the model and the view, so a change of columns ends there. For painting, the
 * delegate reads values by row number, asks InmGridCellColors for colours and then draws a check
 * box, a picture or text. Enter and double-click both go through wwdbgrdInmatesDblClick to the
 * callback OnOpenInmate. Sorting is left to FGridSorter, which the popup menu's entries share.
 */
#include "fraInmGrid.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxGridSortLib.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/FlagCells.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WholeColumns.h"
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The frame's failures go to the error log and to the officer, named after the routine.
void reportFailure(const std::exception &e, const char *procedure) {
    // The log receives the bare error text; the procedure's name appears only in the box.
    LogError(QStringLiteral("N/A"), QString::fromUtf8(e.what()));
    ui::MessageBox::warning(QString::fromUtf8(e.what()) + QStringLiteral(" / procedure: ") +
                            QLatin1String(procedure));
}

// Columns drawn as check boxes and as pictures.
const char *const kCheckColumns[] = {"HOLD",         "CHECKEDIN",   "SUICIDEW", "ESCAPERISK",
                                     "ScreeningDue", "WORKRELEASE", "TRUSTY"};

// Decides two things that must agree: paint draws these fields as boxes, and applyColumns narrows
// them because a box needs little room.
bool isCheckColumn(const QString &field) {
    for (const char *c : kCheckColumns)
        if (ui::sameField(field, c)) return true;
    return false;
}

// The mug-shot and juvenile pictures of the image columns, drawn once.
const QPixmap &picture(bool juvenile) {
    // The pixmaps start null and are drawn at the first request, since a QPixmap needs the running
    // application. Later calls, from whichever grid, return the same two pictures.
    static QPixmap camera, juv;
    QPixmap &p = juvenile ? juv : camera;
    if (p.isNull()) {
        p = QPixmap(16, 14);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        if (juvenile) {
            g.setBrush(QColor(200, 0, 0));
            g.setPen(Qt::NoPen);
            g.drawEllipse(QRectF(1, 0, 14, 14));
            g.setPen(Qt::white);
            QFont f = QApplication::font();
            f.setPixelSize(10);
            f.setBold(true);
            g.setFont(f);
            g.drawText(QRectF(1, 0, 14, 14), Qt::AlignCenter, QStringLiteral("J"));
        } else {
            g.setPen(QColor(40, 40, 40));
            g.setBrush(QColor(90, 90, 90));
            g.drawRoundedRect(QRectF(1, 3, 14, 10), 2, 2);
            g.drawRect(QRectF(5, 1, 5, 2));
            g.setBrush(QColor(180, 210, 255));
            g.drawEllipse(QRectF(5, 5, 6, 6));
        }
    }
    return p;
}

// Space between a cell's edge and its text, on each side; the standard delegate of the panels
// leaves as much.
constexpr int kCellTextMargin = 3;

} // namespace

// --- delegate ---------------------------------------------------------------------------------

TInmGridDelegate::TInmGridDelegate(ui::DataSetModel *model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model) {}

// Reads a field of the given row by number, so the row being painted need not be the current one.
// Without a data set, with a closed one or for an unknown field it returns an invalid QVariant,
// which the colour rules take as false or empty text.
QVariant TInmGridDelegate::rowValue(int row, const QString &name) const {
    db::DataSet *ds = m_model->dataSet();
    if (!ds || !ds->isActive()) return {};
    const db::Field *f = ds->findField(name);
    return f ? ds->valueAt(row, f->index()) : QVariant();
}

TInmCellColors TInmGridDelegate::CellColors(const QModelIndex &index, bool selected) const {
    const db::Field *f = m_model->fieldAt(index.column());
    // When the data set has no such field, the name from the column's definition is used, so the
    // rules can still tell which column they are colouring.
    const QString field = f ? f->name() : m_model->columns().value(index.column()).field;
    const int row = index.row();
    return InmGridCellColors(
        field, [this, row](const QString &n) { return rowValue(row, n); }, selected);
}

// Paints in layers: first the background, then one of check box, picture or text. Nothing is left
// to the base class's painting, so whatever a cell should show must be drawn here.
void TInmGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const {
    try {
        QStyleOptionViewItem opt = option;
        // Fills in the cell's own text, alignment and check indicator from the model; the option
        // handed in by the view does not carry them yet.
        initStyleOption(&opt, index);
        if (ui::paintCutCellBlank(painter, opt)) return;
        const bool selected = opt.state.testFlag(QStyle::State_Selected);
        const TInmCellColors c = CellColors(index, selected);
        // An invalid colour means that no rule applied, and the palette decides. The same
        // convention holds for the text colour below, so a rule that wants a colour must set a
        // valid one.
        const QColor back = c.Brush.isValid()
                                ? c.Brush
                                : (selected ? opt.palette.highlight().color() : opt.palette.base().color());
        painter->fillRect(opt.rect, back);
        QColor text = c.Font.isValid()
                          ? c.Font
                          : (selected ? opt.palette.highlightedText().color() : opt.palette.text().color());
        QFont font = opt.font;
        // StyleSet tells "no rule" from "neither bold nor italic". When it is set, both attributes
        // are replaced; otherwise the view's font stays.
        if (c.StyleSet) {
            font.setBold(c.Bold);
            font.setItalic(c.Italic);
        }
        const db::Field *f = m_model->fieldAt(index.column());
        const QString field = f ? f->name() : QString();
        const QVariant v = rowValue(index.row(), field);
        // The indicator test also catches check cells whose field is missing from kCheckColumns.
        if (isCheckColumn(field) || opt.features.testFlag(QStyleOptionViewItem::HasCheckIndicator)) {
            ui::paintCheckBox(painter, opt, ui::gridFlag(v));
        } else if (ui::sameField(field, "imgflag") || ui::sameField(field, "typeofinmate")) {
            // The camera needs the value 1 and the juvenile mark the text JUV, in either case and
            // with blanks around it allowed. Other values leave the cell with its background only.
            const bool show = ui::sameField(field, "imgflag")
                                  ? v.toInt() == 1
                                  : v.toString().trimmed().toUpper() == QLatin1String("JUV");
            if (show) {
                const QPixmap &p = picture(ui::sameField(field, "typeofinmate"));
                QRect r(QPoint(0, 0), p.size());
                r.moveCenter(opt.rect.center());
                painter->drawPixmap(r, p);
            }
        } else {
            // The painter is shared with the cells painted next, so pen and font are put back
            // afterwards.
            painter->save();
            painter->setFont(font);
            painter->setPen(text);
            // The text is shortened to the inner width in the same font it is drawn in. A cell 60
            // pixels wide leaves 60 - 3 - 3 = 54 for it.
            const QRect r = opt.rect.adjusted(kCellTextMargin, 0, -kCellTextMargin, 0);
            painter->drawText(r, int(opt.displayAlignment) | Qt::TextSingleLine,
                              QFontMetrics(font).elidedText(opt.text, Qt::ElideRight, r.width()));
            painter->restore();
        }
    } catch (const std::exception &e) {
        // An exception must not travel out of a paint call into Qt's event handling, so it is
        // reported here.
        reportFailure(e, "TfraInmGrid.wwdbgrdInmatesCalcCellColors");
    }
}

// --- frame ------------------------------------------------------------------------------------

int TitleFittingWidth(const QTableView *grid, const QString &title, int width) {
    // Where the title font is wider than the one the widths were laid out for, the title still shows.
    const QFontMetrics fm(grid->horizontalHeader()->font());
    // For a title of 60 pixels and an average character of 5, the title needs 60 + 10 + 8 = 78. A
    // width of 70 becomes 78, and one of 100 stays.
    return qMax(width, fm.horizontalAdvance(title) + 2 * fm.averageCharWidth() + 8);
}

int CharColumnWidth(const QFont &cellFont, int chars) {
    // A character is as wide as the font's digits (the measure grids lay columns out in) or, where
    // they are wider, its average capital: the values are numbers, dates and upper-case names.
    const QFontMetricsF fm(cellFont);
    qreal capitals = 0;
    for (char c = 'A'; c <= 'Z'; ++c)
        capitals += fm.horizontalAdvance(QLatin1Char(c));
    const qreal ch = qMax(fm.horizontalAdvance(QLatin1Char('0')), capitals / 26);
    // Rounded up once for the whole text, not for each character. With digits 6 pixels wide and
    // capitals adding up to 182, a character counts as 182 / 26 = 7, so 10 characters take 70 + 6
    // + 2 = 78.
    return int(std::ceil(chars * ch)) + 2 * kCellTextMargin + 2;
}

void SetCharColumns(QTableView *grid, ui::DataSetModel *model, const QFont &cellFont,
                    const QList<TCharColumn> &columns) {
    QList<ui::DataSetModel::Column> cols;
    for (const TCharColumn &c : columns)
        cols.append({c.field, c.title, TitleFittingWidth(grid, c.title, CharColumnWidth(cellFont, c.chars))});
    // The model gets the columns before the view is sized, because a view can only size sections
    // that exist. The width is kept in the model's column as well as given to the view, and
    // position i must mean the same column in both.
    model->setColumns(cols);
    for (int i = 0; i < cols.size(); ++i)
        grid->setColumnWidth(i, cols[i].width);
}

TfraInmGrid::TfraInmGrid(QWidget *owner, db::DataSet *list) : QFrame(owner) {
    setObjectName(QStringLiteral("fraInmGrid"));
    wwdbgrdInmates = new QTableView(this);
    wwdbgrdInmates->setObjectName(QStringLiteral("wwdbgrdInmates"));
    // Replacing the header comes before the other header settings, which would otherwise go to the
    // header that is thrown away.
    wwdbgrdInmates->setHorizontalHeader(new ui::WholeColumnsHeader(wwdbgrdInmates));
    // Model and delegate are children of the table and are deleted with it.
    m_model = new ui::DataSetModel(list, wwdbgrdInmates);
    m_delegate = new TInmGridDelegate(m_model, wwdbgrdInmates);
    SetMainColumns();
    ui::linkView(wwdbgrdInmates, m_model);
    wwdbgrdInmates->setItemDelegate(m_delegate);
    wwdbgrdInmates->setWordWrap(true);
    wwdbgrdInmates->setShowGrid(false);
    wwdbgrdInmates->verticalHeader()->hide();
    wwdbgrdInmates->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    wwdbgrdInmates->horizontalHeader()->setSectionsMovable(false);
    wwdbgrdInmates->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab leaves the list: with whole rows selected its columns are no stops of their own.
    wwdbgrdInmates->setTabKeyNavigation(false);
    QFont title(QStringLiteral("Tahoma"));
    title.setPointSize(8);
    wwdbgrdInmates->horizontalHeader()->setFont(title);
    // Lets eventFilter see Enter before the table handles the key itself.
    wwdbgrdInmates->installEventFilter(this);
    connect(wwdbgrdInmates, &QTableView::doubleClicked, this, [this] { wwdbgrdInmatesDblClick(); });

    pmSort = new QMenu(this);
    pmSort->setObjectName(QStringLiteral("pmSort"));
    FGridSorter = new TKvxGridSorter(this, wwdbgrdInmates);
    // Left of the equals sign stands the field, right of it the list of fields to order by, so
    // rows with the same BookDate are told apart by BookTime, and equal names by BookNo.
    FGridSorter->AltSortDefs() << QStringLiteral("BookDate=BookDate, BookTime")
                               << QStringLiteral("FullName=FullName, BookNo");
    m_sortItems = new TKvxSortMenuItems(FGridSorter, pmSort);
    // Adds one entry to the popup menu and returns its action for the public members. Of the
    // orders below only Book Date asks for descending.
    const auto sortItem = [this](const char *name, const char *caption, const char *field, bool descending) {
        return m_sortItems->Add(name, QLatin1String(caption), QLatin1String(field), descending);
    };
    miSortByBookNo = sortItem("miSortByBookNo", "1) By Book No", "BookNo", false);
    miSortByMNINo = sortItem("miSortByMNINo", "2) By MNI No", "KORVID", false);
    miSortByName = sortItem("miSortByName", "3) By Full Name", "FullName", false);
    miSortBylastname = sortItem("miSortBylastname", "4) By Last name", "LName", false);
    miSortByFirstName = sortItem("miSortByFirstName", "5) By First Name", "FName", false);
    miSortByMiddleName = sortItem("miSortByMiddleName", "6) By Middle Name", "MName", false);
    miSortByBookDate = sortItem("miSortByBookDate", "7) By Book Date", "BookDate", true);
    miSortByBookTime = sortItem("miSortByBookTime", "8) By Book Time", "BookTime", false);
    miSortByDOB = sortItem("miSortByDOB", "9) By DOB", "DOB", false);
    miSortBySSN = sortItem("miSortBySSN", "A) By SSN", "SSN", false);
    miSortByCellNo = sortItem("miSortByCellNo", "B) By Cell No", "CellNo", false);
    miSortByOCA = sortItem("miSortByOCA", "C) By OCA", "OCA_ID", false);
    miSortByINS = sortItem("miSortByINS", "D) By INS Number", "INSNumber", false);
    pmSort->addSeparator();
    miSortCancelSort = pmSort->addAction(QStringLiteral("X) Cancel Sort")); // closes the menu, nothing else
    miSortCancelSort->setObjectName(QStringLiteral("miSortCancelSort"));
    pmSort->setDefaultAction(miSortCancelSort);
    FGridSorter->SetSortOrder(QStringLiteral("BookDate"), false);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(wwdbgrdInmates);
}

TfraInmGrid::~TfraInmGrid() = default;

// Reached by the mouse and, through eventFilter, by Enter. With no callback set it does nothing,
// and a failure inside the callback is reported here.
void TfraInmGrid::wwdbgrdInmatesDblClick() {
    try {
        if (OnOpenInmate) OnOpenInmate();
    } catch (const std::exception &e) {
        reportFailure(e, "TfraInmGrid.wwdbgrdInmatesDblClick");
    }
}

bool TfraInmGrid::eventFilter(QObject *watched, QEvent *event) {
    if (watched == wwdbgrdInmates && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            wwdbgrdInmatesDblClick();
            // True swallows the key, so the table does not act on it too. Modifiers are not looked
            // at: Ctrl+Enter opens the booking as well.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Replaces the whole set, so release columns added or removed earlier are forgotten. The set
// already holds InmateReleaseTime. The numbers are characters, not pixels, and sizes change only
// through applyColumns.
void TfraInmGrid::SetMainColumns() {
    m_columns = {{"LNAME", "Last Name", 27},
                 {"FNAME", "First Name", 20},
                 {"MNAME", "Middle Name", 15},
                 {"TITLE", "Title", 5},
                 {"typeofinmate", "Type", 5},
                 {"CLASSCODE", "Class", 8},
                 {"HOLD", "Hold?", 6},
                 {"CHECKEDIN", "Checked In?", 10},
                 {"imgflag", "MugShot ?", 10},
                 {"SUICIDEW", "Suicidal?", 10},
                 {"ESCAPERISK", "Escape Risk?", 12},
                 {"custodylevel", "Custody Level", 13},
                 {"ScreeningDue", "Med Screen Due?", 18},
                 {"WORKRELEASE", "Work Release?", 18},
                 {"TRUSTY", "Trusty?", 18},
                 {"TRUSTYSTATUS", "Trusty Status", 14},
                 {"BOOKDATE", "Book Date", 15},
                 {"BOOKTIME", "Book Time", 14},
                 {"CELLNO", "Cell No", 22},
                 {"SSN", "SSN", 14},
                 {"DOB", "DOB", 13},
                 {"BOOKNO", "Book No", 20},
                 {"KORVID", "MNI No", 20},
                 {"OCA_ID", "OCA", 18},
                 {"InmateReleaseTime", "Release Date/Time", 25},
                 {"INSNUMBER", "ICE Number", 15}};
    applyColumns();
}

void TfraInmGrid::applyColumns() {
    // The colour rules draw most rows bold: the widths are measured in that font.
    QFont cells = wwdbgrdInmates->font();
    cells.setBold(true);
    // Boxes and the mug-shot picture need no more than their titles: more columns show at once.
    QList<TCharColumn> columns = m_columns;
    // Only the local copy is narrowed; m_columns keeps its figures. TRUSTY goes from 18 characters
    // to 2 here and is then widened again as far as its title needs.
    for (TCharColumn &c : columns)
        if (isCheckColumn(c.field) || ui::sameField(c.field, "imgflag")) c.chars = 2;
    SetCharColumns(wwdbgrdInmates, m_model, cells, columns);
}

// Takes out the release fields of both kinds, the combined one and the separate date and time.
// Call it before one of the Show methods: they append without looking for a column that is already
// there, and it would appear twice.
void TfraInmGrid::RemoveAllReleaseColumns() {
    m_columns.removeIf([](const TCharColumn &c) {
        return ui::sameField(c.field, "RELDATE") || ui::sameField(c.field, "RELTIME") ||
               ui::sameField(c.field, "InmateReleaseTime");
    });
    applyColumns();
}

void TfraInmGrid::ShowInmateReleaseTimeColumn() {
    // Appended at the far right and 20 characters wide, where the main set has it before the ICE
    // number with 25.
    m_columns.append({QStringLiteral("InmateReleaseTime"), QStringLiteral("Release Date/Time"), 20});
    applyColumns();
}

void TfraInmGrid::ShowReleaseDateAndReleaseTimeColumns() {
    m_columns.append({QStringLiteral("RELDATE"), QStringLiteral("Release Date"), 20});
    m_columns.append({QStringLiteral("RELTIME"), QStringLiteral("Release Time"), 20});
    applyColumns();
}

void TfraInmGrid::SetInmatesGridOptions(const QString &sWhat, bool sOn) {
    try {
        // A table view has one switch for both kinds of lines.
        Q_UNUSED(sWhat);
        // Whatever sWhat says, the last call decides for rows and columns together: switching
        // "COLUMNS" on and then the rows off leaves no lines at all.
        wwdbgrdInmates->setShowGrid(sOn);
    } catch (const std::exception &e) {
        reportFailure(e, "TfraInmGrid.SetInmatesGridOptions");
    }
}
