/*
 * Turns a stored layout into a component tree, the tree back into bytes or readable text, and the
 * tree into Qt widgets bound to a data set. ReadKvxForm() checks size and signature, then Reader
 * walks the bytes recursively; property values are only measured and copied raw, and are decoded
 * later by Value(), strings() or valueText(). Those decoders index the raw bytes directly, so they
 * depend on bytes that Reader has walked or the setters have encoded. Building names each widget
 * after its component and tags it with its class; binding finds widgets by these two marks, so it
 * must come after building.
 */
#include "KvxFormStream.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/FieldBinders.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {

// Value kinds of the stream.
enum : char {
    // These numbers are the bytes found in stored layouts, so renumbering one makes existing
    // layouts unreadable. IsIdent() in the header compares with 7 directly and depends on vaIdent
    // keeping that number.
    vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5, vaString = 6, vaIdent = 7,
    vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11, vaLString = 12, vaNil = 13, vaCollection = 14,
    vaSingle = 15, vaCurrency = 16, vaDate = 17, vaWString = 18, vaInt64 = 19, vaUTF8String = 20, vaDouble = 21
};

// A cursor over the bytes: each read checks through need() that the bytes are there before it
// moves pos. The same class measures single values for strings() and valueText(), which pass an
// empty form name and set pos themselves.
class Reader {
public:
    // Only a reference to the bytes is kept, so the array must outlive the reader.
    Reader(const QByteArray &d, const QString &form) : data(d), formName(form) {}
    const QByteArray &data;
    QString formName;
    int pos = 0;
    int valueDepth = 0, controls = 0;
    QSet<QString> names; // of the controls read so far, case-blind

