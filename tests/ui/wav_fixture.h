// WAV files of the taggers' format (8-bit, mono, 22000 Hz) for the sound
// upload tests; what the converter hands back for one is the same samples.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

namespace tlx::testing {

inline QByteArray Le32(quint32 AValue)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(AValue, b.data());
    return b;
}

inline QByteArray Le16(quint16 AValue)
{
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(AValue, b.data());
    return b;
}

// AData as the data chunk, with an extra chunk of AExtra bytes before it
// when asked (as Debian's ffmpeg writes a LIST chunk there).
inline QByteArray Wav(const QByteArray &AData, int AExtra = 0, bool AWithData = true)
{
    QByteArray fmt = Le16(1) + Le16(1) + Le32(22000) + Le32(22000) + Le16(1) + Le16(8);
    QByteArray body = "WAVE" + QByteArray("fmt ") + Le32(16) + fmt;
    if (AExtra > 0)
        body += "LIST" + Le32(quint32(AExtra)) + QByteArray(AExtra + (AExtra & 1), 'L');
    if (AWithData)
        body += "data" + Le32(quint32(AData.size())) + AData;
    return "RIFF" + Le32(quint32(body.size())) + body;
}

// ASamples of a quiet saw tooth.
inline QByteArray Wav(int ASamples)
{
    QByteArray data(ASamples, '\0');
    for (int i = 0; i < ASamples; ++i)
        data[i] = char(128 + (i % 40) - 20);
    return Wav(data);
}

// A file of ASamples (as Wav(int)) at APath; false when it was not written.
inline bool WriteWavFile(const QString &APath, int ASamples)
{
    QFile f(APath);
    const QByteArray bytes = Wav(ASamples);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace tlx::testing
