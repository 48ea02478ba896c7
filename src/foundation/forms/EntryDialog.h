#pragma once
// The base of the small entry dialogs (dates, times, ranges, cells): a fixed dialog with a grid of
// captioned editors, OK (the default button) and Cancel at the bottom right. OK ends the dialog
// with 1 and Cancel with 2 unless the dialog handles them itself.
#include "foundation/forms/VtxThemeForm.h"
#include "platform/ui/DateTimeEdit.h"
#include <functional>

class QGridLayout;
class QLabel;
class QPushButton;

class TEntryDialog : public TVtxThemeForm {
    Q_OBJECT
protected:
    // `caption` is left to the caller when empty; `rowSpacing` is the grid's vertical spacing.
    TEntryDialog(QWidget *owner, const QString &name, const QString &caption = QString(),
                 int rowSpacing = 10);

    QGridLayout *grid() const { return m_grid; }
    // The wrapped instruction text on the first row, over the fields.
    QLabel *addInstructions();
    QLabel *newLabel(const QString &name, const QString &text);
    ui::DateTimeEdit *newDateTimeEdit(const QString &name, ui::DateTimeEdit::Kind kind,
                                      const QString &siteFormat);
    // A caption and its editor on the next row; the caption's mnemonic focuses the editor.
    void addRow(QLabel *label, QWidget *editor);
    // A captioned date/time editor on the next row.
    ui::DateTimeEdit *addDateTimeRow(QLabel *&label, const QString &labelName, const QString &caption,
                                     const QString &editorName, ui::DateTimeEdit::Kind kind,
                                     const QString &siteFormat);
    // OK and Cancel on the next row, across the grid. Without a handler OK ends with 1 and Cancel
    // with 2.
    void addButtons(QPushButton *&ok, QPushButton *&cancel, std::function<void()> onOk = {},
                    std::function<void()> onCancel = {}, const QString &okName = QStringLiteral("btnOK"),
                    const QString &okText = QStringLiteral("OK"));
    // A handler's failure: logged, the arrow cursor back, and a warning that names the procedure
    // ("TfrmX.btnOKClick").
    void reportError(const std::exception &e, const QString &procedure);

public:
    // Fixed at its contents' size as it shows.
    void setVisible(bool visible) override;

private:
    int nextRow() const;
    QGridLayout *m_grid;
};
