// A process that sends one message and streams its answer until it is
// killed: pasta, conversa, endereço do provedor, arquivo de marca and,
// optionally, the text sent ("Pergunta" without it) and "anexar". The mark
// appears once the live answer reached the database; with "anexar", once
// the tests' appending tool ran its write, and that call never ends.
#include <fstream>
#include <memory>

#include <glib.h>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "tests/app/turnos/escrita_contada.hpp"
#include "tests/data/preferencias/apoio.hpp"

int main(int argc, char** argv) {
  if (argc < 5 || argc > 7) return 2;
  const std::string raiz = argv[1], conversa = argv[2], endereco = argv[3], marca = argv[4];
  const std::string texto = argc >= 6 ? argv[5] : "Pergunta";
  const bool anexar = argc == 7 && std::string(argv[6]) == "anexar";
  if (anexar) teste::registrarEscritaContada(marca);
  g_setenv("XDG_DATA_HOME", raiz.c_str(), TRUE);
  zerezi::Store store(std::make_unique<teste::CofreNaMemoria>(std::make_shared<teste::CofreNaMemoria::Estado>()));
  base::rodar(store.init(raiz + "/zu.varnoque.varnoque_zu/configuracoes.json"));
  zerezi::Db db;
  zerezi::AppState estado(store, db);
  zerezi::ProviderProfile p("p1");
  p.baseUrl = endereco;
  p.model = "m1";
  // A route that offers the model its tools, the tests' appending one among them.
  if (anexar) p.kind = zerezi::ProviderKind::openai;
  estado.providers.push_back(p);
  base::rodar(store.setActiveProvider("p1"));
  struct Vigia {
    zerezi::AppState& estado;
    std::string conversa, marca;
  } vigia{estado, conversa, marca};
  if (!anexar) {
    g_timeout_add(
        10,
        [](gpointer p) -> gboolean {
          auto& v = *static_cast<Vigia*>(p);
          auto it = v.estado.sessoes.find(v.conversa);
          if (it == v.estado.sessoes.end() || it->second->escritas == 0) return G_SOURCE_CONTINUE;
          std::ofstream(v.marca) << "ok\n";
          return G_SOURCE_REMOVE;
        },
        &vigia);
  }
  base::rodar(estado.sendEm(conversa, texto));
  GMainLoop* laco = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(laco);
  return 0;
}
