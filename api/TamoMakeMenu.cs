// TamoMakeMenu for .NET hosts (C#, VB.NET): the library's functions through
// P/Invoke, its result codes and interface version, and MenuMaker, a small
// disposable owner of one handle.
//
// DllImport("TamoMakeMenu") loads TamoMakeMenu.dll on Windows. On Linux it
// looks for libTamoMakeMenu.so, which only the development package has: a
// program shipped to users names the library by its soname,
// libTamoMakeMenu.so.1, which the runtime package has. Under .NET the
// declarations below do that themselves (a DllImport resolver); under Mono
// the program's PROGRAM.exe.config does, with the line
//   <dllmap dll="TamoMakeMenu" os="linux" target="libTamoMakeMenu.so.1"/>
// (TamoMakeMenu.dllmap.config beside this file holds it).
//
// CallingConvention.Winapi is the platform's own: stdcall on 32-bit Windows,
// as the DLL exports, and the one convention of 64-bit Windows and of Linux. Texts are zero-terminated
// strings in the system's ANSI code page (CharSet.Ansi; UTF-8 on Linux). A
// name with a character the code page lacks throws ArgumentException before
// the call: without best-fit mapping, it cannot turn into another file's name
// ("ł" into "l"). The functions of interface 1.2, whose names end in W, take
// names in UTF-16 (CharSet.Unicode), which hold any name; MenuMaker calls
// them when the library has them (LibraryVersion 0x00010002 or later) and
// the ANSI ones on an older library.
//
// Calling order: Open; SetFrameSize (optional); SetBkPicture; AddVideo for
// each input and SetVideoPos (with SetVideoStart and SetVideoLoop, 1.1) for
// each number it returned; SetFrameRate, SetCutTime, SetOutputPath (and
// SetAspectRatio and SetThreads, 1.1); Make (once); GetLastError after any
// 0; Close. While Make runs, another thread may call only GetProgress, Stop
// and GetLastError on the same handle. Every function but Open (and
// GetVersion) returns 0 for a null handle. The five functions of interface
// 1.1 are found when first called: a host that must also run with a 1.0
// library reads MenuMaker.LibraryVersion (or calls GetVersion inside a try
// block) and does without them on a 1.0 library, where calling one throws
// EntryPointNotFoundException.
using System;
using System.Runtime.InteropServices;
using System.Threading;

namespace TamoMakeMenu
{
    // The exported functions, one declaration each, named as exported.
    public static class NativeMethods
    {
        public const string Library = "TamoMakeMenu";

        // The interface these declarations describe, (major << 16) | minor,
        // as TamoMakeMenu_GetVersion answers it.
        public const uint InterfaceVersion = 0x00010002;

#if NETCOREAPP3_0_OR_GREATER || NETCOREAPP3_0 || NETCOREAPP3_1
        // .NET on Linux tries the library's soname first, so that the runtime
        // package alone serves; elsewhere, and where that fails, it looks as
        // it always does. A program that set a resolver of its own keeps it.
        static NativeMethods()
        {
            try
            {
                NativeLibrary.SetDllImportResolver(typeof(NativeMethods).Assembly, ResolveLibrary);
            }
            catch (InvalidOperationException)
            {
            }
        }

        private static IntPtr ResolveLibrary(string name, System.Reflection.Assembly assembly,
                                             DllImportSearchPath? searchPath)
        {
            IntPtr loaded;
            if (name == Library && RuntimeInformation.IsOSPlatform(OSPlatform.Linux) &&
                NativeLibrary.TryLoad("libTamoMakeMenu.so.1", assembly, searchPath, out loaded))
            {
                return loaded;
            }
            return IntPtr.Zero;
        }
#endif

        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern IntPtr TamoMakeMenu_Open();

        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TamoMakeMenu_Close(IntPtr handle);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Ansi, ExactSpelling = true,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int TamoMakeMenu_SetBkPicture(IntPtr handle, [MarshalAs(UnmanagedType.LPStr)] string path);

        // Writes the new video's number (1 to 20) through videoNumber.
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Ansi, ExactSpelling = true,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int TamoMakeMenu_AddVideo(IntPtr handle, [MarshalAs(UnmanagedType.LPStr)] string path,
                                                       out int videoNumber);

        // Note the order: top (the row) comes before left (the column).
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TamoMakeMenu_SetVideoPos(IntPtr handle, int videoNumber, int top, int left,
                                                          int width, int height);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TamoMakeMenu_SetFrameSize(IntPtr handle, int width, int height);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TamoMakeMenu_SetFrameRate(IntPtr handle, float fps);

