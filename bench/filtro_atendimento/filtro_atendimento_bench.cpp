// The service desk's filter at the size of a busy shop: 10 inboxes of 2,000
// conversations each, every one known to the desk. Measures the Messages
// list rule (the unified list of the channel conversations) with the desk's
// filter beside the same list without it, in the same run, and prints the
// ratio (goal: 1.5× at most). Then puts the filter panel on screen over the
// fake service desk and reloads all ten inboxes as its 60 s timer does, the
// hand-back re-filtering the list, and prints the main loop's longest gap
// (goal: 16 ms, one frame).
//
// Run: xvfb-run -a build/bench/filtro_atendimento/filtro_atendimento_bench [rounds]
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "bench/comum/widgets.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "mensagens/telas/filtro_mensagens.hpp"
#include "mensagens/telas/filtros_atendimento.hpp"
#include "tests/fakes/atendimento_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace {

using Relogio = std::chrono::steady_clock;
using nlohmann::json;

constexpr int kCaixas = 10;
constexpr int kConversas = 2000;

using bancada::esperar;
using bancada::girar;
using bancada::msDesde;

// Ten inboxes' reloads at once can take a while on a small machine.
constexpr std::chrono::seconds kEspera(120);

std::string caixa(int i) { return "whatsapp:" + std::to_string(1000 + i); }
std::string contato(int j) { return "5511" + std::to_string(900000000 + j); }

// The desk record of conversation j: some late, some snoozed, some resolved, a few labels.
json registro(int j) {
  json r{{"id", contato(j)},
         {"estado", j % 9 == 0    ? "resolvida"
                    : j % 13 == 0 ? "adiada"
                                  : "aberta"},
         {"adiada", j % 13 == 0},
         {"atrasada", j % 5 == 0},
         {"prioridade", "normal"}};
  json etiquetas = json::array();
  if (j % 3 == 0) etiquetas.push_back("vip");
  if (j % 7 == 0) etiquetas.push_back("orcamento");
  r["etiquetas"] = etiquetas;
  return r;
}

std::vector<zerezi::ConversaMsg> conversas(std::int64_t agora) {
  std::vector<zerezi::ConversaMsg> r;
  r.reserve(kCaixas * kConversas);
  for (int i = 0; i < kCaixas; ++i)
    for (int j = 0; j < kConversas; ++j) {
      zerezi::ConversaMsg c;
      c.contaId = caixa(i);
      c.id = contato(j);
      c.ultimoEm = agora - (i * kConversas + j) * 7;
      c.ultimaEntradaEm = c.ultimoEm;
      c.naoLidas = j % 7 == 0 ? 2 : 0;
      c.nomePerfil = "Cliente " + std::to_string(j);
      c.previa = "Olá, o pedido " + std::to_string(j) + " já saiu?";
      r.push_back(std::move(c));
    }
  return r;
}

