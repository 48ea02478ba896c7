/*
 * Turns a laid-out document into the bytes of a PDF in memory and saves them in one go, for
 * documents made only of text, rectangles, lines, check boxes and barcodes. A check over all items
 * comes first. Then each page is encoded to drawing operators, with texts laid out once, cached,
 * and turned into glyph numbers and positions. While pages are written, each font records which
 * glyphs it drew and what characters they stand for. The fonts are therefore written after the
 * last page, as subsets, and the cross-reference table last of all. Whenever something cannot be
 * drawn here, the result is "no answer" rather than an error, and no file has been touched.
 */
#include "PdfFile.h"
#include "Report.h"
#include "TextLines.h"
#include <QDateTime>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QRawFont>
#include <QSaveFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>
#include <zlib.h>

namespace report {

namespace {

// As the rest of the program's PDF: fast, and about a quarter larger than zlib's default.
constexpr int kDeflateLevel = 3;

// ---------------------------------------------------------------------------------------------
// Numbers and strings as PDF writes them.

void put(QByteArray &out, double v, int decimals = 2) {
    // Works on a scaled integer, so neither the locale nor an exponent can get into the output.
    // With two decimals 3.05 becomes n = 305, written as 3, then a point, then the digits 0 and 5.
    long long scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    long long n = std::llround(v * double(scale));
    // The sign is tested after rounding: -0.004 at two decimals rounds to 0 and is written as 0,
    // not as -0.
    if (n < 0) {
        out += '-';
        n = -n;
    }
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, n / scale).ptr;
    out.append(buf, int(end - buf));
    long long frac = n % scale;
    // Whole numbers get no decimal point.
    if (frac == 0) return;
    out += '.';
    // Stops as soon as the remainder is zero, so trailing zeros are dropped: 12.50 is written as
    // 12.5. Leading zeros of the fraction are kept, since each digit position is visited in turn.
    for (long long digit = scale / 10; digit > 0 && frac > 0; digit /= 10) {
        out += char('0' + frac / digit);
        frac %= digit;
    }
}

void putInt(QByteArray &out, long long v) {
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out.append(buf, int(end - buf));
}

// Numbers separated by blanks.
void putAll(QByteArray &out, std::initializer_list<double> values, int decimals = 2) {
    bool first = true;
    for (const double v : values) {
        if (!first) out += ' ';
        put(out, v, decimals);
        first = false;
    }
}

// Only the low 16 bits are written, high digit first. That is enough for a glyph number or one
// UTF-16 unit; a character outside the basic plane takes two calls, one for each surrogate.
void putHex4(QByteArray &out, unsigned v) {
    static const char digits[] = "0123456789ABCDEF";
    const char h[4] = {digits[(v >> 12) & 15], digits[(v >> 8) & 15], digits[(v >> 4) & 15], digits[v & 15]};
    out.append(h, 4);
}

// A text string of the document information: UTF-16 with its byte order mark, in hex.
QByteArray textString(const QString &s) {
    QByteArray out("<FEFF");
    for (const QChar c : s)
        putHex4(out, c.unicode());
    out += '>';
    return out;
}

// The zlib-wrapped form that the FlateDecode filter expects. An empty result means that
// compression failed, which stream() recognises because even empty input compresses to a few
// bytes.
QByteArray deflated(const QByteArray &data) {
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(int(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                  reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()),
                  kDeflateLevel) != Z_OK)
        return {}; // short of memory: the stream is stored as it is
    // compressBound gave the worst case; compress2 has put the real length in size.
    out.truncate(int(size));
    return out;
}

// ---------------------------------------------------------------------------------------------
// TrueType fonts: what the PDF needs of a font file, read once per face for the whole process.

quint16 u16(const QByteArray &b, int at) {
    // Font files are big-endian. Reading outside the table gives 0 instead of failing, so the
    // parsers below can follow offsets found in the file without a check at each step.
    if (at < 0 || at + 2 > b.size()) return 0;
    return quint16((quint8(b[at]) << 8) | quint8(b[at + 1]));
}
qint16 s16(const QByteArray &b, int at) {
    return qint16(u16(b, at));
}
// Each half is checked by itself, so a value cut off by the end of the table keeps its high half
// and has zeros below.
quint32 u32(const QByteArray &b, int at) {
    return (quint32(u16(b, at)) << 16) | u16(b, at + 2);
}
// Unlike the readers this does not check the range: the two bytes must exist. Writing through the
// index also detaches a shared array, so other holders of the same data keep their bytes.
void setU16(QByteArray &b, int at, quint16 v) {
    b[at] = char(v >> 8);
    b[at + 1] = char(v & 0xff);
}
void appendU16(QByteArray &b, quint16 v) {
    b += char(v >> 8);
    b += char(v & 0xff);
}
void appendU32(QByteArray &b, quint32 v) {
    appendU16(b, quint16(v >> 16));
    appendU16(b, quint16(v & 0xffff));
}

// Filled once by readFont and then shared as const between writers. The box and the heights are in
// thousandths of the em, while the tables keep the units of the font file.
struct FontFile {
    QByteArray psName;
    int unitsPerEm = 1000;
    int numGlyphs = 0;
    int bbox[4] = {0, 0, 0, 0};
    int ascent = 0, descent = 0, capHeight = 0;
    double italicAngle = 0;
    std::vector<double> widths; // by glyph, in thousandths of the em as the PDF states them
    std::vector<quint32> loca;  // numGlyphs + 1 offsets into glyf
    QByteArray glyf;
    // glyf and loca are left out because subset() rebuilds them for every PDF.
    std::map<QByteArray, QByteArray> kept; // the other tables the embedded font carries, by tag
};