    // For bytes that do not parse; the message gives pos, so pos should stand at the offending
    // byte when this is called.
    [[noreturn]] void fail(const QString &why) const {
        throw db::Error(QStringLiteral("The stored layout of form \"%1\" cannot be read: %2 (at byte %3).")
                            .arg(formName, why)
                            .arg(pos));
    }
    // For a layout that parses but breaks a limit or the rule of unique names; no byte position is
    // given, since no single byte is at fault.
    [[noreturn]] void refuse(const QString &why) const {
        throw db::Error(
            QStringLiteral("The stored layout of form \"%1\" is refused: %2.").arg(formName, why));
    }
    // A list inside a list: bounded, since each level is one more call of value().
    struct Nested {
        Reader &r;
        // Counts one level up for as long as the object lives, so each way out of value() counts
        // down again. With the limit at 32, the 32nd nested list is read and the 33rd refused.
        explicit Nested(Reader &reader) : r(reader) {
            if (++r.valueDepth > kKvxFormMaxDepth)
                r.refuse(QStringLiteral("its values are nested more than %1 deep").arg(kKvxFormMaxDepth));
        }
        ~Nested() { --r.valueDepth; }
    };
    // The sum is made in 64 bits, so a huge stored length cannot wrap round and pass. A stored
    // length of FF FF FF FF is read as -1 and caught by the test for negative values.
    void need(qint64 n, bool lengthPrefix = false) {
        if (n < 0 || pos + n > data.size())
            fail(lengthPrefix ? QStringLiteral("a length runs past its end") : QStringLiteral("it is cut short"));
    }
    quint8 byte() {
        need(1);
        return quint8(data[pos++]);
    }
    qint32 int32() {
        need(4);
        const qint32 v = qFromLittleEndian<qint32>(data.constData() + pos);
        pos += 4;
        return v;
    }
    // The check comes before the cast: once need() has passed, n is no larger than the data and
    // fits an int.
    void skip(qint64 n, bool lengthPrefix = false) {
        need(n, lengthPrefix);
        pos += int(n);
    }
    // One length byte, then that many bytes of UTF-8. The length counts bytes, not characters. An
    // empty string is a single 0 byte, which is why a 0 can end a list of names.
    QString shortString() {
        const int n = byte();
        need(n, true);
        const QString s = QString::fromUtf8(data.constData() + pos, n);
        pos += n;
        return s;
    }
    // Skips one value; its bytes are data[start, pos).
    void value() {
        // The kind byte decides how much follows: a fixed number of bytes, a stored length, or
        // items up to an end mark. Nothing is decoded here; callers note pos before and after the
        // call and cut out the bytes between.
        const quint8 kind = byte();
        switch (kind) {
        case vaNull: case vaFalse: case vaTrue: case vaNil: return;
        case vaList: {
            // A vaNull byte ends the list, so a null cannot be an item of one. The closing byte is
            // stepped over and belongs to the value.
            const Nested nested(*this);
            while (peek() != vaNull) value();
            ++pos;
            return;
        }
        case vaInt8: skip(1); return;
        case vaInt16: skip(2); return;
        case vaInt32: case vaSingle: skip(4); return;
        case vaExtended: skip(10); return;
        case vaCurrency: case vaDate: case vaInt64: case vaDouble: skip(8); return;
        // The length is read first and moves pos past itself, so skip() then measures from the
        // first character.
        case vaString: case vaIdent: skip(byte(), true); return;
        case vaBinary: case vaLString: case vaUTF8String: skip(int32(), true); return;
        // The length counts UTF-16 units of two bytes each: a length of 5 skips 10 bytes. It is
        // widened before doubling so that the product cannot overflow.
        case vaWString: skip(qint64(int32()) * 2, true); return;
        // A set is a run of short strings ended by an empty one; the condition does the reading,
        // so the loop needs no body.
        case vaSet:
            while (!shortString().isEmpty()) {
            }
            return;
        // Each item is an optional integer, a vaList byte, then name and value pairs up to a 0;
        // another 0 ends the collection. The value() calls for the pairs may meet further lists,
        // which count against the same depth limit.
        case vaCollection: {
            const Nested nested(*this);
            while (peek() != vaNull) {
                if (peek() == vaInt8 || peek() == vaInt16 || peek() == vaInt32) value();
                if (byte() != quint8(vaList)) fail(QStringLiteral("a collection item is malformed"));
                while (peek() != vaNull) {
                    shortString();
                    value();
                }
                ++pos;
            }
            ++pos;
            return;
        }
        // Steps back so that the position in the message is that of the unknown kind byte, not of
        // the byte after it.
        default: --pos; fail(QStringLiteral("unknown value kind %1").arg(kind));
        }
    }
    // Looks at the next byte without taking it; at the end of the data it fails, so a loop waiting
    // for an end mark cannot run past the end.
    quint8 peek() {
        need(1);
        return quint8(data[pos]);
    }
    // `depth`: 0 for the form itself, 1 for its controls, 2 for the controls inside those ...
    std::unique_ptr<TKvxFormComponent> component(int depth) {
        const bool root = depth == 0;
        // Both limits are tested before anything of this component is read or allocated, which
        // bounds the recursion as well as the memory. A control at depth 32 is read and one at 33
        // refused; the root is not counted as a control.
        if (depth > kKvxFormMaxDepth)
            refuse(QStringLiteral("its controls are nested more than %1 deep").arg(kKvxFormMaxDepth));
        if (!root && ++controls > kKvxFormMaxControls)
            refuse(QStringLiteral("it holds more than %1 controls").arg(kKvxFormMaxControls));
        auto c = std::make_unique<TKvxFormComponent>();
        const int start = pos;
        // An optional prefix byte has its upper four bits set, such as F2, where a class name's
        // length byte would otherwise stand. Bit 2 of the flags says that a position value
        // follows. The prefix is kept as raw bytes and written back unchanged.
        if ((peek() & 0xF0) == 0xF0) {
            const quint8 flags = byte() & 0x0F;
            if (flags & 0x02) value(); // child position
            c->Prefix = data.mid(start, pos - start);
        }
        c->ClassName = shortString();
        if (c->ClassName.isEmpty()) fail(QStringLiteral("a component has no class"));
        // The root is exempt because its class is the form's own. For the controls this runs
        // before their properties are read, so an unknown class stops the whole read.
        if (!root && !KvxFormClasses().contains(c->ClassName))
            throw db::Error(QStringLiteral("The stored layout of form \"%1\" holds the unknown control class %2.")
                                .arg(formName, c->ClassName));
        c->Name = shortString();
        // Controls are found by name: two of one name would be taken for each other.
        if (!root && !c->Name.isEmpty()) {
            // Upper case makes the comparison case-blind, matching find(): Edit1 and EDIT1 count
            // as one name. Unnamed controls may repeat, and the root's name is not in the set.
            const QString key = c->Name.toUpper();
            if (names.contains(key)) refuse(QStringLiteral("two of its controls are named %1").arg(c->Name));
            names.insert(key);
        }
        // A 0 where a property name's length would stand ends the properties; a second 0, where a
        // child's class name would start, ends the children.
        while (peek() != vaNull) {
            TKvxFormProperty p;
            p.Name = shortString();
            const int v = pos;
            value();
            p.Raw = data.mid(v, pos - v);
            c->Properties.push_back(std::move(p));
        }
        ++pos;
        while (peek() != vaNull)
            c->Children.push_back(component(depth + 1));
        ++pos;
        return c;
    }
};