zerezi::FiltroAtendimento::Conversas registros() {
  zerezi::FiltroAtendimento::Conversas r;
  for (int i = 0; i < kCaixas; ++i)
    for (int j = 0; j < kConversas; ++j) {
      zerezi::RegistroDeAtendimento reg;
      reg.resolvida = j % 9 == 0;
      reg.adiada = j % 13 == 0;
      reg.atrasada = j % 5 == 0;
      if (j % 3 == 0) reg.etiquetas.push_back("vip");
      if (j % 7 == 0) reg.etiquetas.push_back("orcamento");
      r.emplace(caixa(i) + "|" + contato(j), std::move(reg));
    }
  return r;
}

} // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "needs an X server (xvfb-run -a)\n");
    return 1;
  }
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const std::int64_t agora = 1767225600;
  const auto canais = conversas(agora);

  // ---- the list with and without the desk's filter ----
  const zerezi::FiltroAtendimento semEscolha(registros(), "", "", "");
  const zerezi::FiltroAtendimento comEtiqueta(registros(), "atrasadas", "vip", caixa(3));
  bancada::Figura piso, filtrada, escolhida;
  std::size_t vistas = 0;
  for (int i = 0; i < rodadas; ++i) {
    zerezi::CriteriosDaLista k;
    auto a = Relogio::now();
    vistas += zerezi::listaUnificada(canais, {}, {}, k).size();
    piso.somar(msDesde(a));
    k.atendimento = &semEscolha;
    a = Relogio::now();
    vistas += zerezi::listaUnificada(canais, {}, {}, k).size();
    filtrada.somar(msDesde(a));
    k.atendimento = &comEtiqueta;
    a = Relogio::now();
    vistas += zerezi::listaUnificada(canais, {}, {}, k).size();
    escolhida.somar(msDesde(a));
  }
  std::printf("filtro_atendimento: %d caixas × %d conversas, %d rodadas\n", kCaixas, kConversas, rodadas);
  std::printf("  lista sem o filtro %.1f ms; com o filtro do atendimento %.1f ms, razão %.2f× (meta ≤ 1,5×)\n",
              piso.mediana(), filtrada.mediana(), filtrada.mediana() / piso.mediana());
  std::printf("  com atrasadas e uma etiqueta escolhidas %.1f ms, razão %.2f×\n", escolhida.mediana(),
              escolhida.mediana() / piso.mediana());
  std::fflush(stdout);

  // ---- the panel reloading every inbox ----
  fakes::ServicoDeConta servico;
  fakes::AtendimentoNaConta mesa(servico);
  std::vector<std::string> contas;
  for (int i = 0; i < kCaixas; ++i) {
    contas.push_back(caixa(i));
    mesa.exemplo(caixa(i));
    for (int j = 0; j < kConversas; ++j) mesa.conversa(caixa(i), contato(j)) = registro(j);
  }
  const std::string endereco = servico.endereco();
  zerezi::ContextoDaContaApi::definirLeitor([endereco] {
    return zerezi::ContaEmUso{endereco, "bench", "conta-zerezi"};
  });
  zerezi::MensagensApi::usar([endereco]() -> base::Tarefa<std::optional<zerezi::MensagensApi::Credencial>> {
    co_return zerezi::MensagensApi::Credencial{endereco, "chave-da-conta"};
  });

  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 900, 300);
  int entregas = 0;
  bool refiltrar = false;
  std::size_t naLista = 0;
  zerezi::FiltroAtendimento atual;
  GtkWidget* painel = zerezi::FiltrosAtendimento(contas, [&](zerezi::FiltroAtendimento f) {
    // What the page does with each value: keep it and filter its list again.
    atual = std::move(f);
    if (refiltrar) {
      zerezi::CriteriosDaLista k;
      k.atendimento = &atual;
      naLista = zerezi::listaUnificada(canais, {}, {}, k).size();
    }
    ++entregas;
  });
  gtk_container_add(GTK_CONTAINER(janela), painel);
  gtk_widget_show_all(janela);
  if (!esperar([&] {
        return !zerezi::filtrosAtendimentoCarregando(painel) && atual.quantas() == std::size_t(kCaixas * kConversas);
      }, kEspera)) {
    std::fprintf(stderr, "the desks never loaded (%zu records)\n", atual.quantas());
    return 1;
  }
  girar(std::chrono::milliseconds(300));

  // The panel's own share first (the value only kept), then with the list
  // filtered again at each hand-back as the page does.
  for (bool comLista : {false, true}) {
    refiltrar = comLista;
    bancada::Figura lacunas, recargas;
    for (int i = 0; i < std::min(rodadas, 5); ++i) {
      const int antes = entregas;
      bancada::MaiorLacuna gap;
      const auto a = Relogio::now();
      zerezi::recarregarFiltrosAtendimento(painel);
      esperar([&] { return !zerezi::filtrosAtendimentoCarregando(painel) && entregas > antes; }, kEspera);
      recargas.somar(msDesde(a));
      girar(std::chrono::milliseconds(200));
      lacunas.somar(gap.ms);
    }
    std::printf(
        "  recarga das %d caixas pelo painel%s: %.0f ms; maior lacuna do laço %.2f ms (pior %.2f; meta ≤ 16 ms)\n",
        kCaixas, comLista ? ", a lista refiltrada a cada entrega" : "", recargas.mediana(), lacunas.mediana(),
        lacunas.pior());
    std::fflush(stdout);
  }
  std::printf("  (conversas na lista %zu, entradas contadas %zu)\n", naLista, vistas);
  gtk_widget_destroy(janela);
  girar(std::chrono::milliseconds(100));
  zerezi::MensagensApi::esquecer();
  zerezi::MensagensApi::usar({});
  zerezi::ContextoDaContaApi::definirLeitor({});
  return 0;
}
