#pragma once
// The file dialogs for an officer's own files (a report exported, an attachment picked or saved,
// a photo imported). Each opens in the folder where the officer last chose a file, else in the
// documents folder, else the home folder, never in the folder the program was started from; it
// keeps no history of the toolkit's own (NoKeptDialogSettings); OK remembers the chosen folder.
//
//     ui::FileDialog d(parent, "Export", "PDF (*.pdf)");
//     d.dialog().setAcceptMode(QFileDialog::AcceptSave);
//     const QStringList files = d.exec(); // empty when cancelled
//
// Where the last folder is kept is the program's business, registered at start-up
// (setFolderMemory); without it nothing is remembered.
#include "NoKeptDialogSettings.h"
#include <QFileDialog>
#include <QStringList>
#include <functional>

namespace ui {

struct FolderMemory {
    std::function<QString()> read;              // the folder last chosen; empty: none
    std::function<void(const QString &)> write; // keeps a folder just chosen
};
void setFolderMemory(FolderMemory memory);

// Where a file dialog opens now: the folder last chosen while it still exists, else the user's
// documents folder, else the home folder.
QString fileDialogFolder();

class FileDialog {
public:
    FileDialog(QWidget *parent, const QString &caption, const QString &filter);
    QFileDialog &dialog() { return m_dialog; }
    // Runs the dialog: the chosen files, none when cancelled; OK remembers their folder.
    QStringList exec();

private:
    NoKeptDialogSettings m_noSettings; // made before the dialog, gone after it
    QFileDialog m_dialog;
};

} // namespace ui
