// Quotation management on the estimate windows.
#pragma once

class QWidget;

namespace estimatewindow {

// The numbering settings dialog for the base path in DialogReply; the active estimate, when
// there is one, keeps the per-user settings asked from its options.
void ShowManagementNumbering(QWidget* parent);

} // namespace estimatewindow