        // The first value is accepted and ignored; seconds is the menu's length.
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TamoMakeMenu_SetCutTime(IntPtr handle, int unused, int seconds);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Ansi, ExactSpelling = true,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int TamoMakeMenu_SetOutputPath(IntPtr handle, [MarshalAs(UnmanagedType.LPStr)] string path);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TamoMakeMenu_Make(IntPtr handle);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TamoMakeMenu_GetProgress(IntPtr handle);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TamoMakeMenu_Stop(IntPtr handle);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern uint TamoMakeMenu_GetLastError(IntPtr handle);

        // Does nothing and returns 0, whatever the arguments.
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TamoMakeMenu_GetOutputPath(IntPtr handle, int unused);

        // Interface 1.1. Each setter returns 1 on success and 0, with a result
        // code, for an argument it refuses, which changes nothing; left
        // uncalled, each leaves the menu exactly as interface 1.0 makes it.

        // The library's interface version, (major << 16) | minor: 0x00010001
        // for a library of interface 1.1, 0x00010002 for one of 1.2.
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern uint TamoMakeMenu_GetVersion();

        // The video's first picture in the menu is its first one at or after
        // this time; a start at or past its end gives its last picture.
        // Between AddVideo and Make, for a number AddVideo returned;
        // milliseconds >= 0.
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TamoMakeMenu_SetVideoStart(IntPtr handle, int videoNumber, int milliseconds);

        // on != 0: a video that ends begins again at its start picture
        // instead of staying on its last one. Video 1 looped makes the menu
        // run its full length.
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TamoMakeMenu_SetVideoLoop(IntPtr handle, int videoNumber, int on);

        // The display aspect of the output picture: 4:3 or 16:9. Unset, the
        // output carries no aspect of its own, as in interface 1.0.
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TamoMakeMenu_SetAspectRatio(IntPtr handle, int numerator, int denominator);

        // The number of threads Make may use, 1 to 64; 0 (the default) takes
        // the environment variable TAMOMAKEMENU_THREADS, or 1 when it is unset.
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TamoMakeMenu_SetThreads(IntPtr handle, int count);

