#include "ui/provedores/linha_atualizar_provedores.hpp"

#include <gtk/gtk.h>

#include "core/oficial/conta/atualizador_de_provedores.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace {

struct LinhaDoAtualizador {
  GtkWidget* caixa = nullptr;
  base::Ouvivel::Id ouvinte = 0;
};

GtkWidget* rotuloDoAtualizador(const std::string& texto, const char* nome = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  if (nome) gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  return l;
}

ConfirmarComando confirmacaoNaTela() {
  return [](std::string comando) -> base::Tarefa<bool> {
    auto pergunta = confirmarComandoDoProvedor(std::move(comando));
    co_return co_await std::move(pergunta);
  };
}

// One tool: its version, the badge, and after a failure the error and the
// command to run by hand.
GtkWidget* blocoDeVersao(const std::string& id) {
  auto& a = AtualizadorDeProvedores::instance();
  const EstadoAtualizacaoProvedor e = a.estadoDe(id);
  GtkWidget* bloco = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* versao = rotuloDoAtualizador(nomeDoClienteOficial(id) + " " + e.instalada);
  gtk_widget_set_name(versao, ("provedor-versao-" + id).c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(versao), "dim-label");
  gtk_box_pack_start(GTK_BOX(linha), versao, FALSE, FALSE, 0);
  if (e.disponivel && !e.atualizando) {
    GtkWidget* selo = rotuloDoAtualizador(std::string(t("Atualização disponível")) + " · " + e.ultima);
    gtk_widget_set_name(selo, ("provedor-selo-atualizacao-" + id).c_str());
    estiloLocal(selo, "color: #D97706;");
    gtk_box_pack_start(GTK_BOX(linha), selo, FALSE, FALSE, 0);
  } else if (!e.ultima.empty() && !e.atualizando && !e.instalada.empty()) {
    GtkWidget* ok = rotuloDoAtualizador(std::string("· ") + t("atualizado"));
    estiloLocal(ok, "color: #16A34A;");
    gtk_box_pack_start(GTK_BOX(linha), ok, FALSE, FALSE, 0);
  }
  if (e.atualizando) {
    GtkWidget* giro = gtk_spinner_new();
    gtk_spinner_start(GTK_SPINNER(giro));
    gtk_box_pack_end(GTK_BOX(linha), giro, FALSE, FALSE, 0);
  } else if (e.disponivel) {
    GtkWidget* botao = gtk_button_new_with_label(t("Atualizar provedor"));
    gtk_widget_set_name(botao, ("provedor-atualizar-cli-" + id).c_str());
    g_object_set_data_full(G_OBJECT(botao), "zerezi-runtime", g_strdup(id.c_str()), g_free);
    g_signal_connect(botao, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer) {
                       const std::string id = static_cast<const char*>(g_object_get_data(G_OBJECT(b), "zerezi-runtime"));
                       base::disparar(AtualizadorDeProvedores::instance().atualizar(id, confirmacaoNaTela()),
                                      "atualizar o cliente oficial");
                     }),
                     nullptr);
    gtk_box_pack_end(GTK_BOX(linha), botao, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(bloco), linha, FALSE, FALSE, 0);
  if (e.atualizando && !e.linha.empty()) {
    GtkWidget* saida = rotuloDoAtualizador(e.linha);
    gtk_label_set_line_wrap(GTK_LABEL(saida), FALSE);
    gtk_label_set_ellipsize(GTK_LABEL(saida), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(bloco), saida, FALSE, FALSE, 0);
  }
  if (!e.atualizando && !e.erro.empty()) {
    GtkWidget* erro = rotuloDoAtualizador(t(e.erro), ("provedor-erro-atualizacao-" + id).c_str());
    gtk_label_set_lines(GTK_LABEL(erro), 4);
    gtk_label_set_ellipsize(GTK_LABEL(erro), PANGO_ELLIPSIZE_END);
    estiloLocal(erro, "color: @error_color;");
    gtk_box_pack_start(GTK_BOX(bloco), erro, FALSE, FALSE, 0);
  }
  if (!e.atualizando && !e.passoManual.empty()) {
    gtk_box_pack_start(GTK_BOX(bloco), rotuloDoAtualizador(t("No terminal, rode:")), FALSE, FALSE, 0);
    GtkWidget* passo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* comando = rotuloDoAtualizador(e.passoManual, ("provedor-passo-manual-" + id).c_str());
    gtk_label_set_selectable(GTK_LABEL(comando), TRUE);
    estiloLocal(comando, "font-family: monospace;");
    gtk_box_pack_start(GTK_BOX(passo), comando, TRUE, TRUE, 0);
    GtkWidget* copiar = gtk_button_new_from_icon_name("edit-copy-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_tooltip_text(copiar, t("Copiar"));
    g_object_set_data_full(G_OBJECT(copiar), "zerezi-comando", g_strdup(e.passoManual.c_str()), g_free);
    g_signal_connect(copiar, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer) {
                       gtk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(b), GDK_SELECTION_CLIPBOARD),
                                              static_cast<const char*>(g_object_get_data(G_OBJECT(b), "zerezi-comando")),
                                              -1);
                     }),
                     nullptr);
    gtk_box_pack_start(GTK_BOX(passo), copiar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(bloco), passo, FALSE, FALSE, 0);
  }
  return bloco;
}

