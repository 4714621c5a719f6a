#pragma once
// What the device lists of the settings editors show, without the list
// itself (ui/widgets/adaptor_controls.h): a row's record and state, and the
// online lookup through which a list learns which of its devices are
// connected. GUI thread only.

#include <QString>

#include <array>
#include <cstdint>

namespace tlx {

// The state column of a row. aslNone: a row that stands for no device (a
// group row) and shows an empty state.
enum TAdaptorStateLan : std::uint8_t { aslNone, aslOffline, aslOnline };
inline constexpr int AdaptorStateLanCount = 3;

// The state column's text of each state, indexed by TAdaptorStateLan.
using TAdaptorStateName = std::array<QString, AdaptorStateLanCount>;

TAdaptorStateLan OnlineToAdaptorState(bool AOnline);
// True unless offline: a row without a device counts as online.
bool AdaptorStateToOnline(TAdaptorStateLan AState);

// One row of a device list; the row owns its text.
struct TAdaptorNodeData
{
    // The device number; in the kit editor a kit's number or a group row's
    // set (0 general, -1 red, -2 blue, -4 yellow, -3 green).
    int AdaptorID = 0;
    QString AdaptorName;
    TAdaptorStateLan State = aslNone;
    // The device's position in its manager's list when the row was made.
    int ListIndex = 0;
};

// The devices of one kind as a list shows them: their numbers in list order
// and whether one is connected. The kit and device managers serve it (each
// through its own adapter); tests fake it. Not owned by the list.
class IAdaptorOnlineList
{
public:
    virtual ~IAdaptorOnlineList() = default;
    virtual int Count() const = 0;
    // The device number at list position AIndex (0..Count()-1).
    virtual int NumberAt(int AIndex) const = 0;
    // Whether device ANumber is connected; false for a number the kind does
    // not hold.
    virtual bool Online(int ANumber) const = 0;
};

// The kits 1..127 of the program's kit manager (GetManagerTagers()); every
// kit reads offline while there is no kit manager.
class TKitOnlineList : public IAdaptorOnlineList
{
public:
    int Count() const override;
    int NumberAt(int AIndex) const override;
    bool Online(int ANumber) const override;
};
// The one instance the kit editor reads by default.
const IAdaptorOnlineList &KitOnlineList();

// Brings ARow's state in line with its device's online flag; true when the
// state changed. A row whose online reading already matches is left alone,
// so a row without a device (aslNone) stays as it is while its device is
// online.
bool RefreshAdaptorState(TAdaptorNodeData &ARow, const IAdaptorOnlineList &AList);

} // namespace tlx
