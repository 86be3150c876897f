// The two small windows of the estimate's text document: the options of a new
// document with its master template (WordDocument, modal), and the progress
// window of its generation with a cancel panel (ShowPaging, modeless).
#pragma once

#include <QDialog>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace word {

class WordDocument : public QDialog {
    Q_OBJECT

public:
    // Takes the letters to preset in DialogReply; gives the chosen letters there
    // ("Z" for none), or an empty text after Cancel.
    explicit WordDocument(QWidget* parent = nullptr);

    // The option boxes; their letters are OptionLetters (box 1, "C", is never shown). Box 8,
    // "P", the selling prices and totals in the tables, shows under the tables' boxes.
    static constexpr std::array<char, 9> OptionLetters = {'T', 'C', 'D', 'G', 'X', 'S', 'F', 'I', 'P'};
    QLabel* Label1 = nullptr;
    std::array<QCheckBox*, 9> Check1{};
    QLabel* Label2 = nullptr;
    QComboBox* Combo1 = nullptr; // the master template; its drop-down or a key chooses another
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

    void Check1_Click(int index);
    void Combo1_DropDown();
    void Command1_Click();
    void Command2_Click();

    // The template path as the list shows it.
    static QString ShownTemplatePath(const QString& path);

private:
    QCheckBox* Box(char letter) const;
    void Preset(const QString& letters);
    void ShowTemplate();
};

class ShowPaging : public QWidget {
    Q_OBJECT

public:
    explicit ShowPaging(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;        // the progress text
    QPushButton* Command1 = nullptr; // a click asks to stop: DialogReply "CANCEL"

    void Command1_Click();
};

// Lets events run; true, the request cleared, when the progress window's panel asked to stop.
bool StopAsked();

} // namespace word
