#include "ui/automacoes_zerezi_page/dialogo_de_hook.hpp"

#include <gtk/gtk.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

// The actions a new hook may take: those that have an executor here.
struct AcaoDoDialogo {
  TipoAcaoHookZerezi acao;
  const char* rotulo;
  const char* campo; // the setting's label
  const char* chave; // the setting's key
};
constexpr std::array<AcaoDoDialogo, 3> kAcoes = {{
    {TipoAcaoHookZerezi::notificacao, "Aviso", "Texto do aviso", "texto"},
    {TipoAcaoHookZerezi::shell, "Comando", "Comando a executar", "comando"},
    {TipoAcaoHookZerezi::http, "HTTP", "URL https de destino", "url"},
}};

constexpr std::array<TipoEventoZerezi, 10> kEventos = {
    TipoEventoZerezi::promptEnviado,   TipoEventoZerezi::antesFerramenta, TipoEventoZerezi::depoisFerramenta,
    TipoEventoZerezi::falhaFerramenta, TipoEventoZerezi::checkpoint,      TipoEventoZerezi::teste,
    TipoEventoZerezi::compactacao,     TipoEventoZerezi::tarefaConcluida, TipoEventoZerezi::tarefaFalhou,
    TipoEventoZerezi::cancelamento,
};

struct DialogoDeHook {
  GtkWidget* identificador = nullptr;
  GtkWidget* acao = nullptr;
  GtkWidget* rotuloDoCampo = nullptr;
  GtkWidget* campo = nullptr;
  GtkWidget* criar = nullptr;
  // Chips with the kind they stand for; the hook lists its events in the
  // order they were switched on.
  std::vector<std::pair<GtkWidget*, TipoEventoZerezi>> chips;
  std::vector<TipoEventoZerezi> escolhidos;

  const AcaoDoDialogo& acaoEscolhida() const {
    const int i = gtk_combo_box_get_active(GTK_COMBO_BOX(acao));
    return kAcoes[i >= 0 && i < static_cast<int>(kAcoes.size()) ? static_cast<std::size_t>(i) : 0];
  }

  void seguirAAcao() {
    const char* rotulo = t(acaoEscolhida().campo);
    gtk_label_set_text(GTK_LABEL(rotuloDoCampo), rotulo);
    atk_object_set_name(gtk_widget_get_accessible(campo), rotulo);
  }

  void aoMudarChip(GtkWidget* chip) {
    for (const auto& [w, tipo] : chips) {
      if (w != chip) continue;
      std::erase(escolhidos, tipo);
      if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w))) escolhidos.push_back(tipo);
    }
    conferir();
  }

  void conferir() {
    const bool pronto = !base::aparar(gtk::textoDoCampo(identificador)).empty() && !escolhidos.empty();
    gtk_widget_set_sensitive(criar, pronto);
  }

  HookZerezi hook() const {
    const auto& a = acaoEscolhida();
    HookZerezi h;
    h.id = base::aparar(gtk::textoDoCampo(identificador));
    h.eventos = escolhidos;
    h.acao = a.acao;
    h.configuracao[a.chave] = base::aparar(gtk::textoDoCampo(campo));
    h.habilitado = false;
    return h;
  }
};

GtkWidget* rotuloDoDialogo(const char* nome, const char* texto, GtkWidget* controle) {
  GtkWidget* l = gtk_label_new(texto);
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  if (controle) {
    gtk_label_set_mnemonic_widget(GTK_LABEL(l), controle);
    atk_object_set_name(gtk_widget_get_accessible(controle), texto);
  }
  return l;
}

} // namespace

