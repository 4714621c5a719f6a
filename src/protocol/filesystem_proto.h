#pragma once
// Messages that work on the file system of a tagger's controller: file
// system information, formatting, directory listing, file information,
// deleting, reading and writing a file, MD5 of a file.

#include "protocol/proto_message.h"

#include <cstdint>

#define TLX_MESSAGE_UNIT "protocol/filesystem_proto.def"
#include "protocol/proto_declare.h"

namespace tlx {

// Payloads of send commands 304 "STM_FileInfo", 306 "STM_ReadFile" and
// 308 "STM_CalcMD5": no device fixes their fields.
TLX_MESSAGE_INTERFACE(StmFileInfo)
TLX_MESSAGE_INTERFACE(StmReadFile)
TLX_MESSAGE_INTERFACE(StmCalcMd5)

} // namespace tlx
