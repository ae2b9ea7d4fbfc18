#pragma once

namespace cq {

#ifndef CQ_PROGRAM_VERSION
#define CQ_PROGRAM_VERSION "0.0.0"
#endif

inline constexpr char kProgramName[] = "CQ_Quillon";
// Set by the build from the project version.
inline constexpr char kProgramVersion[] = CQ_PROGRAM_VERSION;

} // namespace cq
