#include <gtk/gtk.h>

#include <exception>
#include <optional>
#include <string>

#include "agentes_encontrados/adocao.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/texto.hpp"
#include "core/governanca/equipes/perfis_agente.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/agentes_encontrados/agentes_encontrados.hpp"
#include "ui/agentes_encontrados/revisao_do_agente.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {
namespace {

constexpr int kRespostaUsar = 1;

constexpr const char* kTextoDaReferencia =
    "Referência encontrada. Configure a conexão em Personalizar para usá-la; nenhum processo será iniciado pela "
    "descoberta.";
constexpr const char* kTextoDoUso =
    "Confira as regras antes de continuar. Usar salva um perfil neste aparelho e inclui estas regras e a localização "
    "na nova conversa sincronizada. Ao enviar uma mensagem, o modelo escolhido recebe o contexto. As permissões do "
    "Zerezi continuam valendo.";

GtkWidget* rotuloDaRevisao(const char* nome, const std::string& texto, bool selecionavel) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_yalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 80);
  gtk_label_set_selectable(GTK_LABEL(l), selecionavel);
  return l;
}

base::Tarefa<void> usarPerfilSalvo(GtkWidget* origem, PerfilAgente perfil) {
  gtk::WidgetVivo vivo(origem);
  auto revisao = revisarAgenteEncontrado(origem, perfil.nome, perfil.systemPrompt, false);
  const bool usar = co_await std::move(revisao);
  if (!usar || !vivo.widget()) co_return;
  bool falhou = false;
  try {
    auto uso = agentes_encontrados::usarPerfilEncontrado(perfil);
    co_await std::move(uso);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    falhou = true;
  }
  if (!vivo.widget()) co_return;
  if (falhou) {
    avisarNoTopo(vivo.widget(), AvisoNoTopo{.texto = agentes_ui::avisoDeFalhaDaAdocao()});
    co_return;
  }
  agentes_ui::voltarAConversa();
}

} // namespace

namespace agentes_ui {

std::string avisoDeFalhaDaAdocao() {
  return std::string(t("O destino não está disponível.")) + " " +
         t("Confira a conexão e as permissões e tente de novo.");
}

void voltarAConversa() {
  if (Navegador* n = Navegador::raiz()) n->voltarAoPrimeiro();
  TelasNoLayout::fechar();
}

} // namespace agentes_ui

std::string contaDosPerfis(AppState& estado) {
  const auto& conta = sincronizacaoDaConta(estado).conta;
  const std::string c = conta && !base::aparar(conta->email).empty() ? conta->email : nucleo(estado).store.contaLocal();
  return base::minusculas(base::aparar(c));
}

base::Tarefa<bool> revisarAgenteEncontrado(GtkWidget* origem, std::string nome, std::string regras, bool referencia) {
  GtkWidget* d = dialogos::novoDialogoComTitulo(nome.c_str());
  if (!d) co_return false;
  // Over the window that asked, which may be a modal one of its own.
  GtkWidget* dona = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  if (dona && GTK_IS_WINDOW(dona) && gtk_widget_is_toplevel(dona))
    gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(dona));
  gtk_widget_set_name(d, "perfil-encontrado");
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_box_set_spacing(GTK_BOX(area), 12);
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  GtkWidget* conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_box_pack_start(
      GTK_BOX(conteudo),
      rotuloDaRevisao("perfil-encontrado-explicacao", t(referencia ? kTextoDaReferencia : kTextoDoUso), false), FALSE,
      FALSE, 0);
  const bool semRegras = base::aparar(regras).empty();
  GtkWidget* texto = rotuloDaRevisao(
      "perfil-encontrado-regras", semRegras ? std::string(t("Sem regras de texto nesta fonte.")) : regras, !semRegras);
  if (!semRegras) gtk_style_context_add_class(gtk_widget_get_style_context(texto), "monospace");
  atk_object_set_name(gtk_widget_get_accessible(texto), t("Regras"));
  gtk_box_pack_start(GTK_BOX(conteudo), texto, FALSE, FALSE, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "perfil-encontrado-rolagem");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 480);
  gtk_widget_set_size_request(rolagem, 650, -1);
  gtk_container_add(GTK_CONTAINER(rolagem), conteudo);
  gtk_box_pack_start(GTK_BOX(area), rolagem, TRUE, TRUE, 0);
  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "dialogo-botao-cancelar");
  if (!referencia) {
    GtkWidget* usar = gtk_dialog_add_button(GTK_DIALOG(d), t("Usar este agente"), kRespostaUsar);
    gtk_widget_set_name(usar, "dialogo-botao-usar");
    gtk_style_context_add_class(gtk_widget_get_style_context(usar), "suggested-action");
  }
  gtk_widget_show_all(d);
  // The rules are read first; nothing is selected for the person.
  gtk_widget_grab_focus(cancelar);
  dialogos::AguardaResposta espera(d, std::nullopt);
  const int resposta = co_await espera;
  co_return resposta == kRespostaUsar;
}

void abrirPerfilEncontrado(GtkWidget* origem, AppState&, const PerfilAgente& perfil) {
  base::disparar(usarPerfilSalvo(origem, perfil), "usar o agente encontrado");
}

} // namespace zerezi
