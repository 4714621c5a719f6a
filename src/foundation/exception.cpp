/*
 * Records the call stack as text while an exception is being constructed, so that it can still be
 * reported after unwinding.
 */
#include "foundation/exception.h"

#include <execinfo.h>

#include <cstdlib>

namespace tlx {

Exception::Exception(const QString &AMessage, const char *AClassName)
    : FMessage(AMessage)
    , FClassName(AClassName ? AClassName : "Exception")
    , FCallStack(CaptureCallStack(1))
    , FWhat(AMessage.toUtf8())
{
}

QStringList CaptureCallStack(int ASkip)
{
    constexpr int MaxFrames = 64;
    void *frames[MaxFrames];
    const int count = backtrace(frames, MaxFrames);
    QStringList lines;
    char **symbols = backtrace_symbols(frames, count);
    // Frame 0 is this function itself.
    for (int i = 1 + ASkip; i < count; ++i)
        lines.append(symbols ? QString::fromLocal8Bit(symbols[i])
                             : QStringLiteral("0x%1").arg(quintptr(frames[i]), 0, 16));
    // The texts share one block with the array, so a single free releases them; null, after a
    // failed allocation, is accepted too.
    std::free(symbols);
    return lines;
}

} // namespace tlx
