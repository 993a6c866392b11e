// A member's message reaching a guest's open shared chat: the stand-in team
// service holds the chat page's room poll; a colleague posts, which releases
// it; the time from that release to the first frame that draws the new
// message on the chat page, over several rounds (goal: 300 ms at most on
// loopback).
//
// Run under an X server: xvfb-run -a build/bench/sala_compartilhada/sala_ao_vivo_bench [rounds]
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
#include "data/registros/conversation.hpp"
#include "data/registros/provider_profile.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_api.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "ui/chat/chat_page.hpp"

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

namespace {

template <typename F>
bool esperar(F pronto, std::chrono::milliseconds limite = std::chrono::milliseconds(15000)) {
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

} // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "needs an X server (xvfb-run -a)\n");
    return 1;
  }
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  char* r = g_dir_make_tmp("sala-ao-vivo-bench-XXXXXX", nullptr);
  const std::string raiz = r;
  g_free(r);
  g_setenv("XDG_DATA_HOME", raiz.c_str(), TRUE);
  const std::string pasta = raiz + "/zu.varnoque.varnoque_zu";
  fs::create_directories(pasta);

  int codigo = 0;
  bancada::Figura ate;
  {
    fakes::ServicoDeConta servico;
    fakes::EquipesNaConta equipes(servico);
    equipes.conta("chave-ana", "u-ana", "Ana", "ana@x.com");
    equipes.conta("chave-bia", "u-bia", "Bia", "bia@x.com");
    const std::string equipe = equipes.criarEquipe("u-ana", "Time");
    equipes.membro(equipe, "u-bia");
    const std::string sala = equipes.criarSala(equipe, "ia", "Chat da Ana", "u-ana", {}, {{"origem", "c-ana"}});
    const std::string endereco = servico.endereco();

    zerezi::Store store;
    base::rodar(store.init(pasta + "/configuracoes.json"));
    base::rodar(store.setContaLocal("bia@x.com"));
    zerezi::Db db;
    zerezi::AppState estado(store, db);
    zerezi::ProviderProfile p("conta-zerezi");
    p.name = "Zerezi";
    p.baseUrl = endereco;
    p.model = "zerezi-1";
    p.ziVidu = true;
    p.presetId = "zerezi";
    estado.providers.push_back(p);
    zerezi::ZuAccount bia;
    bia.id = "u-bia";
    bia.nome = "Bia";
    bia.email = "bia@x.com";
    zerezi::sincronizacaoDaConta(estado).conta = bia;
    zerezi::ContextoDaContaApi::definirLeitor([endereco] { return zerezi::ContaEmUso{endereco, "u-bia", "conta-zerezi"}; });
    zerezi::EquipeApi::usarChave([](std::string) -> base::Tarefa<std::string> { co_return "chave-bia"; });

    zerezi::ChatCompartilhado& chat = zerezi::ChatCompartilhado::instance();
    zerezi::filasDoEstado(estado).ligarChatCompartilhado(chat);
    const std::string copia = "sala_" + sala;
    zerezi::Conversation c(copia, "bia@x.com", "conta-zerezi", "zerezi-1", "Chat da Ana", 1000, 1000);
    c.sincroniza = false;
    base::rodar(db.upsertConversation(c));
    base::rodar(estado.openConversation(copia));

    GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1280, 720);
    GtkWidget* pagina = zerezi::ChatPage(estado);
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
    base::disparar(chat.ligar(), "ligar o chat compartilhado");

    for (int i = 0; i < rodadas && codigo == 0; ++i) {
      if (!esperar([&] { return equipes.esperasRetidas("/sala/" + sala) == 1; })) {
        std::fprintf(stderr, "the room's poll is not held\n");
        codigo = 1;
        break;
      }
      const auto inicio = Relogio::now();
      const nlohmann::json postada =
          equipes.postar(sala, "u-ana", {{"tipo", "texto"}, {"texto", "Mensagem " + std::to_string(i)}});
      const std::string nome = "viva-eq_" + postada.value("id", std::string());
      const auto quando =
          bancada::esperarDesenho([&] { return chamado(pagina, nome); }, inicio, std::chrono::seconds(15));
      if (!quando) {
        std::fprintf(stderr, "round %d: the message was never drawn\n", i);
        codigo = 1;
        break;
      }
      ate.somar(*quando);
    }
    chat.reiniciarParaTeste();
    zerezi::filasDoEstado(estado).desligarChatCompartilhado();
    gtk_widget_destroy(janela);
    zerezi::EquipeApi::esquecer();
    zerezi::EquipeApi::usarChave({});
    zerezi::ContextoDaContaApi::definirLeitor({});
    base::rodar(db.fechar());
  }
  std::printf("sala_ao_vivo: da chamada retida solta até a mensagem desenhada na página do chat, %d rodadas\n", rodadas);
  std::printf("  %.1f ms mediana, %.1f ms pior (meta ≤ 300 ms)\n", ate.mediana(), ate.pior());
  std::error_code ec;
  fs::remove_all(raiz, ec);
  return codigo;
}
