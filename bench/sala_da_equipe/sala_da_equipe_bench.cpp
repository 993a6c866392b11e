// A team channel of 2,000 messages open on its room page while a colleague
// writes one message a second: the time from the post that releases the
// page's held poll to the first frame that draws the new bubble, beside the
// time the same poll answers take to merge into a room state that draws
// nothing, both in the same run; and the longest gap of the main loop while
// the answers merge and the timeline scrolls (goal: none over 16 ms).
//
// Run under an X server:
//   xvfb-run -a build/bench/sala_da_equipe/sala_da_equipe_bench [rounds] [ms between posts]
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/widgets.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/telas/sala/estado_da_sala.hpp"
#include "equipe/telas/sala/sala_page.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kMensagens = 2000;

double msDesde(Relogio::time_point t) { return std::chrono::duration<double, std::milli>(Relogio::now() - t).count(); }

template <typename F>
bool esperar(F pronto, std::chrono::milliseconds limite = std::chrono::milliseconds(30000)) {
  const auto fim = Relogio::now() + limite;
  while (!pronto()) {
    if (Relogio::now() > fim) return false;
    g_main_context_iteration(nullptr, TRUE);
  }
  return true;
}

GtkWidget* chamado(GtkWidget* raiz, const std::string& nome) {
  std::vector<GtkWidget*> pilha{raiz};
  while (!pilha.empty()) {
    GtkWidget* w = pilha.back();
    pilha.pop_back();
    if (nome == gtk_widget_get_name(w)) return w;
    if (GTK_IS_CONTAINER(w)) {
      GList* f = gtk_container_get_children(GTK_CONTAINER(w));
      for (GList* l = f; l; l = l->next) pilha.push_back(GTK_WIDGET(l->data));
      g_list_free(f);
    }
  }
  return nullptr;
}

GtkWidget* rolagemEm(GtkWidget* raiz) {
  std::vector<GtkWidget*> pilha{raiz};
  while (!pilha.empty()) {
    GtkWidget* w = pilha.back();
    pilha.pop_back();
    if (GTK_IS_SCROLLED_WINDOW(w)) return w;
    if (GTK_IS_CONTAINER(w)) {
      GList* f = gtk_container_get_children(GTK_CONTAINER(w));
      for (GList* l = f; l; l = l->next) pilha.push_back(GTK_WIDGET(l->data));
      g_list_free(f);
    }
  }
  return nullptr;
}

