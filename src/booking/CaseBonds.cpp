// The bond of a case: the choice of who set it, its amounts kept in step with the case's charges,
// and who posted it.
#include "CaseBondTerms.h"
#include "dtmTarvex.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/StringDateHelpers.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/MessageBox.h"
#include <QDialog>

namespace {

db::Field *bondField(TdtmTarvex &t, const char *name) {
    return t.qryCases->fieldByName(QLatin1String(name));
}

// Like the other setters here, this writes to the current row of qryCases, which must already be
// in edit state; the public methods below see to that first.
void setBondFlags(TdtmTarvex &t, std::initializer_list<const char *> names, bool value) {
    for (const char *n : names)
        bondField(t, n)->setValue(value);
}

// Clears the nine bond types of one kind.
void clearBondTypes(TdtmTarvex &t, bool judge) {
    for (const TCaseBondType &type : CaseBondTypes())
        if (type.Judge == judge) bondField(t, type.Column)->setValue(false);
}

// Callers pass {} for zero, the value of a default db::Money.
void setBondAmount(TdtmTarvex &t, const char *name, db::Money m) {
    bondField(t, name)->setMoney(m);
}

// Half to even, as the currency rounding of the old server did: 0.50 is 0, 1.50 is 2.
qint64 wholeUnits(db::Money m) {
    // One unit of money is 10000 of m.units(). C++ division cuts toward zero, so a negative rest
    // is lifted into 0..9999 and the whole part lowered by one. For -0.50 that gives whole -1 and
    // rest 5000; -1 is odd, so it goes up to 0. For 2.50 whole is 2, which is even and stays 2.
    qint64 whole = m.units() / 10000, rest = m.units() % 10000;
    if (rest < 0) {
        rest += 10000;
        --whole;
    }
    if (rest > 5000 || (rest == 5000 && (whole & 1))) ++whole;
    return whole;
}

// The fines and bond amounts of one case's charges, on `q` (closed again on every path). Added
// row by row, so that no amount passes through a floating sum; no charge and no amount count as 0.
void chargeSums(TKvxMSQuery *q, const QString &bookNo, const QString &caseNo, db::Money &fines,
                db::Money &bonds) {
    // The destructor closes the dataset when the function ends, also when open() or a field access
    // throws.
    struct Close {
        TKvxMSQuery *q;
        ~Close() { q->close(); }
    } close{q};
    q->close();
    q->setSql(QStringLiteral("SELECT FINE, BONDCHARGEAMOUNT FROM TVXCHARGE (READUNCOMMITTED) WHERE BOOKNO = "
                             ":BOOKNO AND CASENO = :CASENO"));
    q->setParam(QStringLiteral("BOOKNO"), bookNo);
    q->setParam(QStringLiteral("CASENO"), caseNo);
    q->open();
    // Set after open(), so a statement that fails to open leaves the caller's two values
    // untouched.
    fines = bonds = db::Money();
    for (q->first(); !q->eof(); q->next()) {
        fines += q->fieldByName(QStringLiteral("FINE"))->asMoney();
        bonds += q->fieldByName(QStringLiteral("BONDCHARGEAMOUNT"))->asMoney();
    }
}

} // namespace

// Works on the booking and case in xsTvxNO and xsTvxCASENO, not on the current row of qryCases, so
// these must be set first. It takes over qryGeneric, whose earlier SQL and rows are lost.
db::Money TdtmTarvex::CaseChargesBondTotal() {
    db::Money total, fines;
    chargeSums(qryGeneric, xsTvxNO, xsTvxCASENO, fines, total);
    return total;
}

bool TdtmTarvex::CaseBondInStep(TCaseBondKind kind) {
    const db::Money total = CaseChargesBondTotal();
    const db::Money amount =
        bondField(*this, kind == TCaseBondKind::Leo ? "BONDLEOAMOUNT" : "BONDJUDGEAMOUNT")->asMoney();
    // Charges that add up to zero put no demand on the bond, so any amount is in step with them.
    // Charges of 500 with an amount of 0 give false; charges of 0 with an amount of 300 give true.
    // The result is kept because CaseBondAfterChargeSaved uses it to decide whether the amount
    // follows the charges without a question.
    xbCaseBond = total.isZero() || total == amount;
    return xbCaseBond;
}

void TdtmTarvex::GetCaseTotalFinesAndBonds(const QString &sBookNo, const QString &sCaseNo, db::Money &fines,
                                           db::Money &bonds) {
    // Uses its own dataset, so rows that a caller holds in qryGeneric survive.
    chargeSums(qryGetTotalFinesAndBonds, sBookNo, sCaseNo, fines, bonds);
}

