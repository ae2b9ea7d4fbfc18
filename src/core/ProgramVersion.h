#pragma once
// The program's name and version: the window's caption, the About box and
// --version all show this one version.

#include <QString>

namespace cq {

inline constexpr char kProgramName[] = "CQ_Quillon";
inline constexpr char kProgramVersion[] = "1.0.8a";
inline constexpr char kProgramBuild[] = "29.12.07";

// "1.0.8a [build 29.12.07]"
inline QString ProgramVersionText()
{
    return QString::fromLatin1(kProgramVersion) + QStringLiteral(" [build ")
        + QString::fromLatin1(kProgramBuild) + QLatin1Char(']');
}

} // namespace cq