// Writes what Reader::shortString() reads. The length is taken after the conversion to UTF-8,
// since a letter such as é takes two bytes there.
QByteArray shortString(const QString &s) {
    const QByteArray b = s.toUtf8();
    return char(b.size()) + b;
}

// Picks the smallest kind for integers: 100 becomes one byte after vaInt8, while 200 no longer
// fits a signed byte and becomes vaInt16 with C8 00. A variant that is neither Boolean, int nor
// long long is stored as its text, so a double becomes a string and not a floating-point kind.
QByteArray encodeValue(const QVariant &v) {
    QByteArray out;
    if (v.metaType().id() == QMetaType::Bool) return QByteArray(1, v.toBool() ? vaTrue : vaFalse);
    if (v.metaType().id() == QMetaType::Int || v.metaType().id() == QMetaType::LongLong) {
        const qint64 n = v.toLongLong();
        if (n >= -128 && n <= 127) return QByteArray(1, vaInt8) + char(qint8(n));
        if (n >= -32768 && n <= 32767) {
            out = QByteArray(1, vaInt16) + QByteArray(2, 0);
            qToLittleEndian<qint16>(qint16(n), out.data() + 1);
            return out;
        }
        out = QByteArray(1, vaInt32) + QByteArray(4, 0);
        qToLittleEndian<qint32>(qint32(n), out.data() + 1);
        return out;
    }
    const QString s = v.toString();
    bool ascii = true;
    for (QChar c : s) ascii = ascii && c.unicode() < 128;
    // The short kind has a one-byte length and so ends at 255 characters. A text of 300 ASCII
    // characters takes vaLString with the four-byte length 2C 01 00 00.
    if (ascii && s.size() <= 255) return QByteArray(1, vaString) + char(s.size()) + s.toLatin1();
    if (ascii) {
        out = QByteArray(1, vaLString) + QByteArray(4, 0) + s.toLatin1();
        qToLittleEndian<qint32>(qint32(s.size()), out.data() + 1);
        return out;
    }
    // Text beyond ASCII goes out as UTF-16, with the length in units, not bytes. A single é gives
    // the kind byte, 01 00 00 00, then E9 00: seven bytes.
    out = QByteArray(1, vaWString) + QByteArray(4, 0);
    qToLittleEndian<qint32>(qint32(s.size()), out.data() + 1);
    for (QChar c : s) {
        char u[2];
        qToLittleEndian<quint16>(c.unicode(), u);
        out.append(u, 2);
    }
    return out;
}

// The order here must mirror Reader::component(): prefix, class, name, properties, 0, children, 0.
// Both zeros are needed even when there are no properties or children, as the reader waits for
// each.
void writeComponent(const TKvxFormComponent &c, QByteArray &out) {
    out += c.Prefix;
    out += shortString(c.ClassName);
    out += shortString(c.Name);
    for (const TKvxFormProperty &p : c.Properties) {
        out += shortString(p.Name);
        out += p.Raw;
    }
    out += char(vaNull);
    for (const auto &child : c.Children) writeComponent(*child, out);
    out += char(vaNull);
}

// Printable ASCII stands between quotes with a quote doubled; other characters become # and their
// number outside the quotes. The letters a, tab, b give 'a'#9'b', and an empty text gives ''.
QString quoted(const QString &s) {
    QString out;
    bool open = false;
    for (QChar c : s) {
        if (c.unicode() >= 32 && c.unicode() < 127) {
            if (!open) out += QLatin1Char('\'');
            open = true;
            out += c == QLatin1Char('\'') ? QStringLiteral("''") : QString(c);
        } else {
            if (open) out += QLatin1Char('\'');
            open = false;
            out += QLatin1Char('#') + QString::number(c.unicode());
        }
    }
    if (open) out += QLatin1Char('\'');
    return out.isEmpty() ? QStringLiteral("''") : out;
}

