#pragma once
// Texts of the application shell's windows, in the active language.
// Until the language tables are part of the build these are their built-in
// Russian defaults; each function names the language field it stands for.

#include <QString>

namespace tlx::shelltext {

inline QString Message_ButtonOk() { return QStringLiteral("Ok"); }
inline QString Message_ButtonYes() { return QStringLiteral("Да"); }
inline QString Message_ButtonNo() { return QStringLiteral("Нет"); }
inline QString Message_InCorrectPassword() { return QStringLiteral("Неверный пароль. Попробовать ввести пароль еще раз?"); }
inline QString Message_CloseProgram() { return QStringLiteral("Вы действительно хотите закрыть программу?"); }
inline QString Massege_PleaseWait() { return QStringLiteral("Пожалуйста подождите...."); }
inline QString AccessPasswordForm() { return QStringLiteral("Вход в программу"); }
inline QString AccessMode() { return QStringLiteral("Статус"); }
inline QString Password() { return QStringLiteral("Пароль"); }
inline QString ModeAdmin() { return QStringLiteral("Владелец"); }
inline QString ModeSupervisor() { return QStringLiteral("Администратор"); }
inline QString ModeOperator() { return QStringLiteral("Оператор"); }
inline QString Config_T1stpro() { return QStringLiteral("Запуск программы"); }
inline QString Config_T1stsrv() { return QStringLiteral("Запуск серверов"); }

} // namespace tlx::shelltext
