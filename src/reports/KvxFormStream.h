#pragma once
// The stored layouts of the site-defined forms: the binary component stream ("TPF0", then the
// root window's class, name and properties, then its child components), read into a tree that
// keeps every property's bytes as stored, so that a layout written back is the same stream byte
// for byte and properties the program does not know survive an edit. Also its text form, and the
// control classes a layout may hold.
#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
namespace db {
class DataSet;
}

// One property: its name and its value as stored (the value-type byte and what follows).
struct TKvxFormProperty {
    QString Name;
    QByteArray Raw;
    QVariant Value() const; // integers, texts, identifiers, Booleans; invalid for other kinds
    bool IsIdent() const { return !Raw.isEmpty() && Raw[0] == 7; } // an enumeration or a component's name
    // Integers, texts and Booleans: what an inspector may change; other kinds are shown as text.
    bool IsSimple() const;
};

struct TKvxFormComponent {
    QByteArray Prefix; // the filer flags and child position, when stored
    QString ClassName, Name;
    std::vector<TKvxFormProperty> Properties;
    std::vector<std::unique_ptr<TKvxFormComponent>> Children;

    const TKvxFormProperty *property(const QString &name) const; // case-blind
    QVariant value(const QString &name) const;
    // Stores an integer, a text or a Boolean in the smallest stored kind that holds it; a new
    // property is added at the end.
    void setValue(const QString &name, const QVariant &value);
    // An identifier (an enumeration value, or the name of a component such as a data source).
    void setIdent(const QString &name, const QString &ident);
    // A list of texts (the lines of a string list).
    void setStrings(const QString &name, const QStringList &lines);
    // The texts of a list property (the lines of a string list); empty when absent or another kind.
    QStringList strings(const QString &name) const;
    // The component of that name here or below; none when absent.
    TKvxFormComponent *find(const QString &name);
};

// Adds a control of that class and name under `parent` at `bounds` (parent's coordinates).
TKvxFormComponent *AddKvxFormControl(TKvxFormComponent &parent, const QString &className, const QString &name,
                                     const QRect &bounds);

// Runs `f` on every control below `root`, each before its own controls.
void ForEachKvxFormControl(TKvxFormComponent &root, const std::function<void(TKvxFormComponent &)> &f);

// The control classes a site-defined form may hold, in the designer's order.
const QStringList &KvxFormClasses();

// What a stored layout may hold. Layouts are written by other workstations and kept in site tables
// that may be damaged, so a layout past any of these is refused as it is read, before a widget is
// built. The designer's forms stay far below: some hundred controls, containers a few deep, lists
// one deep, some kilobytes.
constexpr qsizetype kKvxFormMaxBytes = 2 * 1024 * 1024;
constexpr int kKvxFormMaxControls = 2000;
constexpr int kKvxFormMaxDepth = 32; // of controls inside containers, and of lists inside a value

// Reads a stored stream; throws db::Error naming `formName` when it is cut short, has a length
// that runs past its end, holds an unknown value kind or a control class not in KvxFormClasses(),
// when it is past one of the limits above, or when two of its controls have one name (case-blind).
std::unique_ptr<TKvxFormComponent> ReadKvxForm(const QByteArray &stream, const QString &formName);
QByteArray WriteKvxForm(const TKvxFormComponent &root);
// The text form ("object Name: TClass", properties, children, "end").
QString KvxFormToText(const TKvxFormComponent &root);
// The text form of one property's value.
QString KvxFormValueText(const TKvxFormProperty &property);

// The layout as Qt widgets on `parent` (its size and caption from the root): each control at its
// place with its caption or text; each widget's objectName is the component's name and its
// property "tvxClass" the stored class.
void BuildKvxFormWidgets(const TKvxFormComponent &root, QWidget *parent);
// Only the controls of `parent` (the designer rebuilds them after each change).
void BuildKvxFormChildren(const TKvxFormComponent &parent, QWidget *widget);

// Binds the data-aware controls that BuildKvxFormWidgets made on `parent` to the columns their
// DataField names in `dataSet`: edits, memos, check boxes, combo boxes (their stored items) and
// date-time pickers edit the column, a data text shows it. Controls without a DataField, look-ups
// (their lists are the caller's) and radio groups are left alone. Answers how many were bound.
int BindKvxFormWidgets(const TKvxFormComponent &root, QWidget *parent, db::DataSet *dataSet);
