#include "ia_local/servidor_local.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "ia_local/motor_local.hpp"

namespace zerezi {

namespace fs = std::filesystem;

base::Tarefa<void> ControladorServidorLocal::desligar() {
  // Nothing runs yet: every caller shares the same finished stop.
  co_return;
}

base::Tarefa<void> ControladorServidorLocal::limparOrfaos(std::string pasta) {
  const fs::path api = fs::path(pasta) / "api";
  auto listar = base::emTrabalhador([api] {
    std::vector<std::string> pastas;
    std::error_code ec;
    for (fs::directory_iterator it(api, ec), fim; !ec && it != fim; it.increment(ec))
      if (it->is_directory(ec)) pastas.push_back(it->path().string());
    return pastas;
  });
  const std::vector<std::string> pastas = co_await std::move(listar);
  for (const auto& p : pastas) {
    MotorLocal::Opcoes opcoes;
    opcoes.pastaDeTrabalho = p;
    MotorLocal motor(std::move(opcoes));
    try {
      co_await motor.matarOrfao();
    } catch (const std::exception& e) {
      g_debug("[ia-local] órfão em %s: %s", p.c_str(), e.what());
    }
  }
}

PonteDoPc::PonteDoPc(LigarOuDesligar ligarOuDesligar, Retrato retrato, Motor motor)
    : ligarOuDesligar_(std::move(ligarOuDesligar)), retrato_(std::move(retrato)), motor_(std::move(motor)) {}

base::Tarefa<void> PonteDoPc::carregar(std::string pasta) {
  const fs::path arquivo = fs::path(pasta) / "ponte.json";
  auto ler = base::emTrabalhador([arquivo]() -> std::optional<std::string> {
    std::error_code ec;
    if (!fs::exists(arquivo, ec)) return std::nullopt;
    std::ifstream in(arquivo, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  });
  const auto texto = co_await std::move(ler);
  if (texto) {
    try {
      const auto j = nlohmann::json::parse(*texto);
      if (!j.is_object()) throw std::runtime_error("não é um objeto");
      const auto it = j.find("usarNoCelular");
      usarNoCelular_ = it != j.end() && it->is_boolean() && it->get<bool>();
    } catch (const std::exception& e) {
      g_debug("[ponte] ponte.json ilegível: %s", e.what());
    }
  }
  notifyListeners();
}

base::Tarefa<void> PonteDoPc::encerrar() {
  querida_ = false;
  co_return;
}

void PonteDoPc::sincronizar(bool ligar) { querida_ = usarNoCelular_ && ligar; }

} // namespace zerezi
