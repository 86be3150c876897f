// The file dialog the Qt backend shows: Qt's own dialog, in the request's
// folder, with readable filters that match names of any case.
#include "TestSupport.h"

#include "platform/ui/Backend.h"
#include "platform/ui/Ui.h"

#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The names the dialog lists in its folder, once it has read the folder.
QStringList ListedNames(const QFileDialog& dialog, int atLeast)
{
    // The lookup goes by Qt's internal object name for the list view, which exists in the dialog
    // Qt draws itself. If it is not found, a one-entry list is returned, so the caller's
    // comparison fails with a readable reason instead of a null pointer.
    const auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (!view)
        return {QStringLiteral("no list")};
    const QAbstractItemModel* model = view->model();
    // The file system model reads the folder in the background, so the row count grows while
    // qWaitFor runs the event loop, for at most 5 seconds.
    if (!QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) >= atLeast; }, 5000))
        return {QStringLiteral("folder not read")};
    // atLeast is a lower bound. The extra wait gives further rows time to arrive, so a name the
    // filter should have hidden shows up as a surplus entry.
    QTest::qWait(50);
    QStringList names;
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
        names << model->index(row, 0, view->rootIndex()).data().toString();
    // The sort is case-sensitive and puts capitals first, which is why "Gare.Dev" comes before
    // "maison.dvz" in the expected list.
    names.sort();
    return names;
}

} // namespace

TEST(FileFilter, ShowsLowerCasePatternsOnceAfterTheLabel)
{
    // In the first case the label already ends in its patterns, so they are rewritten in place and
    // not added a second time. In the third, "*.DEV; *.DVZ;*.TRB" loses its semicolons and stray
    // blank and is appended in lower case. "*.*" becomes "*", which also covers names without a
    // dot.
    const std::pair<QString, QString> cases[] = {
        {"Devis (*.DVZ;*.DEV)|*.DVZ;*.DEV|Tous les fichiers|*.*", "Devis (*.dvz *.dev);;Tous les fichiers (*)"},
        {"Devis compressés (*.DVZ)|*.DVZ", "Devis compressés (*.dvz)"},
        {"Devis et bases|*.DEV; *.DVZ;*.TRB", "Devis et bases (*.dev *.dvz *.trb)"},
        // Parentheses without a pattern belong to the label.
        {"Feuilles (modèles)|*.VTS", "Feuilles (modèles) (*.vts)"},
        // A filter already in Qt's form is kept.
        {"Devis et bases (*.dev *.dvz);;Tous les fichiers (*)", "Devis et bases (*.dev *.dvz);;Tous les fichiers (*)"},
        {"", ""},
    };
    for (const auto& [filter, shown] : cases)
        EXPECT_EQ(ui::ToQtFilter(filter), shown) << qPrintable(filter);
}

TEST(QtFileDialog, StartsInTheFolderAndListsNamesOfAnyCase)
{
    const QString folder = testsupport::Home() + "Devis/";
    // Three names match in different cases. "Ecole.DVZ.bak" contains the extension but does not
    // end in it, so it must stay hidden like "notes.txt".
    for (const char* name : {"Ecole.DVZ", "maison.dvz", "Gare.Dev", "notes.txt", "Ecole.DVZ.bak"})
        testsupport::WriteFile(folder + name, "x");

    ui::FileDialogRequest request;
    request.title = "Ouvrir";
    request.folder = folder;
    request.filter = "Devis (*.DVZ;*.DEV)|*.DVZ;*.DEV|Tous les fichiers|*.*";
    const auto dialog = ui::MakeFileDialog(request, false);

    // ListedNames depends on this option, since a native dialog has no Qt child view to find.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->windowTitle(), "Ouvrir");
    // absolutePath() gives no trailing slash, while folder ends in one.
    EXPECT_EQ(QDir(dialog->directory()).absolutePath() + "/", folder);
    EXPECT_EQ(dialog->nameFilters(), QStringList({"Devis (*.dvz *.dev)", "Tous les fichiers (*)"}));
    EXPECT_EQ(dialog->selectedNameFilter(), "Devis (*.dvz *.dev)");
    EXPECT_EQ(ListedNames(*dialog, 3), QStringList({"Ecole.DVZ", "Gare.Dev", "maison.dvz"}));
}

TEST(QtFileDialog, SaveDialogProposesTheNameUnderTheChosenFilter)
{
    const QString folder = testsupport::Home() + "Devis/";
    QDir().mkpath(folder);
    ui::FileDialogRequest request;
    request.folder = folder;
    request.fileName = "DV-017 Dupont";
    request.filter = "Devis (*.DEV)|*.DEV|Devis compressés (*.DVZ)|*.DVZ";
    // The index counts from 1, so 2 picks the second label and pattern pair.
    request.filterIndex = 2;
    const auto save = ui::MakeFileDialog(request, true);
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(save->selectedNameFilter(), "Devis compressés (*.dvz)");
    EXPECT_EQ(save->selectedFiles(), QStringList({folder + "DV-017 Dupont"}));
    request.defaultSuffix = "DVZ"; // a name typed without its extension gets it
    EXPECT_EQ(ui::MakeFileDialog(request, true)->selectedFiles(), QStringList({folder + "DV-017 Dupont.DVZ"}));

    // The flag matters for opening: the same request now gives ExistingFiles where a single choice
    // gives ExistingFile.
    request.multiSelect = true;
    EXPECT_EQ(ui::MakeFileDialog(request, false)->fileMode(), QFileDialog::ExistingFiles);
}
