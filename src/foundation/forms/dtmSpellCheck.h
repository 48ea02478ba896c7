#pragma once
// Spell checking of the memo fields: the en-US dictionary, the user's learned words, and live
// underlining of the one control being edited.
//
// The dictionary is looked for in the dictionary folders (by default the system's Hunspell
// folders); without it nothing is set up and spelling stays off. The learned words of a user are
// kept in that user's own configuration folder, in a file named after the login with every
// character other than a letter, digit, '_' or '-' replaced, plus "_sp.adl".
#include <QObject>
#include <QString>
#include <QStringList>
#include <future>
#include <memory>

class QWidget;

namespace spell {
class Dictionary;
class LiveSpell;
} // namespace spell

class TdtmSpellCheck : public QObject {
    Q_OBJECT
public:
    explicit TdtmSpellCheck(QObject *owner = nullptr);
    ~TdtmSpellCheck() override;

    spell::LiveSpell *AddictAutoLiveSpell = nullptr;

    // Points live spelling at the control, with the user's learned words. Nothing happens when the
    // dictionary cannot be found. Without a control (the sign-in) the user is kept and the
    // dictionary starts loading in the background; the first control waits for it if need be.
    void InitializeSpellChecker(const QString &UserName, QWidget *Control);
    // Checks the whole text of the control now; answers the number of unknown words (the first is
    // selected). -1 when spelling is off.
    int CheckWinControl(QWidget *Control);

    bool IsActive() const;
    QString LearnedWordsFile() const { return m_learnedFile; }

    // Where the en-US dictionary is looked for, in order (tests point it elsewhere).
    static void SetDictionaryFolders(const QStringList &folders);
    static QStringList DictionaryFolders();
    // The user's configuration folder for the learned words (tests point it elsewhere).
    static void SetUserConfigFolder(const QString &folder);
    static QString UserConfigFolder();
    // The file name of a login's learned words: safe characters only.
    static QString LearnedWordsFileName(const QString &userName);

private:
    void applyUser(QWidget *Control);
    // The background load's dictionary once it is there (waited for when `wait`).
    void takeLoaded(bool wait) const;

    mutable std::shared_ptr<spell::Dictionary> m_dictionary;
    mutable std::future<std::shared_ptr<spell::Dictionary>> m_loading;
    QString m_learnedFile;
    QString m_pendingUser;
};

extern TdtmSpellCheck *dtmSpellCheck;

class QPlainTextEdit;
// A window's "Spell Check" of a memo: an empty text is told so; any other is checked now with the
// user's learned words, unless the memo is read-only.
void SpellCheckMemo(QPlainTextEdit *memo, const QString &userName);
