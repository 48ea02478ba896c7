#pragma once
// Qt's own file and print dialogs keep their history, recent folders and view in the toolkit's
// settings file of the user; on an account several officers share, that shows where others saved.
// While an object of this class lives, those settings are read from and written to a private
// temporary folder, which goes with it: the dialogs start from their defaults and keep nothing.
//
//     {
//         ui::NoKeptDialogSettings noSettings;
//         QFileDialog d(...);
//         d.exec();
//     } // the dialog first, then the folder with what it wrote
#include <QString>
#include <memory>

class QTemporaryDir;

namespace ui {

class NoKeptDialogSettings {
public:
    NoKeptDialogSettings();
    ~NoKeptDialogSettings();
    NoKeptDialogSettings(const NoKeptDialogSettings &) = delete;
    NoKeptDialogSettings &operator=(const NoKeptDialogSettings &) = delete;

private:
    QString m_previous; // the user's settings folder before
    std::unique_ptr<QTemporaryDir> m_folder;
};

} // namespace ui
