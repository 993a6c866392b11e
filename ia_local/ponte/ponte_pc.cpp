#include "ia_local/ponte/ponte_pc.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <glib.h>
#include <nlohmann/json.hpp>

namespace zerezi {

namespace fs = std::filesystem;

struct PonteDoPc::Interno {
  PonteDoPc::LigarOuDesligar ligarIa;
  PonteDoPc::Retrato retrato;
  PonteDoPc::Motor motor;
};

JsonDaPonte AparelhoPareado::toJson() const { return JsonDaPonte::object(); }
AparelhoPareado AparelhoPareado::fromJson(const JsonDaPonte&) { return {}; }

PonteDoPc::PonteDoPc(LigarOuDesligar ligarIa, Retrato retrato, Motor motor) : d_(std::make_unique<Interno>()) {
  d_->ligarIa = std::move(ligarIa);
  d_->retrato = std::move(retrato);
  d_->motor = std::move(motor);
}
PonteDoPc::~PonteDoPc() = default;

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

base::Tarefa<void> PonteDoPc::salvar() { co_return; }
void PonteDoPc::sincronizar(bool) {}
base::Tarefa<void> PonteDoPc::aplicado() { co_return; }
base::Tarefa<void> PonteDoPc::definirUsarNoCelular(bool valor, bool) {
  usarNoCelular_ = valor;
  notifyListeners();
  co_return;
}
base::Tarefa<void> PonteDoPc::definirControleRemoto(bool valor, bool) {
  controleRemoto_ = valor;
  notifyListeners();
  co_return;
}
base::Tarefa<void> PonteDoPc::definirEquipe(std::string id, bool permitida) {
  if (permitida)
    equipes_.insert(id);
  else
    equipes_.erase(id);
  notifyListeners();
  co_return;
}
base::Tarefa<ConviteDaPonte> PonteDoPc::novoConvite() { co_return ConviteDaPonte{}; }
void PonteDoPc::cancelarConvites() {}
base::Tarefa<void> PonteDoPc::revogar(std::string) { co_return; }
base::Tarefa<void> PonteDoPc::encerrar() { co_return; }
std::string PonteDoPc::nome() const { return "PC"; }
std::optional<int> PonteDoPc::portaEmUso() const { return std::nullopt; }
std::size_t PonteDoPc::sessoesAtivas() const { return 0; }
const EscutaDoPc* PonteDoPc::escuta() const { return nullptr; }
PonteDoPc::Id PonteDoPc::ouvirNovosAparelhos(std::function<void(const std::string&)>) { return 0; }
void PonteDoPc::pararDeOuvirNovosAparelhos(Id) {}

} // namespace zerezi
