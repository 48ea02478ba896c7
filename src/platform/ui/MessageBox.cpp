/*
 * Turns each kind of message box into a Box record and passes it to one replaceable responder,
 * which shows or answers it. The convenience calls fill in a Box and go through show(), which
 * completes the caption and, for standard messages, the buttons. The responder's answer then comes
 * back as a button number, a 1-based choice or a text. The installed responder is state shared by
 * the whole program, so replacing it affects all later boxes.
 */
#include "MessageBox.h"
#include "DialogResponder.h"
#include <QGuiApplication>

namespace ui {

namespace {
// Returned by reference so that setResponder can assign through it; null stands for the real
// windows.
Responder *&installed() {
    static Responder *r = nullptr;
    return r;
}

// Built on first use, so a program that keeps its own responder installed never creates it.
DialogResponder &realWindows() {
    static DialogResponder r;
    return r;
}

bool has(const QList<int> &buttons, int b) {
    return buttons.contains(b);
}
} // namespace

// The pointer is merely stored: whoever installs a responder keeps it alive while it is in place.
// The answer is null when the real windows were in use, and passing it back restores them.
Responder *setResponder(Responder *r) {
    Responder *previous = installed();
    installed() = r;
    return previous;
}

Responder *responder() {
    return installed() ? installed() : &realWindows();
}

QString defaultCaption(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Warning:
        return QStringLiteral("Warning");
    case BoxIcon::Error:
        return QStringLiteral("Error");
    case BoxIcon::Information:
        return QStringLiteral("Information");
    case BoxIcon::Question:
        return QStringLiteral("Confirm");
    case BoxIcon::None:
        break;
    }
    return applicationTitle();
}

QString applicationTitle() {
    // The program sets its title as the display name; until then (tests, tools) the product's.
    QString title = QGuiApplication::applicationDisplayName();
    // Qt answers the application name when no display name was set, so equal names count as no
    // title.
    if (title.isEmpty() || title == QCoreApplication::applicationName())
        return QStringLiteral("Tarvex Module");
    return title;
}

QString buttonText(int button) {
    switch (button) {
    case Ok:
        return QStringLiteral("OK");
    case Cancel:
        return QStringLiteral("Cancel");
    case Abort:
        return QStringLiteral("&Abort");
    case Retry:
        return QStringLiteral("&Retry");
    case Ignore:
        return QStringLiteral("&Ignore");
    case Yes:
        return QStringLiteral("&Yes");
    case No:
        return QStringLiteral("&No");
    case All:
        return QStringLiteral("&All");
    case NoToAll:
        // The mnemonic is on the "o" because No already uses N.
        return QStringLiteral("N&o to All");
    case YesToAll:
        return QStringLiteral("Yes to &All");
    case Close:
        return QStringLiteral("&Close");
    default:
        // Numbers outside the standard set, NoButton among them, have no caption.
        return QString();
    }
}

