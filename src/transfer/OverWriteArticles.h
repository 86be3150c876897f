// The question asked when an article about to be written into a base exists
// there already: overwrite it, leave it, or do the same for every following
// one. The caller hands the existing article's keys over in DialogReply and
// DialogParam1 to DialogParam4 and reads the answer from DialogReply.
#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;

namespace transfer {

// The answers, as DialogReply holds them ("0" to "3").
enum class OverwriteAnswer { Overwrite = 0, Skip = 1, OverwriteAll = 2, SkipAll = 3 };

class OverWriteArticles : public QDialog {
    Q_OBJECT

public:
    // Form_Load: the texts, the keys taken from the hand-over, DialogReply emptied.
    explicit OverWriteArticles(QWidget* owner = nullptr);

    QLabel* Label1 = nullptr; // the question
    // Description, reference, family, supplier, user field (Label2 to Label6).
    std::array<QLabel*, 5> Keys{};
    QLabel* Label7 = nullptr;
    // Overwrite (default), skip (Escape), overwrite all, skip all.
    std::array<QPushButton*, 4> Command{};

    void Command_Click(int index);

protected:
    // QueryUnload: closed without a button, the answer is "skip all".
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
};

// Asks about the existing article of these keys (description, reference,
// family, supplier, user field), centred on `over` when given, else on the
// screen; shown through database::RunModal.
OverwriteAnswer AskOverwriteArticle(const std::array<QString, 5>& keys, QWidget* over);

} // namespace transfer
