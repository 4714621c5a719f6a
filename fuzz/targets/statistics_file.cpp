// The statistics file reader over any file content: the current-game store
// and the all-games store each load it and a whole calculation pass runs
// over what was read; a file read whole is written back and read again,
// which must give the same bytes. The game is then added to all games.

#include "fuzz_support.h"

#include "game/control_statistic_box.h"

#include <QBuffer>

#include <cstdlib>

using namespace tlx;

namespace {

TStatisticCalcSettings QuietSettings()
{
    TStatisticCalcSettings s;
    s.StartCalcThread = false;
    s.TickCount = [] { return quint32(0); };
    s.RankCalcType = [] { return rctSport; };
    s.Random = [](int) { return 0; };
    return s;
}

QByteArray Saved(TTLXStatisticBox &ABox)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ABox.SaveAllToStream(buffer);
    return bytes;
}

TStatisticLoadResult Load(TTLXStatisticBox &ABox, QByteArray ABytes)
{
    QBuffer buffer(&ABytes);
    buffer.open(QIODevice::ReadOnly);
    return ABox.LoadAllFromStream(buffer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    fuzz::ProgramDir();
    const QByteArray input(reinterpret_cast<const char *>(AData), qsizetype(ASize));
    {
        TTLXCurrStatisticBox current(QuietSettings());
        // Before the pass: the file keeps a ratio of outs it cannot give
        // back (a single read as a double is dropped), and the pass
        // recomputes it.
        if (Load(current, input) == TStatisticLoadResult::Read) {
            const QByteArray once = Saved(current);
            TTLXCurrStatisticBox again(QuietSettings());
            if (Load(again, once) != TStatisticLoadResult::Read || Saved(again) != once)
                std::abort();
        }
        current.FlushStatisticCalc();

        // Its load ends in a flush of its own.
        TTLXAllStatisticBox all(QuietSettings());
        Load(all, input);
        Saved(all);
        // The game added to all games, which hold it already: every counter
        // of the file summed with itself.
        current.IncrementPlayerStatistic(all);
        Saved(all);
    }
    return 0;
}