// The text of one value starting at data[pos]; pos moves past it.
QString valueText(const QByteArray &data, int &pos, const QString &indent) {
    // The reader serves as a cursor that nested calls advance through r.pos. Most cases index the
    // bytes without a bounds check, so pos must stand at the start of a whole, well-formed value.
    Reader r(data, QString());
    r.pos = pos;
    const quint8 kind = r.byte();
    const char *p = data.constData();
    QString t;
    switch (kind) {
    case vaNull: t = QStringLiteral("0"); break;
    case vaFalse: t = QStringLiteral("False"); break;
    case vaTrue: t = QStringLiteral("True"); break;
    case vaNil: t = QStringLiteral("nil"); break;
    case vaInt8: t = QString::number(qint8(p[r.pos])); r.pos += 1; break;
    case vaInt16: t = QString::number(qFromLittleEndian<qint16>(p + r.pos)); r.pos += 2; break;
    case vaInt32: t = QString::number(qFromLittleEndian<qint32>(p + r.pos)); r.pos += 4; break;
    case vaInt64: t = QString::number(qFromLittleEndian<qint64>(p + r.pos)); r.pos += 8; break;
    // The bytes are copied out because a value can start at any offset, which need not be aligned
    // for a float; doubles are handled the same way.
    case vaSingle: {
        float f;
        std::memcpy(&f, p + r.pos, 4);
        t = QString::number(f);
        r.pos += 4;
        break;
    }
    // A date is shown as the number it is stored as, not as a calendar date.
    case vaDouble: case vaDate: {
        double d;
        std::memcpy(&d, p + r.pos, 8);
        t = QString::number(d, 'g', 15);
        r.pos += 8;
        break;
    }
    // Stored as a 64-bit integer in ten-thousandths: 12500 is shown as 1.25.
    case vaCurrency: t = QString::number(double(qFromLittleEndian<qint64>(p + r.pos)) / 10000.0); r.pos += 8; break;
    case vaExtended: {
        // 80-bit: 64-bit mantissa with its leading bit, 15-bit exponent, sign.
        const quint64 m = qFromLittleEndian<quint64>(p + r.pos);
        // The mantissa is a whole 64-bit number, so the exponent is lowered by 63 besides its bias
        // of 16383. For 1.0 the mantissa is 2^63 and e is 16383: 2^63 times 2^-63 gives 1.
        const quint16 se = qFromLittleEndian<quint16>(p + r.pos + 8);
        const int e = se & 0x7FFF;
        double d = m == 0 && e == 0 ? 0.0 : std::ldexp(double(m), e - 16383 - 63);
        if (se & 0x8000) d = -d;
        t = QString::number(d, 'g', 15);
        r.pos += 10;
        break;
    }
    case vaString: case vaIdent: {
        const int n = quint8(p[r.pos++]);
        const QString s = QString::fromLatin1(p + r.pos, n);
        t = kind == vaIdent ? s : quoted(s);
        r.pos += n;
        break;
    }
    case vaLString: case vaUTF8String: {
        const int n = qFromLittleEndian<qint32>(p + r.pos);
        r.pos += 4;
        t = quoted(kind == vaUTF8String ? QString::fromUtf8(p + r.pos, n) : QString::fromLatin1(p + r.pos, n));
        r.pos += n;
        break;
    }
    case vaWString: {
        const int n = qFromLittleEndian<qint32>(p + r.pos);
        r.pos += 4;
        QString s;
        for (int i = 0; i < n; ++i) s += QChar(qFromLittleEndian<quint16>(p + r.pos + 2 * i));
        t = quoted(s);
        r.pos += 2 * n;
        break;
    }
    case vaBinary: {
        const int n = qFromLittleEndian<qint32>(p + r.pos);
        r.pos += 4;
        t = QStringLiteral("{");
        // Breaks the hex into lines of 32 bytes: 70 bytes give lines of 32, 32 and 6.
        for (int i = 0; i < n; i += 32)
            t += QLatin1Char('\n') + indent + QStringLiteral("  ") +
                 QString::fromLatin1(data.mid(r.pos + i, std::min(32, n - i)).toHex().toUpper());
        t += QLatin1Char('}');
        r.pos += n;
        break;
    }
    case vaSet: {
        QStringList items;
        for (QString s = r.shortString(); !s.isEmpty(); s = r.shortString()) items << s;
        t = QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
        break;
    }
    case vaList: {
        // Each nested call takes r.pos by reference and leaves it on the next item, so the loop
        // ends at the list's closing 0.
        t = QStringLiteral("(");
        while (quint8(p[r.pos]) != vaNull) t += QLatin1Char('\n') + indent + QStringLiteral("  ") + valueText(data, r.pos, indent + QStringLiteral("  "));
        ++r.pos;
        t += QLatin1Char(')');
        break;
    }
    case vaCollection: {
        t = QStringLiteral("<");
        while (quint8(p[r.pos]) != vaNull) {
            t += QLatin1Char('\n') + indent + QStringLiteral("  item");
            // The optional integer before an item is shown in brackets, as in "item [3]". It must
            // be consumed here, or the step over the vaList byte below would land in the wrong
            // place.
            const quint8 k = quint8(p[r.pos]);
            if (k == vaInt8 || k == vaInt16 || k == vaInt32)
                t += QStringLiteral(" [") + valueText(data, r.pos, indent) + QLatin1Char(']');
            ++r.pos; // vaList
            while (quint8(p[r.pos]) != vaNull) {
                const QString name = r.shortString();
                t += QLatin1Char('\n') + indent + QStringLiteral("    ") + name + QStringLiteral(" = ") +
                     valueText(data, r.pos, indent + QStringLiteral("    "));
            }
            ++r.pos;
            t += QLatin1Char('\n') + indent + QStringLiteral("  end");
        }
        ++r.pos;
        t += QLatin1Char('>');
        break;
    }
    default: break;
    }
    pos = r.pos;
    return t;
}