// The longest time between two turns of a 1 ms timer while it is watched.
struct Vigia {
  bool vigiando = false;
  Relogio::time_point ultimo = Relogio::now();
  double maior = 0;
  static gboolean pulso(gpointer d) {
    auto* v = static_cast<Vigia*>(d);
    const auto agora = Relogio::now();
    if (v->vigiando) v->maior = std::max(v->maior, std::chrono::duration<double, std::milli>(agora - v->ultimo).count());
    v->ultimo = agora;
    return G_SOURCE_CONTINUE;
  }
  void comecar() {
    ultimo = Relogio::now();
    vigiando = true;
  }
};

} // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "needs an X server (xvfb-run -a)\n");
    return 1;
  }
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const int intervaloMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 1000;
  char* r = g_dir_make_tmp("sala-da-equipe-bench-XXXXXX", nullptr);
  const std::string raiz = r;
  g_free(r);
  g_setenv("XDG_DATA_HOME", raiz.c_str(), TRUE);
  const std::string pasta = raiz + "/zu.varnoque.varnoque_zu";
  fs::create_directories(pasta);

  int codigo = 0;
  bancada::Figura desenho, mescla;
  double maiorLacuna = 0;
  {
    fakes::ServicoDeConta servico;
    fakes::EquipesNaConta equipes(servico);
    equipes.conta("chave-ana", "u-ana", "Ana", "ana@x.com");
    equipes.conta("chave-bia", "u-bia", "Bia", "bia@x.com");
    const std::string equipe = equipes.criarEquipe("u-bia", "Time");
    equipes.membro(equipe, "u-ana");
    const std::string sala = equipes.criarSala(equipe, "canal", "geral", "u-bia");
    const std::int64_t agora = equipes.agora();
    for (int i = 0; i < kMensagens; ++i)
      equipes.postar(sala, i % 3 ? "u-bia" : "u-ana",
                     {{"texto", "Mensagem de arquivo número " + std::to_string(i) + ", com texto de uma linha."},
                      {"criada_em", agora - (kMensagens - i) * 30}});
    const std::string endereco = servico.endereco();

    zerezi::Store store;
    base::rodar(store.init(pasta + "/configuracoes.json"));
    base::rodar(store.setContaLocal("ana@x.com"));
    zerezi::Db db;
    zerezi::AppState estado(store, db);
    zerezi::ProviderProfile p("conta-zerezi");
    p.name = "Zerezi";
    p.baseUrl = endereco;
    p.model = "zerezi-1";
    p.ziVidu = true;
    p.presetId = "zerezi";
    estado.providers.push_back(p);
    zerezi::ZuAccount ana;
    ana.id = "u-ana";
    ana.nome = "Ana";
    ana.email = "ana@x.com";
    zerezi::sincronizacaoDaConta(estado).conta = ana;
    zerezi::ContextoDaContaApi::definirLeitor([endereco] { return zerezi::ContaEmUso{endereco, "u-ana", "conta-zerezi"}; });
    zerezi::EquipeApi::usarChave([](std::string) -> base::Tarefa<std::string> { co_return "chave-ana"; });
    zerezi::ChatCompartilhado& chat = zerezi::ChatCompartilhado::instance();
    zerezi::filasDoEstado(estado).ligarChatCompartilhado(chat);

    // The same answers merged by a room state with no screen.
    zerezi::EstadoDaSala semTela(sala, equipe, true, {});
    auto lerDesde = [&](std::int64_t desde) {
      auto pedido = zerezi::EquipeApi::pedir("GET", zerezi::caminhoCodificado({"sala", sala}), nullptr,
                                             zerezi::Consulta{{"desde", std::to_string(desde)}, {"espera", "0"}});
      return base::rodar(std::move(pedido));
    };
    {
      const auto inicial = lerDesde(0);
      semTela._aplicar(inicial);
    }

    GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1280, 800);
    GtkWidget* pagina = zerezi::SalaPage(estado, sala, equipe, true, {});
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
    zerezi::EstadoDaSala* naTela = zerezi::estadoDaSalaPage(pagina);
    const auto abrindo = Relogio::now();
    if (!esperar([&] { return naTela->_carregada && naTela->_mensagens.size() >= kMensagens; })) {
      std::fprintf(stderr, "the room never loaded\n");
      codigo = 1;
    }
    const double carga = msDesde(abrindo);
    // The room's first drawing is no merge.
    esperar([] { return false; }, std::chrono::milliseconds(1500));
    GtkWidget* rolagem = rolagemEm(chamado(pagina, "sala-linha-" + sala));
    Vigia vigia;
    const guint fonte = g_timeout_add_full(G_PRIORITY_DEFAULT, 2, &Vigia::pulso, &vigia, nullptr);
    vigia.comecar();

    for (int i = 0; i < rodadas && codigo == 0; ++i) {
      if (!esperar([&] { return equipes.esperasRetidas("/sala/" + sala) >= 1; })) {
        std::fprintf(stderr, "the room's poll is not held\n");
        codigo = 1;
        break;
      }
      const std::int64_t seqAntes = naTela->_seq;
      // The fake service's own bookkeeping runs on this thread and is no
      // part of the page: the clock starts when the post has released the
      // held poll, and the gap watch rests meanwhile.
      vigia.vigiando = false;
      const nlohmann::json postada = equipes.postar(sala, "u-bia", {{"texto", "Nova mensagem " + std::to_string(i)}});
      const auto inicio = Relogio::now();
      vigia.comecar();
      const std::string nome = "equipe-msg-" + postada.value("id", std::string());
      const auto quando =
          bancada::esperarDesenho([&] { return chamado(pagina, nome); }, inicio, std::chrono::seconds(30));
      if (!quando) {
        std::fprintf(stderr, "round %d: the message was never drawn (%s)\n", i, nome.c_str());
        codigo = 1;
        break;
      }
      desenho.somar(*quando);

      // The same answer, merged with nothing drawn.
      vigia.vigiando = false;
      const auto resposta = lerDesde(seqAntes);
      const auto antes = Relogio::now();
      semTela._aplicar(resposta);
      mescla.somar(msDesde(antes));
      vigia.comecar();

      // Scrolled up a screen and back while waiting for the next post.
      const auto ate = Relogio::now() + std::chrono::milliseconds(intervaloMs);
      if (rolagem) {
        GtkAdjustment* a = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem));
        const double topo = gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a);
        gtk_adjustment_set_value(a, std::max(0.0, topo - gtk_adjustment_get_page_size(a) * 3));
        esperar([] { return false; }, std::chrono::milliseconds(std::min(200, intervaloMs / 2)));
        gtk_adjustment_set_value(a, gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a));
      }
      esperar([&] { return Relogio::now() >= ate; }, std::chrono::milliseconds(intervaloMs + 50));
    }
    maiorLacuna = vigia.maior;
    g_source_remove(fonte);
    std::printf("sala_da_equipe: sala de %d mensagens carregada em %.0f ms\n", kMensagens, carga);

    chat.reiniciarParaTeste();
    zerezi::filasDoEstado(estado).desligarChatCompartilhado();
    gtk_widget_destroy(janela);
    esperar([] { return false; }, std::chrono::milliseconds(50));
    zerezi::EquipeApi::esquecer();
    zerezi::EquipeApi::usarChave({});
    zerezi::ContextoDaContaApi::definirLeitor({});
    base::rodar(db.fechar());
  }
  std::printf("sala_da_equipe: uma mensagem a cada ~%d ms, %d rodadas\n", intervaloMs, rodadas);
  std::printf("  da resposta da espera até o balão desenhado: %.1f ms mediana, %.1f ms pior\n", desenho.mediana(),
              desenho.pior());
  std::printf("  a mesma resposta mesclada sem desenhar:      %.2f ms mediana, %.2f ms pior\n", mescla.mediana(),
              mescla.pior());
  std::printf("  maior lacuna do laço principal mesclando e rolando: %.1f ms (meta ≤ 16 ms)\n", maiorLacuna);
  std::error_code ec;
  fs::remove_all(raiz, ec);
  return codigo;
}
