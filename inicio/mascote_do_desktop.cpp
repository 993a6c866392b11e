// The desktop mascot's wiring: the mascot process's window, and the main
// process's side that follows the window and the companions.
#include <gtk/gtk.h>

#include "app/desktop/bandeja.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/ciclo_da_janela.hpp"
#include "app/janela/gerenciador_de_janelas.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/integracoes_nativas.hpp"
#include "dazudirs/mascote_desktop.hpp"
#include "dazudirs/telas/dazudir_page.hpp"
#include "dazudirs/telas/janela_do_mascote.hpp"
#include "inicio/arranque_privado.hpp"
#include "ui/mascote/vista_do_mascote.hpp"

namespace zerezi::arranque {

void montarMascoteDoDesktop() {
  auto& m = mascote_desktop::montagemDaVista();
  m.prepararJanela = prepararJanelaDoMascote;
  m.areaVisivel = areaVisivelDoMascote;
  m.mover = moverJanelaDoMascote;
  m.montar = montarJanelaDoMascote;
}

void ligarMascoteDoDesktop(AppState& s) {
  MascoteDesktop::instance().ganchos.mostrarJanelaPrincipal = [] { return Bandeja::instance().mostrar(); };

  LigacaoDoDesktop::Ganchos g;
  g.contaAtual = [&s] { return s.conta ? s.conta->id : std::string(); };
  g.emPrimeiroPlano = [&s] { return nucleo(s).emPrimeiroPlano; };
  g.reduzirMovimento = [] {
    gboolean animar = TRUE;
    if (GtkSettings* a = gtk_settings_get_default()) g_object_get(a, "gtk-enable-animations", &animar, nullptr);
    return !animar;
  };
  LigacaoDoDesktop::instance().usar(std::move(g));
  GerenciadorDeJanelas::instance().adicionarOuvinte([](EventoDaJanela e) {
    if (auto ciclo = cicloDoEvento(e)) LigacaoDoDesktop::instance().cicloMudou(*ciclo == CicloDaJanela::retomada);
  });
  if (GtkSettings* a = gtk_settings_get_default())
    g_signal_connect(a, "notify::gtk-enable-animations", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer) {
                       LigacaoDoDesktop::instance().acessibilidadeMudou();
                     }),
                     nullptr);

  IntegracoesDasDazudirs::registrar([&s](std::string dazudirId) {
    base::disparar(dazudir_page::abrirDazudir(s, std::move(dazudirId)), "abrir a dazudir pelo desktop");
  });
}

} // namespace zerezi::arranque