void montarLinhaDoAtualizador(GtkWidget* caixa) {
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(caixa));
  for (GList* l = filhos; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(filhos);
  auto& a = AtualizadorDeProvedores::instance();
  const auto ids = a.runtimesEmUso();
  gtk_widget_set_visible(caixa, !ids.empty());
  if (ids.empty()) return;
  int disponiveis = 0;
  bool atualizando = false;
  for (const auto& id : ids) {
    const auto e = a.estadoDe(id);
    disponiveis += e.disponivel ? 1 : 0;
    atualizando = atualizando || e.atualizando;
  }
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* icone = gtk_image_new_from_icon_name("software-update-available-symbolic", GTK_ICON_SIZE_BUTTON);
  if (disponiveis > 0) estiloLocal(icone, "color: #D97706;");
  else gtk_style_context_add_class(gtk_widget_get_style_context(icone), "dim-label");
  gtk_box_pack_start(GTK_BOX(topo), icone, FALSE, FALSE, 0);
  const std::string titulo = disponiveis > 0
                                 ? std::string(t("Atualizações disponíveis")) + ": " + std::to_string(disponiveis)
                                 : std::string(t("Provedores da sua conta em dia"));
  gtk_box_pack_start(GTK_BOX(topo), rotuloDoAtualizador(titulo, "provedores-atualizar-titulo"), TRUE, TRUE, 0);
  if (a.conferindo() || atualizando) {
    GtkWidget* giro = gtk_spinner_new();
    gtk_spinner_start(GTK_SPINNER(giro));
    gtk_box_pack_end(GTK_BOX(topo), giro, FALSE, FALSE, 0);
  } else {
    GtkWidget* botao = gtk_button_new_with_label(t(disponiveis > 0 ? "Atualizar todos" : "Conferir"));
    gtk_widget_set_name(botao, "provedores-botao-atualizar-todos");
    g_signal_connect(botao, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                       auto& a = AtualizadorDeProvedores::instance();
                       if (GPOINTER_TO_INT(d) > 0) {
                         base::disparar(a.atualizarTodos(confirmacaoNaTela()), "atualizar os clientes oficiais");
                       } else {
                         base::disparar(a.conferirTodos(), "conferir os clientes oficiais");
                       }
                     }),
                     GINT_TO_POINTER(disponiveis));
    gtk_box_pack_end(GTK_BOX(topo), botao, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(caixa), topo, FALSE, FALSE, 0);
  for (const auto& id : ids) gtk_box_pack_start(GTK_BOX(caixa), blocoDeVersao(id), FALSE, FALSE, 0);
  GtkWidget* chave = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(textos), rotuloDoAtualizador(t("Atualizar automaticamente")), FALSE, FALSE, 0);
  GtkWidget* sub = rotuloDoAtualizador(t("Ao abrir o app e uma vez por dia, só pelo npm e só para os clientes "
                                         "instalados com ele, sem interromper conversas."));
  gtk_style_context_add_class(gtk_widget_get_style_context(sub), "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(chave), textos, TRUE, TRUE, 0);
  GtkWidget* interruptor = gtk_switch_new();
  gtk_widget_set_name(interruptor, "provedores-atualizar-auto");
  gtk_widget_set_valign(interruptor, GTK_ALIGN_CENTER);
  gtk_switch_set_active(GTK_SWITCH(interruptor), a.automatico());
  g_signal_connect(interruptor, "state-set", G_CALLBACK(+[](GtkSwitch*, gboolean ligado, gpointer) -> gboolean {
                     auto& a = AtualizadorDeProvedores::instance();
                     // The rebuild it causes destroys this switch: leave the call first.
                     if (a.automatico() != static_cast<bool>(ligado)) {
                       g_idle_add(
                           +[](gpointer v) -> gboolean {
                             base::disparar(AtualizadorDeProvedores::instance().definirAutomatico(GPOINTER_TO_INT(v)),
                                            "atualizar automaticamente");
                             return G_SOURCE_REMOVE;
                           },
                           GINT_TO_POINTER(ligado));
                     }
                     return FALSE;
                   }),
                   nullptr);
  gtk_box_pack_end(GTK_BOX(chave), interruptor, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), chave, FALSE, FALSE, 0);
  gtk_widget_show_all(caixa);
}

} // namespace

