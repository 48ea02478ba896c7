// The Release tab's reason boxes: each box enables its detail fields, and taking a box off empties
// them so that no stale place or person reaches the released booking.
#include "fraTvxInmRecView.h"
#include "frmTvxInmRecView.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Money.h"
#include "platform/ui/MessageBox.h"
#include <QCheckBox>
#include <QLineEdit>

void TfrmTvxInmRecView::InitializeReleaseCheckBoxes() {
    for (int i = 0; i < fraTvxInmRecView1->ReleaseReasons.size(); ++i)
        showReleaseDetails(i);
}

void TfrmTvxInmRecView::showReleaseDetails(int reason) {
    const TfraTvxInmRecView::ReleaseReason &r = fraTvxInmRecView1->ReleaseReasons.at(reason);
    const bool on = r.box->isChecked();
    for (const auto &[w, column] : r.details) {
        w->setEnabled(on);
        // The amount keeps its style's colour.
        if (w == fraTvxInmRecView1->edtBondOutAmount) continue;
        QPalette p = w->palette();
        p.setColor(QPalette::Base, on ? QColor(Qt::white) : QColor(192, 192, 192));
        w->setPalette(p);
    }
}

void TfrmTvxInmRecView::releaseReasonClicked(int reason) {
    const TfraTvxInmRecView::ReleaseReason &r = fraTvxInmRecView1->ReleaseReasons.at(reason);
    showReleaseDetails(reason);
    db::DataSet *b = booking();
    // A refused edit left the box as it was: nothing to clear then.
    if (r.box->isChecked() || !b->isEditing()) return;
    for (const auto &[w, column] : r.details)
        b->fieldByName(column)->clear();
    if (r.box == fraTvxInmRecView1->chkBondOut) {
        b->fieldByName(QStringLiteral("BONDOUTAMOUNT"))->setMoney(db::Money());
        b->fieldByName(QStringLiteral("POWERNO"))->setValue(QStringLiteral(""));
    }
}

void TfrmTvxInmRecView::bindReleaseBehaviour() {
    for (int i = 0; i < fraTvxInmRecView1->ReleaseReasons.size(); ++i) {
        // Runs after the box's binder wrote the new value (a click or the space key).
        connect(fraTvxInmRecView1->ReleaseReasons.at(i).box, &QCheckBox::clicked, this, [this, i] {
            try {
                releaseReasonClicked(i);
            } catch (const std::exception &e) {
                ui::MessageBox::error(QString::fromUtf8(e.what()));
            }
        });
    }
}
