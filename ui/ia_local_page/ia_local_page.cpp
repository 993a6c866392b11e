#include "ui/ia_local_page/ia_local_page.hpp"

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "ia_local/estado_visivel.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/motor_local.hpp"
#include "ia_local/perfil_do_computador.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/ia_local_page/estado_da_pagina.hpp"
#include "ui/ia_local_page/secoes.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace moldura_da_ia_local {

constexpr int kLarguraDoMiolo = 1180;
constexpr std::size_t kAmostras = 30;
constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;

const char* iconeDa(AbaDaIaLocal a) {
  switch (a) {
  case AbaDaIaLocal::visao: return "view-grid-symbolic";
  case AbaDaIaLocal::motor: return "system-run-symbolic";
  case AbaDaIaLocal::modelos: return "package-x-generic-symbolic";
  case AbaDaIaLocal::catalogo: return "system-search-symbolic";
  case AbaDaIaLocal::computador: return "computer-symbolic";
  case AbaDaIaLocal::ajustes: return "preferences-system-symbolic";
  case AbaDaIaLocal::servidor: return "network-server-symbolic";
  }
  return "";
}

// Restyles only on a change: every notification refreshes the header.
void colorir(GtkWidget* w, const std::string& css) {
  const auto* antes = static_cast<const char*>(g_object_get_data(G_OBJECT(w), "zerezi-css-da-ia-local"));
  if (antes && css == antes) return;
  g_object_set_data_full(G_OBJECT(w), "zerezi-css-da-ia-local", g_strdup(css.c_str()), g_free);
  estilizar(w, css);
}

void acrescentar(std::vector<double>& lista, double v) {
  lista.push_back(v);
  if (lista.size() > kAmostras) lista.erase(lista.begin(), lista.end() - static_cast<std::ptrdiff_t>(kAmostras));
}

// Several tasks started at once; the first failure is rethrown once all end.
struct Juntas {
  std::size_t faltam = 0;
  std::exception_ptr falha;
  base::Sinal fim;
};

base::Tarefa<void> umaDelas(std::shared_ptr<Juntas> j, base::Tarefa<void> tarefa) {
  try {
    co_await std::move(tarefa);
  } catch (...) {
    if (!j->falha) j->falha = std::current_exception();
  }
  if (--j->faltam == 0) j->fim.disparar();
}

base::Tarefa<void> todasJuntas(std::vector<base::Tarefa<void>> tarefas) {
  if (tarefas.empty()) co_return;
  auto j = std::make_shared<Juntas>();
  j->faltam = tarefas.size();
  for (auto& t : tarefas) base::disparar(umaDelas(j, std::move(t)), "carregar a IA local");
  co_await j->fim.esperar();
  if (j->falha) std::rethrow_exception(j->falha);
}

base::Tarefa<void> analisarSemValor(IaLocal& ia) {
  auto passo = ia.analisar();
  co_await std::move(passo);
}

struct Moldura {
  std::shared_ptr<EstadoDaPaginaIaLocal> p;
  AbaDaIaLocal aba = AbaDaIaLocal::visao;
  base::Ouvivel::Id ouvinte = 0;
  guint relogio = 0;
  guint repintura = 0;
  bool escrevendo = false; // the page itself sets a switch or a tab
  bool carregada = false;
  bool viAnalisando = false;
  std::uintptr_t leituras = 0;

  GtkWidget* caixaDoCabecalho = nullptr;
  GtkWidget* circulo = nullptr;
  GtkWidget* giroDoEstado = nullptr;
  GtkWidget* iconeDoEstado = nullptr;
  GtkWidget* linhaDoEstado = nullptr;
  GtkWidget* giroOcupado = nullptr;
  GtkWidget* onOff = nullptr;
  GtkWidget* chave = nullptr;
  GtkWidget* botoesDasAbas[std::size(kAbasDaIaLocal)] = {};
  GtkWidget* lugarDoContador = nullptr;
  int contagem = -1;
  GtkWidget* rolagem = nullptr;
  GtkWidget* mioloDaColuna = nullptr;
  GtkWidget* coluna = nullptr;
  GtkWidget* lugarDoServidor = nullptr;

