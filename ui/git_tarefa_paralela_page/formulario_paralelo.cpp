#include "ui/git_tarefa_paralela_page/formulario_paralelo.hpp"

#include <algorithm>
#include <memory>

#include "base/texto.hpp"
#include "core/git_paralelo/git_paralelo.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::git_tarefa_paralela {
namespace {

struct EstadoDoFormularioParalelo {
  std::string dono;
  bool ocupado = false;
  EnvioDoFormulario enviar;
  GtkWidget* raiz = nullptr;
  GtkWidget* botao = nullptr;
  GtkWidget* popover = nullptr;
  std::vector<GtkWidget*> campos; // GtkEntry or GtkTextView
  std::vector<std::string> iniciais; // what each field was last given
  base::EscopoDeTarefas escopo;
};

std::string textoDoCampoParalelo(GtkWidget* campo) { return gtk::textoDoCampo(campo); }

base::Tarefa<void> enviarFormularioParalelo(EstadoDoFormularioParalelo& e, std::vector<std::string> valores) {
  e.ocupado = true;
  gtk_widget_set_sensitive(e.botao, FALSE);
  try {
    auto t = e.enviar(std::move(valores));
    co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& falha) {
    avisarNoTopo(e.raiz, AvisoNoTopo{.texto = mensagemGitParalelo(falha)});
  }
  e.ocupado = false;
  gtk_widget_set_sensitive(e.botao, TRUE);
}

void aoContinuarParalelo(GtkButton*, gpointer d) {
  auto& e = *static_cast<EstadoDoFormularioParalelo*>(d);
  if (e.ocupado) return;
  std::vector<std::string> valores;
  for (GtkWidget* c : e.campos) valores.push_back(base::aparar(textoDoCampoParalelo(c)));
  if (std::any_of(valores.begin(), valores.end(), [](const std::string& v) { return v.empty(); })) return;
  gtk_popover_popdown(GTK_POPOVER(e.popover));
  if (Store::instance().chaveDoDonoDasTarefas() != e.dono) {
    avisarNoTopo(e.raiz, AvisoNoTopo{.texto = t("A conta mudou. Abra a tarefa novamente.")});
    return;
  }
  e.escopo.disparar(enviarFormularioParalelo(e, std::move(valores)), "formulário da tarefa paralela");
}

void aoAbrirFormularioParalelo(GtkButton*, gpointer d) {
  auto& e = *static_cast<EstadoDoFormularioParalelo*>(d);
  if (gtk_widget_get_visible(e.popover)) {
    gtk_popover_popdown(GTK_POPOVER(e.popover));
    return;
  }
  // At most 350 wide, never wider than the window less 16.
  GtkWidget* topo = gtk_widget_get_toplevel(e.raiz);
  int largura = 350;
  if (GTK_IS_WINDOW(topo)) {
    int w = 0, h = 0;
    gtk_window_get_size(GTK_WINDOW(topo), &w, &h);
    if (w > 0) largura = std::min(largura, std::max(0, w - 16));
  }
  gtk_widget_set_size_request(gtk_bin_get_child(GTK_BIN(e.popover)), largura, -1);
  gtk_popover_popup(GTK_POPOVER(e.popover));
  if (!e.campos.empty()) gtk_widget_grab_focus(e.campos.front());
}

} // namespace

