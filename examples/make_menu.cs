// A small host of the TamoMakeMenu library in C#: renders a one-second
// 720x576 menu with one video in the middle of the picture.
//
//   make_menu BACKGROUND VIDEO OUTPUT
//
// Make runs on a worker thread while the main thread shows the progress;
// Ctrl+C asks the main thread to stop the menu, which then ends early, as a
// valid but shorter file. Exit status: 0 when Make succeeded, 1 when a call
// failed (its result code is printed), 2 for wrong arguments (an output that
// names one of the inputs among them: the library would write over the file
// it reads), 3 when the menu was stopped.
//
// Mono: mcs -out:make_menu.exe make_menu.cs ../include/TamoMakeMenu.cs
// .NET: add both files to a console project; the DLL goes beside the program.
using System;
using System.IO;
using System.Threading;
using TamoMakeMenu;

public static class MakeMenuExample
{
    const int FrameWidth = 720;
    const int FrameHeight = 576;
    const float FramesPerSecond = 25.0f;
    const int MenuSeconds = 1;

    // True when both names are one path, written in whatever way (and in
    // whatever case on Windows, whose file names ignore it).
    static bool SamePath(string first, string second)
    {
        var comparison = Path.DirectorySeparatorChar == '\\' ? StringComparison.OrdinalIgnoreCase
                                                               : StringComparison.Ordinal;
        try
        {
            return string.Equals(Path.GetFullPath(first), Path.GetFullPath(second), comparison);
        }
        catch (ArgumentException)
        {
            return false;
        }
        catch (NotSupportedException)
        {
            return false;
        }
        catch (PathTooLongException)
        {
            return false;
        }
    }

    public static int Main(string[] args)
    {
        if (args.Length != 3)
        {
            Console.Error.WriteLine("usage: make_menu BACKGROUND VIDEO OUTPUT");
            return 2;
        }
        string background = args[0], video = args[1], output = args[2];
        if (SamePath(output, background) || SamePath(output, video))
        {
            Console.Error.WriteLine("make_menu: the output '{0}' is one of the inputs; choose another name", output);
            return 2;
        }
        uint version = NativeMethods.TamoMakeMenu_GetVersion();
        Console.WriteLine("make_menu: TamoMakeMenu interface {0}.{1}", version >> 16, version & 0xFFFF);

        using (var menu = new MenuMaker())
        {
            try
            {
                // The frame size comes first: the background is scaled when it is set.
                menu.SetFrameSize(FrameWidth, FrameHeight);
                menu.SetBackground(background);
                int number = menu.AddVideo(video);
                // Half the picture's width and height, in its middle.
                menu.SetVideoPos(number, FrameWidth / 4, FrameHeight / 4, FrameWidth / 2, FrameHeight / 2);
                menu.SetFrameRate(FramesPerSecond);
                menu.SetCutTime(MenuSeconds);
                menu.SetOutputPath(output);
            }
            catch (MenuMakerException failure)
            {
                Console.Error.WriteLine("make_menu: {0}", failure.Message);
                return 1;
            }
            catch (ArgumentException unwritable)
            {
                // A name with a character the system's ANSI code page lacks.
                Console.Error.WriteLine("make_menu: {0}", unwritable.Message);
                return 2;
            }

            // Ctrl+C only raises a flag; the main thread asks the library to stop.
            int stopAsked = 0;
            ConsoleCancelEventHandler onCancel = (sender, e) =>
            {
                e.Cancel = true;
                Interlocked.Exchange(ref stopAsked, 1);
            };
            Console.CancelKeyPress += onCancel;

            bool made = false;
            var worker = new Thread(() =>
            {
                try
                {
                    menu.Make();
                    made = true;
                }
                catch (MenuMakerException)
                {
                    // Its code is read below.
                }
            });
            worker.Start();
            int shown = -1;
            bool stopping = false;
            while (!worker.Join(100))
            {
                if (!stopping && Interlocked.CompareExchange(ref stopAsked, 0, 0) != 0)
                {
                    menu.Stop();
                    stopping = true;
                    Console.WriteLine("make_menu: stopping");
                }
                int progress = menu.Progress;
                if (progress != shown)
                {
                    Console.WriteLine("make_menu: {0}% done", progress);
                    shown = progress;
                }
            }
            Console.CancelKeyPress -= onCancel;
            if (menu.Progress != shown) Console.WriteLine("make_menu: {0}% done", menu.Progress);

            if (!made)
            {
                Console.Error.WriteLine("make_menu: rendering '{0}' failed with code 0x{1:X8}", output, menu.LastError);
                return 1;
            }
            if (stopAsked != 0)
            {
                // Disposing closes the output file.
                Console.WriteLine("make_menu: stopped; {0} holds a shorter menu", output);
                return 3;
            }
        }
        Console.WriteLine("make_menu: wrote {0}", output);
        return 0;
    }
}
