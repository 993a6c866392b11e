#pragma once
// A scripted account service behind the events panel and the reports
// section: what it answers, what it was asked, answers held back on demand,
// and the account the screens' guards read. A window and an MCP state with
// one server that lists the four event tools.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "core/mcp/mcp.hpp"
#include "core/mcp_eventos/mcp_eventos.hpp"
#include "data/registros/valor_json.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/mcp_eventos_painel/painel_eventos_mcp.hpp"
#include "ui/mcp_relatorios/relatorios_programados.hpp"

namespace teste {

inline const std::vector<std::string> kFerramentasDeEventos = {"notificacoes_assinar", "notificacoes_cancelar",
                                                                "eventos_listar", "eventos_tipos"};

struct RoteiroDeEventos {
  // ---- answers ----
  std::vector<zerezi::TipoDeEventoMcp> tipos;
  std::vector<zerezi::AssinaturaDeEventos> assinaturas;
  zerezi::PreferenciasDeEventos preferencias;
  std::vector<std::string> equipes;
  std::map<std::string, nlohmann::ordered_json> detalhesDasEquipes;
  std::vector<zerezi::RelatorioProgramado> relatorios;
  std::string fuso = "America/Recife";
  std::int64_t agora = 1'700'000'000'000;
  // A failing read or change answers this.
  bool falharLeitura = false;
  bool falharMudanca = false;
  // While set, the named call ("tipos", "listar", ...) waits before answering.
  std::string segurar;
  // The account the screens' guards read.
  zerezi::ContaEmUso conta{"https://conta.exemplo", "ana", "conta-zerezi"};

  // ---- what was asked ----
  std::vector<std::string> chamadas; // "tipos", "listar", "pausar:r1", ...
  std::vector<zerezi::PreferenciasDeEventos> salvas;
  std::vector<std::vector<std::string>> ligadas;
  struct Criacao {
    zerezi::AgendaDeRelatorio agenda;
    std::string fuso, url, nome, pedido, slug;
  };
  std::vector<Criacao> criados;
  struct Edicao {
    std::string id;
    zerezi::AgendaDeRelatorio agenda;
    std::string fuso, nome, pedido;
  };
  std::vector<Edicao> editados;

  int quantas(const std::string& chamada) const {
    int n = 0;
    for (const auto& c : chamadas) n += c == chamada;
    return n;
  }

  base::Tarefa<void> passo(std::string nome, bool mudanca = false) {
    chamadas.push_back(nome);
    const std::string tipo = nome.substr(0, nome.find(':'));
    while (!segurar.empty() && segurar == tipo) co_await base::esperar(std::chrono::milliseconds(5));
    if (mudanca ? falharMudanca : falharLeitura) throw std::runtime_error("Exception: o serviço falhou");
  }

  zerezi::ServicoDosRelatorios servicoDosRelatorios() {
    zerezi::ServicoDosRelatorios s;
    s.listar = [this]() -> base::Tarefa<std::vector<zerezi::RelatorioProgramado>> {
      co_await passo("listar");
      co_return relatorios;
    };
    s.criar = [this](zerezi::AgendaDeRelatorio a, std::string f, std::string u, std::string n, std::string p,
                     std::string slug) -> base::Tarefa<zerezi::RelatorioProgramado> {
      co_await passo("criar", true);
      criados.push_back({a, f, u, n, p, slug});
      co_return zerezi::RelatorioProgramado{};
    };
    s.editar = [this](std::string id, zerezi::AgendaDeRelatorio a, std::string f, std::string n,
                      std::string p) -> base::Tarefa<void> {
      co_await passo("editar:" + id, true);
      editados.push_back({id, a, f, n, p});
    };
    s.remover = [this](std::string id) -> base::Tarefa<void> { co_await passo("remover:" + id, true); };
    s.pausar = [this](std::string id) -> base::Tarefa<void> { co_await passo("pausar:" + id, true); };
    s.retomar = [this](std::string id) -> base::Tarefa<void> { co_await passo("retomar:" + id, true); };
    s.fusoDoAparelho = [this]() -> base::Tarefa<std::string> {
      chamadas.push_back("fuso");
      co_return fuso;
    };
    s.conta = [this] { return conta; };
    return s;
  }