// The PostScript name the face gives itself, as a PDF name may hold it.
QByteArray postScriptName(const QByteArray &name) {
    // The table starts with a 6-byte header, followed by records of 12 bytes each. The strings lie
    // in a common area, and each record's offset counts from the start of that area.
    const int count = u16(name, 2), strings = u16(name, 4);
    QByteArray found;
    for (int i = 0; i < count && found.isEmpty(); ++i) {
        const int rec = 6 + i * 12;
        const int platform = u16(name, rec), id = u16(name, rec + 6), len = u16(name, rec + 8),
                  off = strings + u16(name, rec + 10);
        // Name id 6 is the PostScript name. A record whose string would run past the table is
        // skipped, and the search goes on with the next one.
        if (id != 6 || off + len > name.size()) continue;
        if (platform == 3 || platform == 0)
            for (int k = 0; k + 1 < len; k += 2)
                found += char(u16(name, off + k) & 0x7f);
        else if (platform == 1)
            found = name.mid(off, len);
    }
    // Platforms 3 and 0 hold two bytes per character, platform 1 holds one. Whatever was found is
    // reduced to visible ASCII without the characters that would end or alter a PDF name, so the
    // result can be empty and the caller needs a fallback.
    QByteArray out;
    for (const char c : found)
        if (c > 32 && c < 127 && !QByteArray("()<>[]{}/%#").contains(c)) out += c;
    return out;
}

// Returns null when a needed table is missing or too short for the fixed offsets read below. The
// minimum sizes also cover the writes that subset() makes into its copy of head.
std::shared_ptr<const FontFile> readFont(const QRawFont &raw) {
    auto f = std::make_shared<FontFile>();
    const QByteArray head = raw.fontTable("head"), hhea = raw.fontTable("hhea"), maxp = raw.fontTable("maxp"),
                     hmtx = raw.fontTable("hmtx"), loca = raw.fontTable("loca"), glyf = raw.fontTable("glyf");
    // Outlines in glyf are what a PDF embeds as TrueType; other faces take Qt's writer.
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || hmtx.isEmpty() || loca.isEmpty() ||
        glyf.isEmpty())
        return nullptr;
    // The lower limit of 16 keeps the divisions below from dividing by zero on a damaged header.
    f->unitsPerEm = std::max(16, int(u16(head, 18)));
    for (int i = 0; i < 4; ++i)
        f->bbox[i] = s16(head, 36 + 2 * i) * 1000 / f->unitsPerEm;
    // Measures are scaled from font units to thousandths: with 2048 units to the em an ascent of
    // 1854 becomes 1854 * 1000 / 2048 = 905, the fraction being cut off.
    f->numGlyphs = u16(maxp, 4);
    f->ascent = s16(hhea, 4) * 1000 / f->unitsPerEm;
    f->descent = s16(hhea, 6) * 1000 / f->unitsPerEm;
    const QByteArray os2 = raw.fontTable("OS/2");
    // The capital height exists in OS/2 only from version 2 on. For older or shorter tables, or
    // none at all, the ascent takes its place.
    f->capHeight = u16(os2, 0) >= 2 && os2.size() >= 90 ? s16(os2, 88) * 1000 / f->unitsPerEm : f->ascent;
    const QByteArray post = raw.fontTable("post");
    // The angle is a signed 16.16 fixed-point number: 0xFFF40000 is -786432, divided by 65536
    // gives -12 degrees.
    if (post.size() >= 8) f->italicAngle = double(qint32(u32(post, 4))) / 65536.0;
    // hmtx gives full entries only for the first glyphs, and all later glyphs share the last
    // advance, as in fixed-pitch fonts. With 3 entries, glyph 10 reads entry 2. An advance of 1139
    // units at 2048 per em becomes 556.15.
    const int metrics = std::max(1, int(u16(hhea, 34)));
    f->widths.resize(size_t(f->numGlyphs));
    for (int g = 0; g < f->numGlyphs; ++g) {
        const int units = u16(hmtx, 4 * std::min(g, metrics - 1));
        // Rounded as written, so that the writer's positions follow what a viewer draws.
        f->widths[size_t(g)] = std::round(units * 100000.0 / f->unitsPerEm) / 100.0;
    }
    // The short form of loca stores half of each offset in 16 bits, the long form the whole offset
    // in 32.
    const bool longOffsets = s16(head, 50) == 1;
    f->loca.resize(size_t(f->numGlyphs) + 1);
    // One entry more than there are glyphs, because a glyph's length is the distance to the next
    // offset. Offsets past the end of glyf are cut to its size, so no glyph can reach beyond the
    // data.
    for (int g = 0; g <= f->numGlyphs; ++g) {
        const quint32 at = longOffsets ? u32(loca, 4 * g) : quint32(u16(loca, 2 * g)) * 2;
        f->loca[size_t(g)] = std::min<quint32>(at, quint32(glyf.size()));
    }
    f->glyf = glyf;
    f->kept["head"] = head;
    f->kept["hhea"] = hhea;
    f->kept["maxp"] = maxp;
    f->kept["hmtx"] = hmtx;
    // The hinting tables are optional; an absent one gets no entry, rather than an empty one.
    for (const char *tag : {"cvt ", "fpgm", "prep"}) {
        const QByteArray t = raw.fontTable(tag);
        if (!t.isEmpty()) f->kept[tag] = t;
    }
    f->psName = postScriptName(raw.fontTable("name"));
    if (f->psName.isEmpty())
        f->psName = QString(raw.familyName() + QLatin1Char('-') + raw.styleName())
                        .remove(QLatin1Char(' '))
                        .toLatin1();
    return f;
}

// Faces are told apart by family, style name, weight and slant but not by size, as outlines and
// widths are kept relative to the em. Callers rely on getting the same pointer for the same face:
// fontFor() compares pointers to merge sizes into one PDF font.
std::shared_ptr<const FontFile> fontFile(const QRawFont &raw) {
    // Faces do not change while the program runs; every printout shares what was read of them.
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const FontFile>> files;
    const QString key = raw.familyName() + QLatin1Char('\n') + raw.styleName() + QLatin1Char('\n') +
                        QString::number(raw.weight()) + QLatin1Char('\n') + QString::number(int(raw.style()));
    // Held while the font is read too, so two threads asking for one face do not both parse it. A
    // null result is stored as well, and a face that cannot be embedded is not parsed again.
    QMutexLocker lock(&mutex);
    auto it = files.find(key);
    if (it == files.end()) it = files.insert(key, readFont(raw));
    return *it;
}

