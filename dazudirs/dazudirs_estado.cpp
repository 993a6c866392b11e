#include "dazudirs/dazudirs_estado.hpp"

#include "core/automacoes/automacoes.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"

namespace zerezi {

namespace {
std::function<void(std::string)>& abridor() {
  static std::function<void(std::string)> f;
  return f;
}
} // namespace

DazudirsEstado& DazudirsEstado::instance() {
  static DazudirsEstado d;
  return d;
}

void DazudirsEstado::ligar() {
  if (ligado_) return;
  ligado_ = true;
  notifyListeners();
}

bool DazudirsEstado::podeExecutarRotina(const Automacao& automacao) const {
  return !pausadas.count(automacao.dazudirId);
}

base::Tarefa<void> DazudirsEstado::finalizarTarefaDaRotina(const Tarefa&) { co_return; }

bool DazudirsEstado::legadoJaJuntado(const std::string& conversaId, std::int64_t revisao) const {
  auto it = legadosJuntados.find(conversaId);
  return it != legadosJuntados.end() && it->second >= revisao;
}

void DazudirsEstado::conversaDaContaChegou(const std::string& conversaId) {
  if (conversaDaConta == conversaId) return;
  conversaDaConta = conversaId;
  notifyListeners();
}

void IntegracoesDasDazudirs::registrar(std::function<void(std::string)> abrirDazudir) {
  abridor() = std::move(abrirDazudir);
}

bool IntegracoesDasDazudirs::abrir(const std::string& dazudirId) {
  if (!abridor()) return false;
  abridor()(dazudirId);
  return true;
}

std::string MissoesDaDazudir::instrucao(const Automacao& automacao) {
  return automacao.instrucao.empty() ? automacao.titulo : automacao.instrucao;
}

} // namespace zerezi
