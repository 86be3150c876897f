/*
 * Asks which client details to keep through a modal dialog whose three buttons each write a word
 * into the shared DialogReply, which AskExistingCustomer hands back once the dialog has closed.
 */
#include "management/ExistingCustomer.h"

#include "database/DirectoryFiles.h"
#include "startup/Globals.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace management {

ExistingCustomer::ExistingCustomer(QWidget* parent) : QDialog(parent)
{
    using startup::Text;
    setObjectName(QStringLiteral("ExistingCustomer"));
    setWindowTitle(Text(4885));
    Label1 = new QLabel(Text(4229), this);
    Label1->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    const int captions[] = {6624, 4653, 143};
    const char* replies[] = {"USEDATABASE", "UPDATEDATABASE", ""};
    for (size_t i = 0; i < Command1.size(); ++i) {
        Command1[i] = new QPushButton(Text(captions[i]), this);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        buttons->addWidget(Command1[i]);
        // The lambda owns its copy of the reply, because the array `replies` is gone once the
        // constructor returns.
        connect(Command1[i], &QPushButton::clicked, this, [this, reply = QString::fromLatin1(replies[i])] {
            startup::G().DialogReply = reply;
            accept();
        });
    }
    Command1[0]->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    database::CenterOnScreen(*this);
    // Drops the answer of an earlier dialog, so that the close box, which writes nothing, reads as
    // cancel.
    startup::G().DialogReply.clear();
}

QString AskExistingCustomer(QWidget* parent)
{
    ExistingCustomer dialog(parent);
    database::RunModal(dialog);
    return startup::G().DialogReply;
}

} // namespace management
