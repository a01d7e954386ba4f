// MenuMaker's methods for interface 1.1, as a host calls them: each refused
// value throws with the library's code, and a menu made with a start, a
// loop, an aspect and threads set.
//
//   menu_maker_1_1 BACKGROUND VIDEO OUTPUT
//
// The video is looped from 500 ms on in a menu of two seconds, 16:9, on two
// threads. Exit status 0 when every call answered as it should.
using System;
using TamoMakeMenu;

public static class MenuMakerInterface11
{
    static int failures = 0;

    static void ExpectRefused(Action call, string function, uint code)
    {
        try
        {
            call();
            Console.Error.WriteLine("menu_maker_1_1: {0} was not refused", function);
            ++failures;
        }
        catch (MenuMakerException e)
        {
            if (e.Function != function || e.Code != code)
            {
                Console.Error.WriteLine("menu_maker_1_1: {0} refused as {1} 0x{2:X8}", function, e.Function, e.Code);
                ++failures;
            }
        }
    }

    public static int Main(string[] args)
    {
        if (MenuMaker.LibraryVersion != NativeMethods.InterfaceVersion)
        {
            Console.Error.WriteLine("menu_maker_1_1: library version 0x{0:X8}", MenuMaker.LibraryVersion);
            return 1;
        }
        using (var menu = new MenuMaker())
        {
            menu.SetFrameSize(720, 576);
            menu.SetBackground(args[0]);
            int number = menu.AddVideo(args[1]);
            menu.SetVideoPos(number, 180, 144, 360, 288);
            ExpectRefused(() => menu.SetVideoStart(number + 1, 0), "TamoMakeMenu_SetVideoStart",
                          ResultCode.VideoStartBadNumber);
            ExpectRefused(() => menu.SetVideoStart(number, -1), "TamoMakeMenu_SetVideoStart",
                          ResultCode.VideoStartNegative);
            ExpectRefused(() => menu.SetVideoLoop(0, true), "TamoMakeMenu_SetVideoLoop", ResultCode.VideoLoopBadNumber);
            ExpectRefused(() => menu.SetAspectRatio(5, 4), "TamoMakeMenu_SetAspectRatio", ResultCode.AspectRatioRefused);
            ExpectRefused(() => menu.SetThreads(65), "TamoMakeMenu_SetThreads", ResultCode.ThreadCountRefused);
            menu.SetVideoStart(number, 500);
            menu.SetVideoLoop(number, true);
            menu.SetAspectRatio(16, 9);
            menu.SetThreads(2);
            menu.SetCutTime(2);
            menu.SetOutputPath(args[2]);
            menu.Make();
        }
        return failures == 0 ? 0 : 1;
    }
}
