#include "ui/mcp_relatorios/tela_da_conta_mcp.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace relatorios_mcp {

GtkWidget* rotulo(const char* nome, const std::string& texto, const char* classe) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  if (nome) gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  if (classe) gtk_style_context_add_class(gtk_widget_get_style_context(r), classe);
  return r;
}

GtkWidget* botao(const std::string& nome, const std::string& texto, bool ativo, std::function<void()> f) {
  GtkWidget* b = gtk_button_new_with_label(texto.c_str());
  gtk_widget_set_name(b, nome.c_str());
  gtk_widget_set_sensitive(b, ativo);
  gtk::aoClicar(b, std::move(f));
  return b;
}

} // namespace relatorios_mcp

base::Tarefa<void> TelaDaContaMcp::fazer(base::Tarefa<void> acao) {
  if (salvando) co_return;
  const InstantaneoDaConta conta = guarda.capturar();
  salvando = true;
  erro.reset();
  mostrar();
  try {
    co_await std::move(acao);
    guarda.conferir(conta);
    if (raiz) {
      auto recarga = carregar();
      co_await std::move(recarga);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[mcp] mudança falhou: %s", e.what());
    if (raiz && guarda.atual(conta)) erro = t("Não foi possível salvar. Tente novamente.");
  }
  if (!raiz) co_return;
  salvando = false;
  mostrar();
}

void TelaDaContaMcp::terminar() {
  raiz = nullptr;
  ++geracao;
}

void TelaDaContaMcp::construirTopo(GtkWidget* caixa, const std::string& prefixo,
                                   std::function<void()> recarregar) const {
  if (carregando || salvando) {
    GtkWidget* barra = gtk_progress_bar_new();
    gtk_widget_set_name(barra, (prefixo + "-progresso").c_str());
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(barra));
    gtk_box_pack_start(GTK_BOX(caixa), barra, FALSE, FALSE, 0);
  }
  if (!erro) return;
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(linha), relatorios_mcp::rotulo((prefixo + "-erro").c_str(), *erro), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(linha),
                     relatorios_mcp::botao(prefixo + "-recarregar", t("Tentar novamente"), !salvando,
                                           std::move(recarregar)),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
}

} // namespace zerezi
