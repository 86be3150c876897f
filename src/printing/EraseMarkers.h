// The marker colouring dialog: one highlighter colour, or none, given to every minute line
// of the tasks without sub-tasks under the current position of the estimate.
#pragma once

#include "printing/MarkerColours.h"

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
class QToolButton;

namespace reports {

class PrintWindow;

class EraseMarkers : public QDialog {
    Q_OBJECT

public:
    explicit EraseMarkers(PrintWindow& window, QWidget* parent = nullptr);

    // The colour tools, in the order of MarkerColours.
    std::array<QToolButton*, MarkerColourCount> ColourTools{};
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;        // the position
    QPushButton* Command2 = nullptr; // OK
    QPushButton* Command3 = nullptr; // cancel

    // The tool of `id` pressed, as a click on it.
    void ClickColourTool(const QString& id);
    void EraseMarkerLetters();

private:
    void SetEraseMarkersCaptions();
    void ShowPosition();
    void ColourTool_Click(std::size_t index);
    QChar ChosenLetter() const;

    PrintWindow& window_;
    int position_ = -1; // the chosen task's position on the tree
};

// Shows EraseMarkers modally over the active estimate window.
void ShowEraseMarkersDialog(PrintWindow& window);

} // namespace reports
