#pragma once
// Base of the program's own exceptions. It keeps the class name (log lines
// and the exception report quote it, e.g. "ETaggerException") and the call
// stack of the place where the exception was made. Derived classes pass
// their own name; they add no other state unless they need it.

#include <QString>
#include <QStringList>

#include <exception>

namespace tlx {

class Exception : public std::exception
{
public:
    explicit Exception(const QString &AMessage, const char *AClassName = "Exception");
    ~Exception() override = default;

    const QString &Message() const { return FMessage; }
    QString ClassName() const { return QString::fromLatin1(FClassName); }
    // One line per frame, innermost first, as captured at construction.
    const QStringList &CallStack() const { return FCallStack; }

    const char *what() const noexcept override { return FWhat.constData(); }

private:
    QString FMessage;
    const char *FClassName;
    QStringList FCallStack;
    QByteArray FWhat;
};

// A list was asked for an index it does not have, or refused a value.
class EListError : public Exception
{
public:
    explicit EListError(const QString &AMessage, const char *AClassName = "EListError")
        : Exception(AMessage, AClassName)
    {
    }

    // "List index out of bounds (<index>)".
    static EListError IndexOutOfBounds(qsizetype AIndex)
    {
        return EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    }
};

// Captures the current call stack as text lines (innermost first), leaving
// out ASkip frames of the caller's own.
QStringList CaptureCallStack(int ASkip = 0);

} // namespace tlx
