#pragma once

#include <QString>

// Where the running program offers its status on the session bus: its application id as the
// name, the same with "/" as the object's path, and ".Status" as the interface.
namespace StatusBusName {

// Made once: the second's announcement names them.
const QString& service();
const QString& path();
const QString& interface();

} // namespace StatusBusName