GtkWidget* linhaAtualizarProvedores() {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(caixa, "provedores-atualizar-todos");
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 8);
  gtk_widget_set_no_show_all(caixa, TRUE);
  auto* estado = new LinhaDoAtualizador{caixa, 0};
  estado->ouvinte = AtualizadorDeProvedores::instance().adicionarOuvinte([estado] {
    montarLinhaDoAtualizador(estado->caixa);
  });
  g_signal_connect_data(caixa, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                          auto* estado = static_cast<LinhaDoAtualizador*>(p);
                          AtualizadorDeProvedores::instance().removerOuvinte(estado->ouvinte);
                          estado->ouvinte = 0;
                        }),
                        estado, +[](gpointer p, GClosure*) { delete static_cast<LinhaDoAtualizador*>(p); },
                        static_cast<GConnectFlags>(0));
  montarLinhaDoAtualizador(caixa);
  return caixa;
}

base::Tarefa<bool> confirmarComandoDoProvedor(std::string comando) {
  largura::ConstrutorDeEscolha<bool> construtor = [comando](std::function<void(bool)> escolher,
                                                            std::function<void()>) -> GtkWidget* {
    GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
    gtk_widget_set_name(corpo, "confirmar-comando-do-provedor");
    gtk_container_set_border_width(GTK_CONTAINER(corpo), 18);
    gtk_box_pack_start(GTK_BOX(corpo),
                       rotuloDoAtualizador(t("O Zerezi vai rodar este comando neste computador, só depois da sua "
                                             "confirmação:")),
                       FALSE, FALSE, 0);
    GtkWidget* linha = rotuloDoAtualizador(comando, "confirmar-comando-texto");
    gtk_label_set_selectable(GTK_LABEL(linha), TRUE);
    estiloLocal(linha, "font-family: monospace;");
    gtk_box_pack_start(GTK_BOX(corpo), linha, FALSE, FALSE, 0);
    GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_halign(botoes, GTK_ALIGN_END);
    GtkWidget* nao = gtk_button_new_with_label(t("Cancelar"));
    gtk_widget_set_name(nao, "confirmar-comando-nao");
    GtkWidget* sim = gtk_button_new_with_label(t("Rodar comando"));
    gtk_widget_set_name(sim, "confirmar-comando-sim");
    gtk_style_context_add_class(gtk_widget_get_style_context(sim), "suggested-action");
    auto* escolha = new std::function<void(bool)>(std::move(escolher));
    g_object_set_data_full(G_OBJECT(corpo), "zerezi-escolha", escolha,
                           +[](gpointer p) { delete static_cast<std::function<void(bool)>*>(p); });
    g_signal_connect(nao, "clicked", G_CALLBACK(+[](GtkButton*, gpointer p) {
                       (*static_cast<std::function<void(bool)>*>(p))(false);
                     }),
                     escolha);
    g_signal_connect(sim, "clicked", G_CALLBACK(+[](GtkButton*, gpointer p) {
                       (*static_cast<std::function<void(bool)>*>(p))(true);
                     }),
                     escolha);
    gtk_box_pack_start(GTK_BOX(botoes), nao, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(botoes), sim, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(corpo), botoes, FALSE, FALSE, 0);
    gtk_widget_show_all(corpo);
    return corpo;
  };
  largura::OpcoesDoPainel opcoes;
  opcoes.largura = 480;
  opcoes.altura = 240;
  opcoes.nome = "confirmar-comando";
  auto escolha = largura::escolherNoPainel<bool>(std::move(construtor), opcoes);
  const auto r = co_await std::move(escolha);
  co_return r.value_or(false);
}

} // namespace zerezi
