/*
 * Supplies a report with its data rows and builds the tree of bands, groups and elements it is
 * laid out from. A pipeline stands on one row of a dataset: beginGeneration clears what it
 * remembers, rows lists the rows to print, setRow selects one, and value and text read from it
 * until endGeneration. A detail pipeline picks its rows by the current row of its master, so the
 * master must be placed first. The report owns its parts through unique pointers, so the plain
 * pointers handed out stay valid while more are added.
 */
#include "Report.h"
#include "UnknownFieldError.h"
#include "platform/db/DataSet.h"
#include <algorithm>

namespace report {

// --- Pipeline ---------------------------------------------------------------------------------

void Pipeline::setMaster(Pipeline *master, const QString &masterFields, const QString &detailFields) {
    // The two lists pair up by position: "Year;No" with "OrderYear;OrderNo" compares Year to
    // OrderYear and No to OrderNo. An index built for earlier fields is dropped.
    m_master = master;
    m_masterFields = masterFields.split(';', Qt::SkipEmptyParts);
    m_detailFields = detailFields.split(';', Qt::SkipEmptyParts);
    m_indexed = false;
}

// Looks a name up in the dataset once and remembers its index until the next beginGeneration. The
// dataset must be set; callers check that. An unknown name throws and is not remembered.
int Pipeline::fieldIndex(const QString &field) const {
    const auto it = m_fieldCache.constFind(field);
    if (it != m_fieldCache.constEnd()) return *it;
    const db::Field *f = dataSet->findField(field);
    if (!f)
        throw UnknownFieldError(
            QStringLiteral("The report data \"%1\" has no field \"%2\".").arg(name, field));
    m_fieldCache.insert(field, f->index());
    return f->index();
}

QVariant Pipeline::value(const QString &field) const {
    // Without a current row the answer is empty and the field name is not checked, so a wrong name
    // throws only once there is a row.
    if (m_row < 0 || !dataSet || !dataSet->isActive()) return {};
    return dataSet->valueAt(m_row, fieldIndex(field));
}

QString Pipeline::text(const QString &field) const {
    if (m_row < 0 || !dataSet || !dataSet->isActive()) return {};
    return dataSet->displayTextAt(m_row, fieldIndex(field));
}

bool Pipeline::isNull(const QString &field) const {
    const QVariant v = value(field);
    return !v.isValid() || v.isNull();
}

// Joins the link values of a row into one text, ignoring case and outer blanks: "ab " and a null
// give AB, 0x1f, 0x01, 0x1f. The separator keeps "A", "BC" apart from "AB", "C", and the mark
// keeps null apart from an empty text.
QString Pipeline::linkKey(const QStringList &fields, int row) const {
    QString key;
    for (const QString &f : fields) {
        const QVariant v = dataSet->valueAt(row, fieldIndex(f));
        key += (v.isNull() ? QStringLiteral("\x01") : v.toString().trimmed().toUpper()) + QChar(0x1f);
    }
    return key;
}

std::vector<int> Pipeline::rows() {
    std::vector<int> out;
    // A pipeline without data simply repeats: a rowCount of 3 gives rows 0, 1 and 2.
    if (!dataSet && !m_master && range == Range::AllRecords) {
        for (int i = 0; i < rowCount; ++i)
            out.push_back(i);
        return out;
    }
    if (!dataSet || !dataSet->isActive() || dataSet->isEmpty()) return out;
    // Comes before the master is looked at, so this range ignores any link. A negative record
    // number is taken as row 0.
    if (range == Range::CurrentRecord) {
        out.push_back(std::max(0, dataSet->recNo()));
        return out;
    }
    if (!m_master) {
        out.resize(size_t(dataSet->recordCount()));
        for (int i = 0; i < int(out.size()); ++i) out[size_t(i)] = i;
        return out;
    }
    // A master that stands on no row has no details.
    if (m_master->row() < 0) return out;
    if (!m_indexed) {
        // Read once per generation: each master row finds its detail rows without a query.
        std::vector<std::pair<QString, int>> keyed;
        keyed.reserve(size_t(dataSet->recordCount()));
        for (int r = 0; r < dataSet->recordCount(); ++r) keyed.emplace_back(linkKey(m_detailFields, r), r);
        // The sort is stable, so rows with equal keys keep the dataset's order.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        m_index.clear();
        // Gathers neighbours with equal keys: rows 0, 1, 2 with keys A, B, A become A with 0 and
        // 2, then B with 1.
        for (auto &[k, r] : keyed) {
            if (m_index.empty() || m_index.back().first != k) m_index.push_back({k, {}});
            m_index.back().second.push_back(r);
        }
        m_indexed = true;
    }
    // Must be built exactly as linkKey does it, or master and detail no longer meet; change both
    // together. With no link fields both keys are empty and every detail row matches.
    QString key;
    for (const QString &f : m_masterFields) {
        const QVariant v = m_master->value(f);
        key += (v.isNull() ? QStringLiteral("\x01") : v.toString().trimmed().toUpper()) + QChar(0x1f);
    }
    // The binary search relies on the order made by the sort above. No match leaves the list
    // empty.
    auto it = std::lower_bound(m_index.begin(), m_index.end(), key,
                               [](const auto &e, const QString &k) { return e.first < k; });
    if (it != m_index.end() && it->first == key) out = it->second;
    return out;
}

void Pipeline::setRow(int row) {
    m_row = row;
    // The dataset moves along only when it stands elsewhere; a negative row clears the current row
    // and leaves the dataset where it is.
    if (row >= 0 && dataSet && dataSet->isActive() && dataSet->recNo() != row) dataSet->setRecNo(row);
}

void Pipeline::syncForLookup() {
    // While a loop runs over this pipeline, the loop owns the current row and it must not be
    // changed here.
    if (iterating > 0 || !dataSet || !dataSet->isActive()) return;
    if (m_master) {
        // Takes the first detail row of the master's current row, so the master has to be
        // synchronised before its details.
        const std::vector<int> r = rows();
        m_row = r.empty() ? -1 : r.front();
    } else {
        m_row = dataSet->isEmpty() ? -1 : std::max(0, dataSet->recNo());
    }
}

// Forgets rows, index and field positions of an earlier run, as the dataset may have changed
// since. Each call needs its endGeneration, which enables the dataset's controls again.
void Pipeline::beginGeneration() {
    m_indexed = false;
    m_fieldCache.clear();
    m_row = -1;
    iterating = 0;
    if (dataSet) dataSet->disableControls();
}

void Pipeline::endGeneration() {
    if (dataSet) dataSet->enableControls();
    m_index.clear();
    m_indexed = false;
}

// --- Bands ------------------------------------------------------------------------------------

Element *Band::add(ElementKind kind, const QString &name, const QRectF &rect) {
    auto e = std::make_unique<Element>();
    e->kind = kind;
    e->name = name;
    e->rect = rect;
    e->font = QFont(QStringLiteral("Arial"), 8);
    elements.push_back(std::move(e));
    return elements.back().get();
}

Element *Band::addLabel(const QString &name, const QRectF &rect, const QString &caption) {
    Element *e = add(ElementKind::Label, name, rect);
    e->text = caption;
    return e;
}

Element *Band::addField(const QString &name, const QRectF &rect, const QString &field, Pipeline *pipeline) {
    Element *e = add(ElementKind::Field, name, rect);
    e->field = field;
    e->pipeline = pipeline;
    return e;
}

// Names are compared exactly, and the first of several equal ones is returned.
Element *Band::find(const QString &name) const {
    for (const auto &e : elements)
        if (e->name == name) return e.get();
    return nullptr;
}

void PageSetup::setLandscape(bool on) {
    // Swaps only when the orientation differs, so repeating the call does not turn the page back.
    if (on != landscape()) std::swap(width, height);
}

// --- Report -----------------------------------------------------------------------------------

Report::Report() = default;
Report::~Report() = default;

Group *Report::addGroup(const QString &groupName, Pipeline *p, const QString &field) {
    // Without a pipeline of its own the group takes the report's as it is now, so that has to be
    // set before.
    m_groups.push_back(std::make_unique<Group>(groupName, p ? p : pipeline, field));
    return m_groups.back().get();
}

Group *Report::group(const QString &groupName) const {
    for (const auto &g : m_groups)
        if (g->name == groupName) return g.get();
    return nullptr;
}

Variable *Report::addVariable(const QString &varName, Variable::Reset reset, Group *resetGroup) {
    auto v = std::make_unique<Variable>();
    v->name = varName;
    v->reset = reset;
    v->resetGroup = resetGroup;
    m_variables.push_back(std::move(v));
    return m_variables.back().get();
}

Band *Report::addPageStyleBand(const QString &bandName, int onPage) {
    m_pageStyles.push_back(std::make_unique<Band>(BandKind::PageStyle, bandName));
    m_pageStyles.back()->onPage = onPage;
    return m_pageStyles.back().get();
}

void Report::removePageStyleBand(Band *band) {
    // Destroys the band, so pointers to it and its elements are invalid afterwards. A band not in
    // the list changes nothing.
    std::erase_if(m_pageStyles, [band](const std::unique_ptr<Band> &b) { return b.get() == band; });
}

Report *Report::addSubReport(Band &band, const QString &elementName, const QRectF &rect) {
    // This report owns the child; the element placed in the band only points to it.
    m_children.push_back(std::make_unique<Report>());
    Report *child = m_children.back().get();
    child->name = elementName;
    child->page = page;
    Element *e = band.add(ElementKind::SubReport, elementName, rect);
    e->subReport = child;
    return child;
}

// Lists each pipeline once, in order of first appearance and without nulls, child reports
// included: a report on A with a field on B gives A, B.
std::vector<Pipeline *> Report::pipelines() const {
    std::vector<Pipeline *> out;
    auto addOne = [&](Pipeline *p) {
        if (p && std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    };
    addOne(pipeline);
    for (const auto &g : m_groups) addOne(g->pipeline);
    for (const Band *b : {&titleBand, &pageHeader, &detail, &summary, &pageFooter})
        for (const auto &e : b->elements) addOne(e->pipeline);
    for (const auto &g : m_groups)
        for (const Band *b : {&g->header, &g->footer})
            for (const auto &e : b->elements) addOne(e->pipeline);
    for (const auto &c : m_children)
        for (Pipeline *p : c->pipelines()) addOne(p);
    return out;
}

} // namespace report
