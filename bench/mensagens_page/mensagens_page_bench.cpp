// The Messages page at the size a busy shop reaches: 5,000 channel
// conversations in the store and 200 team ones. Measures the time from
// making the page to its first frame with rows, beside the floor of the
// same run (reading the conversations from the store and merging them with
// the team's), and prints the ratio (goal: 2× at most). Then opens a thread
// of 2,000 messages beside the list and scrolls it end to end while 100
// customer events arrive, and prints the main loop's longest gap (goal:
// 16 ms, one frame).
//
// Run: xvfb-run -a build/bench/mensagens_page/mensagens_page_bench [rounds]
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "bench/comum/widgets.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "mensagens/telas/mensagens_page.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace fs = std::filesystem;

namespace {

using Relogio = std::chrono::steady_clock;
using nlohmann::json;

constexpr int kCanais = 5000;
constexpr int kEquipe = 200;
constexpr int kMensagens = 2000;
constexpr int kEventos = 100;

using bancada::esperar;
using bancada::girar;
using bancada::msDesde;

GtkWidget* achar(GtkWidget* w, const char* nome) {
  if (!w) return nullptr;
  if (g_strcmp0(gtk_widget_get_name(w), nome) == 0) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GtkWidget* r = nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  for (GList* l = filhos; l && !r; l = l->next) r = achar(GTK_WIDGET(l->data), nome);
  g_list_free(filhos);
  return r;
}

int linhas(GtkWidget* janela) {
  GtkWidget* lista = achar(janela, "mensagens-lista");
  if (!lista || !gtk_widget_get_mapped(lista)) return 0;
  GList* f = gtk_container_get_children(GTK_CONTAINER(lista));
  const int n = static_cast<int>(g_list_length(f));
  g_list_free(f);
  return n;
}

// Completes at the next painted frame of the window.
void esperarQuadro(GtkWidget* janela) {
  bool pintou = false;
  GdkFrameClock* relogio = gtk_widget_get_frame_clock(janela);
  const gulong id = g_signal_connect(relogio, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer d) {
                                       *static_cast<bool*>(d) = true;
                                     }),
                                     &pintou);
  gtk_widget_queue_draw(janela);
  esperar([&] { return pintou; });
  g_signal_handler_disconnect(relogio, id);
}

// One event as a batch of the queue delivers it: stored, then the views told
// to read again (the batch's revision step).
base::Tarefa<void> chegar(json evento) {
  auto& mensagens = zerezi::MensagensEstado::instance();
  auto t = mensagens.aplicar(std::move(evento));
  co_await std::move(t);
  mensagens.avisarMudanca();
}

base::Tarefa<void> encher(std::shared_ptr<zerezi::BancoMensagens> banco, std::int64_t agora) {
  for (int i = 0; i < kCanais; ++i) {
    zerezi::ConversaMsg c;
    c.contaId = "whatsapp:1";
    c.id = "5511" + std::to_string(900000000 + i);
    c.ultimoEm = agora - i * 60;
    c.ultimaEntradaEm = c.ultimoEm;
    c.naoLidas = i % 7 == 0 ? i % 5 + 1 : 0;
    c.nomePerfil = "Cliente " + std::to_string(i);
    c.previa = "Olá, o pedido " + std::to_string(i) + " já saiu para entrega?";
    if (i % 11 == 0) c.etiquetas = {"vip", "orçamento"};
    auto t = banco->gravarConversa(c);
    co_await std::move(t);
  }
  for (int i = 0; i < kMensagens; ++i) {
    zerezi::MensagemMsg m;
    m.contaId = "whatsapp:1";
    m.conversaId = "5511900000000";
    m.id = "wamid.fio" + std::to_string(i);
    m.ts = agora - (kMensagens - i) * 30;
    m.minha = i % 3 == 0;
    m.origem = m.minha ? "app" : "webhook";
    m.texto = "Mensagem " + std::to_string(i) + " da conversa longa, com um texto de tamanho comum.";
    auto t = banco->gravarMensagem(std::move(m), "bench");
    co_await std::move(t);
  }
}

