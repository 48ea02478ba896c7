#pragma once
// A responder for tests: records every box the code shows and answers each from a script. A box
// that the script does not expect (or that differs from the expected text) is a test failure and
// gets the safe answer (the escape button, 0, Cancel); so is a scripted box that never came.
//
//   ui::ScriptedResponder boxes;                       // installed until it goes out of scope
//   boxes.expect("Include checked out inmates?", ui::No);
//   runRoster();
//   EXPECT_EQ(boxes.shown().size(), 1);
#include "TestFailure.h"
#include "platform/ui/MessageBox.h"
#include <optional>

namespace ui {

class ScriptedResponder : public Responder {
public:
    struct Record {
        Box box;
        Answer answer;
        bool expected = true;
    };

    explicit ScriptedResponder(FailureHandler onFailure = {});
    ~ScriptedResponder() override;
    ScriptedResponder(const ScriptedResponder &) = delete;
    ScriptedResponder &operator=(const ScriptedResponder &) = delete;

    // The next box must show exactly this text; it is answered with `result`.
    ScriptedResponder &expect(const QString &text, int result = Ok);
    ScriptedResponder &expect(BoxIcon icon, const QString &text, int result = Ok);
    ScriptedResponder &expect(const QString &text, const Answer &answer);
    // The next box must contain `part` in its text.
    ScriptedResponder &expectContaining(const QString &part, int result = Ok);
    // The next box, whatever it shows.
    ScriptedResponder &expectAny(int result = Ok);

    const QList<Record> &shown() const { return m_shown; }
    QStringList texts() const;
    const Record &last() const;
    int pending() const { return int(m_script.size()); }
    int unexpectedCount() const;
    // Reports the script entries that were never used and drops them.
    void verify();

    Answer respond(const Box &box) override;

private:
    struct Entry {
        std::optional<BoxIcon> icon;
        QString text;
        enum class Match { Exact, Contains, Any } match = Match::Exact;
        Answer answer;
    };
    void fail(const QString &message);
    static QString describe(const Box &box);

    FailureHandler m_onFailure;
    Responder *m_previous = nullptr;
    QList<Entry> m_script;
    QList<Record> m_shown;
};

} // namespace ui
