#pragma once
// The client of the service's video jobs: status, cancel, repeat, and the
// cover and finished video kept once in the local generated-videos folder.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

// The 32 lower-case hexadecimal digits the service names jobs and files with.
// Anything else would reach file names and request paths, so it is refused.
bool idDeVideoValido(std::string_view id);

class AppState;

class ClienteDoVideo {
public:
  // Over the application's state; tests give their own.
  static const ClienteDoVideo& instancia();
  explicit ClienteDoVideo(AppState& estado) : estado_(estado) {}

  struct Acesso {
    std::string base;
    std::string chave;
  };
  // The maker's provider profile; none when not signed in.
  base::Tarefa<std::optional<Acesso>> _acesso() const;

  // The job record of the service, or {falha, status} for a reply of 400 or
  // more; none without access. Network failures reach the caller, and so does
  // an id the service would not have made (std::invalid_argument).
  base::Tarefa<std::optional<nlohmann::ordered_json>> estado(std::string id) const;
  base::Tarefa<std::optional<nlohmann::ordered_json>> cancelar(std::string id) const;
  base::Tarefa<std::optional<nlohmann::ordered_json>> repetir(std::string id) const;

  // The cover's path; a cover already in the folder is used without access or
  // request. Never fails: none instead.
  base::Tarefa<std::optional<std::string>> capa(std::string id) const;
  // The video's path, downloaded once; none without access or file.
  base::Tarefa<std::optional<std::string>> baixar(std::string id, std::optional<std::string> cloudId) const;

private:
  base::Tarefa<std::optional<nlohmann::ordered_json>> _json(std::string metodo, std::string id,
                                                            std::string sufixo) const;
  AppState& estado_;
};

bool videoTerminou(const nlohmann::ordered_json& info);
std::string tituloDaFaseDoVideo(const nlohmann::ordered_json& info);
double proporcaoDoVideo(const nlohmann::ordered_json& info);
std::string nomeDoVideoGerado(std::string_view id);
// The library's videos/gerados, created (0700) when missing. Blocking.
std::string pastaDosVideosGerados();
// m:ss, the seconds rounded and clamped to [0, 35999].
std::string duracaoDoVideoCurta(double segundos);
// Whole minutes without leading zeros, ":", the seconds as two digits.
std::string minutosESegundos(std::int64_t segundos);

} // namespace zerezi