  IaLocal& ia() { return p->ia; }
  bool mostrada() const { return p && p->mostrada(); }

  void registrarAmostra();
  void pedirRepintura();
  void repintarAgora();
  void atualizarCabecalho();
  void atualizarContador();
  void mostrarAba(AbaDaIaLocal a, bool doTopo);
  void alternar(bool ligar);
  void carregar();
};

// The local AI keeps its profile in one place, so its address says nothing
// of a new analysis: an analysis seen ending is a new reading.
void Moldura::registrarAmostra() {
  const bool agora = ia().analisando();
  if (viAnalisando && !agora) ++leituras;
  viAnalisando = agora;
  const auto& perfil = ia().perfil();
  zerezi::registrarAmostra(*p, ia().motor().tokensPorSegundo(), perfil ? &*perfil : nullptr,
                           reinterpret_cast<const void*>(leituras + 1));
}

void Moldura::pedirRepintura() {
  if (!mostrada() || repintura) return;
  repintura = g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer d) -> gboolean {
        auto* m = static_cast<Moldura*>(d);
        m->repintura = 0;
        m->repintarAgora();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void Moldura::repintarAgora() {
  if (!mostrada()) return;
  atualizarCabecalho();
  atualizarContador();
  mostrarAba(aba, false);
}

void Moldura::atualizarCabecalho() {
  IaLocal& i = ia();
  const EstadoVisivel e = estadoVisivel(i);
  const MotorLocal& motor = i.motor();
  const std::string cor = corDoEstado(e);

  std::string linha = rotuloDoEstado(e);
  if (e != EstadoVisivel::desligado) {
    std::string modelo;
    if (const auto& pedido = motor.pedido(); pedido && !pedido->apelido.empty())
      modelo = pedido->apelido;
    else if (auto ativo = i.modeloAtivo())
      modelo = ativo->apelido();
    if (!modelo.empty()) linha += " · " + modelo;
  }
  if (e == EstadoVisivel::ligado && motor.tokensPorSegundo()) linha += " · " + velocidadeLegivel(*motor.tokensPorSegundo());
  gtk::definirTexto(linhaDoEstado, linha);
  colorir(linhaDoEstado, e == EstadoVisivel::desligado ? std::string("label { color: alpha(@theme_fg_color, 0.65); }")
                                                       : "label { color: " + cor + "; }");
  colorir(iconeDoEstado, "image { color: " + cor + "; }");
  colorir(giroDoEstado, "spinner { color: " + cor + "; }");
  colorir(circulo, "box { border-radius: 22px; background-color: alpha(" + cor + ", 0.15); }");
  const bool ligado = e == EstadoVisivel::ligado;
  colorir(caixaDoCabecalho, "box { border-radius: 16px; padding: 16px; background-color: alpha(" + cor + ", " +
                                (ligado ? "0.10" : "0.05") + "); border: 1px solid alpha(" + cor + ", " +
                                (ligado ? "0.45" : "0.25") + "); }");

  const bool carregando = e == EstadoVisivel::carregando;
  gtk_widget_set_visible(giroDoEstado, carregando);
  gtk_widget_set_visible(iconeDoEstado, !carregando);
  if (carregando)
    gtk_spinner_start(GTK_SPINNER(giroDoEstado));
  else
    gtk_spinner_stop(GTK_SPINNER(giroDoEstado));
  const bool giro = p->ocupado && !carregando;
  gtk_widget_set_visible(giroOcupado, giro);
  if (giro)
    gtk_spinner_start(GTK_SPINNER(giroOcupado));
  else
    gtk_spinner_stop(GTK_SPINNER(giroOcupado));

  const bool ativo = i.config().ativo;
  gtk::definirTexto(onOff, ativo ? "ON" : "OFF");
  colorir(onOff, ativo ? "label { font-weight: bold; letter-spacing: 1px; color: #16A34A; }"
                       : "label { font-weight: bold; letter-spacing: 1px; color: alpha(@theme_fg_color, 0.65); }");
  escrevendo = true;
  gtk_switch_set_active(GTK_SWITCH(chave), ativo);
  escrevendo = false;
  gtk_widget_set_sensitive(chave, !p->ocupado);
}

void Moldura::atualizarContador() {
  const int n = static_cast<int>(ia().modelosNoPc().size());
  if (n == contagem) return;
  contagem = n;
  gtk::esvaziar(lugarDoContador);
  if (n > 0) {
    GtkWidget* c = Contador(n);
    gtk_box_pack_start(GTK_BOX(lugarDoContador), c, FALSE, FALSE, 0);
    gtk_widget_show(c);
  }
  gtk_widget_set_visible(lugarDoContador, n > 0);
}

Secoes secoesDaAba(EstadoDaPaginaIaLocal& p, AbaDaIaLocal a) {
  switch (a) {
  case AbaDaIaLocal::visao: return secoesDaVisao(p);
  case AbaDaIaLocal::motor: return secoesDoMotor(p);
  case AbaDaIaLocal::modelos: return secoesDosModelos(p);
  case AbaDaIaLocal::catalogo: return secoesDoCatalogo(p);
  case AbaDaIaLocal::computador: return secoesDoComputador(p);
  case AbaDaIaLocal::ajustes: return secoesDosAjustes(p);
  case AbaDaIaLocal::servidor: break;
  }
  return {};
}

void Moldura::mostrarAba(AbaDaIaLocal a, bool doTopo) {
  aba = a;
  if (a == AbaDaIaLocal::servidor) {
    reconciliarSecoes(coluna, {});
    // The panel follows the local AI itself: a repaint made again would put
    // back the port and addresses being typed.
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(lugarDoServidor));
    const bool montado = filhos != nullptr;
    g_list_free(filhos);
    if (!montado) {
      GtkWidget* painel = ServidorLocalPainel(ia());
      gtk_box_pack_start(GTK_BOX(lugarDoServidor), painel, TRUE, TRUE, 0);
      gtk_widget_show(painel);
    }
    gtk_widget_hide(mioloDaColuna);
    gtk_widget_show(lugarDoServidor);
  } else {
    gtk::esvaziar(lugarDoServidor);
    gtk_widget_hide(lugarDoServidor);
    gtk_widget_show(mioloDaColuna);
    reconciliarSecoes(coluna, secoesDaAba(*p, a));
  }
  if (doTopo) {
    GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem));
    gtk_adjustment_set_value(v, gtk_adjustment_get_lower(v));
  }
}