// The face with only the glyphs used (and the parts of composite glyphs), the others left empty
// so that glyph numbers stay as they are.
QByteArray subset(const FontFile &f, std::vector<bool> keep) {
    // keep is a copy of the caller's flags, so the parts added below do not show up in the widths
    // the PDF lists. It needs one entry per glyph of the face.
    keep[0] = true; // the missing-glyph shape
    std::vector<int> todo;
    for (int g = 0; g < f.numGlyphs; ++g)
        if (keep[size_t(g)]) todo.push_back(g);
    // A view into the font's own data without a copy, valid as long as the FontFile lives. Offsets
    // that run backwards give a length of 0 instead of a negative one.
    auto glyph = [&](int g) {
        return QByteArray::fromRawData(
            f.glyf.constData() + f.loca[size_t(g)],
            int(std::max(f.loca[size_t(g)], f.loca[size_t(g) + 1]) - f.loca[size_t(g)]));
    };
    // A composite glyph draws other glyphs by number, and those may be composite in turn, so each
    // newly kept part is queued for the same inspection.
    while (!todo.empty()) {
        const QByteArray b = glyph(todo.back());
        todo.pop_back();
        // A negative contour count marks a composite. Its list of parts starts after the 10-byte
        // glyph header.
        if (b.size() < 10 || s16(b, 0) >= 0) continue;
        for (int at = 10; at + 4 <= b.size();) {
            const quint16 flags = u16(b, at), part = u16(b, at + 2);
            // Marking before queueing means a glyph enters the list once at the most, so parts
            // that refer to each other in a circle cannot keep the loop running.
            if (part < f.numGlyphs && !keep[part]) {
                keep[part] = true;
                todo.push_back(part);
            }
            // A part's record varies in length: two arguments of one or two bytes each, then no
            // scale, one scale, two scales or a 2x2 matrix. With flags 0x0029 the step is 4 + 4 +
            // 2 = 10 bytes, and bit 0x0020 says that another part follows.
            at += 4 + ((flags & 0x0001) ? 4 : 2);
            at += (flags & 0x0008) ? 2 : (flags & 0x0040) ? 4 : (flags & 0x0080) ? 8 : 0;
            if (!(flags & 0x0020)) break;
        }
    }
    QByteArray glyf, loca;
    // The offset is noted before the glyph is known to be kept. A dropped glyph thus has the same
    // offset as its successor, which is how TrueType says that a glyph has no outline.
    for (int g = 0; g < f.numGlyphs; ++g) {
        appendU32(loca, quint32(glyf.size()));
        if (!keep[size_t(g)]) continue;
        glyf += glyph(g);
        while (glyf.size() % 4)
            glyf += '\0';
    }
    // The closing offset gives the last glyph its length.
    appendU32(loca, quint32(glyf.size()));

    // The table map is copied from the shared face and changed here only. The reference to head
    // stays valid while glyf and loca are added, as std::map does not move its elements.
    std::map<QByteArray, QByteArray> tables = f.kept;
    QByteArray &head = tables["head"];
    setU16(head, 8, 0); // the whole-file checksum adjustment: left to the reader
    setU16(head, 10, 0);
    setU16(head, 50, 1); // long offsets in loca
    tables["glyf"] = glyf;
    tables["loca"] = loca;

    // The header repeats the table count in a form meant for binary search. With 9 tables the
    // largest power of two is 8, so the fields are 128, 3 and 144 - 128 = 16.
    const int n = int(tables.size());
    int pow2 = 1, log2 = 0;
    while (pow2 * 2 <= n) {
        pow2 *= 2;
        ++log2;
    }
    QByteArray out;
    appendU32(out, 0x00010000);
    appendU16(out, quint16(n));
    appendU16(out, quint16(pow2 * 16));
    appendU16(out, quint16(log2));
    appendU16(out, quint16(n * 16 - pow2 * 16));
    // Table data starts behind the 12-byte header and one 16-byte entry per table: at 156 for 9
    // tables.
    quint32 offset = quint32(12 + 16 * n);
    QByteArray body;
    for (auto &[tag, data] : tables) { // std::map: tags in ascending order, as the format asks
        QByteArray padded = data;
        while (padded.size() % 4)
            padded += '\0';
        // The checksum adds up the padded table as big-endian 32-bit words and wraps around on
        // overflow, as the format defines it. The directory states the length without the padding.
        quint32 sum = 0;
        for (int i = 0; i < padded.size(); i += 4)
            sum += u32(padded, i);
        out += tag;
        appendU32(out, sum);
        appendU32(out, offset + quint32(body.size()));
        appendU32(out, quint32(data.size()));
        body += padded;
    }
    return out + body;
}

// ---------------------------------------------------------------------------------------------
// One file being written.

class Writer {
public:
    // The document is held by reference and must outlive the writer. A writer serves for one
    // build().
    Writer(const Document &doc, double dpi) : m_doc(doc), m_dpi(dpi) {
        // Fonts are resolved for a device of the writer's resolution, as a painter on it would.
        m_device = QImage(1, 1, QImage::Format_RGB32);
        // Qt states an image's resolution in dots per metre: 300 dpi becomes 11811.
        const int dpm = qRound(dpi / 0.0254);
        m_device.setDotsPerMeterX(dpm);
        m_device.setDotsPerMeterY(dpm);
    }

