#pragma once
// Report layouts: bands of elements placed in millimetres, fed by pipelines over datasets.
//
//   report::Pipeline pp("Roster", &qry);
//   report::Report r;
//   r.pipeline = &pp;
//   auto *g = r.addGroup("Facility", &pp, "FACICODE");
//   g->newPage = true;
//   r.detail.height = 5;
//   r.detail.addField("txtName", {0, 0, 60, 5}, "LNAME");
//   report::Document doc = report::generate(r);   // two passes: page counts are known on page 1
//
// A module changes texts, visibility and positions in the get-text and before-print events;
// variables sum or count over the records and are reset per record, group, page or report.
#include <QColor>
#include <QHash>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace db {
class DataSet;
}

namespace report {

class Report;
class Pipeline;
struct Group;
struct Variable;

// Rows of one dataset for a report: all or the current one, or the rows of a detail dataset whose
// link fields match the master pipeline's current row (the detail dataset is read once).
class Pipeline {
public:
    enum class Range { AllRecords, CurrentRecord };
    Pipeline(const QString &userName, db::DataSet *dataSet) : name(userName), dataSet(dataSet) {}

    QString name;
    db::DataSet *dataSet;
    Range range = Range::AllRecords;
    // Without a dataset: rows 0 to rowCount - 1, whose texts the elements' get-text handlers give
    // by row() (the lines of a text).
    int rowCount = 0;
    // Detail of `master`: rows whose `detailFields` equal the master's `masterFields` (";"-separated).
    void setMaster(Pipeline *master, const QString &masterFields, const QString &detailFields);
    Pipeline *master() const { return m_master; }

    // Values of the row being printed (by field name, case-blind); the dataset's current row is
    // moved along, so event handlers may read the dataset itself as well.
    QVariant value(const QString &field) const;
    QString text(const QString &field) const; // the field's display text
    bool isNull(const QString &field) const;
    int row() const { return m_row; }

    // The rows to print now (depends on the master's row).
    std::vector<int> rows();
    void setRow(int row);
    // An element reads a pipeline the report does not iterate (a count per facility, the logo
    // row): its row follows the master, else stays on the dataset's current row.
    void syncForLookup();
    int iterating = 0; // depth of reports printing its rows now
    void beginGeneration();
    void endGeneration();

private:
    int fieldIndex(const QString &field) const;
    QString linkKey(const QStringList &fields, int row) const;
    Pipeline *m_master = nullptr;
    QStringList m_masterFields, m_detailFields;
    std::vector<std::pair<QString, std::vector<int>>> m_index; // sorted by key
    bool m_indexed = false;
    int m_row = -1;
    mutable QHash<QString, int> m_fieldCache; // by the name as the layout spells it
};

enum class ElementKind { Label, Field, Memo, RichText, CheckBox, Image, Barcode, Shape, Line, Variable, System, SubReport };
enum class SystemValue { PageNo, PageCount, PageSetDesc, PrintDate, PrintTime, PrintDateTime };
enum class ShapeKind { Rectangle, RoundRect, Ellipse };

struct Element {
    QString name;
    ElementKind kind = ElementKind::Label;
    QRectF rect; // millimetres, from the band's top-left corner
    QString text;    // a label's caption; the text a get-text handler starts from
    QString field;   // Field, Memo, RichText (RTF text), CheckBox, Image (blob), Barcode
    Pipeline *pipeline = nullptr; // null: the report's pipeline
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color = Qt::black;
    QColor background = Qt::white;
    bool transparent = true;
    bool visible = true;
    bool wordWrap = false; // memos and rich text always wrap
    bool stretch = false;  // grows downwards to its text; the band grows with it
    QString displayFormat; // dates/numbers: the data layer's format tokens; "currency" for money
    // Check box: checked by a Boolean field or by `checked` when no field is given.
    bool checked = false;
    // Image: kept in proportion and centred in its rectangle unless `keepAspect` is false.
    bool keepAspect = true;
    QByteArray imageData; // when no field is given
    // Bar code (Code 128) of the field's text or `text`; with or without readable text below.
    bool showText = true;
    // Shapes and lines: pen width in millimetres; lines run along the longer side of the rect.
    ShapeKind shape = ShapeKind::Rectangle;
    double penWidth = 0.25;
    QColor brushColor = Qt::transparent;
    Qt::BrushStyle brushStyle = Qt::NoBrush;
    Variable *variable = nullptr;
    bool lookAhead = false; // a variable's value at the end of its reset scope (first pass)
    SystemValue system = SystemValue::PageNo;
    Report *subReport = nullptr;
    // Covers what lies beneath: the page's content items under it are left out of the page, so
    // that no device (page text, PDF text, spreadsheet) carries what it hides.
    bool redacts = false;