std::vector<zerezi::ConversaDaCaixa> daEquipe(std::int64_t agora) {
  std::vector<zerezi::ConversaDaCaixa> r;
  for (int i = 0; i < kEquipe; ++i)
    r.emplace_back(json{{"id", "sala" + std::to_string(i)},
                        {"tipo", i % 3 == 0 ? "canal" : "grupo"},
                        {"nome", "Sala " + std::to_string(i)},
                        {"equipe_id", "e1"},
                        {"equipe_nome", "Vendas"},
                        {"nao_lidas", i % 4},
                        {"atividade", agora - i * 97},
                        {"ultima", {{"texto", "**Combinado** para amanhã"}}}});
  return r;
}

} // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "needs an X server (xvfb-run -a)\n");
    return 1;
  }
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  char* r = g_dir_make_tmp("mensagens-page-bench-XXXXXX", nullptr);
  const std::string raiz = r;
  g_free(r);
  g_setenv("XDG_DATA_HOME", raiz.c_str(), TRUE);
  // No secret service: the store key goes to its side file in the folder.
  g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bench-bus", TRUE);
  const std::string pasta = raiz + "/zu.varnoque.varnoque_zu";
  fs::create_directories(pasta);
  const std::int64_t agora = static_cast<std::int64_t>(std::time(nullptr));

  {
    zerezi::Store& store = zerezi::Store::instance();
    base::rodar(store.init(pasta + "/configuracoes.json"));
    zerezi::Db db;
    zerezi::AppState estado(store, db);

    fakes::ServicoDeConta servico;
    auto& caixa = servico.atenderMensagens();
    caixa.contas = json::array({{{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", "dono"}}}).dump();
    const std::string endereco = servico.endereco();
    zerezi::ContextoDaContaApi::definirLeitor([endereco] { return zerezi::ContaEmUso{endereco, "bench", "conta-zerezi"}; });
    zerezi::MensagensApi::usar([endereco]() -> base::Tarefa<std::optional<zerezi::MensagensApi::Credencial>> {
      co_return zerezi::MensagensApi::Credencial{endereco, "chave-da-conta"};
    });
    auto& mensagens = zerezi::MensagensEstado::instance();
    base::rodar(mensagens.carregar());
    if (mensagens.idsDasContas().empty()) {
      std::fprintf(stderr, "the inbox accounts did not load\n");
      return 1;
    }
    auto banco = base::rodar(mensagens.banco());
    if (!banco) {
      std::fprintf(stderr, "no inbox store\n");
      return 1;
    }
    const auto t0 = Relogio::now();
    base::rodar(encher(banco, agora));
    std::fprintf(stderr, "[mensagens_page] %d conversas e %d mensagens guardadas em %.1f s\n", kCanais, kMensagens,
                 msDesde(t0) / 1000);
    const auto equipe = daEquipe(agora);
    zerezi::CaixaDaEquipe::instance().definirConversas(equipe);

    GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1280, 800);
    gtk_widget_show_all(janela);
    girar(std::chrono::milliseconds(300));

    bancada::Figura quadro, piso;
    std::size_t vistas = 0;
    for (int i = 0; i < rodadas; ++i) {
      // The floor: the same read and merge, nothing drawn.
      const auto a = Relogio::now();
      auto conversas = base::rodar(banco->conversas(mensagens.idsDasContas()));
      auto lista = zerezi::juntarCaixas(conversas, equipe);
      piso.somar(msDesde(a));
      vistas += lista.size();

      const auto b = Relogio::now();
      GtkWidget* pagina = zerezi::MensagensPage(estado);
      gtk_container_add(GTK_CONTAINER(janela), pagina);
      gtk_widget_show(pagina);
      if (!esperar([&] { return linhas(janela) > 0; })) {
        std::fprintf(stderr, "the list never showed\n");
        return 1;
      }
      esperarQuadro(janela);
      quadro.somar(msDesde(b));
      gtk_widget_destroy(pagina);
      girar(std::chrono::milliseconds(100));
    }

    const double razao = quadro.mediana() / piso.mediana();
    std::printf("mensagens_page: %d conversas de canal e %d da equipe, %d rodadas\n", kCanais, kEquipe, rodadas);
    std::printf("  primeiro quadro da página %.1f ms, leitura do banco e junção %.1f ms, razão %.2f× (meta ≤ 2×)\n",
                quadro.mediana(), piso.mediana(), razao);
    std::fflush(stdout);

    // The list alone while the same events arrive: the page's own share.
    double lacunaDaLista = 0;
    {
      GtkWidget* soLista = zerezi::MensagensPage(estado);
      gtk_container_add(GTK_CONTAINER(janela), soLista);
      gtk_widget_show(soLista);
      esperar([&] { return linhas(janela) > 0; });
      girar(std::chrono::milliseconds(300));
      const auto revisaoAntes = mensagens.revisao();

      bancada::MaiorLacuna gap;
      for (int i = 0; i < kEventos; ++i) {
        json ev = {{"t", "msg"}, {"conta", "whatsapp:1"}, {"conversa", "5511" + std::to_string(900000000 + i * 37)},
                   {"id", "wamid.lista" + std::to_string(i)}, {"ts", agora + i}, {"minha", false},
                   {"texto", "Na lista " + std::to_string(i)}, {"nome", "Cliente"}, {"origem", "webhook"}};
        base::disparar(chegar(std::move(ev)), "bench");
        girar(std::chrono::milliseconds(32));
      }
      girar(std::chrono::milliseconds(500));
      lacunaDaLista = gap.ms;
      std::fprintf(stderr, "[mensagens_page] a lista releu o banco por %llu revisões\n",
                   static_cast<unsigned long long>(mensagens.revisao() - revisaoAntes));
      gtk_widget_destroy(soLista);
      girar(std::chrono::milliseconds(100));
    }
    std::printf("  só a lista com %d eventos: maior lacuna %.2f ms (meta ≤ 16 ms)\n", kEventos, lacunaDaLista);
    std::fflush(stdout);

    // A long thread beside the list, scrolled end to end while events arrive.
    zerezi::OpcoesMensagensPage o;
    o.conta = "whatsapp:1";
    o.conversa = "5511900000000";
    GtkWidget* pagina = zerezi::MensagensPage(estado, o);
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show(pagina);
    GtkWidget* fio = nullptr;
    esperar([&] { return (fio = achar(janela, "mensagens-fio")) != nullptr && gtk_widget_get_mapped(fio); });
    GtkWidget* rolagem = nullptr;
    if (fio) {
      GList* filhos = gtk_container_get_children(GTK_CONTAINER(fio));
      for (GList* l = filhos; l && !rolagem; l = l->next)
        if (GTK_IS_SCROLLED_WINDOW(l->data)) rolagem = GTK_WIDGET(l->data);
      g_list_free(filhos);
    }
    girar(std::chrono::milliseconds(500));
    double lacuna = 0;
    if (rolagem) {
      GtkAdjustment* aj = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem));
      bancada::MaiorLacuna gap;
      int chegaram = 0;
      for (int passo = 0; passo < 400; ++passo) {
        // Upwards first (older pages load), then back down.
        const double topo = gtk_adjustment_get_upper(aj) - gtk_adjustment_get_page_size(aj);
        const double alvo = passo < 200 ? topo * (1.0 - passo / 199.0) : topo * ((passo - 200) / 199.0);
        gtk_adjustment_set_value(aj, alvo);
        if (passo % 4 == 0 && chegaram < kEventos) {
          json ev = {{"t", "msg"}, {"conta", "whatsapp:1"}, {"conversa", "5511900000000"},
                     {"id", "wamid.novo" + std::to_string(chegaram)}, {"ts", agora + chegaram}, {"minha", false},
                     {"texto", "Chegou agora " + std::to_string(chegaram)}, {"nome", "Cliente 0"}, {"origem", "webhook"}};
          base::disparar(chegar(std::move(ev)), "bench");
          ++chegaram;
        }
        girar(std::chrono::milliseconds(8));
      }
      girar(std::chrono::milliseconds(500));
      lacuna = gap.ms;
    } else {
      std::fprintf(stderr, "no thread on screen\n");
    }
    gtk_widget_destroy(pagina);
    gtk_widget_destroy(janela);
    girar(std::chrono::milliseconds(100));

    std::printf("  fio de %d mensagens rolado de ponta a ponta com %d eventos: maior lacuna %.2f ms (meta ≤ 16 ms)\n",
                kMensagens, kEventos, lacuna);
    std::printf("  (entradas juntadas %zu)\n", vistas);
    mensagens.parar();
    base::rodar(zerezi::BancoMensagens::fechar());
    zerezi::MensagensApi::usar({});
    zerezi::ContextoDaContaApi::definirLeitor({});
  }
  (void)!std::system(("rm -rf '" + raiz + "'").c_str());
  return 0;
}
