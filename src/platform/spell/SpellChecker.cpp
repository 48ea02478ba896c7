/*
 * Cuts text into words, judges them with Hunspell and shows the result live in an editor.
 * Dictionary asks its ignored and personal words first, then Hunspell. LiveSpell holds one editor
 * at a time: setControl() gives its document a Highlighter for the underlines and filters the
 * editor's events to build the context menu. Both share one Dictionary, so a word accepted from
 * the menu counts for both, but the underlines change only once rehighlight() has run.
 */
#include "SpellChecker.h"
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSyntaxHighlighter>
#include <QTextEdit>
#include <hunspell.hxx>

namespace spell {

namespace {

// Hunspell reads the dictionaries in their own encoding; the en-US ones are UTF-8 or ISO-8859-1.
QByteArray encode(const Hunspell &h, const QString &word) {
    const std::string &enc = h.get_dict_encoding();
    return QString::fromStdString(enc).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0
               ? word.toUtf8()
               : word.toLatin1();
}

// The reverse of encode(), for the suggestions: both must choose the encoding alike, with Latin-1
// for anything but UTF-8.
QString decode(const Hunspell &h, const std::string &s) {
    const std::string &enc = h.get_dict_encoding();
    return QString::fromStdString(enc).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0
               ? QString::fromStdString(s)
               : QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// Underlines the unknown words of a block whenever Qt has that block highlighted again. Word
// positions count from the block's start, as setFormat() expects. It keeps the dictionary given at
// construction, so another dictionary needs a new highlighter, which setDictionary() gets by
// setting the same editor again.
class Highlighter : public QSyntaxHighlighter {
public:
    Highlighter(QTextDocument *doc, std::shared_ptr<Dictionary> dictionary)
        : QSyntaxHighlighter(doc), m_dictionary(std::move(dictionary)) {}

protected:
    void highlightBlock(const QString &text) override {
        if (!m_dictionary || !m_dictionary->isValid()) return;
        QTextCharFormat bad;
        bad.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        bad.setUnderlineColor(Qt::red);
        for (const WordSpan &w : wordsOf(text))
            if (!m_dictionary->isCorrect(w.word)) setFormat(w.start, w.length, bad);
    }

private:
    std::shared_ptr<Dictionary> m_dictionary;
};

} // namespace

Dictionary::Dictionary(const QString &folder, const QString &language) {
    const QString base = QDir(folder).filePath(language);
    m_aff = base + QStringLiteral(".aff");
    const QString dic = base + QStringLiteral(".dic");
    // Unless both files exist m_hunspell stays null: isCorrect() then accepts every word and
    // suggestions() is empty.
    if (QFileInfo::exists(m_aff) && QFileInfo::exists(dic))
        m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(m_aff).constData(),
                                                QFile::encodeName(dic).constData());
}

// Defined here, where Hunspell is a complete type, as the unique_ptr's deleter requires; the
// header only declares the class.
Dictionary::~Dictionary() = default;

bool Dictionary::isCorrect(const QString &word) const {
    if (!m_hunspell || word.isEmpty()) return true;
    if (m_ignored.contains(word) || m_personalWords.contains(word)) return true;
    return m_hunspell->spell(encode(*m_hunspell, word).toStdString());
}

QStringList Dictionary::suggestions(const QString &word) const {
    QStringList out;
    if (!m_hunspell) return out;
    for (const std::string &s : m_hunspell->suggest(encode(*m_hunspell, word).toStdString()))
        out << decode(*m_hunspell, s);
    return out;
}

void Dictionary::ignore(const QString &word) {
    m_ignored.insert(word);
}

// Accepts the trimmed word at once, then rewrites the whole personal file. False means a blank
// word, one with a line break (it would read back as two), or a failed save; after a failed save
// the word still counts in memory.
bool Dictionary::add(const QString &word) {
    const QString w = word.trimmed();
    if (w.isEmpty() || w.contains('\n')) return false;
    if (!m_personalWords.contains(w)) m_personalWords << w;
    if (m_hunspell) m_hunspell->add(encode(*m_hunspell, w).toStdString());
    if (m_personal.isEmpty()) return true;
    QDir().mkpath(QFileInfo(m_personal).absolutePath());
    // QSaveFile replaces the old list only in commit(), so a failed write leaves the earlier file
    // as it was.
    QSaveFile f(m_personal);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    // The words an officer taught (names among them) are for that officer only.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(m_personalWords.join('\n').toUtf8() + '\n');
    return f.commit();
}

void Dictionary::setPersonalFile(const QString &path) {
    m_personal = path;
    m_personalWords.clear();
    QFile f(path);
    // A file that cannot be opened leaves the list empty but the path set, so that the first add()
    // can create it.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    for (const QString &line : QString::fromUtf8(f.readAll()).split('\n')) {
        const QString w = line.trimmed();
        if (w.isEmpty() || m_personalWords.contains(w)) continue;
        m_personalWords << w;
        if (m_hunspell) m_hunspell->add(encode(*m_hunspell, w).toStdString());
    }
}

QList<WordSpan> wordsOf(const QString &text) {
    QList<WordSpan> out;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        while (i < n && !text[i].isLetter())
            ++i;
        const int start = i;
        // An apostrophe belongs to a word only between letters: "don't 'tis" gives "don't" at 0,
        // length 5, and "tis" at 7, length 3.
        while (i < n && (text[i].isLetter() || (text[i] == '\'' && i + 1 < n && text[i + 1].isLetter())))
            ++i;
        if (i > start) out.append({start, i - start, text.mid(start, i - start)});
    }
    return out;
}

