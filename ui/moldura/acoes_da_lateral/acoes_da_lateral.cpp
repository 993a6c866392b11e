#include "ui/moldura/acoes_da_lateral/acoes_da_lateral.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "app/biblioteca/operacoes_privado.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "ui/moldura/acoes_da_lateral/conversas_arquivadas.hpp"
#include "ui/moldura/acoes_da_lateral/menu_conversa.hpp"
#include "ui/moldura/acoes_da_lateral/menu_da_pasta.hpp"
#include "ui/moldura/lateral/ficha_da_pasta.hpp"
#include "ui/moldura/lateral/ganchos_da_lateral.hpp"
#include "ui/pasta_rede/compartilhando.hpp"

namespace zerezi {

namespace {

// The sidebar's actions outlive the row that started them; a new install
// drops what the previous one left running. Never destroyed at exit, when
// the toolkit their frames hold may be gone.
std::unique_ptr<base::EscopoDeTarefas>& escopo() {
  static auto* e = new std::unique_ptr<base::EscopoDeTarefas>();
  return *e;
}

acoes::LugarDoMenu lugarDe(const GanchosDaLateral::Ponto& p) { return {p.valido, p.x, p.y}; }

base::Tarefa<void> moverPorArrasto(AppState& estado, std::string id, std::string pasta) {
  const auto guarda = biblioteca::GuardaDaConta::de(estado);
  auto mover = projetosDasConversas(estado).moverParaProjeto(id, pasta);
  co_await std::move(mover);
  if (guarda.vale()) nucleo(estado).notifyListeners();
}

} // namespace

GanchosDasAcoes& GanchosDasAcoes::instance() {
  static GanchosDasAcoes g;
  return g;
}

void instalarAcoesDaLateral(AppState& estado) {
  escopo() = std::make_unique<base::EscopoDeTarefas>();
  auto& g = GanchosDaLateral::instance();
  g.menuDaConversa = [&estado](GtkWidget* linha, const std::string& id, GanchosDaLateral::Ponto ponto) {
    escopo()->disparar(acoes::menuDaConversa(estado, linha, id, lugarDe(ponto)), "menu da conversa");
  };
  g.menuDaPasta = [&estado](GtkWidget* cabecalho, const std::string& pasta, GanchosDaLateral::Ponto ponto) {
    escopo()->disparar(acoes::menuDaPasta(estado, cabecalho, pasta, lugarDe(ponto)), "menu da pasta");
  };
  g.moverParaPasta = [&estado](const std::string& id, const std::string& pasta) {
    escopo()->disparar(moverPorArrasto(estado, id, pasta), "mover para a pasta");
  };
  g.abrirArquivadas = [&estado](GtkWidget*) { abrirConversasArquivadas(estado); };
  GanchosDasAcoes::instance().fichaDaPasta = [&estado](GtkWidget* origem, const std::string& pasta, const Projeto*,
                                                       int quantidade) {
    escopo()->disparar(fichaDaPasta(origem, estado, pasta, quantidade), "ficha da pasta");
  };
  GanchosDasAcoes::instance().compartilharPasta = [](GtkWidget*, const std::string& caminho) {
    escopo()->disparar(compartilharPasta(caminho), "compartilhar pasta");
  };
}

} // namespace zerezi