    // False when something cannot be drawn here after all.
    bool build() {
        // The second line is a comment of bytes above 127, which tells programs moving the file
        // that it is binary.
        m_out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
        m_offsets.assign(4, 0); // 1 catalogue, 2 page tree, 3 information
        // Pages come before fonts because only after the last page is it known which glyphs each
        // font needs. The pages can refer to the fonts all the same, since fontFor() reserves an
        // object number at first use.
        for (const Page &page : m_doc.pages)
            if (!writePage(page)) return false;
        for (UsedFont &font : m_fonts)
            writeFont(font);
        QByteArray kids;
        for (int p : m_pages) {
            putInt(kids, p);
            kids += " 0 R ";
        }
        object(2,
               "<< /Type /Pages /Kids [ " + kids + "] /Count " + QByteArray::number(m_pages.size()) + " >>");
        object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        object(3, "<< /Title " + textString(m_doc.title) + " /Creator " +
                      textString(QStringLiteral("Tarvex")) + " /Producer " +
                      textString(QStringLiteral("Tarvex")) + " /CreationDate (D:" +
                      QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
                      "Z) >>");
        // Taken before the table is written, since startxref must point at the word xref. By now
        // every reserved object has to be written, or its entry would say offset 0.
        const qint64 xref = m_out.size();
        m_out += "xref\n0 " + QByteArray::number(qsizetype(m_offsets.size())) + "\n0000000000 65535 f \n";
        char line[24];
        for (size_t i = 1; i < m_offsets.size(); ++i) {
            // Readers find an entry by multiplying, so each must be exactly 20 bytes, line end
            // included. An object right after the 15-byte file header gets 0000000015 00000 n.
            std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(m_offsets[i]));
            m_out.append(line, 20);
        }
        m_out += "trailer\n<< /Size " + QByteArray::number(qsizetype(m_offsets.size())) +
                 " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        return true;
    }

    // A whole PDF only once build() has returned true; after false it holds the part written so
    // far.
    const QByteArray &bytes() const { return m_out; }

