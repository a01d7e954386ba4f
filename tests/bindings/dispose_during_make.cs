// MenuMaker disposed on one thread while Make runs on another, as a window
// closed in the middle of a menu does: the handle outlives the call, the
// menu is asked to stop, and the file it leaves is a shorter, valid menu.
using System;
using System.Threading;
using TamoMakeMenu;

public static class DisposeDuringMake
{
    public static int Main(string[] args)
    {
        var menu = new MenuMaker();
        menu.SetFrameSize(720, 576);
        menu.SetBackground(args[0]);
        int number = menu.AddVideo(args[1]);
        menu.SetVideoPos(number, 180, 144, 360, 288);
        menu.SetCutTime(1);
        menu.SetOutputPath(args[2]);
        Exception failure = null;
        var worker = new Thread(() =>
        {
            try { menu.Make(); }
            catch (Exception e) { failure = e; }
        });
        worker.Start();
        while (menu.Progress == 0 && worker.IsAlive) Thread.Sleep(10);
        menu.Dispose();
        bool closed = false;
        try { int ignored = menu.Progress; }
        catch (ObjectDisposedException) { closed = true; }
        if (!worker.Join(60000))
        {
            Console.Error.WriteLine("Make did not return after Dispose");
            return 1;
        }
        if (failure != null)
        {
            Console.Error.WriteLine("Make failed: {0}", failure);
            return 1;
        }
        if (!closed)
        {
            Console.Error.WriteLine("the disposed maker still answers");
            return 1;
        }
        GC.Collect();
        GC.WaitForPendingFinalizers();
        Console.WriteLine("disposed while making: Make returned, the maker is closed");
        return 0;
    }
}
