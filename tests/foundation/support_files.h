#pragma once
// File helpers of the foundation tests.

#include "foundation/log_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace tlx::testing {

// The whole file, or "<unreadable>" so that a comparison shows why it failed.
inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

// Writes the bytes as the whole file, making its folder first.
inline void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The text of the program log (UTF-16LE on disk).
inline QString LogText()
{
    const QByteArray raw = ReadAll(GetLogFile()->FileName());
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
}

} // namespace tlx::testing