// Makes one choice hold and wipes what contradicts it: a case carries an officer's bond, a judge's
// bond or none. The changes stay in the edit buffer; posting or cancelling is up to the caller.
// The returned boxes start from their defaults, and each branch sets the ones it affects.
TdtmTarvex::TCaseBondBoxes TdtmTarvex::ApplyCaseBondChoice(TCaseBondChoice choice, bool on) {
    if (!qryCases->isEditing()) qryCases->edit();
    TCaseBondBoxes boxes;
    switch (choice) {
    case TCaseBondChoice::Leo:
        bondField(*this, "BONDLEO")->setValue(on);
        if (on) {
            xbLeoBond = true;
            xbJudgeBond = false;
            // Everything on the judge's side is cleared, and the officer's amount starts again at
            // zero. The box therefore comes out true just when the charges add up to zero.
            setBondFlags(*this, {"BONDJUD", "BONDSURETY", "BONDNONE"}, false);
            bondField(*this, "BONJUDNAME")->clear();
            setBondAmount(*this, "BONDLEOAMOUNT", {});
            setBondAmount(*this, "BONDJUDGEAMOUNT", {});
            clearBondTypes(*this, true);
            // Checked once the amounts are cleared, so that the box tells how the case stands now.
            boxes.Leo = CaseBondInStep(TCaseBondKind::Leo);
            boxes.Judge = true;
        } else {
            xbLeoBond = false;
            bondField(*this, "BONDLEOAUTH")->clear();
            setBondAmount(*this, "BONDLEOAMOUNT", {});
            clearBondTypes(*this, false);
            boxes.Leo = true;
        }
        break;
    case TCaseBondChoice::Judge:
        bondField(*this, "BONDJUD")->setValue(on);
        if (on) {
            xbJudgeBond = true;
            xbLeoBond = false;
            // An officer's bond becomes the judge's, amount unchanged.
            if (bondField(*this, "BONDLEO")->asBoolean()) {
                // Must run before the officer's flag and amount are cleared further down. With an
                // officer's bond of 750 and charges of 750, the judge's amount becomes 750, the
                // check below finds it in step, and then the officer's amount goes to 0.
                setBondAmount(*this, "BONDJUDGEAMOUNT", bondField(*this, "BONDLEOAMOUNT")->asMoney());
                boxes.Leo = true;
            } else {
                setBondAmount(*this, "BONDJUDGEAMOUNT", {});
            }
            // Reads the judge's amount from the row, so it has to follow the assignment above.
            boxes.Judge = CaseBondInStep(TCaseBondKind::Judge);
            setBondFlags(*this, {"BONDLEO", "BONDNONE"}, false);
            bondField(*this, "BONDLEOAUTH")->clear();
            setBondAmount(*this, "BONDLEOAMOUNT", {});
            clearBondTypes(*this, false);
        } else {
            xbJudgeBond = false;
            bondField(*this, "BONJUDNAME")->clear();
            setBondAmount(*this, "BONDJUDGEAMOUNT", {});
            setBondFlags(*this, {"BONDSURETY"}, false);
            clearBondTypes(*this, true);
            boxes.Judge = true;
        }
        break;
    case TCaseBondChoice::NoBond:
        bondField(*this, "BONDNONE")->setValue(on);
        if (on) {
            xbLeoBond = xbJudgeBond = false;
            bondField(*this, "BONDLEOAUTH")->clear();
            setBondAmount(*this, "BONDLEOAMOUNT", {});
            setBondAmount(*this, "BONDJUDGEAMOUNT", {});
            clearBondTypes(*this, false);
            clearBondTypes(*this, true);
            setBondFlags(*this, {"BONDJUD", "BONDLEO", "BONDSURETY"}, false);
            bondField(*this, "BONJUDNAME")->clear();
            boxes.Leo = boxes.Judge = true;
        } else {
            // Withdrawing "no bond" picks no other kind. The judge's fields are cleared once more,
            // while the officer's fields and both xb flags stay as they are.
            setBondFlags(*this, {"BONDJUD", "BONDSURETY"}, false);
            bondField(*this, "BONJUDNAME")->clear();
            setBondAmount(*this, "BONDJUDGEAMOUNT", {});
        }
        break;
    }
    return boxes;
}

