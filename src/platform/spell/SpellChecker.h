#pragma once
// Spelling on Hunspell: a dictionary (the .aff/.dic pair of a language) with a personal word list,
// and live checking of a text editor: unknown words are underlined in red as they are typed, and
// the editor's context menu offers suggestions, "Ignore All" and "Add to Dictionary".
//
// The personal word list is a plain text file, one word per line, written whenever a word is
// added.
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class Hunspell;
class QWidget;
class QTextDocument;

namespace spell {

class Dictionary {
public:
    // Loads `folder`/`language`.aff and .dic; isValid() is false when either is missing.
    Dictionary(const QString &folder, const QString &language);
    ~Dictionary();
    Dictionary(const Dictionary &) = delete;
    Dictionary &operator=(const Dictionary &) = delete;

    bool isValid() const { return bool(m_hunspell); }
    QString affixPath() const { return m_aff; }

    bool isCorrect(const QString &word) const;
    QStringList suggestions(const QString &word) const;
    // Accepted for this run only.
    void ignore(const QString &word);
    // Accepted from now on: kept in the personal word list (saved at once when it has a file).
    bool add(const QString &word);

    // The personal word list: its words are accepted, and added words are written to it.
    void setPersonalFile(const QString &path);
    QString personalFile() const { return m_personal; }

private:
    QString m_aff;
    std::unique_ptr<Hunspell> m_hunspell;
    QString m_personal;
    QStringList m_personalWords;
    QSet<QString> m_ignored;
};

// The words of a text with their positions, as the checker sees them (letters and apostrophes).
struct WordSpan {
    int start = 0;
    int length = 0;
    QString word;
};
QList<WordSpan> wordsOf(const QString &text);

// Live checking of one editor at a time (QTextEdit or QPlainTextEdit).
class LiveSpell : public QObject {
    Q_OBJECT
public:
    explicit LiveSpell(QObject *parent = nullptr);
    ~LiveSpell() override;

    void setDictionary(std::shared_ptr<Dictionary> dictionary);
    std::shared_ptr<Dictionary> dictionary() const { return m_dictionary; }
    // The editor to check (nullptr: none); the previous one loses its underlining.
    void setControl(QWidget *editor);
    QWidget *control() const { return m_control; }

    // The unknown words of the editor's whole text, in order.
    QList<WordSpan> misspelled() const;
    // Checks the whole text now: answers the number of unknown words and selects the first.
    int checkAll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTextDocument *document() const;
    void detach();

    std::shared_ptr<Dictionary> m_dictionary;
    QPointer<QWidget> m_control;
    QPointer<QObject> m_highlighter; // owned by the document, which may go first
};

} // namespace spell