// Each property has its own byte array, so the position starts again at 0 for each one.
void componentText(const TKvxFormComponent &c, const QString &indent, QString &out) {
    out += indent + QStringLiteral("object ") + c.Name + QStringLiteral(": ") + c.ClassName + QLatin1Char('\n');
    for (const TKvxFormProperty &p : c.Properties) {
        int pos = 0;
        out += indent + QStringLiteral("  ") + p.Name + QStringLiteral(" = ") +
               valueText(p.Raw, pos, indent + QStringLiteral("  ")) + QLatin1Char('\n');
    }
    for (const auto &child : c.Children) componentText(*child, indent + QStringLiteral("  "), out);
    out += indent + QStringLiteral("end\n");
}

// Chooses the widget type by class; classes without a case of their own become a plain frame, so
// they still show their place and size. The parent widget owns the result. bindControl() casts to
// these same types, so a change here must be matched there.
QWidget *widgetFor(const QString &cls, const TKvxFormComponent &c, QWidget *parent) {
    const QString caption = c.value(QStringLiteral("Caption")).toString();
    if (cls == QLatin1String("TLabel") || cls == QLatin1String("TDBText") || cls == QLatin1String("TImage") ||
        cls == QLatin1String("TDBImage"))
        return new QLabel(caption, parent);
    if (cls == QLatin1String("TGroupBox") || cls == QLatin1String("TDBRadioGroup")) return new QGroupBox(caption, parent);
    if (cls == QLatin1String("TDBEdit")) return new QLineEdit(parent);
    if (cls == QLatin1String("TDBMemo")) return new QPlainTextEdit(parent);
    if (cls == QLatin1String("TDBComboBox") || cls == QLatin1String("TwwDBLookupCombo")) {
        auto *combo = new QComboBox(parent);
        combo->addItems(c.strings(QStringLiteral("Items.Strings")));
        return combo;
    }
    if (cls == QLatin1String("TDBCheckBox")) return new QCheckBox(caption, parent);
    if (cls == QLatin1String("TButton")) return new QPushButton(caption, parent);
    if (cls == QLatin1String("TwwDBDateTimePicker")) {
        auto *picker = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::DateTime, parent);
        // The layout may show part of the value only, as a date column's date ("ddddd").
        const QString format = c.value(QStringLiteral("DisplayFormat")).toString().trimmed();
        // An absent or blank format leaves the picker's own format in place.
        if (!format.isEmpty()) picker->setSiteFormat(format);
        return picker;
    }
    if (cls == QLatin1String("TMainMenu") || cls == QLatin1String("TKvxMSTable")) return nullptr; // not visual
    auto *f = new QFrame(parent);
    f->setFrameShape(cls == QLatin1String("TPanel") || cls == QLatin1String("TBevel") ? QFrame::Panel : QFrame::Box);
    return f;
}

void buildChildren(const TKvxFormComponent &c, QWidget *parent) {
    for (const auto &child : c.Children) {
        QWidget *w = widgetFor(child->ClassName, *child, parent);
        // A class without a widget is passed over together with whatever it contains.
        if (!w) continue;
        w->setObjectName(child->Name);
        // This property marks a widget as made from a stored control; labelKeys() and the binding
        // compare it with the component's class.
        w->setProperty("tvxClass", child->ClassName);
        // Qt places a child relative to its parent widget, and the recursion passes w as that
        // parent, so stored positions count from the container. A missing property reads as 0.
        w->setGeometry(child->value(QStringLiteral("Left")).toInt(), child->value(QStringLiteral("Top")).toInt(),
                       child->value(QStringLiteral("Width")).toInt(), child->value(QStringLiteral("Height")).toInt());
        buildChildren(*child, w);
    }
}

