#pragma once
// Small text helpers shared by the tag formats. To trim is to remove leading
// and trailing characters (or bytes) whose code is 32 or less: blanks, control
// characters and the zero byte.

#include <QByteArray>
#include <QString>

namespace cq {

QByteArray TrimBytes(const QByteArray &bytes);
QByteArray TrimBytesRight(const QByteArray &bytes);
QString TrimText(const QString &text);
QString TrimTextRight(const QString &text);
// The bytes before the first zero byte (all of them when there is none).
QByteArray UpToZero(const QByteArray &bytes);
// Upper-cases the ASCII letters a to z only.
QString UpperAscii(const QString &text);
QByteArray UpperAscii(const QByteArray &bytes);
// The value of a field of decimal digits only; -1 when it is empty or holds
// anything else.
qint64 DecimalField(const QByteArray &digits);
// value as exactly width decimal digits with leading zeros; empty when it does
// not fit.
QByteArray DecimalDigits(qint64 value, int width);

} // namespace cq