base::Tarefa<std::optional<HookZerezi>> pedirNovoHook() {
  GtkWidget* d = dialogos::novoDialogoComTitulo(t("Novo hook"));
  if (!d) co_return std::nullopt;
  gtk_widget_set_name(d, "dialogo-de-hook");
  gtk_window_set_default_size(GTK_WINDOW(d), 520, -1);
  auto estado = std::make_unique<DialogoDeHook>();
  DialogoDeHook* p = estado.get();
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 4);

  p->identificador = gtk_entry_new();
  gtk_widget_set_name(p->identificador, "hook-identificador");
  gtk_entry_set_placeholder_text(GTK_ENTRY(p->identificador), "aviso-de-falha");
  gtk_entry_set_max_length(GTK_ENTRY(p->identificador), 128);
  gtk_box_pack_start(GTK_BOX(caixa), rotuloDoDialogo("hook-identificador-rotulo", t("Identificador"), p->identificador),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), p->identificador, FALSE, FALSE, 0);

  p->acao = gtk_combo_box_text_new();
  gtk_widget_set_name(p->acao, "hook-acao");
  for (const auto& a : kAcoes)
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(p->acao), nomeDaAcao(a.acao).c_str(), t(a.rotulo));
  gtk_combo_box_set_active(GTK_COMBO_BOX(p->acao), 0);
  gtk_box_pack_start(GTK_BOX(caixa), rotuloDoDialogo("hook-acao-rotulo", t("Ação"), p->acao), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), p->acao, FALSE, FALSE, 0);

  // Wrapping lines: a command is read whole before it is saved, never half
  // hidden past the end of a one-line field.
  GtkWidget* rolagemDoCampo = conta_extra::campoDeVariasLinhas("hook-configuracao", "", 2, 12, &p->campo);
  p->rotuloDoCampo = rotuloDoDialogo("hook-configuracao-rotulo", "", p->campo);
  p->seguirAAcao();
  gtk_box_pack_start(GTK_BOX(caixa), p->rotuloDoCampo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), rolagemDoCampo, FALSE, FALSE, 0);

  GtkWidget* legenda = rotuloDoDialogo("hook-quando-disparar", t("Quando disparar"), nullptr);
  gtk_widget_set_margin_top(legenda, 6);
  gtk_style_context_add_class(gtk_widget_get_style_context(legenda), "caption");
  gtk_box_pack_start(GTK_BOX(caixa), legenda, FALSE, FALSE, 0);
  GtkWidget* chips = gtk_flow_box_new();
  gtk_widget_set_name(chips, "hook-eventos");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(chips), GTK_SELECTION_NONE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(chips), 4);
  // Without a floor the dialog is sized for one chip a line: ten rows tall.
  gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(chips), 3);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(chips), 4);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(chips), 4);
  for (TipoEventoZerezi tipo : kEventos) {
    const std::string nome = nomeDoTipo(tipo);
    GtkWidget* chip = gtk_toggle_button_new_with_label(nome.c_str());
    gtk_widget_set_name(chip, ("hook-evento-" + nome).c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(chip), "chip");
    // The kind's own name is shown; a screen reader also hears what it is for.
    atk_object_set_name(gtk_widget_get_accessible(chip), (std::string(t("Quando disparar")) + ": " + nome).c_str());
    p->chips.emplace_back(chip, tipo);
    g_signal_connect(chip, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer dado) {
                       static_cast<DialogoDeHook*>(dado)->aoMudarChip(GTK_WIDGET(b));
                     }),
                     p);
    gtk_container_add(GTK_CONTAINER(chips), chip);
  }
  gtk_box_pack_start(GTK_BOX(caixa), chips, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), caixa, TRUE, TRUE, 0);
  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "dialogo-botao-cancelar");
  p->criar = gtk_dialog_add_button(GTK_DIALOG(d), t("Criar"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(p->criar, "dialogo-botao-criar");
  gtk_style_context_add_class(gtk_widget_get_style_context(p->criar), "suggested-action");
  g_signal_connect(p->identificador, "changed", G_CALLBACK(+[](GtkEditable*, gpointer dado) {
                     static_cast<DialogoDeHook*>(dado)->conferir();
                   }),
                   p);
  g_signal_connect(p->acao, "changed", G_CALLBACK(+[](GtkComboBox*, gpointer dado) {
                     static_cast<DialogoDeHook*>(dado)->seguirAAcao();
                   }),
                   p);
  p->conferir();
  gtk_widget_show_all(d);
  gtk_widget_grab_focus(p->identificador);

  auto espera = std::make_unique<dialogos::AguardaResposta>(d, std::nullopt);
  const int resposta = co_await *espera;
  std::optional<HookZerezi> novo;
  // A response other than "Criar" while it is off (Enter in a field) is no hook.
  if (resposta == GTK_RESPONSE_ACCEPT && gtk_widget_get_sensitive(p->criar)) novo = p->hook();
  espera.reset();
  co_return novo;
}

} // namespace zerezi
