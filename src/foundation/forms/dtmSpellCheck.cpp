/*
 * Spell checks memo fields against the first valid dictionary found in a list of folders, adding a
 * file of learned words for each user. A sign-in call without an editor starts the load on another
 * thread; the first call that brings an editor waits for it, then hands dictionary, word file and
 * editor to the live speller. Without a dictionary, spelling stays off.
 */
#include "foundation/forms/dtmSpellCheck.h"
#include "platform/spell/SpellChecker.h"
#include "platform/ui/MessageBox.h"
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStandardPaths>

TdtmSpellCheck *dtmSpellCheck = nullptr;

namespace {

const char *const kLanguage = "en_US";

// The order is the search order: a valid dictionary in an earlier folder hides those in later
// ones.
QStringList &dictionaryFolders() {
    static QStringList f{QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell/dicts"),
                         QStringLiteral("/usr/share/myspell")};
    return f;
}

// The first dictionary found in the folders, or none.
std::shared_ptr<spell::Dictionary> findDictionary(const QStringList &folders) {
    for (const QString &folder : folders) {
        auto d = std::make_shared<spell::Dictionary>(folder, QLatin1String(kLanguage));
        if (d->isValid()) return d;
    }
    return nullptr;
}

QString &userConfigFolder() {
    static QString f;
    return f;
}

} // namespace

void TdtmSpellCheck::SetDictionaryFolders(const QStringList &folders) {
    dictionaryFolders() = folders;
}
QStringList TdtmSpellCheck::DictionaryFolders() {
    return dictionaryFolders();
}
void TdtmSpellCheck::SetUserConfigFolder(const QString &folder) {
    userConfigFolder() = folder;
}
QString TdtmSpellCheck::UserConfigFolder() {
    if (!userConfigFolder().isEmpty()) return userConfigFolder();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tarvex");
}

// Makes a file name from the user name: "J. Smith" gives "J__Smith_sp.adl", and a blank name gives
// "user_sp.adl". The name part is cut at 64 characters.
QString TdtmSpellCheck::LearnedWordsFileName(const QString &userName) {
    QString safe;
    for (const QChar c : userName.trimmed())
        safe += (c.isLetterOrNumber() && c.unicode() < 128) || c == '_' || c == '-' ? c : QChar('_');
    if (safe.isEmpty()) safe = QStringLiteral("user");
    return safe.left(64) + QStringLiteral("_sp.adl");
}

TdtmSpellCheck::TdtmSpellCheck(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmSpellCheck"));
    AddictAutoLiveSpell = new spell::LiveSpell(this);
    AddictAutoLiveSpell->setObjectName(QStringLiteral("AddictAutoLiveSpell"));
}

TdtmSpellCheck::~TdtmSpellCheck() {
    // Cleared only if it still points here, so destroying another instance leaves the global
    // alone.
    if (dtmSpellCheck == this) dtmSpellCheck = nullptr;
}

bool TdtmSpellCheck::IsActive() const {
    takeLoaded(false);
    return m_dictionary && m_dictionary->isValid();
}

// Collects the background result. Without wait it returns at once while the load still runs, so
// IsActive can be polled without holding up the window; a load that found nothing leaves
// m_dictionary null.
void TdtmSpellCheck::takeLoaded(bool wait) const {
    if (!m_loading.valid()) return;
    if (!wait && m_loading.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    if (auto d = m_loading.get(); d && !m_dictionary) m_dictionary = d;
}

void TdtmSpellCheck::InitializeSpellChecker(const QString &UserName, QWidget *Control) {
    m_pendingUser = UserName;
    takeLoaded(false);
    if (Control || m_dictionary) {
        applyUser(Control);
    } else if (!m_loading.valid()) {
        // The sign-in gives no editor. The dictionary takes a noticeable time to load: it loads
        // on a thread of its own now, not when the officer opens the first window with a memo.
        m_loading = std::async(std::launch::async, findDictionary, dictionaryFolders());
    }
}

void TdtmSpellCheck::applyUser(QWidget *Control) {
    takeLoaded(true);
    if (!m_dictionary) {
        // Reached when no load was started or it found nothing, so a dictionary installed since
        // then is still picked up.
        m_dictionary = findDictionary(dictionaryFolders());
        if (!m_dictionary) return; // no dictionary: spelling stays off
    }
    if (AddictAutoLiveSpell->dictionary() != m_dictionary) AddictAutoLiveSpell->setDictionary(m_dictionary);
    const QString file = QDir(UserConfigFolder()).filePath(LearnedWordsFileName(m_pendingUser));
    // The personal file is set again only when the user's file name changes, not for each editor.
    if (file != m_learnedFile) {
        m_dictionary->setPersonalFile(file);
        m_learnedFile = file;
    }
    AddictAutoLiveSpell->setControl(Control);
}

int TdtmSpellCheck::CheckWinControl(QWidget *Control) {
    // A dictionary loaded in the background is not yet the live speller's, nor has it the
    // user's learned words.
    if (Control && (!m_dictionary || AddictAutoLiveSpell->dictionary() != m_dictionary)) applyUser(Control);
    // Returns -1 when there is no usable dictionary, without touching the editor.
    if (!IsActive()) return -1;
    if (AddictAutoLiveSpell->control() != Control) AddictAutoLiveSpell->setControl(Control);
    return AddictAutoLiveSpell->checkAll();
}

void SpellCheckMemo(QPlainTextEdit *memo, const QString &userName) {
    if (memo->toPlainText().trimmed().isEmpty()) {
        ui::MessageBox::information(QStringLiteral("There are no comments to spell check."));
        return;
    }
    if (dtmSpellCheck && !memo->isReadOnly()) {
        // Must come first: it stores the user name from which the learned-words file is chosen.
        dtmSpellCheck->InitializeSpellChecker(userName, memo);
        dtmSpellCheck->CheckWinControl(memo);
    }
}