namespace {

base::Tarefa<void> alternarAgora(std::weak_ptr<EstadoDaPaginaIaLocal> fraca, IaLocal& ia, bool ligar) {
  try {
    auto passo = ligar ? ia.ativar() : ia.desativar();
    co_await std::move(passo);
    if (auto p = fraca.lock()) {
      if (!ligar)
        p->aviso(t("IA local desligada. Nenhum processo ficou rodando."));
      else if (ia.motor().estado() == EstadoDoMotor::ligado)
        p->aviso(t("IA local ligada. Escolha \"Zerezi Local\" no seletor de modelo."));
    }
  } catch (...) {
    // What the local AI ends in is what the page shows.
  }
  if (auto p = fraca.lock()) p->atualizarPainel([&] { p->ocupado = false; });
}

base::Tarefa<void> carregarAgora(std::weak_ptr<EstadoDaPaginaIaLocal> fraca, Moldura* m, IaLocal& ia) {
  const auto falhou = [&] {
    if (auto p = fraca.lock()) p->atualizarPainel([&] { p->erroDoPainel = t("Não foi possível atualizar o hardware."); });
  };
  try {
    auto inicio = ia.iniciar();
    co_await std::move(inicio);
    std::vector<base::Tarefa<void>> juntas;
    if (!ia.perfil()) juntas.push_back(analisarSemValor(ia));
    if (ia.catalogo.empty()) juntas.push_back(ia.carregarCatalogo());
    juntas.push_back(ia.atualizarModelosNoPc());
    auto todas = todasJuntas(std::move(juntas));
    co_await std::move(todas);
    auto cuda = ia.cudaInstalado();
    const bool instalado = co_await std::move(cuda);
    auto p = fraca.lock();
    if (!p || !p->mostrada()) co_return;
    p->cudaInstalado = instalado;
    m->registrarAmostra();
    p->atualizarPainel([&] { p->erroDoPainel.clear(); });
  } catch (...) {
    falhou();
  }
}

base::Tarefa<void> analisarDeTempos(std::weak_ptr<EstadoDaPaginaIaLocal> fraca, IaLocal& ia) {
  try {
    auto passo = ia.analisar();
    co_await std::move(passo);
  } catch (...) {
    if (auto p = fraca.lock()) p->atualizarPainel([&] { p->erroDoPainel = t("Não foi possível atualizar o hardware."); });
  }
}

} // namespace