// A label's '&' marks its key, as the layout's own platform drew it (underlined, never as written):
// with a FocusControl the label takes the key for that control; without one there is no key and
// the mark is left out. ShowAccelChar = False shows the caption as written.
void labelKeys(const TKvxFormComponent &parent, QWidget *root) {
    // Runs after all the widgets are built, since a label may point to a control that comes later
    // or lies in another container. For this reason root is passed down unchanged through the
    // recursion.
    for (const auto &child : parent.Children) {
        labelKeys(*child, root);
        if (child->ClassName != QLatin1String("TLabel")) continue;
        const QVariant showKey = child->value(QStringLiteral("ShowAccelChar"));
        // An absent ShowAccelChar counts as True; only a stored value that reads as false leaves
        // the caption untouched.
        if (showKey.isValid() && !showKey.toBool()) continue;
        QLabel *label = nullptr;
        for (QLabel *l : root->findChildren<QLabel *>(child->Name))
            if (l->property("tvxClass").toString() == child->ClassName) label = l;
        if (!label || !label->text().contains(QLatin1Char('&'))) continue;
        const QString focus = child->value(QStringLiteral("FocusControl")).toString();
        QWidget *target = focus.isEmpty() ? nullptr : root->findChild<QWidget *>(focus);
        // QLabel itself treats '&' as a key mark once it has a buddy, so the text stays as it is
        // in this case.
        if (target && target != label) {
            label->setBuddy(target);
            continue;
        }
        QString shown;
        const QString caption = label->text();
        // Drops each mark and keeps the character after it without testing it again: "Save &&
        // &Exit" becomes "Save & Exit". A single '&' at the very end has nothing to mark and is
        // kept.
        for (int i = 0; i < caption.size(); ++i) {
            if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i; // "&&" is one '&'
            shown += caption[i];
        }
        label->setText(shown);
    }
}

} // namespace

// Reader::component() refuses controls of a class not in this list, so removing an entry makes
// stored layouts that use it unreadable. A new class without a case in widgetFor() is shown as a
// frame.
const QStringList &KvxFormClasses() {
    static const QStringList classes{
        QStringLiteral("TLabel"),         QStringLiteral("TGroupBox"),           QStringLiteral("TPanel"),
        QStringLiteral("TImage"),         QStringLiteral("TShape"),              QStringLiteral("TBevel"),
        QStringLiteral("TDBText"),        QStringLiteral("TDBEdit"),             QStringLiteral("TDBMemo"),
        QStringLiteral("TDBImage"),       QStringLiteral("TDBComboBox"),         QStringLiteral("TDBCheckBox"),
        QStringLiteral("TDBRadioGroup"),  QStringLiteral("TButton"),             QStringLiteral("TComponentContainer"),
        QStringLiteral("TMainMenu"),      QStringLiteral("TwwDBDateTimePicker"), QStringLiteral("TwwDBLookupCombo"),
        QStringLiteral("TKvxMSTable")};
    return classes;
}

// Decodes by the kind byte; p points just behind it. Texts start after their length: one byte for
// the short kinds, four for the long ones. Floating-point numbers, 64-bit integers, dates, sets
// and lists give an invalid variant, which toInt() and toString() turn into 0 and an empty text.
QVariant TKvxFormProperty::Value() const {
    if (Raw.isEmpty()) return {};
    const char *p = Raw.constData() + 1;
    switch (Raw[0]) {
    case vaInt8: return int(qint8(p[0]));
    case vaInt16: return int(qFromLittleEndian<qint16>(p));
    case vaInt32: return int(qFromLittleEndian<qint32>(p));
    case vaFalse: return false;
    case vaTrue: return true;
    case vaString: case vaIdent: return QString::fromLatin1(p + 1, quint8(p[0]));
    case vaLString: return QString::fromLatin1(p + 4, qFromLittleEndian<qint32>(p));
    case vaUTF8String: return QString::fromUtf8(p + 4, qFromLittleEndian<qint32>(p));
    case vaWString: {
        QString s;
        const int n = qFromLittleEndian<qint32>(p);
        for (int i = 0; i < n; ++i) s += QChar(qFromLittleEndian<quint16>(p + 4 + 2 * i));
        return s;
    }
    default: return {};
    }
}

const TKvxFormProperty *TKvxFormComponent::property(const QString &name) const {
    for (const TKvxFormProperty &p : Properties)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

// An absent property and one of a kind that Value() does not decode both give an invalid variant;
// property() tells the two apart.
QVariant TKvxFormComponent::value(const QString &name) const {
    const TKvxFormProperty *p = property(name);
    return p ? p->Value() : QVariant();
}

void TKvxFormComponent::setIdent(const QString &name, const QString &ident) {
    // Cut to 255 so that the length fits its single byte. Identifiers are stored as Latin-1, the
    // form in which Value() reads them back.
    const QByteArray b = ident.toLatin1().left(255);
    const QByteArray raw = QByteArray(1, vaIdent) + char(b.size()) + b;
    for (TKvxFormProperty &p : Properties)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) {
            // Only the bytes are replaced, so the property keeps its place and the spelling of its
            // stored name.
            p.Raw = raw;
            return;
        }
    Properties.push_back({name, raw});
}