LiveSpell::LiveSpell(QObject *parent) : QObject(parent) {}

LiveSpell::~LiveSpell() {
    detach();
}

void LiveSpell::setDictionary(std::shared_ptr<Dictionary> dictionary) {
    m_dictionary = std::move(dictionary);
    QWidget *c = m_control;
    setControl(c);
}

QTextDocument *LiveSpell::document() const {
    if (auto *t = qobject_cast<QTextEdit *>(m_control)) return t->document();
    if (auto *p = qobject_cast<QPlainTextEdit *>(m_control)) return p->document();
    return nullptr;
}

// Deleting the highlighter takes its underlines off the document. If the document or the editor
// went first, its QPointer is null and that step does nothing.
void LiveSpell::detach() {
    delete m_highlighter.data();
    m_highlighter.clear();
    if (m_control) m_control->removeEventFilter(this);
}

void LiveSpell::setControl(QWidget *editor) {
    // Must come before m_control changes, as detach() takes the event filter off the old editor.
    detach();
    m_control = editor;
    QTextDocument *doc = document();
    if (!doc) return;
    m_highlighter = new Highlighter(doc, m_dictionary);
    m_control->installEventFilter(this);
}

QList<WordSpan> LiveSpell::misspelled() const {
    QList<WordSpan> out;
    QTextDocument *doc = document();
    if (!doc || !m_dictionary) return out;
    // Offsets in the plain text serve as document positions, by which checkAll() selects the first
    // word.
    for (const WordSpan &w : wordsOf(doc->toPlainText()))
        if (!m_dictionary->isCorrect(w.word)) out << w;
    return out;
}

int LiveSpell::checkAll() {
    const QList<WordSpan> bad = misspelled();
    if (auto *h = qobject_cast<QSyntaxHighlighter *>(m_highlighter)) h->rehighlight();
    if (!bad.isEmpty()) {
        auto select = [&](auto *edit) {
            QTextCursor c = edit->textCursor();
            c.setPosition(bad.first().start);
            c.setPosition(bad.first().start + bad.first().length, QTextCursor::KeepAnchor);
            edit->setTextCursor(c);
        };
        if (auto *t = qobject_cast<QTextEdit *>(m_control)) select(t);
        if (auto *p = qobject_cast<QPlainTextEdit *>(m_control)) select(p);
    }
    return int(bad.size());
}

// Shows the editor's standard context menu itself, headed by entries for an unknown word under the
// mouse; other events pass on.
bool LiveSpell::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_control || event->type() != QEvent::ContextMenu || !m_dictionary) return false;
    auto *e = static_cast<QContextMenuEvent *>(event);
    QTextCursor cursor;
    QMenu *menu = nullptr;
    if (auto *t = qobject_cast<QTextEdit *>(m_control)) {
        cursor = t->cursorForPosition(e->pos());
        menu = t->createStandardContextMenu(e->pos());
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(m_control)) {
        cursor = p->cursorForPosition(e->pos());
        menu = p->createStandardContextMenu(e->pos());
    }
    if (!menu) return false;
    // The word under the mouse, by the checker's own idea of a word.
    const QString block = cursor.block().text();
    const int pos = cursor.positionInBlock();
    WordSpan hit;
    // Both ends count, so a click just behind the last letter still finds the word. At least one
    // other character lies between two words, so at most one matches.
    for (const WordSpan &w : wordsOf(block))
        if (pos >= w.start && pos <= w.start + w.length) hit = w;
    if (!hit.word.isEmpty() && !m_dictionary->isCorrect(hit.word)) {
        // Everything is inserted before the first standard action, so the entries appear in the
        // order they are added here.
        QAction *before = menu->actions().value(0);
        // The word's start counts from its block, the cursor's position from the document's start:
        // a block at 100 with a word at 6, length 4, selects 106 to 110.
        const int blockStart = cursor.block().position();
        auto replace = [this, blockStart, hit](const QString &with) {
            QTextCursor c(document());
            c.setPosition(blockStart + hit.start);
            c.setPosition(blockStart + hit.start + hit.length, QTextCursor::KeepAnchor);
            c.insertText(with);
        };
        const QStringList sugg = m_dictionary->suggestions(hit.word).mid(0, 8);
        for (const QString &s : sugg) {
            QAction *a = new QAction(s, menu);
            connect(a, &QAction::triggered, this, [replace, s] { replace(s); });
            menu->insertAction(before, a);
        }
        if (sugg.isEmpty()) {
            QAction *none = new QAction(tr("(no suggestions)"), menu);
            none->setEnabled(false);
            menu->insertAction(before, none);
        }
        menu->insertSeparator(before);
        // Accepting a word changes no text, so Qt would not highlight the blocks again by itself.
        auto rehighlight = [this] {
            if (auto *h = qobject_cast<QSyntaxHighlighter *>(m_highlighter)) h->rehighlight();
        };
        QAction *ignore = new QAction(tr("Ignore All"), menu);
        connect(ignore, &QAction::triggered, this, [this, hit, rehighlight] {
            m_dictionary->ignore(hit.word);
            rehighlight();
        });
        QAction *add = new QAction(tr("Add to Dictionary"), menu);
        connect(add, &QAction::triggered, this, [this, hit, rehighlight] {
            m_dictionary->add(hit.word);
            rehighlight();
        });
        menu->insertAction(before, ignore);
        menu->insertAction(before, add);
        menu->insertSeparator(before);
    }
    menu->exec(e->globalPos());
    delete menu;
    // Handled: the editor must not open its own menu as well.
    return true;
}

} // namespace spell