void Moldura::alternar(bool ligar) {
  if (p->ocupado) return;
  p->ocupado = true;
  // Shown at once: the person sees the switch taken before the wait.
  atualizarCabecalho();
  base::disparar(alternarAgora(p->weak_from_this(), ia(), ligar), "ligar ou desligar a IA local");
}

void Moldura::carregar() {
  if (carregada) return;
  carregada = true;
  base::disparar(carregarAgora(p->weak_from_this(), this, ia()), "abrir a IA local");
}

GtkWidget* cabecalho(Moldura& m) {
  m.caixaDoCabecalho = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(m.caixaDoCabecalho, "ia-local-cabecalho");

  m.circulo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(m.circulo, "ia-local-circulo");
  gtk_widget_set_size_request(m.circulo, 44, 44);
  gtk_widget_set_valign(m.circulo, GTK_ALIGN_CENTER);
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  m.giroDoEstado = gtk_spinner_new();
  gtk_widget_set_name(m.giroDoEstado, "ia-local-carregando");
  gtk_widget_set_size_request(m.giroDoEstado, 20, 20);
  gtk_widget_set_no_show_all(m.giroDoEstado, TRUE);
  gtk_box_pack_start(GTK_BOX(dentro), m.giroDoEstado, FALSE, FALSE, 0);
  m.iconeDoEstado = gtk_image_new_from_icon_name("computer-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_no_show_all(m.iconeDoEstado, TRUE);
  gtk_box_pack_start(GTK_BOX(dentro), m.iconeDoEstado, FALSE, FALSE, 0);
  gtk_widget_set_halign(dentro, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(dentro, GTK_ALIGN_CENTER);
  gtk_box_set_center_widget(GTK_BOX(m.circulo), dentro);
  gtk_box_pack_start(GTK_BOX(m.caixaDoCabecalho), m.circulo, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = gtk_label_new(t("Ativar IA local"));
  gtk_widget_set_name(titulo, "ia-local-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  estilizar(titulo, "label { font-weight: bold; font-size: 16px; }");
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  m.linhaDoEstado = gtk_label_new("");
  gtk_widget_set_name(m.linhaDoEstado, "ia-local-estado");
  gtk_label_set_xalign(GTK_LABEL(m.linhaDoEstado), 0);
  gtk_label_set_line_wrap(GTK_LABEL(m.linhaDoEstado), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(m.linhaDoEstado), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_lines(GTK_LABEL(m.linhaDoEstado), 2);
  gtk_label_set_ellipsize(GTK_LABEL(m.linhaDoEstado), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(textos), m.linhaDoEstado, FALSE, FALSE, 0);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(m.caixaDoCabecalho), textos, TRUE, TRUE, 0);

  m.giroOcupado = gtk_spinner_new();
  gtk_widget_set_name(m.giroOcupado, "ia-local-ocupado");
  gtk_widget_set_size_request(m.giroOcupado, 18, 18);
  gtk_widget_set_valign(m.giroOcupado, GTK_ALIGN_CENTER);
  gtk_widget_set_no_show_all(m.giroOcupado, TRUE);
  gtk_box_pack_start(GTK_BOX(m.caixaDoCabecalho), m.giroOcupado, FALSE, FALSE, 0);
  m.onOff = gtk_label_new("OFF");
  gtk_widget_set_name(m.onOff, "ia-local-on-off");
  gtk_box_pack_start(GTK_BOX(m.caixaDoCabecalho), m.onOff, FALSE, FALSE, 0);
  m.chave = gtk_switch_new();
  gtk_widget_set_name(m.chave, "ia-local-ligar");
  atk_object_set_name(gtk_widget_get_accessible(m.chave), t("Ativar IA local"));
  gtk_widget_set_valign(m.chave, GTK_ALIGN_CENTER);
  estilizar(m.chave, "switch:checked { background-color: #16A34A; }");
  g_signal_connect(m.chave, "notify::active", G_CALLBACK(+[](GObject* w, GParamSpec*, gpointer d) {
                     auto* m = static_cast<Moldura*>(d);
                     if (m->escrevendo || !m->mostrada()) return;
                     m->alternar(gtk_switch_get_active(GTK_SWITCH(w)));
                   }),
                   &m);
  gtk_box_pack_start(GTK_BOX(m.caixaDoCabecalho), m.chave, FALSE, FALSE, 0);
  return m.caixaDoCabecalho;
}

GtkWidget* faixaDeAbas(Moldura& m) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(linha, "ia-local-abas");
  GSList* grupo = nullptr;
  for (std::size_t i = 0; i < std::size(kAbasDaIaLocal); ++i) {
    const AbaDaIaLocal a = kAbasDaIaLocal[i];
    GtkWidget* b = gtk_radio_button_new(grupo);
    grupo = gtk_radio_button_get_group(GTK_RADIO_BUTTON(b));
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(b), FALSE);
    gtk_widget_set_name(b, (std::string("ia-local-aba-") + nomeDe(a)).c_str());
    atk_object_set_name(gtk_widget_get_accessible(b), rotuloDe(a));
    gtk_widget_set_size_request(b, -1, 44);
    estilizar(b, "button { border: none; border-radius: 0; background: none; box-shadow: none; padding: 0 12px; "
                 "border-bottom: 2px solid transparent; }"
                 "button:checked { border-bottom-color: @theme_selected_bg_color; }"
                 "button:checked label { font-weight: bold; }");
    GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    GtkWidget* img = gtk_image_new_from_icon_name(iconeDa(a), GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(img), 18);
    gtk_box_pack_start(GTK_BOX(dentro), img, FALSE, FALSE, 0);
    GtkWidget* r = gtk_label_new(rotuloDe(a));
    gtk_widget_set_margin_start(r, 8);
    gtk_box_pack_start(GTK_BOX(dentro), r, FALSE, FALSE, 0);
    if (a == AbaDaIaLocal::modelos) {
      m.lugarDoContador = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
      gtk_widget_set_name(m.lugarDoContador, "ia-local-aba-contador");
      gtk_widget_set_margin_start(m.lugarDoContador, 6);
      gtk_widget_set_valign(m.lugarDoContador, GTK_ALIGN_CENTER);
      gtk_widget_set_no_show_all(m.lugarDoContador, TRUE);
      gtk_box_pack_start(GTK_BOX(dentro), m.lugarDoContador, FALSE, FALSE, 0);
    }
    gtk_container_add(GTK_CONTAINER(b), dentro);
    g_object_set_data(G_OBJECT(b), "zerezi-aba", GINT_TO_POINTER(static_cast<int>(i)));
    g_signal_connect(b, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                       auto* m = static_cast<Moldura*>(d);
                       if (!gtk_toggle_button_get_active(b) || m->escrevendo || !m->mostrada()) return;
                       const int i = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "zerezi-aba"));
                       m->mostrarAba(kAbasDaIaLocal[i], true);
                     }),
                     &m);
    m.botoesDasAbas[i] = b;
    gtk_box_pack_start(GTK_BOX(linha), b, FALSE, FALSE, 0);
  }
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_widget_set_halign(linha, GTK_ALIGN_START);
  gtk_container_add(GTK_CONTAINER(rolagem), linha);
  return rolagem;
}

} // namespace moldura_da_ia_local

