/*
 * Turns a report and the rows of its pipelines into a Document by running the same layout twice.
 * The first pass keeps no drawn items; it learns how many pages each set has and what value each
 * variable ended on. The second repeats the steps with those results at hand, so a header can show
 * a total that is only reached further down. Within a pass runReport walks rows and groups,
 * printBandAt turns a band into items and moves the position down, and newPage closes one page and
 * opens the next. Both passes must break pages alike, or the counts would not fit.
 */
#include "Engine.h"
#include "Barcode.h"
#include "Fonts.h"
#include "Report.h"
#include "Rtf.h"
#include "UnknownFieldError.h"
#include "platform/db/Formats.h"
#include "platform/db/Money.h"
#include "platform/os/Memory.h"
#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QTextDocument>
#include <algorithm>
#include <map>

namespace report {

namespace {

QPaintDevice *referenceDevice() {
    static QImage image = [] {
        QImage i(8, 8, QImage::Format_RGB32);
        const int dpm = qRound(kReferenceDpi / 0.0254);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return &image;
}

// 1200 reference pixels are one inch: toMm(600) is 12.7 and toRefPx(50.8) is 2400.
double toMm(double refPx) { return refPx * 25.4 / kReferenceDpi; }
double toRefPx(double mm) { return mm * kReferenceDpi / 25.4; }

// Thrown by newPage to leave all nested runReport calls at once; run catches it and keeps the
// pages finished so far.
struct StopGeneration {};

// The key of the measured heights. Whatever else comes to affect a height has to join both the
// comparison and the hash.
struct TextMeasure {
    QFont font;
    double width;
    int flags;
    QString text;
    bool operator==(const TextMeasure &o) const {
        return width == o.width && flags == o.flags && text == o.text && font == o.font;
    }
};
size_t qHash(const TextMeasure &m, size_t seed = 0) {
    return qHashMulti(seed, m.font, m.width, m.flags, m.text);
}

// A missing value gives empty text, and "currency" is tried before the type is looked at. Other
// formats apply to dates and numbers only; a Money value prints as currency whatever its format.
QString variantText(const QVariant &v, const QString &format) {
    if (!v.isValid() || v.isNull()) return {};
    if (format.compare(QLatin1String("currency"), Qt::CaseInsensitive) == 0)
        return db::Money::fromVariant(v).toCurrencyText();
    if (!format.isEmpty()) {
        switch (v.metaType().id()) {
        case QMetaType::QDateTime: return db::formatDateTime(format, v.toDateTime());
        case QMetaType::QDate: return db::formatDateTime(format, v.toDate().startOfDay());
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double: return db::formatFloat(format, v.toDouble());
        default: break;
        }
    }
    if (v.metaType() == QMetaType::fromType<db::Money>()) return v.value<db::Money>().toCurrencyText();
    return v.toString();
}

// Texts are judged here because QVariant takes nearly any non-empty text for true, so "N" would
// come out ticked. " y " is true after trimming and upper-casing.
bool variantTrue(const QVariant &v) {
    if (!v.isValid() || v.isNull()) return false;
    if (v.metaType().id() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toUpper();
        return t == QLatin1String("1") || t == QLatin1String("TRUE") || t == QLatin1String("T") || t == QLatin1String("Y");
    }
    return v.toBool();
}

// First-pass results that the second pass prints.
struct Lookahead {
    // Indexed by set: pages numbered 1, 2, 3 and then 1, 2 after a reset give {3, 2}.
    std::vector<int> pagesInSet;
    // The value each variable ended on, by variable and by how often it had been reset before.
    // Both passes work on the same Report, so the pointers match.
    std::map<std::pair<const Variable *, int>, QVariant> finals;
};

// One pass over the report, good for a single run, as run gives its document away. A null `first`
// marks the first pass; the options and `first` are not copied and have to outlive the object.
class Generator {
public:
    Generator(Report &root, const GenerateOptions &options, const Lookahead *first)
        : m_root(root), m_options(options), m_first(first) {}

    Document run() {
        m_doc.title = m_root.title;
        collectVariables(m_root);
        // The variables belong to the report and still hold what the previous pass left; without
        // this the second pass would count on from there.
        for (Variable *v : m_vars) v->value = v->initial;
        try {
            // The first page's header shows the first row, as every later page's shows the row it
            // starts with.
            if (Pipeline *p = m_root.pipeline) {
                const std::vector<int> rows = p->rows();
                if (!rows.empty()) p->setRow(rows.front());
            }
            newPage();
            runReport(m_root, 0);
            finishPage();
        } catch (const StopGeneration &) {
            if (m_stoppedEarly) m_doc.partial = true;
            else m_doc.truncated = true;
        } catch (const UnknownFieldError &e) {
            const QString report = m_root.title.isEmpty() ? m_root.name : m_root.title;
            if (report.isEmpty()) throw;
            throw UnknownFieldError(
                QStringLiteral("The report \"%1\" cannot be printed. %2").arg(report, e.message()));
        }
        // resetVariable records a value when its instance closes; the instances still open at the
        // end are recorded here.
        for (Variable *v : m_vars) m_look.finals[{v, m_instance[v]}] = v->value;
        m_look.pagesInSet.assign(size_t(m_setIndex + 1), 0);
        for (size_t p = 0; p < m_doc.pages.size(); ++p)
            m_look.pagesInSet[size_t(m_pageSets[p])] =
                std::max(m_look.pagesInSet[size_t(m_pageSets[p])], m_doc.pages[p].number);
        return std::move(m_doc);
    }
    Lookahead lookahead() const { return m_look; }

private:
    // What is put back to print a group again from its header: the generator's own state and the
    // variables, not what handlers keep elsewhere.
    struct Snapshot {
        bool active = false;
        size_t pages = 0, items = 0, row = 0;
        double y = 0;
        int pageNo = 0, setIndex = 0, column = 0;
        double columnTop = -1, columnMaxY = 0;
        std::vector<QVariant> values;
        std::map<const Variable *, int> instance;
        bool atTop = false;
    };

    // Takes in the variables of subreports too, at any depth. snapshot and restore pair values
    // with m_vars by index, so the list must not change during a pass.
    void collectVariables(Report &r) {
        for (const auto &v : r.variables()) m_vars.push_back(v.get());
        auto scan = [&](Band &b) {
            for (const auto &e : b.elements)
                if (e->subReport) collectVariables(*e->subReport);
        };
        for (Band *b : {&r.titleBand, &r.pageHeader, &r.detail, &r.summary, &r.pageFooter}) scan(*b);
        for (const auto &g : r.groups()) {
            scan(g->header);
            scan(g->footer);
        }
    }

    Page &page() { return m_doc.pages.back(); }
    // On a page 279 mm high with a bottom margin of 10 and a visible footer of 8, the body ends at
    // 261.
    double bodyBottom() const {
        const double footer = m_root.pageFooter.visible ? m_root.pageFooter.height : 0;
        return m_root.page.height - m_root.page.marginBottom - footer;
    }
    // The 0.001 mm takes up rounding. The column counts too: the top of a second column is not the
    // top of a page.
    bool atTop() const { return m_y <= m_bodyTop + 0.001 && m_column == 0; }

    // The value is filed under the current instance before the number goes up, so the second pass
    // finds a group's total by the same number while that group prints.
    void resetVariable(Variable *v) {
        m_look.finals[{v, m_instance[v]}] = v->value;
        ++m_instance[v];
        v->value = v->initial;
    }

    // Draws what lies at fixed places: the footer above the bottom margin, then the style bands,
    // each from the top margin. Page breaks are off for them, since a break here would call this
    // method again.
    void finishPage() {
        if (m_doc.pages.empty()) return;
        Band &f = m_root.pageFooter;
        const double keepY = m_y;
        if (f.printOnFirstPage || m_doc.pages.size() > 1) {
            m_y = m_root.page.height - m_root.page.marginBottom - f.height;
            printBandAt(f, 0, false);
        }
        const int index = int(m_doc.pages.size());
        for (const auto &b : m_root.pageStyleBands()) {
            if (b->onPage != 0 && b->onPage != index) continue;
            const size_t content = page().items.size();
            m_y = m_root.page.marginTop;
            printBandAt(*b, 0, false);
            if (m_first && b->visible) redactBeneath(*b, content);
        }
        m_y = keepY;
    }

    // Leaves out the page's first `content` items that a redacting element of the band covers;
    // the layout's lines and shapes stay.
    void redactBeneath(const Band &b, size_t content) {
        std::vector<QRectF> masks;
        for (const auto &e : b.elements)
            if (e->visible && e->redacts && !e->rect.isEmpty())
                masks.push_back(e->rect.translated(m_root.page.marginLeft, m_root.page.marginTop));
        if (masks.empty()) return;
        std::vector<DrawItem> &items = page().items;
        // An overlap in part is enough: the item is dropped whole, not clipped.
        const auto covered = [&masks](const DrawItem &item) {
            if (item.kind == DrawItem::Kind::Line || item.kind == DrawItem::Kind::Shape) return false;
            return std::any_of(masks.begin(), masks.end(),
                               [&item](const QRectF &m) { return m.intersects(item.rect); });
        };
        // With 10 content items of which 2 are covered, places 8 and 9 are erased and the band's
        // own items, from 10 on, move up.
        items.erase(std::remove_if(items.begin(), items.begin() + std::ptrdiff_t(content), covered),
                    items.begin() + std::ptrdiff_t(content));
    }

    // Finishes the open page before the limits are checked, so a document cut short still ends
    // with a complete page. With a limit of 500, the request for page 501 is the one that throws.
    void newPage() {
        if (!m_doc.pages.empty()) finishPage();
        if (m_root.pageLimit > 0 && int(m_doc.pages.size()) >= m_root.pageLimit) throw StopGeneration{};
        // Only the second pass stops here: the first has to go on, or page counts and totals would
        // cover just these pages.
        if (m_first && m_options.firstPages > 0 && int(m_doc.pages.size()) >= m_options.firstPages) {
            m_stoppedEarly = true;
            throw StopGeneration{};
        }
        if (m_resetPageNumber) {
            m_resetPageNumber = false;
            if (!m_doc.pages.empty()) ++m_setIndex;
            m_pageNo = 0;
        }
        ++m_pageNo;
        Page p;
        // Pages of one report hold about as many items as the one before.
        if (m_first && !m_doc.pages.empty()) p.items.reserve(m_doc.pages.back().items.size() + 16);
        p.size = QSizeF(m_root.page.width, m_root.page.height);
        p.number = m_pageNo;
        m_doc.pages.push_back(std::move(p));
        m_pageSets.push_back(m_setIndex);
        m_y = m_root.page.marginTop;
        m_column = 0;
        m_columnTop = -1;
        m_columnMaxY = m_y;
        // Between the old page's footer and the new page's header: the footer still shows the
        // page's total, the header already the fresh value.
        for (Variable *v : m_vars)
            if (v->reset == Variable::Reset::Page) resetVariable(v);
        Band &h = m_root.pageHeader;
        if (h.printOnFirstPage || m_doc.pages.size() > 1) printBandAt(h, 0, false);
        m_bodyTop = m_y;
    }

    // Makes room for a band of height h: the next detail column, or a new page.
    void ensureSpace(double h, bool detailColumns) {
        // With the body ending at 261, a band of 10 at 250 stays and one of 15 moves on. The check
        // for the top keeps a band taller than a page from asking for new pages forever.
        if (m_y + h <= bodyBottom() + 0.001 || atTop()) return;
        if (detailColumns && m_column + 1 < m_root.columns) {
            m_columnMaxY = std::max(m_columnMaxY, m_y);
            ++m_column;
            m_y = m_columnTop;
            if (m_y + h <= bodyBottom() + 0.001) return;
        }
        newPage();
    }

    // The count is that of the current set and known only in the second pass; the first works with
    // 0.
    QString pageSetText() const {
        const int count = m_first && size_t(m_setIndex) < m_first->pagesInSet.size()
                              ? m_first->pagesInSet[size_t(m_setIndex)]
                              : 0;
        return m_root.pageSetFormat.arg(m_pageNo).arg(count);
    }

    QString systemText(SystemValue s) const {
        const db::DisplayFormats &df = db::displayFormats();
        switch (s) {
        case SystemValue::PageNo: return QString::number(m_pageNo);
        case SystemValue::PageCount:
            return QString::number(m_first && size_t(m_setIndex) < m_first->pagesInSet.size()
                                       ? m_first->pagesInSet[size_t(m_setIndex)]
                                       : 0);
        case SystemValue::PageSetDesc: return pageSetText();
        case SystemValue::PrintDate: return db::formatDateTime(df.shortDateFormat, m_options.printedAt);
        case SystemValue::PrintTime: return db::formatDateTime(df.shortTimeFormat, m_options.printedAt);
        case SystemValue::PrintDateTime:
            return db::formatDateTime(df.shortDateFormat + ' ' + df.shortTimeFormat, m_options.printedAt);
        }
        return {};
    }

    QVariant variableValue(const Element &e) const {
        if (!e.variable) return {};
        // In the second pass a look-ahead element takes the value its variable will end this
        // instance with, so a group header gets the total its footer reaches. A variable not yet
        // reset is at instance 0.
        if (e.lookAhead && m_first) {
            auto it = m_instance.find(e.variable);
            const int inst = it == m_instance.end() ? 0 : it->second;
            auto f = m_first->finals.find({e.variable, inst});
            if (f != m_first->finals.end()) return f->second;
        }
        return e.variable->value;
    }

    // A printout uses a handful of fonts, its elements taking turns at them: the last few mapped
    // are kept, newest first.
    const QFont &printFontOf(const QFont &layoutFont) {
        for (size_t i = 0; i < m_fonts.size(); ++i) {
            if (!(m_fonts[i].first == layoutFont)) continue;
            if (i > 0) std::swap(m_fonts[i], m_fonts[0]);
            return m_fonts[0].second;
        }
        // The returned reference points into m_fonts, so it has to be copied before the next call,
        // as prepare does.
        if (m_fonts.size() == 8) m_fonts.pop_back();
        m_fonts.insert(m_fonts.begin(), {layoutFont, printFont(layoutFont)});
        return m_fonts[0].second;
    }

    // The height of a text laid out in that width. A printout repeats its texts (every page of a
    // roster the same captions and many of the same values), so each is measured once.
    double textHeight(const QFont &font, double width, int flags, const QString &text) {
        const TextMeasure key{font, width, flags, text};
        if (const auto found = m_heights.constFind(key); found != m_heights.constEnd()) return *found;
        const QFontMetricsF fm(font, referenceDevice());
        // Only the width limits the text; the height of 1e7 is merely out of reach. Width and
        // result are in reference pixels.
        const double height = fm.boundingRect(QRectF(0, 0, width, 1e7), flags, text).height();
        m_heights.insert(key, height);
        return height;
    }

    // The item an element prints (its rect relative to the band); false when it prints nothing.
    bool prepare(Element &e, Pipeline *bandPipeline, DrawItem &item) {
        Pipeline *p = e.pipeline ? e.pipeline : bandPipeline;
        if (p && p != bandPipeline) p->syncForLookup();
        item.element = e.name;
        item.rect = e.rect;
        QString text;
        QVariant v;
        if (!e.field.isEmpty() && p) v = p->value(e.field);
        switch (e.kind) {
        case ElementKind::Label: text = e.text; break;
        case ElementKind::Field:
        case ElementKind::Memo:
            if (e.displayFormat.isEmpty() && p && !e.field.isEmpty()) text = p->text(e.field);
            else text = variantText(v, e.displayFormat);
            if (e.kind == ElementKind::Memo) text = text.trimmed();
            break;
        case ElementKind::RichText: text = e.field.isEmpty() ? e.text : v.toString(); break;
        case ElementKind::Variable: {
            const QVariant val = variableValue(e);
            text = e.variable && e.variable->format ? e.variable->format(val) : variantText(val, e.displayFormat);
            break;
        }
        case ElementKind::System: text = systemText(e.system); break;
        case ElementKind::Barcode: text = e.field.isEmpty() ? e.text : variantText(v, {}).trimmed(); break;
        default: break;
        }
        if (e.onGetText) e.onGetText(e, text);
        // The change stays on the element: once hidden, it is skipped in printBandAt before this
        // handler is asked, until something like the band's beforePrint shows it again.
        if (!e.visible) return false; // a handler may hide it
        // What a handler changed (font, colour, alignment) prints as well.
        item.font = printFontOf(e.font);
        item.color = e.color;
        if (!e.transparent) item.background = e.background;
        item.flags = int(e.alignment);
        const bool wrap = e.wordWrap || e.kind == ElementKind::Memo;
        switch (e.kind) {
        case ElementKind::Label:
        case ElementKind::Field:
        case ElementKind::Memo:
        case ElementKind::Variable:
        case ElementKind::System:
            item.kind = DrawItem::Kind::Text;
            item.text = text;
            if (wrap) item.flags |= Qt::TextWordWrap;
            if (e.stretch) {
                const double height = textHeight(item.font, toRefPx(e.rect.width()),
                                                 int(e.alignment) | (wrap ? Qt::TextWordWrap : 0), text);
                // A stretched box grows but never shrinks: a text 600 reference pixels high is
                // 12.7 mm, so a box of 5 mm becomes 12.9.
                item.rect.setHeight(std::max(e.rect.height(), toMm(height) + 0.2));
            }
            return true;
        case ElementKind::RichText: {
            item.kind = DrawItem::Kind::RichText;
            auto doc = std::shared_ptr<QTextDocument>(rtfToDocument(text, item.font).release());
            // The layout has to measure on the reference device, since the width below is given in
            // its pixels and the height is converted back from them.
            doc->documentLayout()->setPaintDevice(referenceDevice());
            doc->setDefaultFont(item.font);
            doc->setTextWidth(toRefPx(e.rect.width()));
            item.text = doc->toPlainText();
            if (e.stretch) item.rect.setHeight(std::max(e.rect.height(), toMm(doc->size().height())));
            item.rich = std::move(doc);
            return true;
        }
        case ElementKind::CheckBox:
            item.kind = DrawItem::Kind::CheckBox;
            item.checked = e.field.isEmpty() ? e.checked : variantTrue(v);
            item.text = item.checked ? QStringLiteral("[X]") : QStringLiteral("[ ]");
            return true;
        case ElementKind::Image: {
            item.kind = DrawItem::Kind::Image;
            const QByteArray bytes = e.field.isEmpty() ? e.imageData : v.toByteArray();
            if (bytes.isEmpty() || !item.image.loadFromData(bytes)) return false; // nothing to show
            if (e.keepAspect && item.image.width() > 0 && item.image.height() > 0) {
                QSizeF s(item.image.width(), item.image.height());
                s.scale(e.rect.size(), Qt::KeepAspectRatio);
                // A picture of 400 x 200 in a box of 30 x 30 mm becomes 30 x 15 and moves down by
                // 7.5 to sit in the middle.
                item.rect = QRectF(e.rect.left() + (e.rect.width() - s.width()) / 2,
                                   e.rect.top() + (e.rect.height() - s.height()) / 2, s.width(), s.height());
            }
            item.text = QStringLiteral("image %1x%2").arg(item.image.width()).arg(item.image.height());
            return true;
        }
        case ElementKind::Barcode:
            item.kind = DrawItem::Kind::Barcode;
            item.text = text;
            item.showText = e.showText;
            item.bars = code128Bars(text);
            return item.bars != nullptr;
        case ElementKind::Shape:
        case ElementKind::Line:
            item.kind = e.kind == ElementKind::Shape ? DrawItem::Kind::Shape : DrawItem::Kind::Line;
            item.shape = int(e.shape);
            item.penWidth = e.penWidth;
            item.brushColor = e.brushColor;
            item.brushStyle = e.brushStyle;
            return true;
        case ElementKind::SubReport: return false;
        }
        return false;
    }

    // Prints a band at the current position; `pageBreaks` lets it move to the next column or page.
    void printBandAt(Band &b, double x0, bool pageBreaks, Pipeline *pipeline = nullptr, bool detail = false) {
        // The handler comes first because it may show or hide the band or change its elements. A
        // hidden band ends here without its afterPrint.
        if (b.beforePrint) b.beforePrint(b);
        if (!b.visible) return;
        // Items are prepared before a place is chosen, as stretched ones decide the height: a band
        // of 6 with an element from 1 to 13.9 needs 13.9.
        std::vector<DrawItem> items;
        items.reserve(b.elements.size());
        double height = b.height;
        std::vector<std::pair<Report *, double>> subs;
        for (const auto &e : b.elements) {
            if (!e->visible) continue;
            if (e->kind == ElementKind::SubReport) {
                if (e->subReport) subs.emplace_back(e->subReport, e->rect.left());
                continue;
            }
            DrawItem item;
            if (!prepare(*e, pipeline, item)) continue;
            height = std::max(height, item.rect.bottom());
            items.push_back(std::move(item));
        }
        // A band with nothing to print takes no room: it never starts a page of its own.
        if (height <= 0 && items.empty() && subs.empty()) {
            if (b.afterPrint) b.afterPrint(b);
            return;
        }
        const bool columns = detail && m_root.columns > 1;
        if (!columns && m_column > 0) {
            // A band across the page after columns continues below the longest column.
            m_y = std::max(m_columnMaxY, m_y);
            m_column = 0;
            m_columnTop = -1;
        }
        // Has to come before the origin is worked out, because it can change both position and
        // column.
        if (pageBreaks) ensureSpace(height, columns);
        if (columns && m_columnTop < 0) m_columnTop = m_y;
        // Two columns on a printable width of 190 are 95 wide each unless the report gives a
        // width. Listed column positions count from the paper's edge, so the left margin is not
        // added to them.
        const double colWidth =
            m_root.columnWidth > 0 ? m_root.columnWidth : m_root.page.printableWidth() / std::max(1, m_root.columns);
        const bool placed = columns && size_t(m_column) < m_root.columnPositions.size();
        const QPointF origin(placed ? m_root.columnPositions[size_t(m_column)] + x0
                                    : m_root.page.marginLeft + x0 + (columns ? m_column * colWidth : 0),
                             m_y);
        // The first pass only counts pages and totals: its items are never drawn.
        if (m_first)
            for (DrawItem &item : items) {
                item.band = b.name;
                item.rect.translate(origin);
                page().items.push_back(std::move(item));
            }
        // Moves on in both passes, whether items are kept or not, so that their pages break at the
        // same places.
        m_y += height;
        if (columns) m_columnMaxY = std::max(m_columnMaxY, m_y);
        if (b.afterPrint) b.afterPrint(b);
        // Each subreport starts where the one before ended, so two side by side in the design
        // print one below the other.
        for (const auto &[sub, x] : subs) runReport(*sub, x0 + x);
    }

    // With neither a key function nor a field the key is an invalid value that equals itself, so
    // the group breaks only with an outer one or at the ends of the data.
    QVariant groupKey(const Group &g) const {
        if (g.key) return g.key();
        return g.pipeline && !g.field.isEmpty() ? g.pipeline->value(g.field) : QVariant();
    }

    // Called with a group when its header is due and with null for each row. A per-record variable
    // is reset first, so that onCalc starts from its initial value.
    void calcVariables(Report &r, const Group *calcGroup) {
        for (const auto &v : r.variables()) {
            if (v->calcGroup != calcGroup) continue;
            if (v->reset == Variable::Reset::Record) resetVariable(v.get());
            if (v->onCalc) v->onCalc(*v);
        }
    }

    Snapshot snapshot(size_t row) const {
        Snapshot s;
        s.active = true;
        s.pages = m_doc.pages.size();
        s.items = m_doc.pages.back().items.size();
        s.row = row;
        s.y = m_y;
        s.pageNo = m_pageNo;
        s.setIndex = m_setIndex;
        s.column = m_column;
        s.columnTop = m_columnTop;
        s.columnMaxY = m_columnMaxY;
        for (Variable *v : m_vars) s.values.push_back(v->value);
        s.instance = m_instance;
        s.atTop = atTop();
        return s;
    }

    // Has to be followed by newPage: the top of the body is not in the snapshot, and the page that
    // is now the last needs its footer printed again.
    void restore(const Snapshot &s) {
        m_doc.pages.resize(s.pages);
        m_pageSets.resize(s.pages);
        m_doc.pages.back().items.resize(s.items);
        m_y = s.y;
        m_pageNo = s.pageNo;
        m_setIndex = s.setIndex;
        m_column = s.column;
        m_columnTop = s.columnTop;
        m_columnMaxY = s.columnMaxY;
        for (size_t i = 0; i < m_vars.size(); ++i) m_vars[i]->value = s.values[i];
        m_instance = s.instance;
    }

    void runReport(Report &r, double x0) {
        Pipeline *p = r.pipeline;
        // A report without a pipeline gets one row of -1, so its detail prints once; a pipeline
        // without rows leaves just title and summary.
        const std::vector<int> rows = p ? p->rows() : std::vector<int>{-1};
        if (p) ++p->iterating;
        if (p && !rows.empty()) p->setRow(rows.front()); // the title shows the first row
        struct Done {
            Pipeline *p;
            ~Done() {
                if (p) --p->iterating;
            }
        } done{p};
        printBandAt(r.titleBand, x0, true, p);
        const auto &groups = r.groups();
        const size_t n = groups.size();
        std::vector<Snapshot> keep(n);
        std::vector<bool> retried(n, false);
        int forcedLevel = -1;
        std::vector<QVariant> prevKeys(n);
        for (size_t i = 0;;) {
            // One round more than there are rows: the last prints the closing footers and leaves
            // the loop.
            const bool end = i >= rows.size();
            if (!end && p) p->setRow(rows[i]);
            std::vector<QVariant> keys(n);
            if (!end)
                for (size_t g = 0; g < n; ++g) keys[g] = groupKey(*groups[g]);
            size_t level = n;
            bool footers = i > 0;
            if (forcedLevel >= 0) {
                level = size_t(forcedLevel);
                forcedLevel = -1;
                footers = false;
            } else if (i == 0 || end) {
                level = 0;
            } else {
                // The outermost changed group takes the inner ones with it: of three groups, a
                // change in the second gives level 1, and groups 1 and 2 close and open. Level n
                // means no break.
                for (size_t g = 0; g < n; ++g)
                    if (!(keys[g] == prevKeys[g])) {
                        level = g;
                        break;
                    }
            }
            bool rolledBack = false;
            if (footers && level < n) {
                // Footers belong to the row before the break, so the pipeline steps back for them
                // and forward again below.
                if (p) p->setRow(rows[i - 1]);
                for (size_t g = n; g-- > level;) {
                    Group &grp = *groups[g];
                    printBandAt(grp.footer, x0, true, p);
                    for (Variable *v : m_vars)
                        if (v->reset == Variable::Reset::Group && v->resetGroup == &grp) resetVariable(v);
                    Snapshot &s = keep[g];
                    if (s.active && !retried[g] && m_doc.pages.size() > s.pages && !s.atTop) {
                        // The group was split over pages: print it again from the top of a new page.
                        const size_t row = s.row;
                        restore(s);
                        s.active = false;
                        // Allows one retry: a group longer than a page is split again on its
                        // second printing and left so. The mark is cleared once that printing has
                        // closed.
                        retried[g] = true;
                        newPage();
                        i = row;
                        forcedLevel = int(g);
                        rolledBack = true;
                        break;
                    }
                    s.active = false;
                    retried[g] = false;
                }
                if (!rolledBack && !end && p) p->setRow(rows[i]);
            }
            if (rolledBack) continue;
            if (end) break;
            for (size_t g = level; g < n; ++g) {
                Group &grp = *groups[g];
                if (grp.resetPageNumber && i > 0) m_resetPageNumber = true;
                // The first group goes on under the title; each later one starts a page.
                if (((grp.newPage && i > 0) || m_resetPageNumber) && !atTop()) newPage();
                if (m_resetPageNumber) {
                    // Already at the top of a page: it becomes page 1 of the next set.
                    m_resetPageNumber = false;
                    ++m_setIndex;
                    m_pageNo = 1;
                    page().number = 1;
                    m_pageSets.back() = m_setIndex;
                }
                // Taken before onBreak and the calculations, so that a second printing counts from
                // the same values.
                if (grp.keepTogether && !retried[g]) keep[g] = snapshot(i);
                if (grp.onBreak) grp.onBreak(grp);
                calcVariables(r, &grp);
                printBandAt(grp.header, x0, true, p);
            }
            prevKeys = keys;
            calcVariables(r, nullptr);
            for (int copy = 0; copy < std::max(1, r.detail.bandsPerRecord); ++copy) {
                if (i == 0 && copy == 0 && r.detail.printPosition > 0 && &r == &m_root) {
                    // Later columns start at the top of the page's content again.
                    if (r.columns > 1 && m_columnTop < 0) m_columnTop = m_y;
                    // Only ever moves the detail down: at 60, a print position of 80 gives 80 and
                    // one of 40 leaves 60.
                    m_y = std::max(m_y, r.detail.printPosition);
                }
                printBandAt(r.detail, x0, true, p, true);
            }
            ++i;
        }
        printBandAt(r.summary, x0, true, p);
    }

    Report &m_root;
    const GenerateOptions &m_options;
    const Lookahead *m_first;
    Document m_doc;
    Lookahead m_look;
    std::vector<Variable *> m_vars;
    std::map<const Variable *, int> m_instance;
    // The set of each page, side by side with m_doc.pages; the two have to grow and shrink
    // together.
    std::vector<int> m_pageSets;
    double m_y = 0, m_bodyTop = 0, m_columnTop = -1, m_columnMaxY = 0;
    int m_pageNo = 0, m_setIndex = 0, m_column = 0;
    bool m_resetPageNumber = false;
    bool m_stoppedEarly = false;
    std::vector<std::pair<QFont, QFont>> m_fonts; // layout font, print font
    QHash<TextMeasure, double> m_heights;
};

} // namespace

Document generate(Report &report, const GenerateOptions &options) {
    os::keepLargeBlocksForReuse();
    const std::vector<Pipeline *> pipelines = report.pipelines();
    // Set up before anything begins, so that the pipelines are ended even when a pass throws.
    struct Scope {
        const std::vector<Pipeline *> &p;
        explicit Scope(const std::vector<Pipeline *> &ps) : p(ps) {}
        ~Scope() {
            for (Pipeline *x : p) x->endGeneration();
        }
    } scope(pipelines);
    for (Pipeline *p : pipelines) p->beginGeneration();
    Lookahead first;
    {
        Generator pass1(report, options, nullptr);
        pass1.run();
        first = pass1.lookahead();
    }
    for (Pipeline *p : pipelines) {
        p->endGeneration();
        p->beginGeneration();
    }
    // Keeps a pointer to `first`, which therefore has to live until run returns.
    Generator pass2(report, options, &first);
    return pass2.run();
}

} // namespace report
