#pragma once
// The texts of the parameter picker: a drive as "name(Node n)", a parameter
// as "name(address)", and the way back from a (possibly typed) text to the
// drive name and the register address. Plain functions over text.
#include <QString>
#include <QtGlobal>
#include <optional>

// "Drive1(Node 3)": no blank before the parenthesis.
QString PickerDriveText(const QString& name, int node);
// "Speed(007)": the register address with at least 3 digits.
QString PickerParameterText(const QString& name, int address);

// The drive name of a drive text: what stands before the "(" in front of the
// last capital "N" (so a name holding an "N" is found); empty when the text
// has no "N" with room for "(" before it.
QString PickerDriveName(const QString& driveText);

// The register address of a parameter text: the decimal number between its
// last "(" and the last ")" behind it, 0-65535; none for anything else.
std::optional<quint16> PickerRegisterAddress(const QString& parameterText);