  zerezi::ServicoDeEventos servico() {
    zerezi::ServicoDeEventos s;
    s.tipos = [this](zerezi::Mcp&, zerezi::ServidorMcp) -> base::Tarefa<std::vector<zerezi::TipoDeEventoMcp>> {
      co_await passo("tipos");
      co_return tipos;
    };
    s.listarAssinaturas = [this]() -> base::Tarefa<std::vector<zerezi::AssinaturaDeEventos>> {
      co_await passo("assinaturas");
      co_return assinaturas;
    };
    s.preferencias = [this](std::string slug) -> base::Tarefa<zerezi::PreferenciasDeEventos> {
      co_await passo("preferencias:" + slug);
      co_return preferencias;
    };
    s.salvarPreferencias = [this](std::string slug, zerezi::PreferenciasDeEventos p) -> base::Tarefa<void> {
      co_await passo("salvar:" + slug, true);
      salvas.push_back(p);
      preferencias = std::move(p);
    };
    s.ligar = [this](zerezi::Mcp&, zerezi::ServidorMcp servidor,
                     std::vector<std::string> ids) -> base::Tarefa<zerezi::AssinaturaDeEventos> {
      co_await passo("ligar:" + servidor.slug(), true);
      ligadas.push_back(ids);
      zerezi::AssinaturaDeEventos a{"nova", servidor.slug(), ids, "ativa"};
      assinaturas.push_back(a);
      co_return a;
    };
    s.desligar = [this](zerezi::Mcp&, zerezi::ServidorMcp, zerezi::AssinaturaDeEventos a) -> base::Tarefa<void> {
      co_await passo("desligar:" + a.id, true);
      for (auto& x : assinaturas)
        if (x.id == a.id) x.estado = "invalida";
    };
    s.equipes = [this] { return equipes; };
    s.equipe = [this](std::string id) -> base::Tarefa<zerezi::ValorJson> {
      co_await passo("equipe:" + id);
      co_return zerezi::ValorJson(detalhesDasEquipes[id]);
    };
    s.agoraMs = [this] { return agora; };
    s.conta = [this] { return conta; };
    s.relatorios = servicoDosRelatorios();
    return s;
  }
};

struct TelaDeEventos : EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    EstadoTeste::SetUp();
    servidor.nome = "Alertas";
    servidor.url = "https://alertas.exemplo/mcp";
    comFerramentasDeEventos(servidor);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 640, 720);
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    girar(std::chrono::milliseconds(20));
    EstadoTeste::TearDown();
  }

  // Adds `s` to the MCP state, switched on and listing the four event tools.
  void comFerramentasDeEventos(zerezi::ServidorMcp s) {
    s.ligado = true;
    std::vector<zerezi::FerramentaMcp> lista;
    for (const auto& nome : kFerramentasDeEventos) {
      zerezi::FerramentaMcp f;
      f.servidor = s.slug();
      f.name = nome;
      lista.push_back(f);
    }
    mcp.ferramentas[s.slug()] = lista;
    mcp.servidores.push_back(std::move(s));
  }
  GtkWidget* mostrar(GtkWidget* w) {
    gtk_box_pack_start(GTK_BOX(caixa), w, TRUE, TRUE, 0);
    gtk_widget_show_all(janela);
    return w;
  }
  // Signs another account in: the guards read it and the state tells its listeners.
  void trocarDeConta(const std::string& conta) {
    roteiro.conta.conta = conta;
    estado->notifyListeners();
  }

  GtkWidget* w(const std::string& nome) const { return achar(janela, nome); }
  bool ativo(const std::string& nome) const {
    GtkWidget* x = w(nome);
    return x && gtk_widget_is_sensitive(x);
  }
  // An entry's text, or a label's or a button's.
  static std::string campo(GtkWidget* raiz, const char* nome) {
    GtkWidget* c = achar(raiz, nome);
    return c && GTK_IS_ENTRY(c) ? gtk_entry_get_text(GTK_ENTRY(c)) : textoDe(c);
  }
  void clicar(const std::string& nome) {
    GtkWidget* b = w(nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  bool esperarAChamada(const std::string& chamada, int vezes = 1) {
    return esperarAte([&] { return roteiro.quantas(chamada) >= vezes; });
  }

  RoteiroDeEventos roteiro;
  zerezi::Mcp mcp;
  zerezi::ServidorMcp servidor;
  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
};

} // namespace teste
