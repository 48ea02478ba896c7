#pragma once
// The one road for every message box, confirmation, button dialog, timed notice and text prompt.
//
//   ui::MessageBox::warning(e.message() + " / procedure: TfrmX.actSaveExecute");
//   if (ui::MessageBox::confirm("Include checked out inmates?")) ...
//   int r = ui::MessageBox::ask(ui::BoxIcon::Warning, text, {ui::Yes, ui::No}, ui::No);
//
// Each call builds a `Box` and hands it to the installed responder. The default responder shows
// real windows; tests install a ScriptedResponder that records the boxes and answers them.
#include <QList>
#include <QString>
#include <QStringList>

namespace ui {

enum class BoxIcon { None, Warning, Error, Information, Question };

// Answers of standard boxes, numbered as the modal results of the windows that show them.
enum StdButton : int {
    NoButton = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
    All = 8,
    NoToAll = 9,
    YesToAll = 10,
    Close = 11,
};

struct Box {
    enum class Type {
        Message,      // standard buttons; answer: the StdButton pressed
        ButtonRow,    // the `choices` side by side, the first rightmost; answer: 1-based index
        ButtonColumn, // the `choices` stacked; answer: 1-based index
        Notice,       // shown for `seconds`, takes no input; answer ignored
        TextPrompt,   // a label and a line edit; answer Ok/Cancel and the text
    };
    Type type = Type::Message;
    BoxIcon icon = BoxIcon::None;
    QString caption;
    QString text;
    QList<int> buttons; // Message
    int defaultButton = NoButton; // ButtonRow: the 1-based choice, or none
    int escapeButton = NoButton;  // ButtonRow: the 1-based choice Escape answers, or none
    QStringList choices;   // ButtonRow, ButtonColumn
    int seconds = 0;       // Notice
    QString promptLabel;   // TextPrompt
    QString value;         // TextPrompt: the starting text
    bool password = false; // TextPrompt: echo as dots
};

struct Answer {
    int result = NoButton;
    QString text; // TextPrompt
};

class Responder {
public:
    virtual ~Responder() = default;
    virtual Answer respond(const Box &box) = 0;
};

// Installs a responder (nullptr: the real windows) and answers the one it replaces.
Responder *setResponder(Responder *r);
Responder *responder();

// The application title (the caption of plain boxes).
QString applicationTitle();
// The caption a box gets when its caller names none.
QString defaultCaption(BoxIcon icon);
// Button captions as the boxes show them ("&Yes", "OK" ...).
QString buttonText(int button);
// Display text: the Parts write line breaks as "\r\n".
QString displayText(const QString &text);

class MessageBox {
public:
    static void warning(const QString &text, const QString &caption = {});
    static void error(const QString &text, const QString &caption = {});
    static void information(const QString &text, const QString &caption = {});
    // A plain box captioned with the application title, one OK button.
    static void message(const QString &text);

    // Yes/No question; true only on Yes. Escape and closing answer No.
    static bool confirm(const QString &text, int defaultButton = Yes, BoxIcon icon = BoxIcon::Question,
                        const QString &caption = {});
    // Yes/No/Cancel question; answers Yes, No or Cancel (Escape and closing: Cancel).
    static int yesNoCancel(const QString &text, int defaultButton = Yes, BoxIcon icon = BoxIcon::Question,
                           const QString &caption = {});
    // Any set of standard buttons. Without a default the first of OK, Yes, ... in `buttons` is it;
    // Escape answers Cancel when present, else No, else OK, else the last button.
    static int ask(BoxIcon icon, const QString &text, const QList<int> &buttons, int defaultButton = NoButton,
                   const QString &caption = {});

    // Windows with buttons captioned by the caller; answers the 1-based index of the one pressed
    // (0 when closed otherwise). A row's `defaultChoice` is its default button (Enter in the window
    // answers it); Escape answers `escapeChoice` (0: none).
    static int buttonRow(const QString &caption, const QString &text, const QStringList &choices,
                         int defaultChoice = 0, int escapeChoice = 0);
    static int buttonColumn(const QString &caption, const QString &text, const QStringList &choices);

    // Shows the text for that many seconds, then closes; the program keeps painting meanwhile but
    // takes no input.
    static void timedNotice(const QString &caption, const QString &text, int seconds);

    // A one-line text prompt; false when cancelled (value unchanged).
    static bool prompt(const QString &caption, const QString &label, QString &value, bool password = false);

    // The general road: completes the caption and the default and escape buttons, then asks the
    // installed responder.
    static Answer show(Box box);
};

} // namespace ui