private:
    // One PDF font for a face, whatever the sizes it is used at. The used flags choose the
    // embedded outlines and listed widths; the text map makes copying and searching work in a
    // viewer.
    struct UsedFont {
        std::shared_ptr<const FontFile> file;
        int object = 0;  // the Type0 font
        QByteArray name; // /F1 ...
        std::vector<bool> used;
        QHash<quint32, QString> text; // what each used glyph stands for
    };
    // One glyph run of a line, its positions relative to the line's top-left corner.
    struct Run {
        // An index rather than a pointer, because m_fonts may move its elements when another font
        // is added.
        int font = 0;
        double size = 0;
        QPointF start;
        QByteArray show; // "[(..) -12 (..)] TJ", glyph numbers as two bytes each
    };
    struct Line {
        LaidOutLine laid; // its measures; the layout itself is let go once encoded
        std::vector<Run> runs;
    };
    // A wrapped text: its lines' measures and each line's runs.
    struct Wrapped {
        LaidOutText laid; // the layout let go once encoded, as a line's
        std::vector<std::vector<Run>> runs;
    };

    // Hands out the next object number, so that objects can refer to one that is written later.
    // The first number given is 4, after the three fixed ones.
    int reserve() {
        m_offsets.push_back(0);
        return int(m_offsets.size()) - 1;
    }
    // The offset is taken at the moment of writing, so objects may be written in any order of
    // their numbers.
    void object(int number, const QByteArray &body) {
        m_offsets[size_t(number)] = m_out.size();
        m_out += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    void stream(int number, const QByteArray &dict, const QByteArray &data) {
        // The filter entry, the length and the data must all follow the same choice, or a reader
        // would unpack plain bytes or stop at the wrong place.
        const QByteArray packed = deflated(data);
        const bool flate = !packed.isEmpty() || data.isEmpty();
        m_offsets[size_t(number)] = m_out.size();
        m_out += QByteArray::number(number) + " 0 obj\n<< " + (flate ? "/Filter /FlateDecode " : "") +
                 "/Length " + QByteArray::number(flate ? packed.size() : data.size()) + ' ' + dict +
                 " >>\nstream\n" + (flate ? packed : data) + "\nendstream\nendobj\n";
    }

    // Looks first for the exact raw font, then for its face. Text at two sizes therefore has two
    // entries in m_rawFonts and one in m_fonts. Null means the face cannot be embedded, which is
    // remembered as index -1. The pointer returned is good only until the next call, which may add
    // a font.
    UsedFont *fontFor(const QRawFont &raw) {
        for (const auto &[known, index] : m_rawFonts)
            if (known == raw) return index < 0 ? nullptr : &m_fonts[size_t(index)];
        const std::shared_ptr<const FontFile> file = fontFile(raw);
        int index = -1;
        for (size_t i = 0; i < m_fonts.size() && file; ++i)
            if (m_fonts[i].file == file) index = int(i);
        if (file && index < 0) {
            UsedFont f;
            f.file = file;
            f.object = reserve();
            f.name = "/F" + QByteArray::number(qsizetype(m_fonts.size()) + 1);
            f.used.assign(size_t(file->numGlyphs), false);
            m_fonts.push_back(std::move(f));
            // Grows while pages are written. A page takes the list as it stands when the page
            // ends, which covers the fonts it uses.
            m_fontResources +=
                m_fonts.back().name + ' ' + QByteArray::number(m_fonts.back().object) + " 0 R ";
            index = int(m_fonts.size()) - 1;
        }
        m_rawFonts.emplace_back(raw, index);
        return index < 0 ? nullptr : &m_fonts[size_t(index)];
    }

    // Writes the glyph number as two bytes, high byte first, inside a literal string. Brackets and
    // backslashes are escaped: glyph 40 is a zero byte followed by \(. A bare carriage return
    // would be read as a line feed, turning glyph 13 into glyph 10, so it is spelled out.
    static void putGlyph(QByteArray &out, quint32 g) {
        for (const char byte : {char(g >> 8), char(g & 0xff)}) {
            if (byte == '(' || byte == ')' || byte == '\\')
                out += '\\';
            else if (byte == '\r') {
                out += "\\r";
                continue;
            }
            out += byte;
        }
    }

    // A line's glyph runs as PDF text: one string per run, with the layout's own positions (kerning
    // among them) where they differ from the font's advances by more than a viewer shows. `text` is
    // what the line's glyphs stand for.
    bool encode(const QString &text, const QList<QGlyphRun> &glyphRuns, std::vector<Run> &runs) {
        // One glyph per character, in order, is the rule for the texts printed here; then each
        // glyph stands for its character, even one the shaping substituted.
        qsizetype glyphCount = 0;
        for (const QGlyphRun &glyphRun : glyphRuns)
            glyphCount += glyphRun.glyphIndexes().size();
        const bool oneToOne = glyphCount == text.size();
        int next = 0; // the first character no glyph stands for yet
        for (const QGlyphRun &glyphRun : glyphRuns) {
            const QList<quint32> glyphs = glyphRun.glyphIndexes();
            const QList<QPointF> positions = glyphRun.positions();
            if (glyphs.isEmpty()) continue;
            const QRawFont raw = glyphRun.rawFont();
            UsedFont *font = fontFor(raw);
            if (!font) return false;
            const FontFile &file = *font->file;
            // Otherwise: which glyph the face gives each character left; a glyph that is none of
            // them (a ligature) stands for the characters up to the next glyph's.
            const QList<quint32> byChar =
                oneToOne ? QList<quint32>() : raw.glyphIndexesForString(text.mid(next));
            const int from = next;
            auto charGlyph = [&](int i) {
                return i - from < byChar.size() ? byChar[i - from] : quint32(~0u);
            };
            Run run;
            run.font = int(font - m_fonts.data());
            run.size = raw.pixelSize();
            double penX = 0, y = 0;
            bool open = false;
            auto close = [&] {
                if (!open) return;
                run.show += ")] TJ";
                runs.push_back(run);
                run.show.clear();
                open = false;
            };
            for (int i = 0; i < glyphs.size(); ++i) {
                const quint32 g = glyphs[i];
                if (g >= quint32(file.numGlyphs)) return false;
                // Once the characters are used up, further glyphs are still drawn but have no text
                // recorded.
                if (next < text.size()) {
                    int end = next + 1;
                    // For "fit" shaped as the glyphs fi and t, the first glyph is not the face's
                    // f. The search passes i and stops at t, so fi stands for two characters and t
                    // for the last one.
                    if (!oneToOne && charGlyph(next) != g) {
                        const quint32 following = i + 1 < glyphs.size() ? glyphs[i + 1] : ~0u;
                        while (end < text.size() && (following == ~0u || charGlyph(end) != following))
                            ++end;
                    }
                    // The first meaning seen for a glyph stays, since the PDF's map holds one text
                    // per glyph for the whole document.
                    if (!font->text.contains(g)) font->text.insert(g, text.mid(next, end - next));
                    next = end;
                }
                font->used[g] = true;
                const QPointF at = positions[i];
                // The text array moves along one baseline only, so a glyph at another height needs
                // a run of its own with its own start.
                if (open && std::abs(at.y() - y) > 0.005) close();
                if (!open) {
                    run.start = at;
                    penX = at.x();
                    y = at.y();
                    run.show = "[(";
                    open = true;
                } else {
                    // Hinted advances differ from the outlines' by a fraction of a thousandth of
                    // the em; a kerning pair by tens.
                    const long long adjust = std::llround((penX - at.x()) * 1000.0 / run.size);
                    if (std::abs(adjust) >= 2) {
                        run.show += ") ";
                        putInt(run.show, adjust);
                        run.show += " (";
                        // The pen moves by the rounded amount actually written, not to the exact
                        // position. Rounding errors and the small differences left out thus stay
                        // in penX, and are corrected once they add up to two thousandths.
                        penX -= double(adjust) * run.size / 1000.0;
                    }
                }
                putGlyph(run.show, g);
                // Uses the widths that the font object will state, so penX is where the viewer's
                // own pen stands.
                penX += file.widths[g] * run.size / 1000.0;
            }
            close();
        }
        return true;
    }

    // font is a place in m_deviceFonts. The pointer leads into the cache and should not be kept
    // across another lookup, which may insert and move entries. Null means a glyph run could not
    // be encoded, and then nothing is stored.
    const Line *lineOf(int font, const QString &text) {
        QHash<QString, Line> &byText = m_lines[size_t(font)];
        auto it = byText.find(text);
        if (it != byText.end()) return &*it;
        Line line;
        line.laid = layOutLine(m_deviceFonts[size_t(font)].second, Qt::LeftToRight, text, false);
        if (!encode(text, line.laid.layout->glyphRuns(), line.runs)) return nullptr;
        // The encoded runs replace the layout from here on; only its measures are needed to place
        // the line.
        line.laid.layout.reset();
        return &*byText.insert(text, std::move(line));
    }

    // A long printout repeats its wrapped texts (an agency's name on every booking) as it repeats
    // its lines: each is laid out and encoded once.
    const Wrapped *wrappedOf(int font, const QString &text, double width, int flags) {
        QHash<WrapKey, Wrapped> &byText = m_wrapped[size_t(font)];
        // The width is part of the key because it decides the line breaks. Of the flags only those
        // about wrapping count, so the same text aligned left and right shares one entry.
        WrapKey key{text, width, flags & kWrapFlags};
        auto it = byText.find(key);
        if (it != byText.end()) return &*it;
        Wrapped wrapped;
        wrapped.laid =
            layOutWrapped(m_deviceFonts[size_t(font)].second, Qt::LeftToRight, text, width, flags, false);
        const QTextLayout &layout = *wrapped.laid.layout;
        // Runs are kept apart by line, as each line is aligned by itself and some lines may not be
        // drawn.
        wrapped.runs.resize(wrapped.laid.lines.size());
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            if (!encode(text.mid(line.textStart(), line.textLength()), line.glyphRuns(),
                        wrapped.runs[size_t(i)]))
                return nullptr;
        }
        wrapped.laid.layout.reset();
        return &*byText.insert(std::move(key), std::move(wrapped));
    }

    // Writes a colour only when it differs from the one in force, so m_fill has to match the
    // viewer's state at all times. Alpha is not written: callers leave out transparent items, and
    // directPdfDraws() refuses translucent ones.
    void setFill(QByteArray &c, const QColor &color) {
        if (m_fill == color) return;
        m_fill = color;
        putAll(c, {color.redF(), color.greenF(), color.blueF()}, 3);
        c += " rg\n";
    }
    void setStroke(QByteArray &c, const QColor &color, double width) {
        if (m_stroke != color) {
            m_stroke = color;
            putAll(c, {color.redF(), color.greenF(), color.blueF()}, 3);
            c += " RG\n";
        }
        if (m_lineWidth != width) {
            m_lineWidth = width;
            put(c, width);
            c += " w\n";
        }
    }
    // Only adds the rectangle to the path; the caller must end the text first and then fill,
    // stroke or clip.
    static void rect(QByteArray &c, const QRectF &r) {
        putAll(c, {r.x(), r.y(), r.width(), r.height()});
        c += " re";
    }
    void fill(QByteArray &c, const QRectF &r, const QColor &color) {
        if (!color.isValid() || color.alpha() == 0) return;
        // Paths are not allowed between BT and ET, so an open text object is closed before one is
        // started.
        endText(c);
        setFill(c, color);
        rect(c, r);
        c += " f\n";
    }
    // Draws with the stroke colour and width in force, so setStroke() has to come first.
    void strokeLine(QByteArray &c, QPointF a, QPointF b) {
        endText(c);
        putAll(c, {a.x(), a.y()});
        c += " m ";
        putAll(c, {b.x(), b.y()});
        c += " l S\n";
    }

    void beginText(QByteArray &c) {
        // Successive texts share one text object, which stays open until something other than text
        // is drawn.
        if (m_inText) return;
        c += "BT\n";
        m_inText = true;
    }
    // The chosen font outlives ET, being part of the graphics state, so m_textFont is left alone
    // here.
    void endText(QByteArray &c) {
        if (!m_inText) return;
        c += "ET\n";
        m_inText = false;
    }

    // q saves the graphics state and W n narrows the clip without painting. Since the matching Q
    // also undoes colours, the fill colour must be set before this call, or m_fill would no longer
    // match afterwards.
    void beginClip(QByteArray &c, const QRectF &r) {
        endText(c);
        c += "q ";
        rect(c, r);
        c += " W n\n";
    }
    void endClip(QByteArray &c) {
        endText(c);
        // Q gives back the state before q: the colours as tracked, but no font chosen.
        c += "Q\n";
        // Forces the next text to name its font again, since the one set inside the clip is gone.
        m_textFont = -1;
    }

    void show(QByteArray &c, const std::vector<Run> &runs, QPointF origin) {
        beginText(c);
        for (const Run &run : runs) {
            // Size matters as well as font, because Tf sets both together.
            if (m_textFont != run.font || m_textSize != run.size) {
                m_textFont = run.font;
                m_textSize = run.size;
                c += m_fonts[size_t(run.font)].name;
                c += ' ';
                put(c, run.size);
                c += " Tf ";
            }
            // The page matrix turns the y axis downwards, which would put letters on their heads;
            // the -1 turns them back. Tm replaces the text matrix, so each run is placed from the
            // page's origin and not from the run before.
            c += "1 0 0 -1 ";
            putAll(c, {origin.x() + run.start.x(), origin.y() + run.start.y()});
            c += " Tm ";
            c += run.show;
            c += '\n';
        }
    }

    // False only when the text cannot be encoded, which makes the whole build fail. Nothing to
    // draw, whether no glyphs or a transparent colour, counts as success.
    bool text(QByteArray &c, int font, const QString &s, const QRectF &r, int flags, const QColor &color) {
        const Line *line = lineOf(font, s);
        if (!line) return false;
        // A wrapped text that fits on its one line is drawn as that line.
        if ((flags & kWrapFlags) && line->laid.width > r.width())
            return wrappedText(c, font, s, r, flags, color);
        if (line->runs.empty() || color.alpha() == 0) return true;
        const LinePlacement at = place(line->laid, r, flags & ~kWrapFlags);
        // Before beginClip(), so that the colour survives endClip().
        setFill(c, color);
        if (at.clip) beginClip(c, r);
        show(c, line->runs, at.origin);
        if (at.clip) endClip(c);
        return true;
    }

    bool wrappedText(QByteArray &c, int font, const QString &s, const QRectF &r, int flags,
                     const QColor &color) {
        const Wrapped *wrapped = wrappedOf(font, s, r.width(), flags);
        if (!wrapped) return false;
        if (color.alpha() == 0) return true;
        const WrappedPlacement at = place(wrapped->laid, r, flags);
        setFill(c, color);
        if (at.clip) beginClip(c, r);
        // The placement decides how many lines are drawn. Each line gets its own left edge, but
        // all share one top: the steps from line to line are already in the positions of their
        // runs.
        for (size_t i = 0; i < at.lines; ++i)
            show(c, wrapped->runs[i],
                 QPointF(r.x() + lineLeft(wrapped->laid.lines[i], r, flags), r.y() + at.top));
        if (at.clip) endClip(c);
        return true;
    }

    // The item's font as resolved for the device, by its place among the document's fonts.
    int deviceFont(const QFont &font) {
        // Neighbouring items often share a font, so the last one is tried before the search.
        if (m_lastFont >= 0 && m_deviceFonts[size_t(m_lastFont)].first == font) return m_lastFont;
        for (size_t i = 0; i < m_deviceFonts.size(); ++i)
            if (m_deviceFonts[i].first == font) return m_lastFont = int(i);
        m_deviceFonts.emplace_back(font, QFont(font, &m_device));
        // The two caches grow together with m_deviceFonts, so one index serves all three.
        m_lines.emplace_back();
        m_wrapped.emplace_back();
        return m_lastFont = int(m_deviceFonts.size()) - 1;
    }

    // Items are in millimetres and are drawn in device pixels. The order of the items is the order
    // of painting, later ones covering earlier ones.
    bool writePage(const Page &page) {
        const double sx = m_dpi / 25.4, sy = m_dpi / 25.4;
        auto px = [&](const QRectF &mm) {
            return QRectF(mm.left() * sx, mm.top() * sy, mm.width() * sx, mm.height() * sy);
        };
        // PDF measures pages in points, 72 to the inch: 210 x 297 mm gives 595.28 x 841.89.
        const double wPt = page.size.width() * 72.0 / 25.4, hPt = page.size.height() * 72.0 / 25.4;
        // Device pixels from the top-left corner, as the painter draws.
        QByteArray c = "q ";
        // Scales pixels to points and moves the origin from the bottom-left to the top-left
        // corner. The scale needs six decimals: at 203 dpi it is 0.35468, and 0.35 would shrink
        // the page by over one percent.
        putAll(c, {72.0 / m_dpi, 0, 0, -72.0 / m_dpi, 0, hPt}, 6);
        // Square caps and bevel joins, as a default QPen has.
        c += " cm\n2 J 2 j\n";
        // Every page's content starts from the PDF defaults, so the tracked state is reset here.
        // Values left from the page before would suppress operators that this page needs.
        m_fill = Qt::black;
        m_stroke = Qt::black;
        m_lineWidth = 1;
        m_textFont = -1;
        c += "1 w\n";
        for (const DrawItem &item : page.items) {
            const QRectF r = px(item.rect);
            // A shape fills its background itself, in its own case below.
            if (item.kind != DrawItem::Kind::Shape) fill(c, r, item.background);
            switch (item.kind) {
            case DrawItem::Kind::Text:
                if (!item.text.isEmpty() &&
                    !text(c, deviceFont(item.font), item.text, r, item.flags, item.color))
                    return false;
                break;
            case DrawItem::Kind::CheckBox: {
                // The box is 85 percent of the shorter side, at the left edge and centred in
                // height: in 100 x 40 pixels it measures 34 and starts 3 below the top. The cross
                // inside keeps a fifth of the side free all round.
                const double side = std::min(r.width(), r.height()) * 0.85;
                const QRectF box(r.left(), r.top() + (r.height() - side) / 2, side, side);
                setStroke(c, Qt::black, std::max(1.0, 0.2 * sx));
                endText(c);
                rect(c, box);
                c += " S\n";
                if (item.checked) {
                    const QRectF in = box.adjusted(side * 0.2, side * 0.2, -side * 0.2, -side * 0.2);
                    strokeLine(c, in.topLeft(), in.bottomRight());
                    strokeLine(c, in.topRight(), in.bottomLeft());
                }
                break;
            }
            case DrawItem::Kind::Barcode: {
                QRectF bars = r;
                if (item.showText) {
                    const int font = deviceFont(item.font);
                    // The text line takes its height from the bottom of the item and the bars get
                    // the rest, at least one pixel even when the font is taller than the item.
                    const double th = QFontMetrics(m_deviceFonts[size_t(font)].second).height();
                    bars.setHeight(std::max(1.0, r.height() - th));
                    if (!item.text.isEmpty() &&
                        !text(c, font, item.text, QRectF(r.left(), bars.bottom(), r.width(), th),
                              Qt::AlignHCenter | Qt::AlignTop, item.color))
                        return false;
                }
                // Bars are fractions of the area left for them: one at 0.25 with width 0.01 in an
                // area 400 wide starts at 100 and is 4 wide.
                if (item.bars)
                    for (const QRectF &b : *item.bars)
                        fill(c,
                             QRectF(bars.left() + b.left() * bars.width(),
                                    bars.top() + b.top() * bars.height(), b.width() * bars.width(),
                                    b.height() * bars.height()),
                             Qt::black);
                break;
            }
            case DrawItem::Kind::Shape: {
                fill(c, r, item.background);
                if (item.brushStyle == Qt::SolidPattern) fill(c, r, item.brushColor);
                // A pen width of 0 means no outline here, whereas a line item of width 0 is still
                // drawn one pixel wide.
                if (item.penWidth > 0 && item.color.alpha() > 0) {
                    setStroke(c, item.color, item.penWidth * sx);
                    endText(c);
                    rect(c, r);
                    c += " S\n";
                }
                break;
            }
            case DrawItem::Kind::Line:
                setStroke(c, item.color, std::max(1.0, item.penWidth * sx));
                // The rectangle's longer side gives the direction, and the line runs through the
                // middle of the shorter one. A square gives a horizontal line.
                if (r.width() >= r.height())
                    strokeLine(c, QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
                else
                    strokeLine(c, QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
                break;
            case DrawItem::Kind::RichText:
            case DrawItem::Kind::Image:
                return false;
            }
        }
        // The text object must be closed before Q, and m_inText must be false when the next page
        // starts.
        endText(c);
        c += "Q\n";
        const int content = reserve(), pageObject = reserve();
        stream(content, QByteArray(), c);
        QByteArray dict = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
        putAll(dict, {wPt, hPt});
        dict += "] /Resources << /ProcSet [/PDF /Text] /Font << " + m_fontResources + ">> >> /Contents " +
                QByteArray::number(content) + " 0 R >>";
        object(pageObject, dict);
        m_pages.push_back(pageObject);
        return true;
    }

    // Called once per font after all pages, when its used flags and texts are final. The top
    // object takes the number the pages already refer to; the other four are reserved here.
    void writeFont(UsedFont &font) {
        const FontFile &f = *font.file;
        const int cid = reserve(), descriptor = reserve(), file = reserve(), toUnicode = reserve();
        // The subset's tag: six capitals from the glyphs it holds, the same for the same glyphs.
        quint32 h = 2166136261u;
        for (size_t g = 0; g < font.used.size(); ++g)
            if (font.used[g]) h = (h ^ quint32(g)) * 16777619u;
        QByteArray tag;
        for (int i = 0; i < 6; ++i, h /= 26)
            tag += char('A' + h % 26);
        const QByteArray baseName = "/" + tag + '+' + f.psName;

        // One entry for each glyph used, such as 36 [667] for glyph 36. As no drawn glyph is
        // missing here, the default width of 0 given below does not come into play.
        QByteArray widths = "[";
        for (size_t g = 0; g < font.used.size(); ++g) {
            if (!font.used[g]) continue;
            putInt(widths, qint64(g));
            widths += " [";
            put(widths, f.widths[g]);
            widths += "] ";
        }
        widths += ']';
        // Identity-H here and the identity map below make the two-byte codes in the page content
        // glyph numbers as they are. This works because subset() does not renumber glyphs.
        object(font.object, "<< /Type /Font /Subtype /Type0 /BaseFont " + baseName +
                                " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cid) +
                                " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>");
        object(cid, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + baseName +
                        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                        "/FontDescriptor " +
                        QByteArray::number(descriptor) + " 0 R /DW 0 /W " + widths +
                        " /CIDToGIDMap /Identity >>");
        // Flag 32 marks a font that is not symbolic; 96 adds 64 for italic.
        QByteArray d = "<< /Type /FontDescriptor /FontName " + baseName + " /Flags " +
                       QByteArray(f.italicAngle != 0 ? "96" : "32") + " /FontBBox [";
        for (int v : f.bbox)
            d += QByteArray::number(v) + ' ';
        d += "] /ItalicAngle ";
        put(d, f.italicAngle);
        d += " /Ascent " + QByteArray::number(f.ascent) + " /Descent " + QByteArray::number(f.descent) +
             " /CapHeight " + QByteArray::number(f.capHeight) + " /StemV 80 /FontFile2 " +
             QByteArray::number(file) + " 0 R >>";
        object(descriptor, d);
        const QByteArray sub = subset(f, font.used);
        // Length1 is the size of the font before compression, while stream() adds the stored
        // length itself.
        stream(file, "/Length1 " + QByteArray::number(sub.size()), sub);

        QByteArray map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                         "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                         "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                         "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        // Sorted because a hash has no fixed order; the codes then rise and equal content gives
        // equal output.
        std::vector<std::pair<quint32, QString>> entries;
        for (auto it = font.text.cbegin(); it != font.text.cend(); ++it)
            if (!it.value().isEmpty()) entries.emplace_back(it.key(), it.value());
        std::sort(entries.begin(), entries.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        // A block may hold at most 100 entries, so 250 glyphs are written as blocks of 100, 100
        // and 50. A glyph 72 standing for "fi" is written as <0048> <00660069>.
        for (size_t i = 0; i < entries.size(); i += 100) {
            const size_t n = std::min<size_t>(100, entries.size() - i);
            map += QByteArray::number(qsizetype(n)) + " beginbfchar\n";
            for (size_t k = i; k < i + n; ++k) {
                map += '<';
                putHex4(map, entries[k].first);
                map += "> <";
                for (const QChar ch : entries[k].second)
                    putHex4(map, ch.unicode());
                map += ">\n";
            }
            map += "endbfchar\n";
        }
        map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        stream(toUnicode, QByteArray(), map);
    }

    const Document &m_doc;
    const double m_dpi;
    QImage m_device;
    QByteArray m_out;
    // The index is the object number and the value its position in m_out. Entry 0 stands for no
    // object.
    std::vector<qint64> m_offsets;
    std::vector<int> m_pages;
    std::vector<UsedFont> m_fonts;
    QByteArray m_fontResources;
    std::vector<std::pair<QRawFont, int>> m_rawFonts;   // index in m_fonts, -1: not embeddable
    std::vector<std::pair<QFont, QFont>> m_deviceFonts; // as the items give them, as resolved
    std::vector<QHash<QString, Line>> m_lines;          // by device font, then by text
    std::vector<QHash<WrapKey, Wrapped>> m_wrapped;     // by device font, then by text and width
    int m_lastFont = -1;
    // From here down, the graphics state as the viewer has it at the end of the page content
    // written so far. Any operator that changes it must be matched here.
    QColor m_fill, m_stroke;
    double m_lineWidth = 1;
    bool m_inText = false;
    int m_textFont = -1;
    double m_textSize = 0;
};

// Colours are written without any transparency, so an item is either painted in full or left out.
// A colour that is not valid counts as none.
bool opaqueOrNone(const QColor &c) {
    return !c.isValid() || c.alpha() == 0 || c.alpha() == 255;
}

} // namespace

// A check ahead of the writing that lays down what writePage() can draw; a new kind of item has to
// be handled in both. Passing it is no guarantee, because a font that cannot be embedded shows up
// only while encoding.
bool directPdfDraws(const Document &doc) {
    // The layouts above are made left to right, so a program running right to left is refused as a
    // whole.
    if (QGuiApplication::layoutDirection() != Qt::LeftToRight) return false;
    for (const Page &page : doc.pages) {
        if (page.size.isEmpty()) return false;
        for (const DrawItem &item : page.items) {
            if (!opaqueOrNone(item.background) || !opaqueOrNone(item.color)) return false;
            switch (item.kind) {
            case DrawItem::Kind::Text:
                if (!item.text.isEmpty() &&
                    !singleLine(item.font, Qt::LeftToRight, item.text, item.flags & ~kWrapFlags))
                    return false;
                break;
            case DrawItem::Kind::Barcode:
                if (item.showText && !item.text.isEmpty() &&
                    !singleLine(item.font, Qt::LeftToRight, item.text, Qt::AlignHCenter | Qt::AlignTop))
                    return false;
                break;
            case DrawItem::Kind::Shape:
                // The writer draws a shape as a plain rectangle, so kinds with curves are refused.
                if (ShapeKind(item.shape) == ShapeKind::Ellipse ||
                    ShapeKind(item.shape) == ShapeKind::RoundRect)
                    return false;
                // Without a brush the brush colour does not matter; with one, only an even fill
                // can be drawn.
                if (item.brushStyle != Qt::NoBrush &&
                    (item.brushStyle != Qt::SolidPattern || !opaqueOrNone(item.brushColor)))
                    return false;
                break;
            case DrawItem::Kind::CheckBox:
            case DrawItem::Kind::Line:
                break;
            case DrawItem::Kind::RichText:
            case DrawItem::Kind::Image:
                return false;
            }
        }
    }
    return true;
}

// No value means that this writer does not apply and nothing was written, so the caller can take
// another way. False means the file could not be written, with the reason in error if the caller
// gave one.
std::optional<bool> writeDirectPdf(const Document &doc, const QString &fileName, double dpi, QString *error) {
    if (doc.pages.empty() || !directPdfDraws(doc)) return std::nullopt;
    Writer writer(doc, dpi);
    if (!writer.build()) return std::nullopt;
    // The file is opened only after the PDF is complete in memory. QSaveFile writes to a temporary
    // file and replaces the target on commit, so a failed or short write leaves an existing file
    // as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(writer.bytes()) != writer.bytes().size() ||
        !file.commit()) {
        if (error) *error = QStringLiteral("Cannot write %1").arg(fileName);
        return false;
    }
    return true;
}

} // namespace report
