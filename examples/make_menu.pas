{ A small host of TamoMakeMenu in Pascal (Free Pascal or Delphi; the DLL on
  Windows, libTamoMakeMenu.so.1 on Linux): renders a one-second 720x576 menu
  with one video in the middle of the picture.

    make_menu BACKGROUND VIDEO OUTPUT

  Make runs on a worker thread while the main thread shows the progress;
  Ctrl+C asks the main thread to stop the menu, which then ends early, as a
  valid but shorter file. Exit status: 0 when Make succeeded, 1 when a call
  failed (its result code is printed), 2 for wrong arguments (an output that
  names one of the inputs among them: the library would write over the file
  it reads), 3 when the menu was stopped. On Windows names go to the library
  in UTF-16, through the functions of interface 1.2, so that any name works,
  whatever the system's ANSI code page holds; on Linux, where a name is the
  bytes the command line gave, through the narrow functions as they are.

  Free Pascal: fpc -Twin32 (or -Twin64) -Fu..\include make_menu.pas
  on Linux:    fpc -Fu/usr/include -FU. make_menu.pas (with libtamomakemenu-dev;
               -FU. keeps the compiled unit in the current folder) }
program make_menu;

{$IFDEF FPC}
  {$MODE DELPHI}
{$ENDIF}
{$IFDEF MSWINDOWS}
  {$APPTYPE CONSOLE}
{$ENDIF}

uses
{$IFDEF UNIX}
  cthreads, BaseUnix,
{$ELSE}
  Windows,
{$ENDIF}
  Classes, SysUtils, TamoMakeMenu;

const
  FrameWidth = 720;
  FrameHeight = 576;
  FramesPerSecond = 25.0;
  MenuSeconds = 1;

type
  { Runs TamoMakeMenu_Make on its own thread and keeps its result. }
  TMakeThread = class(TThread)
  private
    FMenu: TTamoHandle;
    FMakeResult: LongInt;
  protected
    procedure Execute; override;
  public
    constructor Create(Menu: TTamoHandle);
    property MakeResult: LongInt read FMakeResult;
  end;

{$IFDEF MSWINDOWS}
{ The command line split into arguments as Windows splits it, in UTF-16. }
function ShellCommandLineToArgv(CommandLine: PWideChar; var Count: Integer): PPWideChar; stdcall;
  external 'shell32.dll' name 'CommandLineToArgvW';
{$ENDIF}

var
  { Set by the Ctrl+C handler, read by the main thread. }
  StopAsked: LongInt = 0;

constructor TMakeThread.Create(Menu: TTamoHandle);
begin
  FMenu := Menu;
  FMakeResult := 0;
  inherited Create(False);
end;

procedure TMakeThread.Execute;
begin
  FMakeResult := TamoMakeMenu_Make(FMenu);
end;

{$IFDEF UNIX}
{ SIGINT: only the flag here; the main thread does the rest. }
procedure InterruptHandler(Signal: cint); cdecl;
begin
  InterlockedExchange(StopAsked, 1);
end;

procedure CatchCtrlC(Catch: Boolean);
begin
  if Catch then
    fpSignal(SIGINT, SignalHandler(@InterruptHandler))
  else
    fpSignal(SIGINT, SignalHandler(SIG_DFL));
end;

type
  { A file name as this system holds one: the bytes the command line gave,
    whatever their encoding, which the narrow functions pass on as they are. }
  THostName = RawByteString;

function NameParam(Index: Integer): THostName;
begin
  Result := ParamStr(Index);
end;

function SetBackground(Menu: TTamoHandle; const Name: THostName): LongInt;
begin
  Result := TamoMakeMenu_SetBkPicture(Menu, PAnsiChar(Name));
end;

function AddVideo(Menu: TTamoHandle; const Name: THostName; Number: PTamoVideoNumber): LongInt;
begin
  Result := TamoMakeMenu_AddVideo(Menu, PAnsiChar(Name), Number);
end;

