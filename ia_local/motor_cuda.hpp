#pragma once
// The engine's CUDA build as published by its project: the release this
// build installs and its archives per platform.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zerezi {

struct PacoteDoMotor {
  std::string nome; // the archive's file name
  std::int64_t tamanho = 0;
  std::string sha256; // 64 lower-case hex digits; empty: not known here

  bool operator==(const PacoteDoMotor&) const = default;
};

namespace motor_cuda {

inline constexpr const char* kLancamento = "b11696";
inline constexpr const char* kIdDoDownload = "motor-cuda-b11696";

// Keyed by platform ("linux-x64").
const std::map<std::string, std::vector<PacoteDoMotor>>& pacotesPorPlataforma();
// This computer's key; empty where the release has no build.
std::string plataformaAtual();
// Every package carries a well-formed digest (and there is one at least).
bool comDigestos(const std::vector<PacoteDoMotor>& pacotes);

} // namespace motor_cuda

} // namespace zerezi