    // Text event: the handler gets the text about to print and may change it.
    std::function<void(Element &, QString &)> onGetText;
};

enum class BandKind { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter, PageStyle };

struct Band {
    explicit Band(BandKind k, const QString &bandName = {}) : kind(k), name(bandName) {}
    BandKind kind;
    QString name; // as the text device lists it
    double height = 0;
    bool visible = true;
    bool printOnFirstPage = true; // page header / footer
    int onPage = 0;               // page style: the page of the document it prints on (1-based), 0 every page
    std::vector<std::unique_ptr<Element>> elements;
    std::function<void(Band &)> beforePrint;
    std::function<void(Band &)> afterPrint;
    // Detail band: printed this many times per record (labels: copies of one inmate's label).
    int bandsPerRecord = 1;
    // Detail band: the first one of the report starts this far from the page's top edge
    // (millimetres; 0: where the page's content starts), e.g. below the used labels of a sheet.
    // Later columns and pages start at the top as usual.
    double printPosition = 0;

    Element *add(ElementKind kind, const QString &name, const QRectF &rect);
    Element *addLabel(const QString &name, const QRectF &rect, const QString &caption);
    Element *addField(const QString &name, const QRectF &rect, const QString &field, Pipeline *pipeline = nullptr);
    Element *find(const QString &name) const;
};

struct Group {
    Group(const QString &n, Pipeline *p, const QString &f)
        : name(n), pipeline(p), field(f), header(BandKind::GroupHeader, QStringLiteral("GroupHeader:") + n),
          footer(BandKind::GroupFooter, QStringLiteral("GroupFooter:") + n) {}
    QString name;
    Pipeline *pipeline;
    QString field;                       // breaks when its value changes
    std::function<QVariant()> key;       // or when this changes (instead of the field)
    Band header, footer;
    bool newPage = false;                // each group starts on a new page
    bool resetPageNumber = false;        // page numbers start again with each group
    bool keepTogether = false;           // moved to a new page when it would be split
    std::function<void(Group &)> onBreak; // after a new group has started (before its header)
};

struct Variable {
    enum class Reset { Report, Group, Page, Record };
    QString name;
    Reset reset = Reset::Report;
    Group *resetGroup = nullptr; // Reset::Group: reset after that group's footer has printed
    Group *calcGroup = nullptr;  // calculated when this group starts; null: on every record
    QVariant value;
    QVariant initial;
    std::function<void(Variable &)> onCalc;
    // The text a Variable element shows (null: the value's plain text).
    std::function<QString(const QVariant &)> format;
};

struct PageSetup {
    double width = 215.9, height = 279.4; // millimetres (Letter)
    double marginLeft = 6.35, marginTop = 6.35, marginRight = 6.35, marginBottom = 6.35;
    void setLandscape(bool on);
    bool landscape() const { return width > height; }
    double printableWidth() const { return width - marginLeft - marginRight; }
};

class Report {
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    QString name;
    QString title;
    PageSetup page;
    Pipeline *pipeline = nullptr; // null: prints its bands once
    Band titleBand{BandKind::Title, QStringLiteral("Title")};
    Band pageHeader{BandKind::PageHeader, QStringLiteral("Header")};
    Band detail{BandKind::Detail, QStringLiteral("Detail")};
    Band summary{BandKind::Summary, QStringLiteral("Summary")};
    Band pageFooter{BandKind::PageFooter, QStringLiteral("Footer")};
    int columns = 1;            // detail across
    double columnWidth = 0;     // millimetres; 0: printable width / columns
    // Left edges of the detail columns, in millimetres from the page's left edge (label sheets);
    // empty: side by side from the left margin, `columnWidth` apart.
    std::vector<double> columnPositions;
    int pageLimit = 0;          // 0: no limit
    QString pageSetFormat = QStringLiteral("Page %1 of %2");

    Group *addGroup(const QString &name, Pipeline *pipeline, const QString &field);
    Group *group(const QString &name) const;
    const std::vector<std::unique_ptr<Group>> &groups() const { return m_groups; }
    Variable *addVariable(const QString &name, Variable::Reset reset, Group *resetGroup = nullptr);
    const std::vector<std::unique_ptr<Variable>> &variables() const { return m_variables; }
    // A child report printed in the flow of the band that holds `element`, at its left edge.
    Report *addSubReport(Band &band, const QString &elementName, const QRectF &rect);
    std::vector<Pipeline *> pipelines() const; // of this report and its children
    // Bands drawn over a page once its content is laid out, from the page's printable top-left
    // corner.
    Band *addPageStyleBand(const QString &name, int onPage);
    void removePageStyleBand(Band *band);
    const std::vector<std::unique_ptr<Band>> &pageStyleBands() const { return m_pageStyles; }

private:
    std::vector<std::unique_ptr<Band>> m_pageStyles;
    std::vector<std::unique_ptr<Group>> m_groups;
    std::vector<std::unique_ptr<Variable>> m_variables;
    std::vector<std::unique_ptr<Report>> m_children;
};

} // namespace report