function SetOutput(Menu: TTamoHandle; const Name: THostName): LongInt;
begin
  Result := TamoMakeMenu_SetOutputPath(Menu, PAnsiChar(Name));
end;

{ True when both names exist and are one file, by whatever path or link. }
function SameFile(const First, Second: THostName): Boolean;
var
  Info: array[0..1] of Stat;
begin
  Result := (fpStat(PAnsiChar(First), Info[0]) = 0) and (fpStat(PAnsiChar(Second), Info[1]) = 0) and
    (Info[0].st_dev = Info[1].st_dev) and (Info[0].st_ino = Info[1].st_ino);
end;
{$ELSE}
{ Windows calls this on a thread of its own; the main thread does the rest. }
function ConsoleHandler(CtrlType: DWORD): BOOL; stdcall;
begin
  Result := (CtrlType = CTRL_C_EVENT) or (CtrlType = CTRL_BREAK_EVENT);
  if Result then
    InterlockedExchange(StopAsked, 1);
end;

procedure CatchCtrlC(Catch: Boolean);
begin
  SetConsoleCtrlHandler(@ConsoleHandler, Catch);
end;

type
  { A file name as Windows holds one: UTF-16, which the wide functions of
    interface 1.2 take whole, whatever the ANSI code page holds. }
  THostName = UnicodeString;

{ Argument Index (1 for the first) in UTF-16; empty when there is none. }
function NameParam(Index: Integer): THostName;
var
  Arguments: PPWideChar;
  Count: Integer;
begin
  Result := '';
  Count := 0;
  Arguments := ShellCommandLineToArgv(GetCommandLineW, Count);
  if Arguments = nil then
    Exit;
  if Index < Count then
    Result := UnicodeString(Arguments[Index]);
  LocalFree(HLOCAL(Arguments));
end;

{ True when both names exist and are one file, by whatever path or link. }
function SetBackground(Menu: TTamoHandle; const Name: THostName): LongInt;
begin
  Result := TamoMakeMenu_SetBkPictureW(Menu, PWideChar(Name));
end;

function AddVideo(Menu: TTamoHandle; const Name: THostName; Number: PTamoVideoNumber): LongInt;
begin
  Result := TamoMakeMenu_AddVideoW(Menu, PWideChar(Name), Number);
end;

function SetOutput(Menu: TTamoHandle; const Name: THostName): LongInt;
begin
  Result := TamoMakeMenu_SetOutputPathW(Menu, PWideChar(Name));
end;

{ True when both names exist and are one file, by whatever path or link. }
function SameFile(const First, Second: THostName): Boolean;
var
  Info: array[0..1] of TByHandleFileInformation;
  Names: array[0..1] of UnicodeString;
  FileHandle: THandle;
  Known: Boolean;
  I: Integer;
begin
  Result := False;
  Names[0] := First;
  Names[1] := Second;
  for I := 0 to 1 do
  begin
    FileHandle := CreateFileW(PWideChar(Names[I]), 0,
      FILE_SHARE_READ or FILE_SHARE_WRITE or FILE_SHARE_DELETE, nil, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS, 0);
    if FileHandle = INVALID_HANDLE_VALUE then
      Exit;
    Known := GetFileInformationByHandle(FileHandle, Info[I]);
    CloseHandle(FileHandle);
    if not Known then
      Exit;
  end;
  Result := (Info[0].dwVolumeSerialNumber = Info[1].dwVolumeSerialNumber) and
    (Info[0].nFileIndexHigh = Info[1].nFileIndexHigh) and
    (Info[0].nFileIndexLow = Info[1].nFileIndexLow);
end;
{$ENDIF}

function Fail(Menu: TTamoHandle; const What: string; const FileName: THostName): Integer;
begin
  WriteLn(ErrOutput, Format('make_menu: %s ''%s'' failed with code 0x%s',
    [What, string(FileName), IntToHex(TamoMakeMenu_GetLastError(Menu), 8)]));
  TamoMakeMenu_Close(Menu);
  Result := 1;
