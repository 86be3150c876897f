/*
 * Asks the C library for facts about the system: the code page that goes with the locale's
 * character set, the user's names, and whether the user administers the system. SessionUserName
 * follows the login session and then the environment, while AccountUserName follows the effective
 * user id, so the two can differ. IsAdministrator only gathers the user id and group names;
 * IsAdministratorAccount decides from its arguments alone.
 */
#include "platform/shell/System.h"

#include <QByteArray>
#include <QFile>

#include <clocale>
#include <grp.h>
#include <langinfo.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace shell {

namespace {

int CodePageOfCharset(QByteArray charset)
{
    // Brings spellings together before the search: "euc_jp" becomes "EUC-JP" and gives 932. Names
    // in the table must be in this form, upper case with hyphens, or they are not found.
    charset = charset.toUpper().replace('_', '-');
    struct Entry {
        const char* charset;
        int codePage;
    };
    static const Entry table[] = {
        {"UTF-8", 65001},      {"EUC-JP", 932},     {"SHIFT-JIS", 932},   {"SJIS", 932},       {"GB2312", 936},
        {"GBK", 936},          {"GB18030", 936},    {"EUC-CN", 936},      {"EUC-KR", 949},     {"BIG5", 950},
        {"BIG5-HKSCS", 950},   {"EUC-TW", 950},     {"JOHAB", 1361},      {"TIS-620", 874},    {"ISO-8859-11", 874},
        {"ISO-8859-8", 862},   {"ISO-8859-6", 864}, {"CP850", 850},       {"CP437", 437},      {"ISO-8859-1", 1252},
        {"ISO-8859-15", 1252}, {"CP1252", 1252},    {"ANSI-X3.4-1968", 437},
    };
    for (const Entry& e : table)
        if (charset == e.charset)
            return e.codePage;
    // A character set missing from the table counts as Western European.
    return 1252;
}

} // namespace

int KeyboardCodePage()
{
    // The program's locale may still be "C" before Qt set it from the environment.
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    // Copied, since the next setlocale call may overwrite the text the pointer refers to.
    const QByteArray saved = previous ? QByteArray(previous) : QByteArray("C");
    std::setlocale(LC_CTYPE, "");
    // Read before the locale is put back, as nl_langinfo answers for the current one. The switch
    // holds for the whole process, so other threads see it meanwhile.
    const int codePage = CodePageOfCharset(nl_langinfo(CODESET));
    std::setlocale(LC_CTYPE, saved.constData());
    return codePage;
}

QString SessionUserName()
{
    char name[256] = {};
    if (::getlogin_r(name, sizeof name) == 0 && name[0] != '\0')
        return QFile::decodeName(name);
    for (const char* variable : {"LOGNAME", "USER"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QString AccountUserName()
{
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no size.
    std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A missing entry is no error: the call returns 0 and leaves `found` null.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    return QFile::decodeName(found->pw_name);
}

namespace {

QString GroupName(gid_t id)
{
    const long hint = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 16384);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(id, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->gr_name)
        return {};
    return QFile::decodeName(found->gr_name);
}

// The names of the process's effective and supplementary groups.
QStringList ProcessGroupNames()
{
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> ids(static_cast<size_t>(std::max(count, 0)));
    if (count > 0 && ::getgroups(count, ids.data()) < 0)
        ids.clear();
    // The list from getgroups need not hold the effective group; a duplicate does no harm.
    ids.push_back(::getegid());
    QStringList names;
    for (const gid_t id : ids)
        names << GroupName(id);
    return names;
}

} // namespace

bool IsAdministratorAccount(unsigned userId, const QStringList& groupNames)
{
    if (userId == 0)
        return true;
    for (const char* administrators : {"sudo", "wheel", "admin"})
        if (groupNames.contains(QLatin1String(administrators)))
            return true;
    return false;
}

bool IsAdministrator()
{
    return IsAdministratorAccount(::geteuid(), ProcessGroupNames());
}

} // namespace shell
