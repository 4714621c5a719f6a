#pragma once
// The lossy relay of the network tests, on 127.0.0.1.

#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

#include <map>
#include <memory>

namespace tlx::testing {

// Between the devices (all on the front socket) and the program (each
// device from a back socket of its own, so the program sees it as it
// would). Stream datagrams are dropped, duplicated or held back behind the
// next one, 20 % each, in each direction. Opening datagrams are only
// dropped: a SYN repeated late would rightly reopen the stream.
class TLossyRelay : public QObject
{
public:
    QUdpSocket Front;
    quint16 ServerPort;
    QRandomGenerator Random{20261219};
    int Dropped = 0, Duplicated = 0, Reordered = 0, Forwarded = 0;

    explicit TLossyRelay(quint16 AServerPort)
        : ServerPort(AServerPort)
    {
        QVERIFY(Front.bind(QHostAddress(QHostAddress::LocalHost), 0));
        connect(&Front, &QUdpSocket::readyRead, this, [this] {
            while (Front.hasPendingDatagrams()) {
                const QNetworkDatagram d = Front.receiveDatagram();
                TPath &path = PathOf(d.senderPort());
                QUdpSocket *back = path.Back.get();
                Pass(d.data(), path.HeldUp, [this, back](const QByteArray &AData) {
                    back->writeDatagram(AData, QHostAddress(QHostAddress::LocalHost), ServerPort);
                });
            }
        });
    }

private:
    struct TPath
    {
        std::unique_ptr<QUdpSocket> Back;
        QList<QByteArray> HeldUp, HeldDown;
    };
    std::map<quint16, TPath> FPaths;

    TPath &PathOf(quint16 ADevicePort)
    {
        TPath &path = FPaths[ADevicePort];
        if (!path.Back) {
            path.Back = std::make_unique<QUdpSocket>();
            path.Back->bind(QHostAddress(QHostAddress::LocalHost), 0);
            QUdpSocket *back = path.Back.get();
            connect(back, &QUdpSocket::readyRead, this, [this, back, ADevicePort] {
                TPath &p = FPaths[ADevicePort];
                while (back->hasPendingDatagrams()) {
                    const QNetworkDatagram d = back->receiveDatagram();
                    Pass(d.data(), p.HeldDown, [this, ADevicePort](const QByteArray &AData) {
                        Front.writeDatagram(AData, QHostAddress(QHostAddress::LocalHost), ADevicePort);
                    });
                }
            });
        }
        return path;
    }

    template <class F>
    void Pass(const QByteArray &AData, QList<QByteArray> &AHeld, F ASend)
    {
        const bool opening = AData.size() >= 5 && (AData[4] & 3) != 0 && (AData[4] & 4) == 0;
        const double r = Random.generateDouble();
        if (r < 0.2) {
            ++Dropped;
        } else if (!opening && r < 0.4) {
            ++Duplicated;
            ASend(AData);
            AHeld.append(AData);  // the copy arrives after the next datagram
        } else if (!opening && r < 0.6) {
            ++Reordered;
            AHeld.append(AData);
        } else {
            ++Forwarded;
            ASend(AData);
            for (const QByteArray &held : std::as_const(AHeld))
                ASend(held);
            AHeld.clear();
        }
        // Nothing waits for ever behind a quiet line.
        if (!AHeld.isEmpty())
            QTimer::singleShot(2, this, [&AHeld, ASend] {
                for (const QByteArray &held : std::as_const(AHeld))
                    ASend(held);
                AHeld.clear();
            });
    }
};

} // namespace tlx::testing
