/*
 * Makes blocking calls to RTKit over one system bus connection, opened at the first request, kept
 * for later ones and replaced once it has dropped. A request connects, reads the highest priority
 * on offer, reads and applies the CPU-time limit, and only then asks for the thread. A step that
 * fails ends the request with false, but a limit already lowered stays lowered for the whole
 * process.
 */
#include "RealtimeKit.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sys/resource.h>
#include <utility>

namespace
{
constexpr const char* service = "org.freedesktop.RealtimeKit1";
constexpr const char* objectPath = "/org/freedesktop/RealtimeKit1";

struct MessageDeleter
{
    void operator() (DBusMessage* message) const { dbus_message_unref (message); }
};
using Message = std::unique_ptr<DBusMessage, MessageDeleter>;

// RTKit grants real-time only to a process that a CPU-time limit stops if a real-time thread of
// it ever spins; it names the longest limit it accepts.
bool limitRealtimeCpuTime (long long maxMicroseconds)
{
    rlimit limit {};

    // An unreadable property arrives here as -1 and is refused too.
    if (maxMicroseconds <= 0 || getrlimit (RLIMIT_RTTIME, &limit) != 0)
        return false;

    const auto wanted = static_cast<rlim_t> (maxMicroseconds);

    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= wanted && limit.rlim_cur == limit.rlim_max)
        return true;

    // An unprivileged process cannot raise its hard limit, so a lower one is kept: with 200000
    // wanted, unlimited becomes 200000, while 150000 stays and the soft limit is set level with
    // it.
    limit.rlim_max = limit.rlim_max == RLIM_INFINITY ? wanted : std::min (limit.rlim_max, wanted);
    limit.rlim_cur = limit.rlim_max;
    return setrlimit (RLIMIT_RTTIME, &limit) == 0;
}
} // namespace

RealtimeKit::~RealtimeKit()
{
    if (connection != nullptr)
    {
        // libdbus requires a private connection to be closed before its last reference goes.
        dbus_connection_close (connection);
        dbus_connection_unref (connection);
    }
}

bool RealtimeKit::connect()
{
    if (connection != nullptr && dbus_connection_get_is_connected (connection))
        return true;

    // Clearing the pointer along with the reference keeps the destructor from releasing it again.
    if (connection != nullptr)
        dbus_connection_unref (std::exchange (connection, nullptr));

    DBusError error;
    dbus_error_init (&error);
    // A private connection, so closing it touches nothing else in the process that uses the bus.
    connection = dbus_bus_get_private (DBUS_BUS_SYSTEM, &error);
    dbus_error_free (&error);

    // libdbus otherwise ends the whole process when a bus connection drops.
    if (connection != nullptr)
        dbus_connection_set_exit_on_disconnect (connection, false);

    return connection != nullptr;
}

// One of RTKit's integer properties, or -1 where it cannot be read.
long long RealtimeKit::readProperty (const char* name)
{
    Message call (dbus_message_new_method_call (service, objectPath, "org.freedesktop.DBus.Properties", "Get"));

    if (call == nullptr || ! dbus_message_append_args (call.get(), DBUS_TYPE_STRING, &service, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID))
        return -1;

    DBusError error;
    dbus_error_init (&error);
    Message reply (dbus_connection_send_with_reply_and_block (connection, call.get(), callTimeoutMs, &error));
    dbus_error_free (&error);

    DBusMessageIter iterator, variant;

    // A timeout or an error reply gives null here; a successful Get wraps its value in a variant,
    // which has to be opened before the integer can be read.
    if (reply == nullptr || ! dbus_message_iter_init (reply.get(), &iterator) || dbus_message_iter_get_arg_type (&iterator) != DBUS_TYPE_VARIANT)
        return -1;

    dbus_message_iter_recurse (&iterator, &variant);

    switch (dbus_message_iter_get_arg_type (&variant))
    {
        case DBUS_TYPE_INT32:
        {
            dbus_int32_t value = 0;
            dbus_message_iter_get_basic (&variant, &value);
            return value;
        }
        case DBUS_TYPE_INT64:
        {
            dbus_int64_t value = 0;
            dbus_message_iter_get_basic (&variant, &value);
            return value;
        }
        default: return -1;
    }
}

bool RealtimeKit::makeThreadRealtime (pid_t threadId, int priority)
{
    if (! connect())
        return false;

    const auto maxPriority = readProperty ("MaxRealtimePriority");

    // The limit is read and lowered only once a usable priority is known, so a failed first read
    // leaves the process's limits alone.
    if (maxPriority < 1 || ! limitRealtimeCpuTime (readProperty ("RTTimeUSecMax")))
        return false;

    Message call (dbus_message_new_method_call (service, objectPath, service, "MakeThreadRealtime"));
    const dbus_uint64_t thread = static_cast<dbus_uint64_t> (threadId);
    // With 10 asked for, a maximum of 20 gives 10 and a maximum of 5 gives 5.
    const dbus_uint32_t grantedPriority = static_cast<dbus_uint32_t> (std::min<long long> (priority, maxPriority));

    if (call == nullptr
        || ! dbus_message_append_args (call.get(), DBUS_TYPE_UINT64, &thread, DBUS_TYPE_UINT32, &grantedPriority, DBUS_TYPE_INVALID))
        return false;

    DBusError error;
    dbus_error_init (&error);
    Message reply (dbus_connection_send_with_reply_and_block (connection, call.get(), callTimeoutMs, &error));
    const auto granted = reply != nullptr && ! dbus_error_is_set (&error);
    dbus_error_free (&error);
    return granted;
}
