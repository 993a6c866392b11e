#include "ui/moldura/barra_de_titulo/acoes_da_bancada_no_cabecalho.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "core/ferramentas/navegacao/navegadores.hpp"
#include "core/tarefas/falhas_recentes.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/tarefas/tarefas_painel.hpp"
#include "core/terminal/terminal.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

using area_trabalho::CorDoBotao;
using area_trabalho::MarcaDoBotao;

void instalarEstiloDasAcoesDaBancada() {
  static bool instalado = false;
  if (instalado) return;
  instalado = gtk::instalarCss(
      ".botao-de-painel { min-width: 34px; min-height: 34px; padding: 0; border-radius: 8px; background: none; "
      "box-shadow: none; border: none; }\n"
      ".botao-de-painel.aberto { background-color: alpha(@theme_selected_bg_color, 0.18); }\n"
      ".cor-erro { color: @error_color; }\n"
      ".cor-primaria { color: @theme_selected_bg_color; }\n"
      ".cor-verde { color: #16A34A; }\n"
      ".cor-aberto { color: shade(@theme_selected_bg_color, 0.7); }\n"
      ".cor-apagada { color: alpha(@theme_fg_color, 0.62); }\n"
      ".marca-do-painel { min-width: 15px; min-height: 15px; border-radius: 8px; font-size: 8.5pt; "
      "font-weight: 800; color: @theme_base_color; border: 1px solid @theme_base_color; padding: 0 3px; }\n"
      ".marca-do-painel.cor-erro { background-color: @error_color; }\n"
      ".marca-do-painel.cor-primaria { background-color: @theme_selected_bg_color; }\n"
      ".marca-do-painel.cor-verde { background-color: #16A34A; }\n"
      ".marca-do-painel.cor-aberto { background-color: shade(@theme_selected_bg_color, 0.7); }\n"
      ".marca-do-painel.cor-apagada { background-color: alpha(@theme_fg_color, 0.62); }\n"
      ".ponto-do-painel { border-radius: 4px; }\n"
      ".ponto-do-painel.cor-erro, .ponto-do-painel.falha { background-color: @error_color; }\n"
      ".ponto-do-painel.cor-verde { background-color: #16A34A; }\n"
      ".anel-do-painel { opacity: 0.72; }\n");
}

const char* classeDaCor(CorDoBotao c) {
  switch (c) {
  case CorDoBotao::erro: return "cor-erro";
  case CorDoBotao::primaria: return "cor-primaria";
  case CorDoBotao::verde: return "cor-verde";
  case CorDoBotao::aberto: return "cor-aberto";
  case CorDoBotao::apagada: return "cor-apagada";
  }
  return "cor-apagada";
}

GtkWidget* ponto(int tamanho, const char* nome, const char* classe, GtkAlign vertical) {
  GtkWidget* p = gtk_event_box_new();
  gtk_widget_set_name(p, nome);
  gtk_widget_set_size_request(p, tamanho, tamanho);
  gtk_widget_set_halign(p, GTK_ALIGN_END);
  gtk_widget_set_valign(p, vertical);
  gtk_widget_set_margin_end(p, 3);
  if (vertical == GTK_ALIGN_START) gtk_widget_set_margin_top(p, 3);
  else gtk_widget_set_margin_bottom(p, 3);
  GtkStyleContext* ec = gtk_widget_get_style_context(p);
  gtk_style_context_add_class(ec, "ponto-do-painel");
  gtk_style_context_add_class(ec, classe);
  gtk_widget_set_can_focus(p, FALSE);
  return p;
}

// What the row shows, read from every state it follows.
std::vector<area_trabalho::BotaoDaBancada> lerBotoes(AppState& estado, const std::string& id) {
  AreaTrabalho& area = AreaTrabalho::instance();
  area_trabalho::EntradaDaBancada e;
  e.modoCodigo = area.modoCodigo && area.modoCodigo();
  e.modoZu = area.modoZu && area.modoZu();
  e.lateralAberto = area.lateralAberto();
  e.docaAberta = area.docaAberta();
  if (!id.empty()) e.atividade = atividadeDaConversa(estado, id);
  return area_trabalho::botoesDaBancada(e);
}

struct Acoes {
  AppState& estado;
  GtkWidget* raiz = nullptr;
  std::vector<area_trabalho::BotaoDaBancada> ultimos;
  bool feito = false;
  base::Ouvivel::Id ouvinteArea = 0, ouvinteEstado = 0, ouvinteTarefas = 0, ouvinteFalhas = 0, ouvinteTerminal = 0;
  Terminal* terminal = nullptr;
  std::string idDoTerminal;
  guint pendente = 0;

