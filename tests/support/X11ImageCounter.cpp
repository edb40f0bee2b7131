/*
 * Counts the image uploads one X client sends, plain or through shared memory, by having the
 * server's RECORD extension report them. The control connection sets up and ends the recording,
 * while the data connection carries what was recorded. Counting advances only when getCount reads
 * the waiting replies, and a failed setup leaves a message in error.
 */
#include "X11ImageCounter.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

namespace
{
constexpr unsigned char shmPutImageRequest = 3; // X_ShmPutImage, within MIT-SHM's requests
} // namespace

X11ImageCounter::X11ImageCounter (unsigned long windowOfClient)
    : control (XOpenDisplay (nullptr)),
      data (XOpenDisplay (nullptr))
{
    int recordMajor = 0, recordMinor = 0, shmOpcode = 0, shmEvent = 0, shmError = 0;

    if (control == nullptr || data == nullptr)
    {
        error = "no X display";
        return;
    }

    if (XRecordQueryVersion (control, &recordMajor, &recordMinor) == 0)
    {
        error = "the X server has no RECORD extension";
        return;
    }

    // Ranges start out zeroed and select nothing, so the second stays empty on a server without
    // MIT-SHM.
    XRecordRange* ranges[] = { XRecordAllocRange(), XRecordAllocRange() };
    ranges[0]->core_requests = { X_PutImage, X_PutImage };

    if (XQueryExtension (control, "MIT-SHM", &shmOpcode, &shmEvent, &shmError) != 0)
    {
        // The server assigns an extension's major opcode at run time, so it has to be asked for.
        const auto opcode = static_cast<unsigned char> (shmOpcode);
        ranges[1]->ext_requests.ext_major = { opcode, opcode };
        ranges[1]->ext_requests.ext_minor = { shmPutImageRequest, shmPutImageRequest };
    }

    XRecordClientSpec client = windowOfClient;
    context = XRecordCreateContext (control, 0, &client, 1, ranges, 2);

    for (auto* range : ranges)
        XFree (range);

    // The context must exist on the server before the other connection enables it, as requests on
    // two connections have no order between them.
    XSync (control, False);

    const auto countRequest = [] (XPointer closure, XRecordInterceptData* intercepted) {
        if (intercepted->category == XRecordFromClient)
            ++reinterpret_cast<X11ImageCounter*> (closure)->count;

        // Also called with notices that are not requests, such as the start of data; each one has
        // to be freed.
        XRecordFreeData (intercepted);
    };

    if (context == 0 || XRecordEnableContextAsync (data, context, countRequest, reinterpret_cast<XPointer> (this)) == 0)
        error = "the X server did not start recording";
}

X11ImageCounter::~X11ImageCounter()
{
    if (context != 0)
    {
        XRecordDisableContext (control, context);
        XSync (control, False);
        XRecordFreeContext (control, context);
    }

    if (data != nullptr)
        XCloseDisplay (data);

    if (control != nullptr)
        XCloseDisplay (control);
}

int X11ImageCounter::getCount()
{
    // Reads what the server has recorded so far, without waiting for more.
    if (error.isEmpty())
        XRecordProcessReplies (data);

    return count;
}
