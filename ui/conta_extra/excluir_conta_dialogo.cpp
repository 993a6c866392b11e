#include "ui/conta_extra/excluir_conta_dialogo.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/conta_extra/regras_da_conta_extra.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/janela/navegador.hpp"
#include "app/perfil/exclusao_local.hpp"
#include "base/fluxo.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"
#include "ui/menus/espera_do_fechamento.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

struct Exclusao {
  explicit Exclusao(ZiVidu c) : cliente(std::move(c)), conta(contexto.capturar()) {}
  // The awaiting task went away with the dialog still up.
  ~Exclusao() {
    if (!janela) return;
    g_signal_handlers_disconnect_by_data(janela, this);
    gtk_widget_destroy(std::exchange(janela, nullptr));
  }
  Exclusao(const Exclusao&) = delete;
  Exclusao& operator=(const Exclusao&) = delete;

  ZiVidu cliente;
  GtkWidget* janela = nullptr; // nullptr once closed
  GtkWidget* senha = nullptr;
  GtkWidget* entendi = nullptr;
  GtkWidget* erroW = nullptr;
  GtkWidget* ficar = nullptr;
  GtkWidget* excluir = nullptr;
  GtkWidget* rotuloExcluir = nullptr;
  GtkWidget* rodaExcluir = nullptr;
  bool ocupado = false;
  bool excluiu = false;
  std::optional<std::string> erro;

  ContextoDaContaApi contexto;
  InstantaneoDaConta conta;
  largura::EsperaDoFechamento fechou;
  std::function<void()> avisarFechou = fechou.aviso();
  base::EscopoDeTarefas escopo;

  bool entendeu() const { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(entendi)); }

  void mostrar() {
    if (!janela) return;
    gtk_widget_set_sensitive(senha, !ocupado);
    gtk_widget_set_sensitive(entendi, !ocupado);
    gtk_widget_set_sensitive(ficar, !ocupado);
    gtk_widget_set_sensitive(excluir, entendeu() && !ocupado);
    gtk_widget_set_visible(rotuloExcluir, !ocupado);
    gtk_widget_set_visible(rodaExcluir, ocupado);
    gtk_widget_set_visible(erroW, erro.has_value());
    gtk::definirTexto(erroW, erro.value_or(""));
  }

  void fechar(bool resultado) {
    excluiu = resultado;
    if (janela) gtk_widget_destroy(janela);
  }

  base::Tarefa<void> pedirExclusao() {
    if (ocupado || !entendeu()) co_return;
    ocupado = true;
    erro.reset();
    mostrar();
    try {
      // Never the account that came in after the dialog opened.
      contexto.conferir(conta);
      // As typed: a password may begin or end with spaces.
      auto pedido = cliente.excluirConta(gtk_entry_get_text(GTK_ENTRY(senha)));
      co_await std::move(pedido);
      if (!janela) co_return;
      contexto.conferir(conta);
      fechar(true);
      co_return;
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      if (!janela) co_return;
      erro = semPrimeiraExcecao(e.what());
    }
    ocupado = false;
    mostrar();
  }
};

GtkWidget* rotuloDoDialogo(const char* nome, const std::string& texto) {
  GtkWidget* r = conta_extra::rotulo(nome, texto);
  gtk_label_set_max_width_chars(GTK_LABEL(r), 52);
  return r;
}

