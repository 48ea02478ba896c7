/*
 * Puts a box description on screen as a modal window and turns what the user did into an answer.
 * One entry point picks the window by the box's type and returns only once it has closed. The
 * number answered depends on that type: message boxes and prompts give a button code, button
 * dialogs the position of the choice counted from 1, and a notice leaves the answer as
 * constructed. Button dialogs and notices are built apart from being shown, with sizes computed
 * from font metrics instead of a layout, so text, font and width must be settled before anything
 * is placed.
 */
#include "DialogResponder.h"
#include "DialogSize.h"
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace ui {

namespace {
// Length of one notice second in milliseconds, shared by the whole process. Lowering it shortens
// every later notice; at 0 a notice closes as soon as its event loop runs.
int g_noticeMs = 1000;

// A caption as drawn: "&&" is one ampersand, a single "&" only marks the mnemonic.
QString drawnCaption(const QString &caption) {
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        // "Save && &Close" comes out as "Save & Close": the pair adds one ampersand and skips its
        // second half, the single one is dropped. Measuring the raw caption would make buttons too
        // wide.
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

// Uses the widget's present size, so call it only after the size is fixed. The available area
// leaves out panels and docks; without a screen the widget stays where it is.
void centreOnScreen(QWidget *w) {
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

QWidget *ownerWindow() {
    // The modal widget comes first, so that a box raised from within a dialog is owned by that
    // dialog. The result may be null, which leaves the box without an owner.
    QWidget *w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    return w;
}

QMessageBox::Icon qtIcon(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Warning:
        return QMessageBox::Warning;
    case BoxIcon::Error:
        return QMessageBox::Critical;
    case BoxIcon::Information:
        return QMessageBox::Information;
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The role only steers how the platform orders the buttons. The answer is looked up by the button
// itself, so two buttons may share a role.
QMessageBox::ButtonRole roleOf(int button) {
    switch (button) {
    case Ok:
    case Yes:
    case YesToAll:
    case All:
        return QMessageBox::AcceptRole;
    case No:
    case NoToAll:
        return QMessageBox::NoRole;
    case Cancel:
    case Close:
    case Abort:
        return QMessageBox::RejectRole;
    default:
        return QMessageBox::ActionRole;
    }
}

// Height of the text area of a button dialog or notice: the rule of three spare lines, but never
// less than the wrapped text needs.
int textAreaHeight(const QFontMetrics &fm, const QString &text, int clientWidth) {
    // With a line height of 16 and a width of 450, text 1000 wide gives 16 * (2 + 3) = 80, and
    // text that fits gives 48. The width is measured as if on one line, so line breaks count only
    // in the wrapped rectangle, whose 20 pixels less match the label's side margins.
    const int h = fm.height();
    const int textWidth = fm.horizontalAdvance(text);
    int area = textWidth > clientWidth ? h * (textWidth / qMax(1, clientWidth) + 3) : h * 3;
    QRect wrapped = fm.boundingRect(QRect(0, 0, qMax(1, clientWidth - 20), 100000), Qt::TextWordWrap, text);
    return qMax(area, wrapped.height() + h);
}

const QString kColumnFont = QStringLiteral("Courier New");

// Escape answers the box's escape choice (none: 0, as closing it otherwise).
class ButtonDialogWindow : public QDialog {
public:
    using QDialog::QDialog;
    int escapeAnswer = 0;
    // QDialog sends Escape and a window close through here, so overriding it covers both. A
    // clicked choice calls done() directly and bypasses it.
    void reject() override { done(escapeAnswer); }
};
} // namespace

void DialogResponder::setNoticeMillisecondsPerSecond(int ms) {
    // Negative values become 0, which keeps the timer interval computed from it from going below
    // zero.
    g_noticeMs = qMax(0, ms);
}
int DialogResponder::noticeMillisecondsPerSecond() {
    return g_noticeMs;
}

// Names come from the button code, not from the caption, so they stay the same whatever
// buttonText() returns. A code without a case gets "btn" followed by its number.
QString DialogResponder::buttonObjectName(int button) {
    switch (button) {
    case Ok:
        return QStringLiteral("btnOK");
    case Cancel:
        return QStringLiteral("btnCancel");
    case Abort:
        return QStringLiteral("btnAbort");
    case Retry:
        return QStringLiteral("btnRetry");
    case Ignore:
        return QStringLiteral("btnIgnore");
    case Yes:
        return QStringLiteral("btnYes");
    case No:
        return QStringLiteral("btnNo");
    case All:
        return QStringLiteral("btnAll");
    case NoToAll:
        return QStringLiteral("btnNoToAll");
    case YesToAll:
        return QStringLiteral("btnYesToAll");
    case Close:
        return QStringLiteral("btnClose");
    default:
        return QStringLiteral("btn%1").arg(button);
    }
}

Answer DialogResponder::respond(const Box &box) {
    Answer a;
    switch (box.type) {
    case Box::Type::Message:
        a.result = showMessage(box);
        break;
    case Box::Type::ButtonRow:
    case Box::Type::ButtonColumn:
        a.result = showButtons(box);
        break;
    case Box::Type::Notice:
        showNotice(box);
        break;
    case Box::Type::TextPrompt:
        // The prompt replaces the whole answer because it also carries the typed text; the other
        // types fill in the result alone.
        a = showPrompt(box);
        break;
    }
    return a;
}

int DialogResponder::showMessage(const Box &box) {
    QMessageBox mb(ownerWindow());
    mb.setObjectName(QStringLiteral("MessageBox"));
    mb.setWindowTitle(box.caption);
    mb.setIcon(qtIcon(box.icon));
    // Without this, Qt guesses the format, and text that looks like markup would be rendered
    // instead of shown as written.
    mb.setTextFormat(Qt::PlainText);
    mb.setText(displayText(box.text));
    // For buttons added with a caption and role, exec() returns no code of ours, so each button is
    // mapped to its code here and looked up after the box closes.
    QHash<QAbstractButton *, int> answers;
    for (int b : box.buttons) {
        QPushButton *pb = mb.addButton(buttonText(b), roleOf(b));
        pb->setObjectName(buttonObjectName(b));
        answers.insert(pb, b);
        if (b == box.defaultButton) mb.setDefaultButton(pb);
        if (b == box.escapeButton) mb.setEscapeButton(pb);
    }
    // The box sizes itself by its layout: a row as wide as the title keeps the title whole.
    reserveTitleWidth(&mb);
    mb.exec();
    QAbstractButton *clicked = mb.clickedButton();
    // A box closed without a click counts as its escape choice.
    return clicked ? answers.value(clicked, box.escapeButton) : box.escapeButton;
}

// The dialog is returned hidden; the caller deletes it unless `parent` does. Its exec() result is
// the position of the choice, or the escape answer.
QDialog *DialogResponder::createButtonDialog(const Box &box, QWidget *parent) {
    const bool column = box.type == Box::Type::ButtonColumn;
    // With customised hints only the title is asked for, no close button, so the ways out are the
    // choices and Escape.
    auto *dlg = new ButtonDialogWindow(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                   Qt::WindowStaysOnTopHint);
    dlg->escapeAnswer = box.escapeButton;
    dlg->setObjectName(column ? QStringLiteral("ButtonColumnDialog") : QStringLiteral("ButtonDialog"));
    dlg->setWindowTitle(box.caption);
    if (column) {
        // The font has to be set before the metrics below are taken, or captions and text would be
        // measured in another one.
        QFont f(kColumnFont);
        f.setStyleHint(QFont::TypeWriter);
        f.setPointSize(dlg->font().pointSize());
        dlg->setFont(f);
    }
    const QFontMetrics fm(dlg->font());
    const QString text = displayText(box.text);
    const int n = int(box.choices.size());
    // All buttons share the width of the widest caption, which keeps the row and the column even.
    int widest = 0;
    for (const QString &c : box.choices)
        widest = qMax(widest, fm.horizontalAdvance(drawnCaption(c)));
    // Room for the button's own frame around its caption.
    const int pad = 2 * dlg->style()->pixelMetric(QStyle::PM_ButtonMargin) + 6;
    const int h = fm.height();

    int width = column ? 500 : 450;
    int textArea = 0;
    int height = 0;
    if (!column) {
        // Three buttons of 160 need 3 * 160 + 2 * 10 + 20 = 520, which widens the dialog beyond
        // 450; at 100 each they need 340 and it stays at 450.
        const int needed = n * (widest + pad) + (n - 1) * 10 + 20;
        width = std::max({width, needed, titleBarWidth(dlg)});
        textArea = textAreaHeight(fm, text, width);
        height = textArea + 4 * h;
    } else {
        const int bw = widest + pad;
        // Text narrower than the buttons lets the dialog shrink: buttons of 120 over text of 90
        // give max(250, 220) = 250, while text of 200 keeps 500. Buttons wider than 500 make it
        // grow to their width plus 100.
        if (width < bw || fm.horizontalAdvance(text) < bw) width = qMax(250, bw + 100);
        width = qMax(width, titleBarWidth(dlg));
        textArea = textAreaHeight(fm, text, width);
        // Each button takes 35 pixels. With three buttons and a line height of 16 this is textArea
        // + 147, and the last button ends at textArea + 117.
        height = textArea + 4 * h + 35 * n - 22;
    }
    dlg->setFixedSize(width, height);

    auto *label = new QLabel(text, dlg);
    label->setObjectName(QStringLiteral("lblText"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // In a column the label starts 12 lower and is 12 shorter, so either way it ends at textArea +
    // 10, above the first column button at textArea + 22.
    label->setGeometry(10, column ? 22 : 10, width - 20, textArea - (column ? 12 : 0));

    for (int i = 0; i < n; ++i) {
        auto *b = new QPushButton(box.choices[i], dlg);
        b->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        b->setAutoDefault(false);
        // Counting from 1 keeps 0 free for a box without an escape choice.
        const int answer = i + 1;
        // The default takes the focus as the window opens (Qt gives a dialog's first button to it).
        if (answer == box.defaultButton) b->setDefault(true);
        QObject::connect(b, &QPushButton::clicked, dlg, [dlg, answer] { dlg->done(answer); });
        if (!column) {
            const int bw = widest + pad;
            // The row is laid from the right edge: at width 450 and buttons of 100 the x positions
            // are 340, 230 and 120, so the first choice is the rightmost.
            b->setGeometry(width - (i + 1) * (bw + 10), height - 35, bw, 25);
        } else {
            const int bw = widest + pad;
            b->setGeometry((width - bw) / 2, i * 35 + textArea + 22, bw, 25);
        }
    }
    centreOnScreen(dlg);
    return dlg;
}

int DialogResponder::showButtons(const Box &box) {
    // Without a parent nothing else frees the dialog, hence the delete once the result is read.
    QDialog *dlg = createButtonDialog(box, nullptr);
    int r = dlg->exec();
    delete dlg;
    return r;
}

QDialog *DialogResponder::createNotice(const Box &box) {
    // The notice must not take the focus from the window being worked in; the flag here and the
    // show-without-activating attribute below both serve that.
    auto *dlg = new QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    dlg->setObjectName(QStringLiteral("TimedMessage"));
    dlg->setWindowTitle(box.caption);
    dlg->setAttribute(Qt::WA_ShowWithoutActivating);
    dlg->setFocusPolicy(Qt::NoFocus);
    const QFontMetrics fm(dlg->font());
    const QString text = displayText(box.text);
    const int width = qMax(450, titleBarWidth(dlg));
    const int textArea = textAreaHeight(fm, text, width);
    const int height = textArea + 2 * fm.height();
    dlg->setFixedSize(width, height);
    auto *label = new QLabel(text, dlg);
    label->setObjectName(QStringLiteral("lblText"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(10, 10, width - 20, textArea);
    centreOnScreen(dlg);
    return dlg;
}

void DialogResponder::showNotice(const Box &box) {
    QDialog *dlg = createNotice(box);
    // show() only schedules painting, so repaint() draws the text at once, before the loop starts.
    dlg->show();
    dlg->repaint();
    // Paint and run timers meanwhile; keyboard and mouse input waits until the notice is gone.
    QEventLoop loop;
    // Two seconds at the usual 1000 wait 2000 ms; a negative count waits 0. The timer is what ends
    // the loop, so it must be started before exec().
    QTimer::singleShot(qMax(0, box.seconds) * g_noticeMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    dlg->hide();
    delete dlg;
}

Answer DialogResponder::showPrompt(const Box &box) {
    QDialog dlg(ownerWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dlg.setObjectName(QStringLiteral("TextPrompt"));
    dlg.setWindowTitle(box.caption);
    auto *layout = new QVBoxLayout(&dlg);
    auto *label = new QLabel(box.promptLabel, &dlg);
    label->setObjectName(QStringLiteral("lblPrompt"));
    auto *edit = new QLineEdit(box.value, &dlg);
    edit->setObjectName(QStringLiteral("edtValue"));
    // Only the display is masked; text() still returns what was typed.
    if (box.password) edit->setEchoMode(QLineEdit::Password);
    label->setBuddy(edit);
    auto *buttons = new QDialogButtonBox(&dlg);
    QPushButton *ok = buttons->addButton(buttonText(Ok), QDialogButtonBox::AcceptRole);
    ok->setObjectName(buttonObjectName(Ok));
    // Makes Enter in the edit box accept the prompt.
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(buttonText(Cancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(buttonObjectName(Cancel));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    fixDialogSize(&dlg, 320);
    Answer a;
    a.result = dlg.exec() == QDialog::Accepted ? Ok : Cancel;
    // The text is handed back after Cancel too, so callers must check the result before using it.
    a.text = edit->text();
    return a;
}

} // namespace ui
