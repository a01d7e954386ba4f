{ TamoMakeMenu for Pascal hosts (Free Pascal, Delphi): the functions of
  TamoMakeMenu.dll on Windows and of libTamoMakeMenu.so.1 on Linux and other
  Unix systems, its result codes and its interface version.

  The same declarations serve 32-bit and 64-bit programs: the DLL's
  functions use the Windows API's calling convention (stdcall), which is the
  one convention of 64-bit Windows. On Unix the library uses the C calling
  convention (cdecl), which Free Pascal gives the declarations there; 64-bit
  compilers use the platform's one convention for both. Texts are
  zero-terminated strings in the system's ANSI code page (PAnsiChar) on
  Windows, file names as the system takes them (UTF-8) on Unix; the
  functions of interface 1.2, whose names end in W, take UTF-16 (PWideChar),
  which holds any name. The shared library's own name (its SONAME) is
  imported, which the runtime package alone holds.

  Calling order: Open; SetFrameSize (optional); SetBkPicture; AddVideo for
  each input and SetVideoPos (with SetVideoStart and SetVideoLoop, 1.1) for
  each number it returned; SetFrameRate, SetCutTime, SetOutputPath (and
  SetAspectRatio and SetThreads, 1.1); Make (once); GetLastError after any
  0; Close. While Make runs, another thread may call only GetProgress, Stop
  and GetLastError on the same handle. Every function but Open (and
  GetVersion) returns 0 for a nil handle.

  The five functions of interface 1.1 are imported with the others, so a
  program that uses this unit needs a 1.1 DLL to start. A program that must
  also run with a 1.0 DLL defines TAMOMAKEMENU_INTERFACE_1_0 (-dTAMOMAKEMENU_INTERFACE_1_0)
  and looks the five up with GetProcAddress (dlsym on Unix) instead. The same
  holds for the three functions of interface 1.2 and a 1.1 DLL: a program
  that must also run with one defines TAMOMAKEMENU_INTERFACE_1_1 (which 1.0
  implies). }
unit TamoMakeMenu;

