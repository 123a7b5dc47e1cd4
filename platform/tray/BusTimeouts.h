#pragma once

// The notification area's waits on the session bus, the same for the panel and the notification
// service.
namespace BusTimeouts {

// A panel or a notification service that does not answer within this is as good as none.
inline constexpr int BusTimeoutMs = 3000;
// How long a message stays up.
inline constexpr int MessageMs = 15000;

} // namespace BusTimeouts