// Sections the tab hands again (kept in the page state) stay where they are,
// so a field keeps its text and focus; the others leave the column, and are
// destroyed unless a tab still holds them.
void reconciliarSecoes(GtkWidget* coluna, const std::vector<GtkWidget*>& novas) {
  GList* antes = gtk_container_get_children(GTK_CONTAINER(coluna));
  for (GList* l = antes; l; l = l->next) {
    auto* w = GTK_WIDGET(l->data);
    if (std::find(novas.begin(), novas.end(), w) == novas.end()) gtk_container_remove(GTK_CONTAINER(coluna), w);
  }
  g_list_free(antes);
  int i = 0;
  for (GtkWidget* s : novas) {
    if (!s) continue;
    if (gtk_widget_get_parent(s) != coluna) {
      g_object_ref_sink(s);
      if (GtkWidget* pai = gtk_widget_get_parent(s)) gtk_container_remove(GTK_CONTAINER(pai), s);
      gtk_box_pack_start(GTK_BOX(coluna), s, FALSE, FALSE, 0);
      g_object_unref(s);
      gtk_widget_show_all(s);
    }
    gtk_box_reorder_child(GTK_BOX(coluna), s, i++);
  }
}

void registrarAmostra(EstadoDaPaginaIaLocal& p, std::optional<double> v, const PerfilDoComputador* perfil,
                      const void* leitura) {
  using namespace moldura_da_ia_local;
  if (v && v != p.ultimaVelocidade) {
    p.ultimaVelocidade = v;
    acrescentar(p.amostrasDeVelocidade, *v);
  }
  if (perfil && leitura != p.ultimoPerfil) {
    p.ultimoPerfil = leitura;
    // Free memory not measured: no honest figure to plot.
    if (perfil->ramLivre > 0 && perfil->ramTotal > 0)
      acrescentar(p.amostrasDeRam, static_cast<double>(perfil->ramTotal - perfil->ramLivre) / kGiB);
  }
}