  // Every notice of a streaming answer would rebuild the row: gather them
  // into one pass after the current frame.
  void agendar() {
    if (!raiz || pendente) return;
    pendente = g_idle_add(
        +[](gpointer d) -> gboolean {
          auto* a = static_cast<Acoes*>(d);
          a->pendente = 0;
          a->reconstruir();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  void seguirTerminal(Terminal* t, const std::string& id) {
    if (t == terminal) return;
    // A terminal dropped from the registry meanwhile is not touched.
    if (terminal && ouvinteTerminal && Terminais::instance().existente(idDoTerminal) == terminal)
      terminal->removerOuvinte(ouvinteTerminal);
    ouvinteTerminal = 0;
    terminal = t;
    idDoTerminal = id;
    if (terminal) ouvinteTerminal = terminal->adicionarOuvinte([this] { agendar(); });
  }

  void reconstruir() {
    if (!raiz) return;
    const std::string id = nucleo(estado).current ? nucleo(estado).current->id() : std::string();
    seguirTerminal(id.empty() ? nullptr : Terminais::instance().existente(id), id);
    auto botoes = lerBotoes(estado, id);
    if (feito && botoes == ultimos) return;
    feito = true;
    ultimos = botoes;
    gtk::esvaziar(raiz);
    for (const auto& b : botoes) {
      const Painel p = b.painel;
      GtkWidget* w = BotaoDePainel({.icone = b.icone,
                                    .chave = b.chave,
                                    .dica = b.dica,
                                    .aberto = b.aberto,
                                    .aoTocar = [this, p, id] { tocar(p, id); },
                                    .atividade = b.atividade});
      gtk_box_pack_start(GTK_BOX(raiz), w, FALSE, FALSE, 0);
    }
    gtk_widget_show_all(raiz);
  }

  void tocar(Painel p, std::string id) {
    AreaTrabalho& area = AreaTrabalho::instance();
    if (p == Painel::terminal) {
      area.alternarDoca();
      return;
    }
    area.abrirPainelEm(p);
    if (p == Painel::tarefas && area.lateralAberto() == Painel::tarefas && !id.empty())
      FalhasRecentes::instance().marcarVistas(id);
  }

  void parar() {
    if (pendente) g_source_remove(pendente);
    pendente = 0;
    seguirTerminal(nullptr, {});
    if (ouvinteArea) AreaTrabalho::instance().removerOuvinte(ouvinteArea);
    if (ouvinteEstado) nucleo(estado).removerOuvinte(ouvinteEstado);
    if (ouvinteTarefas) Tarefas::instance().removerOuvinte(ouvinteTarefas);
    if (ouvinteFalhas) FalhasRecentes::instance().removerOuvinte(ouvinteFalhas);
    ouvinteArea = ouvinteEstado = ouvinteTarefas = ouvinteFalhas = 0;
    raiz = nullptr;
  }
};

} // namespace

area_trabalho::EntradaDaAtividade atividadeDaConversa(AppState& estado, const std::string& id) {
  area_trabalho::EntradaDaAtividade a;
  if (base::aparar(id).empty()) return a;
  a.ferramentasRodando = motorDeTurnos(estado).nomesDeFerramentasEmCursoDe(id);
  for (const auto& t : Tarefas::instance().visiveis()) {
    if (t.conversaId != id || !t.ativa()) continue;
    if (t.agente) ++a.tarefasRodando;
    else ++a.comandosRodando;
  }
  a.tarefasRodando += a.comandosRodando;
  if (motorDeTurnos(estado).conversaGerando(id)) {
    bool viva = false;
    if (nucleo(estado).current && nucleo(estado).current->id() == id)
      viva = std::any_of(nucleo(estado).messages.begin(), nucleo(estado).messages.end(),
                         [](const Message& m) { return tarefas_painel::execucaoEstaViva(m); });
    if (const Message* m = motorDeTurnos(estado).respostaVivaDe(id))
      viva = viva || tarefas_painel::execucaoEstaViva(*m);
    if (viva) ++a.tarefasRodando;
  }
  a.falhasNaoVistas = FalhasRecentes::instance().naoVistas(id);
  if (Terminal* t = Terminais::instance().existente(id)) {
    a.terminalLigado = t->conectado();
    a.terminalConectando = t->conectando;
    if (t->erro && !base::aparar(*t->erro).empty()) a.falhaDoTerminal = t->erro;
  }
  // Asking for a session would make one: a conversation that never browsed loads nothing.
  if (Navegadores::instance().tem(id)) {
    const auto& abas = Navegadores::instance().de(id).abas();
    a.abaCarregando = std::any_of(abas.begin(), abas.end(), [](const auto& aba) { return aba->carregando; });
  }
  return a;
}

GtkWidget* BotaoDePainel(CamposDoBotaoDePainel campos) {
  instalarEstiloDasAcoesDaBancada();
  const auto ap = area_trabalho::aparenciaDoBotao(campos.dica, campos.aberto, campos.atividade);
  const char* cor = classeDaCor(ap.cor);

  GtkWidget* fora = gtk_overlay_new();
  gtk_widget_set_valign(fora, GTK_ALIGN_CENTER);
  GtkWidget* botao = gtk_button_new();
  gtk_widget_set_name(botao, campos.chave.c_str());
  gtk_widget_set_size_request(botao, 34, 34);
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  GtkStyleContext* ec = gtk_widget_get_style_context(botao);
  gtk_style_context_add_class(ec, "botao-de-painel");
  gtk_style_context_add_class(ec, cor);
  if (campos.aberto) gtk_style_context_add_class(ec, "aberto");
  gtk_widget_set_tooltip_text(botao, ap.dica.c_str());
  atk_object_set_name(gtk_widget_get_accessible(botao), ap.dica.c_str());

  GtkWidget* dentro = gtk_overlay_new();
  GtkWidget* icone = gtk_image_new_from_icon_name(campos.icone, GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 16);
  gtk_style_context_add_class(gtk_widget_get_style_context(icone), cor);
  gtk_container_add(GTK_CONTAINER(dentro), icone);
  if (ap.anel) {
    GtkWidget* anel = gtk_spinner_new();
    gtk_widget_set_name(anel, "anel-do-painel");
    gtk_widget_set_size_request(anel, 25, 25);
    gtk_widget_set_halign(anel, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(anel, GTK_ALIGN_CENTER);
    GtkStyleContext* ea = gtk_widget_get_style_context(anel);
    gtk_style_context_add_class(ea, "anel-do-painel");
    gtk_style_context_add_class(ea, cor);
    gtk_spinner_start(GTK_SPINNER(anel));
    gtk_overlay_add_overlay(GTK_OVERLAY(dentro), anel);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(dentro), anel, TRUE);
  }
  gtk_container_add(GTK_CONTAINER(botao), dentro);
  gtk_container_add(GTK_CONTAINER(fora), botao);
  auto aoTocar = std::move(campos.aoTocar);
  gtk::aoClicar(botao, [aoTocar] {
    if (aoTocar) aoTocar();
  });

  GtkWidget* marca = nullptr;
  switch (ap.marca) {
  case MarcaDoBotao::contador: {
    marca = gtk_label_new(ap.contador.c_str());
    gtk_widget_set_name(marca, "contador-do-painel");
    gtk_widget_set_halign(marca, GTK_ALIGN_END);
    gtk_widget_set_valign(marca, GTK_ALIGN_START);
    GtkStyleContext* em = gtk_widget_get_style_context(marca);
    gtk_style_context_add_class(em, "marca-do-painel");
    gtk_style_context_add_class(em, cor);
    break;
  }
  case MarcaDoBotao::falhaNaoVista: marca = ponto(6, "aviso-de-falha", "falha", GTK_ALIGN_START); break;
  case MarcaDoBotao::pontoDoTerminal: marca = ponto(7, "ponto-do-terminal", cor, GTK_ALIGN_END); break;
  case MarcaDoBotao::nenhuma: break;
  }
  if (marca) {
    gtk_overlay_add_overlay(GTK_OVERLAY(fora), marca);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(fora), marca, TRUE);
  }
  return fora;
}

GtkWidget* AcoesDaBancadaNoCabecalho(AppState& estado) {
  auto* a = new Acoes{.estado = estado};
  a->raiz = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_widget_set_name(a->raiz, "acoes-da-bancada-no-cabecalho");
  g_object_set_data_full(G_OBJECT(a->raiz), "zerezi-acoes-da-bancada", a, [](gpointer d) {
    auto* a = static_cast<Acoes*>(d);
    a->parar();
    delete a;
  });
  g_signal_connect(a->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<Acoes*>(d)->parar(); }), a);
  a->ouvinteArea = AreaTrabalho::instance().adicionarOuvinte([a] { a->agendar(); });
  a->ouvinteEstado = nucleo(estado).adicionarOuvinte([a] { a->agendar(); });
  a->ouvinteTarefas = Tarefas::instance().adicionarOuvinte([a] { a->agendar(); });
  a->ouvinteFalhas = FalhasRecentes::instance().adicionarOuvinte([a] { a->agendar(); });
  a->reconstruir();
  return a->raiz;
}

} // namespace zerezi
