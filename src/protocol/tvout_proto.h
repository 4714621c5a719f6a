#pragma once
// Messages of the TV-output link: the game's state and statistics that the
// program sends, and the hello that a TV-output application sends. Every
// text is UTF-8 bytes.

#include "protocol/proto_message.h"

#include <cstdint>

namespace tlx {

enum TTvOutEnumStateGame : uint8_t { sgUNKNOWN, sgStart, sgStop, sgPause, sgStartWithChatClear };

enum TTvOutEnumCommandType : uint8_t { ctUNKNOWN, ctRed, ctBlue, ctYellow, ctGreen };

enum TTvOutEnumPlayerState : uint8_t { psUNKNOWN, pcEnabled, pcDisable };

enum TTvOutEnumStatisticView : uint8_t { stUNKNOWN, stTile, stTable };

enum TTvOutEnumLanguageType : uint8_t {
    lgLANG_UNKNOWN, lgRUSSIAN, lgENGLISH, lgSPANISH, lgFRENCH, lgGERMAN, lgITALY
};

enum TTvOutEnumDopType : uint8_t { dtUNKNOWN, dtDopKTKelmo, dtDopQV, dtDopDravik };

enum TTvOutEnumKtKelmoType : uint8_t {
    ktktUNKNOWN, ktktTimeCapture, ktktCaptureByShot, ktktTugOfWar, ktktThreePerson, ktktCaptureFlag
};

enum TTvOutEnumDravikType : uint8_t { drvtUNKNOWN, drvtBase };

enum TTvOutEnumQvType : uint8_t { qvtUNKNOWN, qvtControlPoint, qvtBase };

enum TTvOutEnumChatEvent : uint8_t {
    cheUNKNOWN, cheShot, cheKill, cheShotInBase_Red, cheShotInBase_Blue, cheShotInBase_Yellow,
    cheShotInBase_Green, cheCaptureCP, cheTakeRadiation, cheKillRadiation
};

} // namespace tlx

#define TLX_MESSAGE_UNIT "protocol/tvout_proto.def"
#include "protocol/proto_declare.h"