GtkWidget* FormularioParalelo(std::string rotulo, std::vector<std::string> campos, std::vector<std::string> iniciais,
                              bool secreto, EnvioDoFormulario enviar) {
  auto* e = new EstadoDoFormularioParalelo();
  e->dono = Store::instance().chaveDoDonoDasTarefas();
  e->enviar = std::move(enviar);
  e->raiz = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(e->raiz, "formulario-paralelo");
  g_object_set_data_full(G_OBJECT(e->raiz), "formulario-paralelo", e,
                         [](gpointer d) { delete static_cast<EstadoDoFormularioParalelo*>(d); });
  e->botao = gtk_button_new_with_label(t(rotulo.c_str()));
  gtk_button_set_image(GTK_BUTTON(e->botao), gtk_image_new_from_icon_name("list-add-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(e->botao), TRUE);
  gtk_widget_set_name(e->botao, "formulario-paralelo-botao");
  gtk_box_pack_start(GTK_BOX(e->raiz), e->botao, FALSE, FALSE, 0);

  e->popover = gtk_popover_new(e->botao);
  GtkWidget* painel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(painel), 10);
  for (std::size_t i = 0; i < campos.size(); ++i) {
    GtkWidget* rotuloDoCampo = gtk_label_new(t(campos[i].c_str()));
    gtk_label_set_xalign(GTK_LABEL(rotuloDoCampo), 0);
    gtk_box_pack_start(GTK_BOX(painel), rotuloDoCampo, FALSE, FALSE, 0);
    const std::string inicial = i < iniciais.size() ? iniciais[i] : std::string();
    e->iniciais.push_back(inicial);
    GtkWidget* campo = nullptr;
    if (secreto || i == 0) {
      campo = gtk_entry_new();
      gtk_entry_set_text(GTK_ENTRY(campo), inicial.c_str());
      if (secreto) {
        gtk_entry_set_visibility(GTK_ENTRY(campo), FALSE);
        gtk_entry_set_invisible_char(GTK_ENTRY(campo), 0x2022);
        gtk_entry_set_input_purpose(GTK_ENTRY(campo), GTK_INPUT_PURPOSE_PASSWORD);
        gtk_entry_set_input_hints(GTK_ENTRY(campo), GtkInputHints(GTK_INPUT_HINT_NO_SPELLCHECK | GTK_INPUT_HINT_NO_EMOJI));
      }
      g_signal_connect(campo, "activate", G_CALLBACK(+[](GtkEntry*, gpointer d) { aoContinuarParalelo(nullptr, d); }),
                       e);
      gtk_box_pack_start(GTK_BOX(painel), campo, FALSE, FALSE, 0);
    } else {
      campo = gtk_text_view_new();
      gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(campo), GTK_WRAP_WORD_CHAR);
      gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo)), inicial.c_str(), -1);
      GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
      gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
      // Up to four lines before it scrolls.
      gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 4 * 20);
      gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
      gtk_container_add(GTK_CONTAINER(rolagem), campo);
      gtk_box_pack_start(GTK_BOX(painel), rolagem, FALSE, FALSE, 0);
    }
    gtk_widget_set_name(campo, ("formulario-paralelo-campo-" + std::to_string(i)).c_str());
    // A screen reader names the field after the label above it.
    gtk_label_set_mnemonic_widget(GTK_LABEL(rotuloDoCampo), campo);
    atk_object_set_name(gtk_widget_get_accessible(campo), t(campos[i].c_str()));
    e->campos.push_back(campo);
  }
  GtkWidget* continuar = gtk_button_new_with_label(t("Continuar"));
  gtk_widget_set_name(continuar, "formulario-paralelo-continuar");
  g_signal_connect(continuar, "clicked", G_CALLBACK(aoContinuarParalelo), e);
  gtk_box_pack_start(GTK_BOX(painel), continuar, FALSE, FALSE, 0);
  gtk_widget_show_all(painel);
  gtk_container_add(GTK_CONTAINER(e->popover), painel);
  g_signal_connect(e->botao, "clicked", G_CALLBACK(aoAbrirFormularioParalelo), e);
  return e->raiz;
}

void sugerirNoFormularioParalelo(GtkWidget* formulario, std::size_t campo, const std::string& valor) {
  auto* e = formulario ? static_cast<EstadoDoFormularioParalelo*>(
                             g_object_get_data(G_OBJECT(formulario), "formulario-paralelo"))
                       : nullptr;
  if (!e || campo >= e->campos.size()) return;
  // What the person typed stays theirs.
  if (textoDoCampoParalelo(e->campos[campo]) != e->iniciais[campo]) return;
  e->iniciais[campo] = valor;
  GtkWidget* c = e->campos[campo];
  if (GTK_IS_ENTRY(c)) gtk_entry_set_text(GTK_ENTRY(c), valor.c_str());
  else gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(c)), valor.c_str(), -1);
}

} // namespace zerezi::git_tarefa_paralela
