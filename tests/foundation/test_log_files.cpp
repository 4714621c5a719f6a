#include "foundation/log_files.h"
#include "foundation/utils.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;

class TestLogFiles : public QObject
{
    Q_OBJECT
private slots:
    void errorLineIsUtf16WithTabAndCrlf()
    {
        QTemporaryDir home;
        SetExeDir(home.path());
        TLogFile *log = GetLogFile();
        log->WriteError(QStringLiteral("x"));
        QFile f(log->FileName());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray raw = f.readAll();
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
        QVERIFY(text.endsWith(QStringLiteral("\tERROR: x\r\n")));
        QCOMPARE(text.size(), 19 + 1 + 8 + 2);
        FreeLogFile();
    }
};

QTEST_GUILESS_MAIN(TestLogFiles)
#include "test_log_files.moc"