        // Interface 1.2: SetBkPicture, AddVideo and SetOutputPath for a name in
        // UTF-16, each alike in all else; found when first called, as those of
        // 1.1 are. A name that holds a surrogate without its partner names no
        // file: SetBkPictureW fails with BkOpenInput, AddVideoW with
        // VideoMissingOrEmpty, and SetOutputPathW refuses it with OutFileOpen
        // and keeps the output set before.
        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Unicode, ExactSpelling = true)]
        public static extern int TamoMakeMenu_SetBkPictureW(IntPtr handle, [MarshalAs(UnmanagedType.LPWStr)] string path);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Unicode, ExactSpelling = true)]
        public static extern int TamoMakeMenu_AddVideoW(IntPtr handle, [MarshalAs(UnmanagedType.LPWStr)] string path,
                                                        out int videoNumber);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Unicode, ExactSpelling = true)]
        public static extern int TamoMakeMenu_SetOutputPathW(IntPtr handle, [MarshalAs(UnmanagedType.LPWStr)] string path);
    }

    // The result codes TamoMakeMenu_GetLastError answers. A code is
    // (place << 16) | category: 0xB001 when an FFmpeg call, a system call or a
    // resource failed, 0xB002 when an argument or an input file name is
    // unusable. Every failing call stores one; a success never clears it.
    public static class ResultCode
    {
        // Exported functions.
        public const uint VideoPosBadNumber = 0x0221B002;
        public const uint OutputPathNull = 0x029AB002;
        // Exported functions of interface 1.1.
        public const uint VideoStartBadNumber = 0x0222B002;
        public const uint VideoStartNegative = 0x0223B002;
        public const uint VideoLoopBadNumber = 0x0224B002;
        public const uint AspectRatioRefused = 0x0225B002;
        public const uint ThreadCountRefused = 0x0226B002;
        // A call that changes the menu, made while TamoMakeMenu_Make runs on the
        // same handle: it changes nothing.
        public const uint CalledDuringMake = 0x0227B002;
        // TamoMakeMenu_Make on a handle whose menu was made (or begun) before.
        public const uint MakeRepeated = 0x0228B002;

        // Memory (or another resource of the system) ran out within an export where
        // no FFmpeg call of its own failed, one code per export that can allocate.
        public const uint BkPictureOutOfMemory = 0x0440B001;  // TamoMakeMenu_SetBkPicture
        public const uint AddVideoOutOfMemory = 0x0441B001;  // TamoMakeMenu_AddVideo
        public const uint OutputPathOutOfMemory = 0x0442B001;  // TamoMakeMenu_SetOutputPath
        public const uint MakeOutOfMemory = 0x0443B001;  // TamoMakeMenu_Make

        // The background picture (SetBkPicture).
        public const uint BkPathNull = 0x008BB002;
        public const uint BkNoExtension = 0x0095B002;
        public const uint BkPathUnsafeForScript = 0x0096B002;
        public const uint BkOpenInput = 0x00B6B001;
        public const uint BkStreamInfo = 0x00BFB001;
        public const uint BkNoDecoder = 0x00CDB001;
        public const uint BkDecoderOpen = 0x00D2B001;
        public const uint BkScriptNotWritten = 0x00F3B001;
        public const uint BkTenSecondSource = 0x00F4B001;
        public const uint BkNoVideoStream = 0x00FDB001;
        public const uint BkFirstRead = 0x012AB001;
        public const uint BkFirstDecode = 0x0138B001;
        public const uint BkNextRead = 0x0148B001;
        public const uint BkNextDecode = 0x0150B001;
        public const uint BkScalerCreate = 0x0179B001;
        public const uint BkFrameAlloc = 0x0181B001;
        public const uint BkPictureAlloc = 0x0187B001;
        public const uint BkScale = 0x019DB001;
        public const uint BkDecoderPathNull = 0x01C7B001;

        // Menu videos (AddVideo), AMV files among them.
        public const uint VideoPathNull = 0x00B9B002;
        public const uint VideoTooMany = 0x00BBB002;
        public const uint VideoMissingOrEmpty = 0x00C2B002;
        public const uint VideoNoExtension = 0x00DFB002;
        public const uint VideoPathUnsafeForScript = 0x00E0B002;
        public const uint VideoFormatContext = 0x00ECB001;
        public const uint AmvOpenFile = 0x010AB001;
        public const uint AmvPrivateData = 0x011AB001;
        public const uint AmvReadHeader = 0x0123B001;
        public const uint VideoOpenInput = 0x0136B001;
        public const uint VideoStreamInfo = 0x0154B001;
        public const uint VideoRealMediaNoVideo = 0x0195B001;
        public const uint VideoNoAudioDecoder = 0x01BCB001;
        public const uint VideoAudioDecoderOpen = 0x01C1B001;
        public const uint VideoNoVideoDecoder = 0x01DDB001;
        public const uint VideoVideoDecoderOpen = 0x01E2B001;
        public const uint AmvVideoDecoderOpen = 0x01E3B001;
        public const uint VideoScriptNotWritten = 0x0208B001;
        public const uint VideoTenSecondSource = 0x0209B001;

        // Make: setting up the output.
        public const uint OutNoVideoCodec = 0x024FB001;
        public const uint OutNewStream = 0x0255B001;
        public const uint OutEncoderContext = 0x0256B001;
        public const uint OutFrameRateText = 0x025FB001;
        public const uint OutNoEncoderForFormat = 0x0276B001;
        public const uint OutNoBackground = 0x02A8B001;
        public const uint OutNoVideo = 0x02A9B002;
        public const uint OutNoFormat = 0x02B4B001;
        public const uint OutFormatContext = 0x02BAB001;
        public const uint OutNoEncoderForStream = 0x02CFB001;
        public const uint OutEncoderOpen = 0x02D4B001;
        public const uint OutFileOpen = 0x02DDB001;
        public const uint OutParameters = 0x02E6B001;
        public const uint OutFrameAlloc = 0x02F1B001;
        public const uint OutPictureAlloc = 0x02F7B001;

        // Make: rendering the frames.
        public const uint LoopMasterScalerCreate = 0x033AB001;
        public const uint LoopMasterFrameAlloc = 0x0344B001;
        public const uint LoopMasterPictureAlloc = 0x034EB001;
        public const uint LoopMasterScale = 0x0359B001;
        public const uint LoopOtherScalerCreate = 0x03AEB001;
        public const uint LoopOtherFrameAlloc = 0x03B6B001;
        public const uint LoopOtherPictureAlloc = 0x03BCB001;
        public const uint LoopOtherScale = 0x03C3B001;
        public const uint LoopEncode = 0x03F6B001;
        public const uint LoopPacketAlloc = 0x03F7B001;
        public const uint LoopPictureFrameAlloc = 0x03F8B001;
        public const uint LoopOutputCopy = 0x03F9B001;
        // A looped video cannot begin again (its input cannot be read from its
        // start once more).
        public const uint LoopCannotGoOn = 0x03FAB001;
        public const uint LoopWriteFrame = 0x0408B001;
    }

    // A failed call of MenuMaker: the function that failed and the code it left.
    public sealed class MenuMakerException : Exception
    {
        public MenuMakerException(string function, uint code)
            : base(string.Format("{0} failed with code 0x{1:X8}", function, code))
        {
            Function = function;
            Code = code;
        }

        public string Function { get; private set; }
        public uint Code { get; private set; }
    }

    // The library's handle of one menu maker, closed when released. As a
    // SafeHandle it is closed only when no call that uses it is still running.
    public sealed class MenuHandle : SafeHandle
    {
        public MenuHandle(IntPtr opened) : base(IntPtr.Zero, true)
        {
            SetHandle(opened);
        }

        public override bool IsInvalid
        {
            get { return handle == IntPtr.Zero; }
        }

        protected override bool ReleaseHandle()
        {
            NativeMethods.TamoMakeMenu_Close(handle);
            return true;
        }
    }

    // One menu maker: opens a handle and closes it when disposed (or, when it
    // was never disposed, when it is collected). A call that returns 0 throws
    // MenuMakerException with the handle's result code. Make may run on one
    // thread while another calls Progress, Stop and LastError. Disposed while
    // Make runs, it asks Make to stop and closes the handle once Make has
    // returned; every call after Dispose throws ObjectDisposedException.
    // Names go through the UTF-16 functions of interface 1.2 where the
    // library has them, so that any name works; with a 1.0 or 1.1 library,
    // through the ANSI ones.
    public sealed class MenuMaker : IDisposable
    {
        private readonly MenuHandle menu;
        private readonly bool wideNames;
        private int making;
        private int disposed;

        public MenuMaker()
        {
            wideNames = LibraryVersion >= 0x00010002;
            IntPtr opened = NativeMethods.TamoMakeMenu_Open();
            if (opened == IntPtr.Zero) throw new OutOfMemoryException("TamoMakeMenu_Open returned no handle");
            menu = new MenuHandle(opened);
        }

        // Whether names go through the functions of interface 1.2.
        public bool WideNames
        {
            get { return wideNames; }
        }

        public void Dispose()
        {
            if (Interlocked.CompareExchange(ref making, 0, 0) != 0)
            {
                try { Call(NativeMethods.TamoMakeMenu_Stop); }
                catch (ObjectDisposedException) { }
            }
            Interlocked.Exchange(ref disposed, 1);
            menu.Dispose();
        }

        // The open handle, for the functions MenuMaker does not wrap. Unlike
        // MenuMaker's own calls, a call made with it is not kept from
        // running into a Dispose on another thread.
        public IntPtr Handle
        {
            get
            {
                if (Interlocked.CompareExchange(ref disposed, 0, 0) != 0) throw new ObjectDisposedException("MenuMaker");
                return menu.DangerousGetHandle();
            }
        }

        // Runs one function on the handle, which stays open until it returns.
        private int Call(Func<IntPtr, int> function)
        {
            if (Interlocked.CompareExchange(ref disposed, 0, 0) != 0) throw new ObjectDisposedException("MenuMaker");
            bool added = false;
            try
            {
                menu.DangerousAddRef(ref added);
                return function(menu.DangerousGetHandle());
            }
            catch (ObjectDisposedException)
            {
                throw new ObjectDisposedException("MenuMaker");
            }
            finally
            {
                if (added) menu.DangerousRelease();
            }
        }

        private uint CallForCode(Func<IntPtr, uint> function)
        {
            uint code = 0;
            Call(open => { code = function(open); return 1; });
            return code;
        }

        private void Check(int result, string function)
        {
            if (result == 0) throw new MenuMakerException(function, LastError);
        }

        // Before SetBackground: the background is scaled to this size when it is set.
        public void SetFrameSize(int width, int height)
        {
            Check(Call(open => NativeMethods.TamoMakeMenu_SetFrameSize(open, width, height)), "TamoMakeMenu_SetFrameSize");
        }

        public void SetBackground(string path)
        {
            if (wideNames)
            {
                Check(Call(open => NativeMethods.TamoMakeMenu_SetBkPictureW(open, path)), "TamoMakeMenu_SetBkPictureW");
            }
            else
            {
                Check(Call(open => NativeMethods.TamoMakeMenu_SetBkPicture(open, path)), "TamoMakeMenu_SetBkPicture");
            }
        }

        // Returns the video's number (1 to 20).
        public int AddVideo(string path)
        {
            int number = 0;
            if (wideNames)
            {
                Check(Call(open => NativeMethods.TamoMakeMenu_AddVideoW(open, path, out number)), "TamoMakeMenu_AddVideoW");
            }
            else
            {
                Check(Call(open => NativeMethods.TamoMakeMenu_AddVideo(open, path, out number)), "TamoMakeMenu_AddVideo");
            }
            return number;
        }

        public void SetVideoPos(int videoNumber, int left, int top, int width, int height)
        {
            // The library takes the row before the column.
            Check(Call(open => NativeMethods.TamoMakeMenu_SetVideoPos(open, videoNumber, top, left, width, height)),
                  "TamoMakeMenu_SetVideoPos");
        }

        public void SetFrameRate(float fps)
        {
            Check(Call(open => NativeMethods.TamoMakeMenu_SetFrameRate(open, fps)), "TamoMakeMenu_SetFrameRate");
        }

        public void SetCutTime(int seconds)
        {
            Check(Call(open => NativeMethods.TamoMakeMenu_SetCutTime(open, 0, seconds)), "TamoMakeMenu_SetCutTime");
        }

        public void SetOutputPath(string path)
        {
            if (wideNames)
            {
                Check(Call(open => NativeMethods.TamoMakeMenu_SetOutputPathW(open, path)),
                      "TamoMakeMenu_SetOutputPathW");
            }
            else
            {
                Check(Call(open => NativeMethods.TamoMakeMenu_SetOutputPath(open, path)), "TamoMakeMenu_SetOutputPath");
            }
        }

        // Renders the menu on the calling thread; throws when Make returns 0.
        public void Make()
        {
            int result;
            Interlocked.Exchange(ref making, 1);
            try
            {
                result = Call(NativeMethods.TamoMakeMenu_Make);
            }
            finally
            {
                Interlocked.Exchange(ref making, 0);
            }
            Check(result, "TamoMakeMenu_Make");
        }

        public int Progress
        {
            get { return Call(NativeMethods.TamoMakeMenu_GetProgress); }
        }

        public uint LastError
        {
            get { return CallForCode(NativeMethods.TamoMakeMenu_GetLastError); }
        }

        public void Stop()
        {
            Call(NativeMethods.TamoMakeMenu_Stop);
        }

        // The interface version of the library loaded, (major << 16) | minor:
        // 0x00010000 for a library of interface 1.0, which has neither
        // GetVersion nor the four methods below.
        public static uint LibraryVersion
        {
            get
            {
                try
                {
                    return NativeMethods.TamoMakeMenu_GetVersion();
                }
                catch (EntryPointNotFoundException)
                {
                    return 0x00010000;
                }
            }
        }

        // Interface 1.1. Each throws MenuMakerException for a value the library
        // refuses, which changes nothing; left uncalled, each leaves the menu
        // as interface 1.0 makes it.

        // The video's first picture in the menu is its first one at or after
        // this time (milliseconds >= 0); between AddVideo and Make.
        public void SetVideoStart(int videoNumber, int milliseconds)
        {
            Check(Call(open => NativeMethods.TamoMakeMenu_SetVideoStart(open, videoNumber, milliseconds)),
                  "TamoMakeMenu_SetVideoStart");
        }

        // A looped video begins again at its start picture when it ends;
        // video 1 looped makes the menu run its full length.
        public void SetVideoLoop(int videoNumber, bool loop)
        {
            Check(Call(open => NativeMethods.TamoMakeMenu_SetVideoLoop(open, videoNumber, loop ? 1 : 0)),
                  "TamoMakeMenu_SetVideoLoop");
        }

        // The display aspect of the output picture: 4:3 or 16:9.
        public void SetAspectRatio(int numerator, int denominator)
        {
            Check(Call(open => NativeMethods.TamoMakeMenu_SetAspectRatio(open, numerator, denominator)),
                  "TamoMakeMenu_SetAspectRatio");
        }

        // The number of threads Make may use, 1 to 64; 0 takes the environment
        // variable TAMOMAKEMENU_THREADS, or 1 when it is unset. Make takes
        // fewer where half the memory available holds fewer.
        public void SetThreads(int count)
        {
            Check(Call(open => NativeMethods.TamoMakeMenu_SetThreads(open, count)), "TamoMakeMenu_SetThreads");
        }
    }
}
