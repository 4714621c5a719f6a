#pragma once
// What the fuzz targets share: the Qt application object and a program
// folder of their own (made once), a logger that builds every line and
// keeps none, and a reader over the fuzzer's input.

#include "foundation/utils.h"
#include "protocol/proto_server_v2.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tlx::fuzz {

inline QString ProgramDir()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    static QTemporaryDir dir;
    static const bool set = (SetExeDir(dir.path()), true);
    Q_UNUSED(app);
    Q_UNUSED(set);
    return dir.path() + u'/';
}

// Builds each line in place, as the file logs do, then drops it.
class TDropLogger final : public ILogger
{
public:
    void WriteLine(const QString &AText) override { FBytes += qsizetype(AText.size()); }
    void Close() override {}
    QByteArray *BeginLine(qsizetype &AStart) override
    {
        FLine.resize(0);
        AStart = 0;
        return &FLine;
    }
    void EndLine(qsizetype) override { FBytes += FLine.size(); }

private:
    QByteArray FLine;
    qsizetype FBytes = 0;
};

// Takes the input apart front to back; past its end every read is zero.
class TInput
{
public:
    TInput(const uint8_t *AData, size_t ASize) : FData(AData), FSize(ASize) {}
    bool Empty() const { return FPos >= FSize; }
    uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    uint16_t Word()
    {
        const uint16_t lo = Byte();
        return uint16_t(lo | (uint16_t(Byte()) << 8));
    }
    uint32_t Long()
    {
        const uint32_t lo = Word();
        return lo | (uint32_t(Word()) << 16);
    }
    QByteArray Bytes(size_t ACount)
    {
        const size_t n = std::min(ACount, FSize - std::min(FPos, FSize));
        QByteArray out(reinterpret_cast<const char *>(FData + FPos), qsizetype(n));
        FPos += n;
        return out;
    }
    QByteArray Rest() { return Bytes(FSize); }

private:
    const uint8_t *FData;
    size_t FSize;
    size_t FPos = 0;
};

} // namespace tlx::fuzz
