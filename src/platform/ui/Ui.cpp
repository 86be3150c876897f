/*
 * Passes the program's dialog, pointer and waiting calls to the backend in force, which is the Qt
 * one unless another has been set. Two globals hold the state: that backend and the last pointer
 * shape asked for, which BusyCursor saves and restores. The rest turns file filters into Qt's form
 * and installs translators on the application, where each function replaces the translator of its
 * own earlier call.
 */
#include "platform/ui/Ui.h"

#include "platform/ui/Backend.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <cstdlib>
#include <utility>

namespace ui {

namespace {
// Borrowed, not owned: whoever sets a backend must keep it alive until another one, or null for
// the Qt backend, is set.
Backend* g_backend = nullptr;
MousePointer g_pointer = MousePointer::Default;
} // namespace

Backend& CurrentBackend()
{
    return g_backend ? *g_backend : QtBackend();
}

void SetBackend(Backend* backend)
{
    g_backend = backend;
    // The new backend has not been told of any shape. A remembered Hourglass would make the next
    // hourglass request look like a repeat, and it would never reach this backend.
    g_pointer = MousePointer::Default;
}

int MsgBox(const QString& prompt, int style, const QString& title)
{
    return CurrentBackend().messageBox({prompt, style, title});
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    QString text = defaultText;
    // Cancel drops the default text, so callers get an empty text both for Cancel and for a field
    // cleared before OK.
    return CurrentBackend().inputBox(prompt, title, text) ? text : QString();
}

QStringList GetOpenFileNames(const FileDialogRequest& request)
{
    return CurrentBackend().openFiles(request);
}

QString GetSaveFileName(const FileDialogRequest& request)
{
    return CurrentBackend().saveFile(request);
}

QString ChooseFolder(const QString& title, const QString& startFolder)
{
    QString folder = CurrentBackend().chooseFolder(title, startFolder);
    // The empty answer must stay empty, or Cancel would come back as the root folder "/". A root
    // such as "C:/" already ends in a slash and is kept.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void Beep()
{
    CurrentBackend().beep();
}

void SetMousePointer(MousePointer pointer)
{
    // Repeats stop here because the Qt backend pushes another cursor at each hourglass call.
    if (pointer == g_pointer)
        return;
    g_pointer = pointer;
    CurrentBackend().setMousePointer(pointer);
}

MousePointer CurrentMousePointer()
{
    return g_pointer;
}

BusyCursor::BusyCursor() : previous_(CurrentMousePointer())
{
    SetMousePointer(MousePointer::Hourglass);
}

BusyCursor::~BusyCursor()
{
    // When these objects nest, the inner one saved Hourglass and sets it again, so only the
    // outermost brings back the default pointer.
    SetMousePointer(previous_);
}

void WaitSeconds(float seconds)
{
    CurrentBackend().waitSeconds(seconds);
}

void EventPacer::LetEventsRun()
{
    if (sinceEvents_.isValid() && sinceEvents_.elapsed() < intervalMs_)
        return;
    QCoreApplication::processEvents();
    // Timed from the end of the event run, so slow handlers do not use up the interval. At 50 ms,
    // a call 30 ms later returns at once and one 60 ms later lets events run.
    sinceEvents_.start();
}

void EndProcess(int exitCode)
{
    CurrentBackend().endProcess(exitCode);
    std::abort(); // a backend never returns from endProcess
}

void FatalBox(const QString& text, const QString& title)
{
    MsgBox(text, vbCritical, title);
    EndProcess(1);
}

namespace {

// "Devis (*.DVZ;*.DEV)" gives "Devis"; a label without a pattern list is kept.
QString LabelWithoutPatterns(const QString& label)
{
    const QString trimmed = label.trimmed();
    const qsizetype open = trimmed.lastIndexOf(QLatin1Char('('));
    // "Plans (old)" has no star and stays whole, while "Plans (A) (*.DVZ)" is cut at its last
    // parenthesis and gives "Plans (A)".
    if (open < 0 || !trimmed.endsWith(QLatin1Char(')')) || !trimmed.mid(open).contains(QLatin1Char('*')))
        return trimmed;
    return trimmed.left(open).trimmed();
}

// Answers from the wordings it holds, keyed "context|source text"; nothing for the others.
class SupplementTranslator : public QTranslator {
public:
    explicit SupplementTranslator(QHash<QString, QString> wordings, QObject* parent)
        : QTranslator(parent), wordings_(std::move(wordings))
    {
    }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // A missing key gives a null string, which Qt takes as no translation and goes on to the
        // other translators.
        return wordings_.value(QLatin1String(context) + QLatin1Char('|') + QLatin1String(source));
    }
    // No catalogue file is loaded into the base class, so emptiness has to be judged by the
    // wordings.
    bool isEmpty() const override { return wordings_.isEmpty(); }

private:
    QHash<QString, QString> wordings_;
};

} // namespace

QString ToQtFilter(const QString& filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter.trimmed();
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Labels and patterns come in pairs, and a last label without patterns is dropped: "A|*.X|B"
    // gives only "A (*.x)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (QString p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            p = p.trimmed();
            patterns << (p == QLatin1String("*.*") ? QStringLiteral("*") : p.toLower());
        }
        entries << LabelWithoutPatterns(parts[i]) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

bool LoadQtTranslations(const QString& language)
{
    // The application owns the translator as its parent; QPointer turns null if that deletes it,
    // so a later call does not touch a dead object.
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    if (language.isEmpty())
        return false;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}

void SetQtSupplement(const QHash<QString, QString>& wordings)
{
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    QHash<QString, QString> kept;
    // Qt would accept an empty, non-null wording as a translation and show a blank text.
    for (auto i = wordings.begin(); i != wordings.end(); ++i)
        if (!i.value().isEmpty())
            kept.insert(i.key(), i.value());
    if (kept.isEmpty())
        return;
    installed = new SupplementTranslator(std::move(kept), QCoreApplication::instance());
    QCoreApplication::installTranslator(installed);
}

} // namespace ui
