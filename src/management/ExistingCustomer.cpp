#include "management/ExistingCustomer.h"

#include "database/DirectoryFiles.h"
#include "startup/Globals.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace management {

QString AskExistingCustomer(QWidget* parent)
{
    using startup::Text;
    QString& reply = startup::G().DialogReply;
    reply.clear();
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ExistingCustomer"));
    dialog.setWindowTitle(Text(4885));
    auto* layout = new QVBoxLayout(&dialog);
    auto* question = new QLabel(Text(4229));
    question->setWordWrap(true);
    layout->addWidget(question);
    auto* buttons = new QHBoxLayout;
    const std::pair<int, const char*> answers[] = {{6624, "USEDATABASE"}, {4653, "UPDATEDATABASE"}, {143, ""}};
    for (int i = 0; i < 3; ++i) {
        const auto [caption, answer] = answers[i];
        auto* button = new QPushButton(Text(caption));
        button->setObjectName(QStringLiteral("Command1_%1").arg(i));
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &reply, answer] {
            reply = QLatin1String(answer);
            dialog.accept();
        });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    database::CenterOnScreen(dialog);
    database::RunModal(dialog);
    return reply;
}

} // namespace management
