// Quotation management on the estimate windows.
#pragma once

class QWidget;

namespace estimatewindow {

class Poste;

// A new estimate starts without the management record its model may carry.
void ClearManagementRecords(Poste& window);

// The numbering settings dialog for the base path in DialogReply; the active estimate, when
// there is one, keeps the per-user settings asked from its options.
void ShowManagementNumbering(QWidget* parent);

} // namespace estimatewindow
