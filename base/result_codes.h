// Every result code the library stores. A code is (place << 16) | category:
// 0xB001 when an FFmpeg call, system call or resource failed, 0xB002 when an
// argument or input file name is unusable. The values are part of the
// interface: hosts compare GetLastError against them.
#pragma once

#include <cstdint>

namespace tamo {

using ResultCode = uint32_t;

namespace code {

// Exported functions.
constexpr ResultCode kVideoPosBadNumber = 0x0221B002;
constexpr ResultCode kOutputPathNull = 0x029AB002;
// Exported functions of interface 1.1.
constexpr ResultCode kVideoStartBadNumber = 0x0222B002;
constexpr ResultCode kVideoStartNegative = 0x0223B002;
constexpr ResultCode kVideoLoopBadNumber = 0x0224B002;
constexpr ResultCode kAspectRatioRefused = 0x0225B002;
constexpr ResultCode kThreadCountRefused = 0x0226B002;
// A call that changes the menu, made while TamoMakeMenu_Make runs on the
// same handle: it changes nothing.
constexpr ResultCode kCalledDuringMake = 0x0227B002;
// TamoMakeMenu_Make on a handle whose menu was made (or begun) before.
constexpr ResultCode kMakeRepeated = 0x0228B002;

// Memory (or another resource of the system) ran out within an export where
// no FFmpeg call of its own failed, one code per export that can allocate.
// With worker threads, Make's also stands for a stretch encoder that cannot
// be made or opened for want of memory, and for an encoder whose threads the
// system will not start.
constexpr ResultCode kBkPictureOutOfMemory = 0x0440B001;   // TamoMakeMenu_SetBkPicture
constexpr ResultCode kAddVideoOutOfMemory = 0x0441B001;    // TamoMakeMenu_AddVideo
constexpr ResultCode kOutputPathOutOfMemory = 0x0442B001;  // TamoMakeMenu_SetOutputPath
constexpr ResultCode kMakeOutOfMemory = 0x0443B001;        // TamoMakeMenu_Make

// Background picture (CMakeMenu::SetBkPicture and CPictureDecoder).
constexpr ResultCode kBkPathNull = 0x008BB002;
constexpr ResultCode kBkNoExtension = 0x0095B002;
constexpr ResultCode kBkPathUnsafeForScript = 0x0096B002;
constexpr ResultCode kBkOpenInput = 0x00B6B001;
constexpr ResultCode kBkStreamInfo = 0x00BFB001;
constexpr ResultCode kBkNoDecoder = 0x00CDB001;
constexpr ResultCode kBkDecoderOpen = 0x00D2B001;
constexpr ResultCode kBkScriptNotWritten = 0x00F3B001;
constexpr ResultCode kBkTenSecondSource = 0x00F4B001;
constexpr ResultCode kBkNoVideoStream = 0x00FDB001;
constexpr ResultCode kBkFirstRead = 0x012AB001;
constexpr ResultCode kBkFirstDecode = 0x0138B001;
constexpr ResultCode kBkNextRead = 0x0148B001;
constexpr ResultCode kBkNextDecode = 0x0150B001;
constexpr ResultCode kBkScalerCreate = 0x0179B001;
constexpr ResultCode kBkFrameAlloc = 0x0181B001;
constexpr ResultCode kBkPictureAlloc = 0x0187B001;
constexpr ResultCode kBkScale = 0x019DB001;
constexpr ResultCode kBkDecoderPathNull = 0x01C7B001;

// Menu videos (CMakeMenu::AddVideo), with the AMV branch.
constexpr ResultCode kVideoPathNull = 0x00B9B002;
constexpr ResultCode kVideoTooMany = 0x00BBB002;
constexpr ResultCode kVideoMissingOrEmpty = 0x00C2B002;
constexpr ResultCode kVideoNoExtension = 0x00DFB002;
constexpr ResultCode kVideoPathUnsafeForScript = 0x00E0B002;
constexpr ResultCode kVideoFormatContext = 0x00ECB001;
constexpr ResultCode kAmvOpenFile = 0x010AB001;
constexpr ResultCode kAmvPrivateData = 0x011AB001;
constexpr ResultCode kAmvReadHeader = 0x0123B001;
constexpr ResultCode kVideoOpenInput = 0x0136B001;
constexpr ResultCode kVideoStreamInfo = 0x0154B001;
constexpr ResultCode kVideoRealMediaNoVideo = 0x0195B001;
constexpr ResultCode kVideoNoAudioDecoder = 0x01BCB001;
constexpr ResultCode kVideoAudioDecoderOpen = 0x01C1B001;
constexpr ResultCode kVideoNoVideoDecoder = 0x01DDB001;
constexpr ResultCode kVideoVideoDecoderOpen = 0x01E2B001;
constexpr ResultCode kAmvVideoDecoderOpen = 0x01E3B001;
constexpr ResultCode kVideoScriptNotWritten = 0x0208B001;
constexpr ResultCode kVideoTenSecondSource = 0x0209B001;

// Output set-up (CMakeMenu::MakeMenu and CMakeMenu::AddVideoStream).
constexpr ResultCode kOutNoVideoCodec = 0x024FB001;
constexpr ResultCode kOutNewStream = 0x0255B001;
constexpr ResultCode kOutEncoderContext = 0x0256B001;
constexpr ResultCode kOutFrameRateText = 0x025FB001;
constexpr ResultCode kOutNoEncoderForFormat = 0x0276B001;
constexpr ResultCode kOutNoBackground = 0x02A8B001;
constexpr ResultCode kOutNoVideo = 0x02A9B002;
constexpr ResultCode kOutNoFormat = 0x02B4B001;
constexpr ResultCode kOutFormatContext = 0x02BAB001;
constexpr ResultCode kOutNoEncoderForStream = 0x02CFB001;
constexpr ResultCode kOutEncoderOpen = 0x02D4B001;
constexpr ResultCode kOutFileOpen = 0x02DDB001;
constexpr ResultCode kOutParameters = 0x02E6B001;
constexpr ResultCode kOutFrameAlloc = 0x02F1B001;
constexpr ResultCode kOutPictureAlloc = 0x02F7B001;

// Rendering loop (CMakeMenu::MakeMenu).
constexpr ResultCode kLoopMasterScalerCreate = 0x033AB001;
constexpr ResultCode kLoopMasterFrameAlloc = 0x0344B001;
constexpr ResultCode kLoopMasterPictureAlloc = 0x034EB001;
constexpr ResultCode kLoopMasterScale = 0x0359B001;
constexpr ResultCode kLoopOtherScalerCreate = 0x03AEB001;
constexpr ResultCode kLoopOtherFrameAlloc = 0x03B6B001;
constexpr ResultCode kLoopOtherPictureAlloc = 0x03BCB001;
constexpr ResultCode kLoopOtherScale = 0x03C3B001;
constexpr ResultCode kLoopEncode = 0x03F6B001;
constexpr ResultCode kLoopPacketAlloc = 0x03F7B001;
constexpr ResultCode kLoopPictureFrameAlloc = 0x03F8B001;
constexpr ResultCode kLoopOutputCopy = 0x03F9B001;
// A looped video cannot begin again (its input cannot be read from its
// start once more).
constexpr ResultCode kLoopCannotGoOn = 0x03FAB001;
constexpr ResultCode kLoopWriteFrame = 0x0408B001;

}  // namespace code

// All codes above, for checks over the whole table.
constexpr ResultCode kAllResultCodes[] = {
    code::kVideoPosBadNumber, code::kOutputPathNull,
    code::kVideoStartBadNumber, code::kVideoStartNegative, code::kVideoLoopBadNumber,
    code::kAspectRatioRefused, code::kThreadCountRefused, code::kCalledDuringMake, code::kMakeRepeated,
    code::kBkPictureOutOfMemory, code::kAddVideoOutOfMemory, code::kOutputPathOutOfMemory,
    code::kMakeOutOfMemory,
    code::kBkPathNull, code::kBkNoExtension, code::kBkPathUnsafeForScript, code::kBkOpenInput,
    code::kBkStreamInfo, code::kBkNoDecoder, code::kBkDecoderOpen, code::kBkScriptNotWritten,
    code::kBkTenSecondSource, code::kBkNoVideoStream, code::kBkFirstRead, code::kBkFirstDecode,
    code::kBkNextRead, code::kBkNextDecode, code::kBkScalerCreate, code::kBkFrameAlloc,
    code::kBkPictureAlloc, code::kBkScale, code::kBkDecoderPathNull,
    code::kVideoPathNull, code::kVideoTooMany, code::kVideoMissingOrEmpty, code::kVideoNoExtension,
    code::kVideoPathUnsafeForScript, code::kVideoFormatContext, code::kAmvOpenFile,
    code::kAmvPrivateData, code::kAmvReadHeader, code::kVideoOpenInput, code::kVideoStreamInfo,
    code::kVideoRealMediaNoVideo, code::kVideoNoAudioDecoder, code::kVideoAudioDecoderOpen,
    code::kVideoNoVideoDecoder, code::kVideoVideoDecoderOpen, code::kAmvVideoDecoderOpen,
    code::kVideoScriptNotWritten, code::kVideoTenSecondSource,
    code::kOutNoVideoCodec, code::kOutNewStream, code::kOutEncoderContext, code::kOutFrameRateText, code::kOutNoEncoderForFormat,
    code::kOutNoBackground, code::kOutNoVideo, code::kOutNoFormat, code::kOutFormatContext,
    code::kOutNoEncoderForStream, code::kOutEncoderOpen, code::kOutFileOpen, code::kOutParameters,
    code::kOutFrameAlloc, code::kOutPictureAlloc,
    code::kLoopMasterScalerCreate, code::kLoopMasterFrameAlloc, code::kLoopMasterPictureAlloc,
    code::kLoopMasterScale, code::kLoopOtherScalerCreate, code::kLoopOtherFrameAlloc,
    code::kLoopOtherPictureAlloc, code::kLoopOtherScale, code::kLoopEncode, code::kLoopPacketAlloc, code::kLoopPictureFrameAlloc, code::kLoopOutputCopy,
    code::kLoopCannotGoOn,
    code::kLoopWriteFrame,
};

}  // namespace tamo
