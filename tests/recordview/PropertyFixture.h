/*
 * Seeds the property tables directly with SQL and then opens the record view on top of them, so
 * that a test can compare what the screens write with what was stored. SetUp creates the lookup
 * rows and keeps the default room's key in room, which the later helpers use to place records and
 * to find containers. Tests store their records, hand onProperty a step that runs while the view
 * is open, and read the result back from the tables.
 */
#pragma once
// A booking's property on the record view: the item types, a default storage room with containers
// "10", "2" and "1", the receiving officer, and helpers that store records with items and read the
// room's counts and the containers' flags.
#include "RecordViewFixture.h"
#include "details/PropertyItemCommon.h"
#include "foundation/data/UniqueKey.h"
#include "recordview/fraTvxInmRecView.h"

namespace rvtest {

class PropertyFixture : public RecordViewFixture {
protected:
    void SetUp() override {
        RecordViewFixture::SetUp();
        auto emp = site->open(QStringLiteral("EMPMAST"));
        // The number '0300' and the name 'SMITH, PAT' are the same values that storedRecord writes
        // as receiving officer, so change them together.
        emp->execute(
            QStringLiteral("INSERT INTO EMPMAST (PERNO, NAME, CALLNO, HIDE, ISAPPARATUS, UNIQUEKEY) VALUES "
                           "('0300', 'SMITH, PAT', '300', 0, 0, 'EMPPROPAAAAAAAAAAAAAA1')"));
        auto cfg = site->open(QStringLiteral("CFG"));
        for (const auto &t : {std::pair{"20001", "CASH"}, {"20002", "CLOTHING"}, {"20003", "JEWELRY"}})
            cfg->execute(
                QStringLiteral("INSERT INTO CfgChoices (GroupID, ChoiceID, LongDescr, UniqueKey) VALUES "
                               "(20, :C, :D, :K)"),
                {{QStringLiteral("C"), QLatin1String(t.first)},
                 {QStringLiteral("D"), QLatin1String(t.second)},
                 {QStringLiteral("K"), NewUniqueKey()}});
        // The room comes first because its containers are stored with its key.
        room = location("ROOM1", 10, true);
        for (const char *name : {"10", "2", "1"})
            container(room, name);
    }
    // Returns the new room's LOCKEY, which the insert does not supply. It is read back by
    // LOCATIONCODE, so each code should be used once per test or the key returned may be another
    // room's.
    int location(const char *code, int allow, bool isDefault) {
        jail->execute(QStringLiteral("INSERT INTO CFGPROPL (LOCATIONCODE, LOCATION, ALLOW, ONLOC, AVAILABLE, "
                                     "DefaultLocation, UNIQUEKEY) VALUES (:C, :L, :A, 0, 1, :D, :K)"),
                      {{QStringLiteral("C"), QLatin1String(code)},
                       {QStringLiteral("L"), QStringLiteral("Room ") + QLatin1String(code)},
                       {QStringLiteral("A"), allow},
                       {QStringLiteral("D"), isDefault},
                       {QStringLiteral("K"), NewUniqueKey()}});
        return jail
            ->scalar(QStringLiteral("SELECT LOCKEY FROM CFGPROPL WHERE LOCATIONCODE = :C"),
                     {{QStringLiteral("C"), QLatin1String(code)}})
            .toInt();
    }
    int container(int lockey, const char *name) {
        // LOCATIONCODE is 'X' whatever the room; the tie to the room is LOCKEY alone. A new
        // container starts out available.
        jail->execute(
            QStringLiteral("INSERT INTO CFGPROPC (LOCKEY, LOCATIONCODE, CONTAINER, AVAILABLE, UNIQUEKEY) "
                           "VALUES (:L, 'X', :C, 1, :K)"),
            {{QStringLiteral("L"), lockey},
             {QStringLiteral("C"), QLatin1String(name)},
             {QStringLiteral("K"), NewUniqueKey()}});
        return containerId(lockey, name);
    }
    // Looks up by room and name together, since two rooms may each have a container of the same
    // name.
    int containerId(int lockey, const char *name) {
        return jail
            ->scalar(QStringLiteral("SELECT CONTAINERID FROM CFGPROPC WHERE LOCKEY = :L AND CONTAINER = :C"),
                     {{QStringLiteral("L"), lockey}, {QStringLiteral("C"), QLatin1String(name)}})
            .toInt();
    }
    // A stored record of B1 at the room, received by the officer, and its items (type, quantity,
    // container name or empty for kept).
    void storedRecord(const char *propertyNo, int number,
                      QList<std::pair<const char *, const char *>> items = {}) {
        jail->execute(
            QStringLiteral("INSERT INTO TVXIPROP (BOOKNO, KORVID, PROPERTYNO, PROPERTYINT, LOCKEY, "
                           "LOCATIONCODE, LOCATION, RECOFFNAME, RECOFFNO, PROPRELEASE, UNIQUEKEY) VALUES "
                           "('B1', 'MB1', :P, :I, :L, 'ROOM1', 'Room ROOM1', 'SMITH, PAT', '0300', 0, :K)"),
            {{QStringLiteral("P"), QLatin1String(propertyNo)},
             {QStringLiteral("I"), number},
             {QStringLiteral("L"), room},
             {QStringLiteral("K"), NewUniqueKey()}});
        // ONLOC counts records, not items: a record with three items still raises it by one. The
        // containers' AVAILABLE flags are left alone here, so a test that needs them in use must
        // set them itself.
        jail->execute(QStringLiteral("UPDATE CFGPROPL SET ONLOC = ONLOC + 1 WHERE LOCKEY = :L"),
                      {{QStringLiteral("L"), room}});
        int n = 0;
        for (const auto &i : items) {
            ++n;
            // An empty container name means the inmate keeps the item: its container name and id
            // are stored as null, though it still carries the room's LOCKEY.
            const bool kept = QLatin1String(i.second).isEmpty();
            // Every item goes in as unreleased, non-cash clothing with quantity 1; cash needs its
            // own insert. Numbering starts at 1, so the first item of PROP0001 gets PROPITEM0001
            // and the key ITEMPROP00011, and rows added by hand must avoid these keys.
            jail->execute(
                QStringLiteral("INSERT INTO TVXPITEMS (BOOKNO, KORVID, PROPERTYNO, PROPITEMNO, PROPITEMINT, "
                               "GROUPID, QTY, DESCRIPTION, LOCATION, CONTAINERID, LOCKEY, KeptByInmate, "
                               "RELEASE, CASH, UNIQUEKEY) VALUES ('B1', 'MB1', :P, :NO, :N, '20002', 1, "
                               ":D, :C, :CI, :L, :KEPT, 0, 0, :K)"),
                {{QStringLiteral("P"), QLatin1String(propertyNo)},
                 {QStringLiteral("NO"), QStringLiteral("PROPITEM%1").arg(n, 4, 10, QLatin1Char('0'))},
                 {QStringLiteral("N"), n},
                 {QStringLiteral("D"), QLatin1String(i.first)},
                 {QStringLiteral("C"), kept ? QVariant() : QVariant(QLatin1String(i.second))},
                 {QStringLiteral("CI"), kept ? QVariant() : QVariant(containerId(room, i.second))},
                 {QStringLiteral("L"), room},
                 {QStringLiteral("KEPT"), kept},
                 {QStringLiteral("K"), QStringLiteral("ITEM%1%2").arg(QLatin1String(propertyNo)).arg(n)}});
        }
    }
    // B1's record view on its Property tab.
    void onProperty(const std::function<void(ui::ModalWindow &, TfrmTvxInmRecView *)> &step) {
        // A fatal failure in either call returns from here, so the step never runs against a view
        // that did not open.
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            rv->NavigateTabs(tabProperty);
            // Brings the enabled state of the buttons up to date for the new tab before the step
            // looks at them or clicks.
            rv->UpdateActions();
            step(w, rv);
            // A failed ASSERT inside the step returns only from the step, so the view is still
            // closed.
            w.click("btnCloseCancel");
        });
    }
    int onLoc() {
        return jail
            ->scalar(QStringLiteral("SELECT ONLOC FROM CFGPROPL WHERE LOCKEY = :L"),
                     {{QStringLiteral("L"), room}})
            .toInt();
    }
    // Reads the stored flag of a container in the default room; it does not look at whether items
    // are in it.
    bool containerFree(const char *name) {
        return jail
            ->scalar(QStringLiteral("SELECT AVAILABLE FROM CFGPROPC WHERE CONTAINERID = :C"),
                     {{QStringLiteral("C"), containerId(room, name)}})
            .toBool();
    }

    // Zero until SetUp has stored the default room.
    int room = 0;
};

} // namespace rvtest
