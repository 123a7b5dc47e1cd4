#pragma once

#include "tests/support/TunLink.h"

#include <QString>

// IP packets of known sizes through a TUN link, so that its byte counters are known exactly:
// what is written into the device the kernel receives; what the kernel sends out of it is read
// from the device (the kernel counts it sent once it is read).
namespace TunTraffic {

// Gives the link the address 10.99.<subnet>.1/24, so that the kernel sends through it.
bool setAddress(const TunLink& link, int subnet, QString* error);
// One IPv4 packet of `bytes` (28 or more) received by the kernel, to an address not its own: it is
// dropped without an answer.
bool receive(const TunLink& link, int bytes, QString* error);
// One UDP packet of `bytes` in all (at most the MTU, 1500) sent by the kernel to 10.99.<subnet>.2 through the
// link, and read from the device.
bool send(const TunLink& link, int subnet, int bytes, QString* error);

} // namespace TunTraffic
