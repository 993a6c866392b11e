#include "core/automacoes/automacoes.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "plataforma/pastas_padrao.hpp"

namespace zerezi {

namespace {
std::optional<std::string>& pastaDeTeste() {
  static std::optional<std::string> p;
  return p;
}
} // namespace

std::string nomeDaFrequencia(FrequenciaAutomacao f) {
  switch (f) {
  case FrequenciaAutomacao::umaVez: return "umaVez";
  case FrequenciaAutomacao::aCadaHora: return "aCadaHora";
  case FrequenciaAutomacao::diariamente: return "diariamente";
  case FrequenciaAutomacao::semanalmente: return "semanalmente";
  }
  return {};
}

std::optional<FrequenciaAutomacao> frequenciaPorNome(const std::string& nome) {
  for (auto f : {FrequenciaAutomacao::umaVez, FrequenciaAutomacao::aCadaHora, FrequenciaAutomacao::diariamente,
                 FrequenciaAutomacao::semanalmente})
    if (nomeDaFrequencia(f) == nome) return f;
  return std::nullopt;
}

nlohmann::ordered_json Automacao::toJson() const { return {{"id", id}}; }

std::optional<Automacao> Automacao::fromJson(const nlohmann::json&, bool) { return std::nullopt; }

Automacoes& Automacoes::instance() {
  static Automacoes a;
  return a;
}

Automacoes::Automacoes() = default;
Automacoes::~Automacoes() = default;

std::string Automacoes::arquivo() {
  return pastaDeTeste().value_or(plataforma::pastaDeSuporteDoAplicativo()) + "/automations/automations.json";
}

void Automacoes::definirPastaParaTestes(std::optional<std::string> pasta) { pastaDeTeste() = std::move(pasta); }

std::int64_t Automacoes::agoraMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(agora().time_since_epoch()).count();
}

base::Tarefa<void> Automacoes::carregar() {
  if (!relogio_) {
    relogio_ = std::make_unique<base::EscopoDeTarefas>();
    pararRelogio_.emplace();
    relogio_->disparar(relogio(*pararRelogio_), "relógio das automações");
  }
  co_return;
}

base::Tarefa<void> Automacoes::relogio(base::Cancelamento parar) {
  for (;;) {
    co_await base::esperar(kIntervalo, parar);
    co_await verificarVencidas();
  }
}

base::Tarefa<void> Automacoes::encerrar() {
  if (pararRelogio_) pararRelogio_->cancelar();
  pararRelogio_.reset();
  relogio_.reset();
  co_return;
}

std::vector<Automacao> Automacoes::daConversa(const std::string& conversaId) const {
  std::vector<Automacao> r;
  for (const auto& a : lista_)
    if (a.conversaId == conversaId) r.push_back(a);
  return r;
}

std::optional<Automacao> Automacoes::porId(const std::string& id) const {
  for (const auto& a : lista_)
    if (a.id == id) return a;
  return std::nullopt;
}

base::Tarefa<Automacao> Automacoes::criar(NovaAutomacao) { co_return Automacao{}; }
base::Tarefa<void> Automacoes::atualizar(EdicaoAutomacao) { co_return; }
base::Tarefa<void> Automacoes::definirAtiva(std::string, bool) { co_return; }
base::Tarefa<void> Automacoes::excluir(std::string) { co_return; }
base::Tarefa<void> Automacoes::verificarVencidas() { co_return; }
base::Tarefa<void> Automacoes::executarAgora(std::string) { co_return; }
base::Tarefa<void> Automacoes::registrarConclusao(std::string, std::string) { co_return; }
base::Tarefa<void> Automacoes::registrarRetomada(std::string) { co_return; }
std::int64_t Automacoes::proximaDepois(const Automacao& a, std::int64_t) { return a.proximaExecucao; }
base::Tarefa<void> Automacoes::_despachar(std::string, std::int64_t, bool) { co_return; }
base::Tarefa<void> Automacoes::_persistir() { co_return; }
base::Tarefa<void> Automacoes::_concluirMudanca() {
  co_await _persistir();
  notifyListeners();
  _pedirSincronia();
}
void Automacoes::_pedirSincronia() {
  if (sincronizarConta) sincronizarConta();
}

void Automacoes::esvaziarParaTestes() {
  lista_.clear();
  apagadas.clear();
  emDespacho_.clear();
  atrasadasNoInicio_.clear();
  arquivoInvalido_.reset();
}

} // namespace zerezi