void montar(Exclusao& x, GtkWindow* pai) {
  x.janela = gtk_dialog_new();
  gtk_widget_set_name(x.janela, "dialogo-excluir-conta");
  gtk_window_set_title(GTK_WINDOW(x.janela), t("Excluir minha conta?"));
  gtk_window_set_modal(GTK_WINDOW(x.janela), TRUE);
  if (pai) gtk_window_set_transient_for(GTK_WINDOW(x.janela), pai);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(x.janela), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(x.janela), 440, -1);

  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(x.janela));
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 420);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);

  GtkWidget* titulo = rotuloDoDialogo("excluir-titulo", t("Excluir minha conta?"));
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna),
                     rotuloDoDialogo("excluir-aviso",
                            t("Apaga para sempre a sua conta, as conversas guardadas no servidor, os arquivos que você "
                              "enviou e o saldo que ainda houver. Não dá para desfazer nem para recuperar depois.")),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), rotuloDoDialogo("excluir-rotulo-senha", t("Sua senha atual")), FALSE, FALSE, 0);
  x.senha = gtk_entry_new();
  gtk_widget_set_name(x.senha, "excluir-senha");
  gtk_entry_set_visibility(GTK_ENTRY(x.senha), FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(x.senha), GTK_INPUT_PURPOSE_PASSWORD);
  gtk_box_pack_start(GTK_BOX(coluna), x.senha, FALSE, FALSE, 0);
  GtkWidget* ajuda = rotuloDoDialogo("excluir-ajuda-senha", t("Deixe em branco se você entra pelo Google, pelo Facebook ou pela Apple."));
  gtk_label_set_lines(GTK_LABEL(ajuda), 2);
  gtk_label_set_ellipsize(GTK_LABEL(ajuda), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(ajuda), "dim-label");
  gtk_box_pack_start(GTK_BOX(coluna), ajuda, FALSE, FALSE, 0);
  x.entendi = gtk_check_button_new_with_label(t("Entendi que não dá para desfazer."));
  gtk_widget_set_name(x.entendi, "excluir-entendi");
  g_signal_connect(x.entendi, "toggled", G_CALLBACK(+[](GtkToggleButton*, gpointer d) {
                     static_cast<Exclusao*>(d)->mostrar();
                   }),
                   &x);
  gtk_box_pack_start(GTK_BOX(coluna), x.entendi, FALSE, FALSE, 0);
  x.erroW = rotuloDoDialogo("excluir-erro", "");
  gtk_style_context_add_class(gtk_widget_get_style_context(x.erroW), "error");
  gtk_box_pack_start(GTK_BOX(coluna), x.erroW, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(rolagem), coluna);
  gtk_box_pack_start(GTK_BOX(area), rolagem, TRUE, TRUE, 0);

  GtkWidget* acoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(acoes, GTK_ALIGN_END);
  gtk_container_set_border_width(GTK_CONTAINER(acoes), 12);
  gtk_box_pack_end(GTK_BOX(area), acoes, FALSE, FALSE, 0);
  x.ficar = gtk_button_new_with_label(t("Ficar"));
  gtk_widget_set_name(x.ficar, "excluir-ficar");
  gtk_style_context_add_class(gtk_widget_get_style_context(x.ficar), "flat");
  gtk::aoClicar(x.ficar, [p = &x] { p->fechar(false); });
  x.excluir = gtk_button_new();
  gtk_widget_set_name(x.excluir, "excluir-confirmar");
  gtk_style_context_add_class(gtk_widget_get_style_context(x.excluir), "destructive-action");
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  x.rotuloExcluir = gtk_label_new(t("Excluir minha conta"));
  x.rodaExcluir = gtk_spinner_new();
  gtk_widget_set_name(x.rodaExcluir, "excluir-trabalhando");
  gtk_spinner_start(GTK_SPINNER(x.rodaExcluir));
  gtk_box_pack_start(GTK_BOX(dentro), x.rotuloExcluir, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), x.rodaExcluir, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(x.excluir), dentro);
  atk_object_set_name(gtk_widget_get_accessible(x.excluir), t("Excluir minha conta"));
  gtk::aoClicar(x.excluir, [p = &x] { p->escopo.disparar(p->pedirExclusao(), "excluir a conta"); });
  gtk_box_pack_start(GTK_BOX(acoes), x.ficar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(acoes), x.excluir, FALSE, FALSE, 0);

  // Closed from the window manager it counts as staying, but not while the
  // request runs: its answer decides.
  g_signal_connect(x.janela, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer d) -> gboolean {
                     return static_cast<Exclusao*>(d)->ocupado;
                   }),
                   &x);
  g_signal_connect(x.janela, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* p = static_cast<Exclusao*>(d);
                     p->janela = nullptr;
                     p->avisarFechou();
                   }),
                   &x);
  gtk_widget_show_all(x.janela);
  for (GtkWidget* w : {x.erroW, x.rodaExcluir}) gtk_widget_set_no_show_all(w, TRUE);
  x.mostrar();
}

} // namespace

base::Tarefa<bool> ExcluirContaDialogo(GtkWindow* pai, ZiVidu cliente) {
  auto x = std::make_shared<Exclusao>(std::move(cliente));
  montar(*x, pai);
  co_await x->fechou;
  co_return x->excluiu;
}

base::Tarefa<void> excluirConta(AppState& estado, std::function<base::Tarefa<void>()> sair) {
  ContextoDaContaApi contexto;
  const InstantaneoDaConta conta = contexto.capturar();
  auto criar = sincronizacaoDaConta(estado).clienteDaConta();
  std::optional<ZiVidu> cliente = co_await std::move(criar);
  if (!contexto.atual(conta)) co_return;
  if (!cliente) {
    avisarNoTopo(AvisoNoTopo{.texto = t("Entre na sua conta primeiro.")});
    co_return;
  }
  Navegador* n = Navegador::raiz();
  auto dialogo = ExcluirContaDialogo(n ? n->janela() : nullptr, std::move(*cliente));
  const bool excluiu = co_await std::move(dialogo);
  // Signed out here only once the service confirmed, and only the account deleted.
  if (!excluiu || !contexto.atual(conta)) co_return;
  try {
    // The account is gone: its conversations must not stay behind here.
    auto saida = sair ? sair() : concluirExclusaoNesteAparelho(estado);
    co_await std::move(saida);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_warning("[conta] excluída no serviço, mas a limpeza local falhou: %s", e.what());
  }
  esconderAvisos();
  avisarNoTopo(AvisoNoTopo{.texto = t("Conta excluída. Não sobrou nada nosso.")});
  if (Navegador* raiz = Navegador::raiz()) raiz->voltarAoPrimeiro();
}

} // namespace zerezi