void TKvxFormComponent::setStrings(const QString &name, const QStringList &lines) {
    // Each line is encoded on its own, so one list can mix short, long and wide strings. No lines
    // at all give just the two bytes 01 00, which strings() reads as an empty list.
    QByteArray raw(1, vaList);
    for (const QString &l : lines) raw += encodeValue(l);
    raw += char(vaNull);
    for (TKvxFormProperty &p : Properties)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) {
            p.Raw = raw;
            return;
        }
    Properties.push_back({name, raw});
}

QStringList TKvxFormComponent::strings(const QString &name) const {
    const TKvxFormProperty *p = property(name);
    QStringList out;
    // An absent property, an empty one and one of another kind all answer an empty list, so
    // callers cannot tell these cases apart.
    if (!p || p->Raw.isEmpty() || p->Raw[0] != vaList) return out;
    int pos = 1;
    while (pos < p->Raw.size() && p->Raw[pos] != vaNull) {
        const int start = pos;
        // Items differ in length, so the reader walks over one to find its end, and a temporary
        // property then decodes those bytes. An item that Value() cannot decode adds an empty
        // text, which keeps the later lines at their index.
        Reader r(p->Raw, QString());
        r.pos = pos;
        r.value();
        pos = r.pos;
        out << TKvxFormProperty{QString(), p->Raw.mid(start, pos - start)}.Value().toString();
    }
    return out;
}

// Tests this component first, then goes depth first through the children in stored order, so the
// first match wins. The pointer stays owned by the tree.
TKvxFormComponent *TKvxFormComponent::find(const QString &name) {
    if (Name.compare(name, Qt::CaseInsensitive) == 0) return this;
    for (const auto &c : Children)
        if (TKvxFormComponent *f = c->find(name)) return f;
    return nullptr;
}

bool TKvxFormProperty::IsSimple() const {
    if (Raw.isEmpty()) return false;
    switch (Raw[0]) {
    case vaInt8: case vaInt16: case vaInt32: case vaFalse: case vaTrue: case vaString: case vaIdent: case vaLString:
    case vaUTF8String: case vaWString:
        return true;
    default:
        return false;
    }
}

// Needs a property that holds a value: its first byte is read as the kind.
QString KvxFormValueText(const TKvxFormProperty &property) {
    int pos = 0;
    return valueText(property.Raw, pos, QString());
}

// Text is stored as a string kind even if the property held an identifier before; use setIdent()
// to keep it an identifier.
void TKvxFormComponent::setValue(const QString &name, const QVariant &value) {
    for (TKvxFormProperty &p : Properties)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) {
            p.Raw = encodeValue(value);
            return;
        }
    Properties.push_back({name, encodeValue(value)});
}

// Neither class nor name is checked here. The caller must pass a class from KvxFormClasses() and a
// name not yet used in the layout, since ReadKvxForm() refuses the layout otherwise.
TKvxFormComponent *AddKvxFormControl(TKvxFormComponent &parent, const QString &className, const QString &name,
                                     const QRect &bounds) {
    auto c = std::make_unique<TKvxFormComponent>();
    c->ClassName = className;
    c->Name = name;
    c->setValue(QStringLiteral("Left"), bounds.left());
    c->setValue(QStringLiteral("Top"), bounds.top());
    c->setValue(QStringLiteral("Width"), bounds.width());
    c->setValue(QStringLiteral("Height"), bounds.height());
    parent.Children.push_back(std::move(c));
    // The children are held by pointer, so this address stays valid when the list grows, until the
    // control itself is removed.
    return parent.Children.back().get();
}

void ForEachKvxFormControl(TKvxFormComponent &root, const std::function<void(TKvxFormComponent &)> &f) {
    for (const auto &child : root.Children) {
        // The callback must not add to or remove from the list being walked, which is that of the
        // control's parent. It may change the control's own children, as those are walked only
        // afterwards.
        f(*child);
        ForEachKvxFormControl(*child, f);
    }
}

std::unique_ptr<TKvxFormComponent> ReadKvxForm(const QByteArray &stream, const QString &formName) {
    Reader r(stream, formName);
    // Comes before any parsing; the limit also keeps each position well within the int that Reader
    // uses.
    if (stream.size() > kKvxFormMaxBytes)
        r.refuse(QStringLiteral("it is larger than %1 bytes").arg(kKvxFormMaxBytes));
    r.need(4);
    if (!stream.startsWith("TPF0")) r.fail(QStringLiteral("it is not a stored layout"));
    r.pos = 4;
    auto root = r.component(0);
    // The root must end exactly at the last byte. Bytes left over mean that some length or end
    // mark was misread, so the tree is not handed out.
    if (r.pos != stream.size()) r.fail(QStringLiteral("a length does not match what follows it"));
    return root;
}

