// System facts: the keyboard code page, the user names, administration rights.
#pragma once

#include <QString>
#include <QStringList>

namespace shell {

// The keyboard code page of the rules, from the locale's character set:
// 65001 for UTF-8, the matching Windows code page for legacy sets.
int KeyboardCodePage();

// The login name of the session (the "network user name" of the rules): the
// name the session was opened under, else $LOGNAME, else $USER; empty when none.
QString SessionUserName();

// The name of the process's user in the account database (the "logon name"
// of the rules); empty when the account has no entry.
QString AccountUserName();

// True when the process's user administers the system (the "Windows
// administrator" of the rules): IsAdministratorAccount of its effective user
// and the names of its groups.
bool IsAdministrator();
// True for root (user id 0) or a member of group "sudo", "wheel" or "admin".
bool IsAdministratorAccount(unsigned userId, const QStringList& groupNames);

} // namespace shell