QString displayText(const QString &text) {
    QString t = text;
    // The pairs go first: "a\r\nb" becomes "a\nb", whereas replacing single returns first would
    // leave two line breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// The box is taken by value, so what is completed here does not reach the caller's copy. Types
// other than Message keep their default and escape numbers, since 0 means none for a button row.
Answer MessageBox::show(Box box) {
    if (box.caption.isEmpty()) box.caption = defaultCaption(box.icon);
    if (box.type == Box::Type::Message) {
        if (box.buttons.isEmpty()) box.buttons = {Ok};
        // A default that is not among the buttons, NoButton included, is replaced by the first
        // match in this fixed order, not in the order of the buttons: {Cancel, Retry} gives Retry.
        // The first button remains for numbers the order does not know.
        if (!has(box.buttons, box.defaultButton)) {
            box.defaultButton = box.buttons.first();
            for (int b : {Ok, Yes, YesToAll, Retry, Ignore, No, NoToAll, All, Abort, Cancel, Close})
                if (has(box.buttons, b)) {
                    box.defaultButton = b;
                    break;
                }
        }
        // Yes and No give No here, and a lone OK gives OK. The last() at the end needs the list to
        // be non-empty, which the OK filled in above ensures.
        if (!has(box.buttons, box.escapeButton)) {
            if (has(box.buttons, Cancel))
                box.escapeButton = Cancel;
            else if (has(box.buttons, No))
                box.escapeButton = No;
            else if (has(box.buttons, Ok))
                box.escapeButton = Ok;
            else
                box.escapeButton = box.buttons.last();
        }
    }
    return responder()->respond(box);
}

void MessageBox::warning(const QString &text, const QString &caption) {
    ask(BoxIcon::Warning, text, {Ok}, Ok, caption);
}

void MessageBox::error(const QString &text, const QString &caption) {
    ask(BoxIcon::Error, text, {Ok}, Ok, caption);
}

void MessageBox::information(const QString &text, const QString &caption) {
    ask(BoxIcon::Information, text, {Ok}, Ok, caption);
}

void MessageBox::message(const QString &text) {
    // Neither icon nor caption is given, so show() falls back to the application title.
    ask(BoxIcon::None, text, {Ok}, Ok);
}

bool MessageBox::confirm(const QString &text, int defaultButton, BoxIcon icon, const QString &caption) {
    // Any answer but Yes counts as a refusal.
    return ask(icon, text, {Yes, No}, defaultButton, caption) == Yes;
}

int MessageBox::yesNoCancel(const QString &text, int defaultButton, BoxIcon icon, const QString &caption) {
    return ask(icon, text, {Yes, No, Cancel}, defaultButton, caption);
}

int MessageBox::ask(BoxIcon icon, const QString &text, const QList<int> &buttons, int defaultButton,
                    const QString &caption) {
    // The escape button is left at NoButton, so show() picks it from the buttons.
    Box b;
    b.type = Box::Type::Message;
    b.icon = icon;
    b.text = text;
    b.caption = caption;
    b.buttons = buttons;
    b.defaultButton = defaultButton;
    return show(b).result;
}

int MessageBox::buttonRow(const QString &caption, const QString &text, const QStringList &choices,
                          int defaultChoice, int escapeChoice) {
    Box b;
    b.type = Box::Type::ButtonRow;
    b.caption = caption;
    b.text = text;
    b.choices = choices;
    b.defaultButton = defaultChoice;
    b.escapeButton = escapeChoice;
    int r = show(b).result;
    // With three choices 1 to 3 pass through; anything else, such as 4, becomes 0.
    return (r >= 1 && r <= choices.size()) ? r : 0;
}

int MessageBox::buttonColumn(const QString &caption, const QString &text, const QStringList &choices) {
    Box b;
    b.type = Box::Type::ButtonColumn;
    b.caption = caption;
    b.text = text;
    b.choices = choices;
    int r = show(b).result;
    return (r >= 1 && r <= choices.size()) ? r : 0;
}

void MessageBox::timedNotice(const QString &caption, const QString &text, int seconds) {
    Box b;
    b.type = Box::Type::Notice;
    b.caption = caption;
    b.text = text;
    b.seconds = seconds;
    // The answer carries nothing for a notice and is dropped.
    show(b);
}

bool MessageBox::prompt(const QString &caption, const QString &label, QString &value, bool password) {
    Box b;
    b.type = Box::Type::TextPrompt;
    b.caption = caption;
    b.text = label; // what scripts match
    b.promptLabel = label;
    b.value = value;
    b.password = password;
    // Set here because show() completes buttons for the Message type alone.
    b.buttons = {Ok, Cancel};
    b.defaultButton = Ok;
    b.escapeButton = Cancel;
    Answer a = show(b);
    // The caller's value is written on OK alone, where an empty text is accepted too.
    if (a.result != Ok) return false;
    value = a.text;
    return true;
}

} // namespace ui
