#pragma once

namespace cq {

inline constexpr char kProgramName[] = "CQ_Quillon";
inline constexpr char kProgramVersion[] = "0.1.0";

} // namespace cq