// Brings the case's bond in line after its charges have changed: offers to choose a kind if there
// is none, then adjusts the amount of the kind the case has, and posts the case.
void TdtmTarvex::CaseBondAfterChargeSaved() {
    // CaseChargesBondTotal reads xsTvxCASENO, so the current case has to be put there first.
    xsTvxCASENO = qryCases->fieldByName(QStringLiteral("CASENO"))->asString();
    const db::Money total = CaseChargesBondTotal();
    // A total that rounds to zero whole units counts as no bond: 0.50 gives 0 and raises no
    // question, 0.51 gives 1 and does.
    const bool counts = wholeUnits(total) != 0;
    if (!qryCases->isEditing()) qryCases->edit();
    const bool hasKind = bondField(*this, "BONDLEO")->asBoolean() || bondField(*this, "BONDJUD")->asBoolean();
    if (!hasKind && counts &&
        ui::MessageBox::confirm(
            QStringLiteral("Case Bond Amount and type have not been set. Do you wish to set now?"), ui::Yes,
            ui::BoxIcon::Warning)) {
        // Enter takes the first kind, the button the window opens on; Escape sets none.
        const int kind = ButtonDialog(QStringLiteral("Bond Selection"),
                                      QStringLiteral("Select the Bond Type for these charges."),
                                      {QStringLiteral(" Leo Bond"), QStringLiteral(" Judge Bond")}, 1);
        if (kind == 1) {
            xbLeoBond = true;
            xbJudgeBond = false;
            QString authority;
            // Cancelling this prompt leaves the authority as it was; the officer's bond is set all
            // the same.
            if (ui::MessageBox::prompt(QStringLiteral("LEO Bond Authority"),
                                       QStringLiteral("Enter Name of LEO Bond Authority"), authority))
                bondField(*this, "BONDLEOAUTH")->setValue(authority);
            setBondAmount(*this, "BONDLEOAMOUNT", total);
            bondField(*this, "BONDLEO")->setValue(true);
            bondField(*this, "BONDJUD")->setValue(false);
        } else if (kind == 2) {
            xbJudgeBond = true;
            xbLeoBond = false;
            // Without a judge table, or when the list is cancelled, the judge's bond is still set,
            // with the total but no new name. The table is opened on demand and left open.
            if (TKvxMSTable *judges = dtmJAILCFG ? dtmJAILCFG->tblCFGJUDGE : nullptr) {
                if (!judges->isActive()) judges->open();
                ui::LookupDialog pick(judges, QStringLiteral("select a Judge"),
                                      {{QStringLiteral("JUDGE"), QStringLiteral("Judge"), 30},
                                       {QStringLiteral("COURT"), QStringLiteral("Court"), 20}});
                pick.setObjectName(QStringLiteral("dlgSelectJudge"));
                if (pick.exec() == QDialog::Accepted && !judges->isEmpty())
                    bondField(*this, "BONJUDNAME")
                        ->setValue(judges->fieldByName(QStringLiteral("JUDGE"))->value());
            }
            setBondAmount(*this, "BONDJUDGEAMOUNT", total);
            bondField(*this, "BONDLEO")->setValue(false);
            bondField(*this, "BONDJUD")->setValue(true);
        }
    }
    // The flags are read again because the dialog above may just have set one. If both are set,
    // the officer's amount is the one adjusted.
    const bool leo = bondField(*this, "BONDLEO")->asBoolean();
    if (counts && (leo || bondField(*this, "BONDJUD")->asBoolean())) {
        // The kind the case carries now decides which amount follows the charges.
        const char *amount = leo ? "BONDLEOAMOUNT" : "BONDJUDGEAMOUNT";
        // An amount that was in step follows silently: 500 against charges of 500 becomes 700 when
        // a charge of 200 is added. An amount out of step, such as 600 against 700, is replaced
        // only after a yes; after a no it stays 600 and xbCaseBond becomes false. An amount just
        // set by the dialog already equals the total, so no second question comes up.
        if (xbCaseBond)
            setBondAmount(*this, amount, total);
        else if (bondField(*this, amount)->asMoney() != total &&
                 ui::MessageBox::confirm(QStringLiteral("Synchonize bond amount totals??"), ui::Yes,
                                         ui::BoxIcon::Warning))
            setBondAmount(*this, amount, total);
        xbCaseBond = bondField(*this, amount)->asMoney() == total;
    }
    // Runs on every path, also when the user declined, because the row was put into edit state
    // above. The beforePost handler of qryCases then renews BONDAMOUNT from the two amounts.
    qryCases->post();
}

void TdtmTarvex::SetCaseBondPayer(const QString &sIndexKey) {
    const QString key = sIndexKey.trimmed();
    // A blank key changes nothing, so this method cannot be used to remove a payer.
    if (key.isEmpty()) return;
    // A row already being edited is posted together with its other pending changes.
    if (!qryCases->isEditing()) qryCases->edit();
    bondField(*this, "BondPaidByNo")->setValue(key);
    qryCases->post();
    ReopenKeepPosition(qryCases); // the name comes with the case row
}