{$IFDEF FPC}
  {$MODE DELPHI}
  {$IFDEF UNIX}
    { The library's C calling convention, in the declarations below. }
    {$MACRO ON}
    {$DEFINE stdcall:=cdecl}
  {$ENDIF}
{$ENDIF}

interface

const
{$IFDEF MSWINDOWS}
  TamoMakeMenuLibrary = 'TamoMakeMenu.dll';
{$ELSE}
  TamoMakeMenuLibrary = 'libTamoMakeMenu.so.1';
{$ENDIF}

  { The interface these declarations describe, (major shl 16) or minor, as
    TamoMakeMenu_GetVersion answers it. }
  TAMOMAKEMENU_INTERFACE_VERSION = $00010002;

type
  { Opaque handle of one menu maker; nil stands for no object. }
  TTamoHandle = Pointer;
  PTamoVideoNumber = ^LongInt;

function TamoMakeMenu_Open: TTamoHandle; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_Open';
function TamoMakeMenu_Close(Handle: TTamoHandle): LongInt; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_Close';
function TamoMakeMenu_SetBkPicture(Handle: TTamoHandle; Path: PAnsiChar): LongInt; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_SetBkPicture';
{ Writes the new video's number (1 to 20) through VideoNumber when it is not nil. }
function TamoMakeMenu_AddVideo(Handle: TTamoHandle; Path: PAnsiChar; VideoNumber: PTamoVideoNumber): LongInt; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_AddVideo';
{ Note the order: Top (the row) comes before Left (the column). }
function TamoMakeMenu_SetVideoPos(Handle: TTamoHandle; VideoNumber, Top, Left, Width, Height: LongInt): LongInt; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_SetVideoPos';
function TamoMakeMenu_SetFrameSize(Handle: TTamoHandle; Width, Height: LongInt): LongInt; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_SetFrameSize';
function TamoMakeMenu_SetFrameRate(Handle: TTamoHandle; Fps: Single): LongInt; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_SetFrameRate';
{ The first value is accepted and ignored; Seconds is the menu's length. }
function TamoMakeMenu_SetCutTime(Handle: TTamoHandle; Unused, Seconds: LongInt): LongInt; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_SetCutTime';
function TamoMakeMenu_SetOutputPath(Handle: TTamoHandle; Path: PAnsiChar): LongInt; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_SetOutputPath';
function TamoMakeMenu_Make(Handle: TTamoHandle): LongInt; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_Make';
function TamoMakeMenu_GetProgress(Handle: TTamoHandle): LongInt; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_GetProgress';
function TamoMakeMenu_Stop(Handle: TTamoHandle): LongInt; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_Stop';
function TamoMakeMenu_GetLastError(Handle: TTamoHandle): LongWord; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_GetLastError';
{ Does nothing and returns 0, whatever the arguments. }
function TamoMakeMenu_GetOutputPath(Handle: TTamoHandle; Unused: LongInt): LongInt; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_GetOutputPath';

{$IFNDEF TAMOMAKEMENU_INTERFACE_1_0}
{ Interface 1.1. Each setter returns 1 on success and 0, with a result code,
  for an argument it refuses, which changes nothing; left uncalled, each
  leaves the menu exactly as interface 1.0 makes it. }

{ The library's interface version, (major shl 16) or minor: $00010001 for a
  library of interface 1.1, $00010002 for one of 1.2. }
function TamoMakeMenu_GetVersion: LongWord; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_GetVersion';
{ The video's first picture in the menu is its first one at or after this
  time; a start at or past its end gives its last picture. Between AddVideo
  and Make, for a number AddVideo returned; Milliseconds >= 0. }
function TamoMakeMenu_SetVideoStart(Handle: TTamoHandle; VideoNumber, Milliseconds: LongInt): LongInt; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_SetVideoStart';
{ Loop <> 0: a video that ends begins again at its start picture instead of
  staying on its last one. Video 1 looped makes the menu run its full length. }
function TamoMakeMenu_SetVideoLoop(Handle: TTamoHandle; VideoNumber, Loop: LongInt): LongInt; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_SetVideoLoop';
{ The display aspect of the output picture: 4:3 or 16:9. Unset, the output
  carries no aspect of its own, as in interface 1.0. }
function TamoMakeMenu_SetAspectRatio(Handle: TTamoHandle; Numerator, Denominator: LongInt): LongInt; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_SetAspectRatio';
{ The number of threads Make may use, 1 to 64; 0 (the default) takes the
  environment variable TAMOMAKEMENU_THREADS, or 1 when it is unset. Make
  takes fewer where half the memory available holds fewer. }
function TamoMakeMenu_SetThreads(Handle: TTamoHandle; Count: LongInt): LongInt; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_SetThreads';
{$ENDIF}

{$IFDEF TAMOMAKEMENU_INTERFACE_1_0}
  {$DEFINE TAMOMAKEMENU_INTERFACE_1_1}
{$ENDIF}
{$IFNDEF TAMOMAKEMENU_INTERFACE_1_1}
{ Interface 1.2: SetBkPicture, AddVideo and SetOutputPath for a name in
  UTF-16 (a WideString or, in Delphi 2009 and later, a string, passed as
  PWideChar), each alike in all else. A name that holds a surrogate without
  its partner names no file: SetBkPictureW fails with TAMO_BK_OPEN_INPUT,
  AddVideoW with TAMO_VIDEO_MISSING_OR_EMPTY, and SetOutputPathW refuses it
  with TAMO_OUT_FILE_OPEN and keeps the output set before. }
function TamoMakeMenu_SetBkPictureW(Handle: TTamoHandle; Path: PWideChar): LongInt; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_SetBkPictureW';
function TamoMakeMenu_AddVideoW(Handle: TTamoHandle; Path: PWideChar; VideoNumber: PTamoVideoNumber): LongInt; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_AddVideoW';
function TamoMakeMenu_SetOutputPathW(Handle: TTamoHandle; Path: PWideChar): LongInt; stdcall;
  external TamoMakeMenuLibrary name 'TamoMakeMenu_SetOutputPathW';
{$ENDIF}

{ The result codes TamoMakeMenu_GetLastError answers. A code is
  (place shl 16) or category: $B001 when an FFmpeg call, a system call or a
  resource failed, $B002 when an argument or an input file name is unusable.
  Every failing call stores one; a success never clears it. }
const
  { Exported functions. }
  TAMO_VIDEO_POS_BAD_NUMBER = $0221B002;
  TAMO_OUTPUT_PATH_NULL = $029AB002;
  { Exported functions of interface 1.1. }
  TAMO_VIDEO_START_BAD_NUMBER = $0222B002;
  TAMO_VIDEO_START_NEGATIVE = $0223B002;
  TAMO_VIDEO_LOOP_BAD_NUMBER = $0224B002;
  TAMO_ASPECT_RATIO_REFUSED = $0225B002;
  TAMO_THREAD_COUNT_REFUSED = $0226B002;
  { A call that changes the menu, made while TamoMakeMenu_Make runs on the
    same handle: it changes nothing. }
  TAMO_CALLED_DURING_MAKE = $0227B002;
  { TamoMakeMenu_Make on a handle whose menu was made (or begun) before. }
  TAMO_MAKE_REPEATED = $0228B002;

  { Memory (or another resource of the system) ran out within an export where
    no FFmpeg call of its own failed, one code per export that can allocate. }
  TAMO_BK_PICTURE_OUT_OF_MEMORY = $0440B001;  { TamoMakeMenu_SetBkPicture }
  TAMO_ADD_VIDEO_OUT_OF_MEMORY = $0441B001;  { TamoMakeMenu_AddVideo }
  TAMO_OUTPUT_PATH_OUT_OF_MEMORY = $0442B001;  { TamoMakeMenu_SetOutputPath }
  TAMO_MAKE_OUT_OF_MEMORY = $0443B001;  { TamoMakeMenu_Make }

  { The background picture (SetBkPicture). }
  TAMO_BK_PATH_NULL = $008BB002;
  TAMO_BK_NO_EXTENSION = $0095B002;
  TAMO_BK_PATH_UNSAFE_FOR_SCRIPT = $0096B002;
  TAMO_BK_OPEN_INPUT = $00B6B001;
  TAMO_BK_STREAM_INFO = $00BFB001;
  TAMO_BK_NO_DECODER = $00CDB001;
  TAMO_BK_DECODER_OPEN = $00D2B001;
  TAMO_BK_SCRIPT_NOT_WRITTEN = $00F3B001;
  TAMO_BK_TEN_SECOND_SOURCE = $00F4B001;
  TAMO_BK_NO_VIDEO_STREAM = $00FDB001;
  TAMO_BK_FIRST_READ = $012AB001;
  TAMO_BK_FIRST_DECODE = $0138B001;
  TAMO_BK_NEXT_READ = $0148B001;
  TAMO_BK_NEXT_DECODE = $0150B001;
  TAMO_BK_SCALER_CREATE = $0179B001;
  TAMO_BK_FRAME_ALLOC = $0181B001;
  TAMO_BK_PICTURE_ALLOC = $0187B001;
  TAMO_BK_SCALE = $019DB001;
  TAMO_BK_DECODER_PATH_NULL = $01C7B001;

  { Menu videos (AddVideo), AMV files among them. }
  TAMO_VIDEO_PATH_NULL = $00B9B002;
  TAMO_VIDEO_TOO_MANY = $00BBB002;
  TAMO_VIDEO_MISSING_OR_EMPTY = $00C2B002;
  TAMO_VIDEO_NO_EXTENSION = $00DFB002;
  TAMO_VIDEO_PATH_UNSAFE_FOR_SCRIPT = $00E0B002;
  TAMO_VIDEO_FORMAT_CONTEXT = $00ECB001;
  TAMO_AMV_OPEN_FILE = $010AB001;
  TAMO_AMV_PRIVATE_DATA = $011AB001;
  TAMO_AMV_READ_HEADER = $0123B001;
  TAMO_VIDEO_OPEN_INPUT = $0136B001;
  TAMO_VIDEO_STREAM_INFO = $0154B001;
  TAMO_VIDEO_REAL_MEDIA_NO_VIDEO = $0195B001;
  TAMO_VIDEO_NO_AUDIO_DECODER = $01BCB001;
  TAMO_VIDEO_AUDIO_DECODER_OPEN = $01C1B001;
  TAMO_VIDEO_NO_VIDEO_DECODER = $01DDB001;
  TAMO_VIDEO_VIDEO_DECODER_OPEN = $01E2B001;
  TAMO_AMV_VIDEO_DECODER_OPEN = $01E3B001;
  TAMO_VIDEO_SCRIPT_NOT_WRITTEN = $0208B001;
  TAMO_VIDEO_TEN_SECOND_SOURCE = $0209B001;

  { Make: setting up the output. }
  TAMO_OUT_NO_VIDEO_CODEC = $024FB001;
  TAMO_OUT_NEW_STREAM = $0255B001;
  TAMO_OUT_ENCODER_CONTEXT = $0256B001;
  TAMO_OUT_FRAME_RATE_TEXT = $025FB001;
  TAMO_OUT_NO_ENCODER_FOR_FORMAT = $0276B001;
  TAMO_OUT_NO_BACKGROUND = $02A8B001;
  TAMO_OUT_NO_VIDEO = $02A9B002;
  TAMO_OUT_NO_FORMAT = $02B4B001;
  TAMO_OUT_FORMAT_CONTEXT = $02BAB001;
  TAMO_OUT_NO_ENCODER_FOR_STREAM = $02CFB001;
  TAMO_OUT_ENCODER_OPEN = $02D4B001;
  TAMO_OUT_FILE_OPEN = $02DDB001;
  TAMO_OUT_PARAMETERS = $02E6B001;
  TAMO_OUT_FRAME_ALLOC = $02F1B001;
  TAMO_OUT_PICTURE_ALLOC = $02F7B001;

  { Make: rendering the frames. }
  TAMO_LOOP_MASTER_SCALER_CREATE = $033AB001;
  TAMO_LOOP_MASTER_FRAME_ALLOC = $0344B001;
  TAMO_LOOP_MASTER_PICTURE_ALLOC = $034EB001;
  TAMO_LOOP_MASTER_SCALE = $0359B001;
  TAMO_LOOP_OTHER_SCALER_CREATE = $03AEB001;
  TAMO_LOOP_OTHER_FRAME_ALLOC = $03B6B001;
  TAMO_LOOP_OTHER_PICTURE_ALLOC = $03BCB001;
  TAMO_LOOP_OTHER_SCALE = $03C3B001;
  TAMO_LOOP_ENCODE = $03F6B001;
  TAMO_LOOP_PACKET_ALLOC = $03F7B001;
  TAMO_LOOP_PICTURE_FRAME_ALLOC = $03F8B001;
  TAMO_LOOP_OUTPUT_COPY = $03F9B001;
  { A looped video cannot begin again (its input cannot be read from its
    start once more). }
  TAMO_LOOP_CANNOT_GO_ON = $03FAB001;
  TAMO_LOOP_WRITE_FRAME = $0408B001;

implementation

end.