GtkWidget* IaLocalPage(AppState& estado, bool embutida, IaLocal* qual, AbaDaIaLocal abaInicial, bool carregarAoAbrir) {
  using namespace moldura_da_ia_local;
  IaLocal& ia = qual ? *qual : IaLocal::instance();
  auto* m = new Moldura;
  m->p = std::make_shared<EstadoDaPaginaIaLocal>(estado, ia);
  m->aba = abaInicial;

  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(raiz, "pagina-ia-local");
  GtkWidget* topo = conta_extra::cabecalho(t("IA local"), embutida);
  gtk_widget_set_margin_start(topo, 16);
  gtk_widget_set_margin_end(topo, 16);
  gtk_widget_set_margin_top(topo, 16);
  gtk_box_pack_start(GTK_BOX(raiz), topo, FALSE, FALSE, 0);

  GtkWidget* cab = cabecalho(*m);
  gtk_widget_set_margin_start(cab, 16);
  gtk_widget_set_margin_end(cab, 16);
  gtk_widget_set_margin_top(cab, 12);
  gtk_box_pack_start(GTK_BOX(raiz), Miolo(cab, kLarguraDoMiolo), FALSE, FALSE, 0);
  GtkWidget* abas = faixaDeAbas(*m);
  gtk_widget_set_margin_start(abas, 16);
  gtk_widget_set_margin_end(abas, 16);
  gtk_widget_set_margin_top(abas, 8);
  gtk_box_pack_start(GTK_BOX(raiz), Miolo(abas, kLarguraDoMiolo), FALSE, FALSE, 0);
  GtkWidget* divisor = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  estilizar(divisor, "separator { background-color: alpha(@borders, 0.6); }");
  gtk_box_pack_start(GTK_BOX(raiz), divisor, FALSE, FALSE, 0);

  m->rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(m->rolagem, "ia-local-conteudo");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(m->rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  GtkWidget* lugar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  m->coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(m->coluna, "ia-local-secoes");
  gtk_widget_set_margin_start(m->coluna, 16);
  gtk_widget_set_margin_end(m->coluna, 16);
  gtk_widget_set_margin_top(m->coluna, 16);
  gtk_widget_set_margin_bottom(m->coluna, 32);
  gtk_widget_show(m->coluna);
  m->mioloDaColuna = Miolo(m->coluna, kLarguraDoMiolo);
  gtk_widget_set_no_show_all(m->mioloDaColuna, TRUE);
  gtk_box_pack_start(GTK_BOX(lugar), m->mioloDaColuna, FALSE, FALSE, 0);
  m->lugarDoServidor = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(m->lugarDoServidor, "ia-local-lugar-do-servidor");
  gtk_widget_set_no_show_all(m->lugarDoServidor, TRUE);
  gtk_box_pack_start(GTK_BOX(lugar), m->lugarDoServidor, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(m->rolagem), lugar);
  gtk_box_pack_start(GTK_BOX(raiz), m->rolagem, TRUE, TRUE, 0);

  m->p->raiz = raiz;
  m->p->_repintar = [m] { m->pedirRepintura(); };
  m->p->_irPara = [m](AbaDaIaLocal a) {
    const auto i = static_cast<std::size_t>(std::find(std::begin(kAbasDaIaLocal), std::end(kAbasDaIaLocal), a) -
                                            std::begin(kAbasDaIaLocal));
    if (i >= std::size(kAbasDaIaLocal)) return;
    if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(m->botoesDasAbas[i])))
      m->mostrarAba(a, true);
    else
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(m->botoesDasAbas[i]), TRUE);
  };

  g_object_set_data_full(G_OBJECT(raiz), "zerezi-pagina-da-ia-local", m,
                         [](gpointer d) { delete static_cast<Moldura*>(d); });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* m = static_cast<Moldura*>(d);
                     if (!m->p) return;
                     if (m->ouvinte) m->ia().removerOuvinte(m->ouvinte);
                     m->ouvinte = 0;
                     if (m->relogio) g_source_remove(m->relogio);
                     m->relogio = 0;
                     if (m->repintura) g_source_remove(m->repintura);
                     m->repintura = 0;
                     auto fechar = std::move(m->p->aoFechar);
                     m->p->raiz = nullptr;
                     m->p->_repintar = nullptr;
                     m->p->_irPara = nullptr;
                     if (fechar) fechar();
                     m->p->soltarGuardadas();
                     // Work still running holds only a weak reference: it ends without touching the page.
                     m->p.reset();
                   }),
                   m);

  // The initial tab, selected without a second build.
  const auto i0 = static_cast<std::size_t>(std::find(std::begin(kAbasDaIaLocal), std::end(kAbasDaIaLocal), abaInicial) -
                                           std::begin(kAbasDaIaLocal));
  m->escrevendo = true;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(m->botoesDasAbas[i0 < std::size(kAbasDaIaLocal) ? i0 : 0]), TRUE);
  m->escrevendo = false;

  m->ouvinte = ia.adicionarOuvinte([m] {
    if (!m->mostrada()) return;
    m->registrarAmostra();
    m->pedirRepintura();
  });
  m->registrarAmostra();
  if (carregarAoAbrir) {
    // Free memory changes while the page is open: measure again every 20 s.
    m->relogio = g_timeout_add_seconds(20, +[](gpointer d) -> gboolean {
      auto* m = static_cast<Moldura*>(d);
      IaLocal& ia = m->ia();
      if (!ia.analisando() && ia.iniciado())
        base::disparar(analisarDeTempos(m->p->weak_from_this(), ia), "analisar o computador");
      return G_SOURCE_CONTINUE;
    }, m);
    // Loading starts once the page is on screen, not while it is merely built.
    g_signal_connect(raiz, "map", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                       auto* m = static_cast<Moldura*>(d);
                       if (m->mostrada()) m->carregar();
                     }),
                     m);
  }
  gtk_widget_show_all(raiz);
  m->repintarAgora();
  return raiz;
}

void instalarPaginaDeIaLocal() {
  PaginasDosAjustes::registrar("ia-local", [](AppState& estado, bool embutida) { return IaLocalPage(estado, embutida); });
}

} // namespace zerezi