QByteArray WriteKvxForm(const TKvxFormComponent &root) {
    QByteArray out("TPF0");
    writeComponent(root, out);
    return out;
}

QString KvxFormToText(const TKvxFormComponent &root) {
    QString out;
    componentText(root, QString(), out);
    return out;
}

void BuildKvxFormWidgets(const TKvxFormComponent &root, QWidget *parent) {
    const QString caption = root.value(QStringLiteral("Caption")).toString();
    // Caption and size are applied only when stored and usable, so otherwise the parent keeps its
    // own. The root's Left and Top are not used.
    if (!caption.isEmpty()) parent->setWindowTitle(caption);
    const int w = root.value(QStringLiteral("ClientWidth")).toInt(), h = root.value(QStringLiteral("ClientHeight")).toInt();
    if (w > 0 && h > 0) parent->resize(w, h);
    buildChildren(root, parent);
    labelKeys(root, parent);
}

// Leaves the widget's title and size alone. FocusControl names are looked up only below this
// widget.
void BuildKvxFormChildren(const TKvxFormComponent &parent, QWidget *widget) {
    buildChildren(parent, widget);
    labelKeys(parent, widget);
}

namespace {

// Binds one control to the widget built for it, when that widget was built for the control's
// class (a tree made in code may give two controls of different classes one name).
bool bindControl(const TKvxFormComponent &c, QWidget *w, db::DataSet *dataSet) {
    const QString field = c.value(QStringLiteral("DataField")).toString();
    if (field.isEmpty() || !w || w->property("tvxClass").toString() != c.ClassName) return false;
    const QString &cls = c.ClassName;
    if (auto *edit = qobject_cast<QLineEdit *>(w); edit && cls == QLatin1String("TDBEdit"))
        ui::bindLineEdit(edit, dataSet, field);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(w); memo && cls == QLatin1String("TDBMemo"))
        ui::bindMemo(memo, dataSet, field);
    else if (auto *box = qobject_cast<QCheckBox *>(w); box && cls == QLatin1String("TDBCheckBox"))
        ui::bindCheckBox(box, dataSet, field);
    else if (auto *combo = qobject_cast<QComboBox *>(w); combo && cls == QLatin1String("TDBComboBox"))
        ui::bindCombo(combo, dataSet, field);
    else if (auto *picker = qobject_cast<ui::DateTimeEdit *>(w);
             picker && cls == QLatin1String("TwwDBDateTimePicker"))
        ui::bindDateTime(picker, dataSet, field);
    else if (auto *label = qobject_cast<QLabel *>(w); label && cls == QLatin1String("TDBText")) {
        auto show = [label, dataSet, field] {
            const db::Field *f =
                dataSet->isActive() && !dataSet->isEmpty() ? dataSet->findField(field) : nullptr;
            label->setText(f ? f->displayText() : QString());
        };
        // The label is the context object of these connections, so Qt drops them when it is
        // destroyed and the lambda never touches a deleted label.
        QObject::connect(dataSet, &db::DataSet::currentChanged, label, show);
        QObject::connect(dataSet, &db::DataSet::fieldChanged, label, show);
        QObject::connect(dataSet, &db::DataSet::opened, label, show);
        QObject::connect(dataSet, &db::DataSet::dataReset, label, show);
        // Fills the label at once, as the data set may already be open and send no signal until
        // something changes.
        show();
    } else
        return false;
    return true;
}

// Goes through the tree rather than the widgets, children before their container. A control
// without a widget looks up a null pointer, which bindControl() answers with false.
int bindControls(const TKvxFormComponent &parent, const QHash<QString, QWidget *> &built,
                 db::DataSet *dataSet) {
    int bound = 0;
    for (const auto &c : parent.Children) {
        bound += bindControls(*c, built, dataSet);
        if (bindControl(*c, built.value(c->Name), dataSet)) ++bound;
    }
    return bound;
}

} // namespace

int BindKvxFormWidgets(const TKvxFormComponent &root, QWidget *parent, db::DataSet *dataSet) {
    if (!dataSet) return 0;
    QHash<QString, QWidget *> built; // the widgets made for stored controls, by name
    // The search also finds widgets that Qt makes inside others, such as the parts of a combo box;
    // the mark keeps those out. When two marked widgets share a name, the later one takes the
    // entry.
    for (QWidget *w : parent->findChildren<QWidget *>())
        if (w->property("tvxClass").isValid()) built.insert(w->objectName(), w);
    return bindControls(root, built, dataSet);
}