end;

{ Shows the progress until the worker is done; asks it to stop on Ctrl+C. }
procedure WaitShowingProgress(Menu: TTamoHandle; Worker: TMakeThread);
var
  Shown, Progress: LongInt;
  Stopping: Boolean;
begin
  Shown := -1;
  Stopping := False;
  while not Worker.Finished do
  begin
    Sleep(100);
    if (not Stopping) and (InterlockedCompareExchange(StopAsked, 0, 0) <> 0) then
    begin
      TamoMakeMenu_Stop(Menu);
      Stopping := True;
      WriteLn('make_menu: stopping');
    end;
    Progress := TamoMakeMenu_GetProgress(Menu);
    if Progress <> Shown then
    begin
      WriteLn(Format('make_menu: %d%% done', [Progress]));
      Shown := Progress;
    end;
  end;
  Worker.WaitFor;
  if TamoMakeMenu_GetProgress(Menu) <> Shown then
    WriteLn(Format('make_menu: %d%% done', [TamoMakeMenu_GetProgress(Menu)]));
end;

function Run: Integer;
var
  Background, Video, Output: THostName;
  Menu: TTamoHandle;
  Number: LongInt;
  Worker: TMakeThread;
  Made: LongInt;
begin
  if ParamCount <> 3 then
  begin
    WriteLn(ErrOutput, 'usage: make_menu BACKGROUND VIDEO OUTPUT');
    Exit(2);
  end;
  Background := NameParam(1);
  Video := NameParam(2);
  Output := NameParam(3);
  if SameFile(Output, Background) or SameFile(Output, Video) then
  begin
    WriteLn(ErrOutput, 'make_menu: the output ''', string(Output), ''' is one of the inputs; choose another name');
    Exit(2);
  end;
  WriteLn(Format('make_menu: TamoMakeMenu interface %d.%d',
    [TamoMakeMenu_GetVersion shr 16, TamoMakeMenu_GetVersion and $FFFF]));

  Menu := TamoMakeMenu_Open;
  if Menu = nil then
  begin
    WriteLn(ErrOutput, 'make_menu: out of memory');
    Exit(1);
  end;
  { The frame size comes first: the background is scaled when it is set. }
  TamoMakeMenu_SetFrameSize(Menu, FrameWidth, FrameHeight);
  if SetBackground(Menu, Background) = 0 then
    Exit(Fail(Menu, 'background', Background));
  Number := 0;
  if AddVideo(Menu, Video, @Number) = 0 then
    Exit(Fail(Menu, 'video', Video));
  { Half the picture's width and height, in its middle. Mind the order: top
    (the row) before left (the column). }
  if TamoMakeMenu_SetVideoPos(Menu, Number, FrameHeight div 4, FrameWidth div 4,
      FrameWidth div 2, FrameHeight div 2) = 0 then
    Exit(Fail(Menu, 'placing video', Video));
  TamoMakeMenu_SetFrameRate(Menu, FramesPerSecond);
  TamoMakeMenu_SetCutTime(Menu, 0, MenuSeconds);
  if SetOutput(Menu, Output) = 0 then
    Exit(Fail(Menu, 'output', Output));

  CatchCtrlC(True);
  Worker := TMakeThread.Create(Menu);
  try
    WaitShowingProgress(Menu, Worker);
    Made := Worker.MakeResult;
  finally
    Worker.Free;
  end;
  CatchCtrlC(False);
  if Made = 0 then
    Exit(Fail(Menu, 'rendering', Output));

  { Closing the handle closes the output file. }
  TamoMakeMenu_Close(Menu);
  if InterlockedCompareExchange(StopAsked, 0, 0) <> 0 then
  begin
    WriteLn('make_menu: stopped; ', string(Output), ' holds a shorter menu');
    Exit(3);
  end;
  WriteLn('make_menu: wrote ', string(Output));
  Result := 0;
end;

begin
  ExitCode := Run;
end.
