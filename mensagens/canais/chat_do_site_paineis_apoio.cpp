#include "mensagens/canais/chat_do_site_paineis_apoio.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <utility>

#include "mensagens/canais/chat_do_site_campos.hpp"
#include "mensagens/canais/dialogo_do_canal.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::chat_do_site::paineis {

namespace chat_do_site_paineis_apoio_detalhe {

constexpr const char* kEscopo = "chat-site-painel-tarefas";
constexpr const char* kValores = "chat-site-valores";

void nomear(GtkWidget* w, const std::string& nome, const std::string& rotulo) {
  if (!nome.empty()) gtk_widget_set_name(w, nome.c_str());
  atk_object_set_name(gtk_widget_get_accessible(w), rotulo.c_str());
}

} // namespace chat_do_site_paineis_apoio_detalhe

Json& objetoEm(Json& pai, const std::string& chave) {
  if (!pai.is_object()) pai = Json::object();
  Json& v = pai[chave];
  if (!v.is_object()) v = Json::object();
  return v;
}

Json& listaEm(Json& pai, const std::string& chave) {
  if (!pai.is_object()) pai = Json::object();
  Json& v = pai[chave];
  if (!v.is_array()) v = Json::array();
  return v;
}

Json& bloco(EditorDoChatSite& e, const std::string& chave) { return objetoEm(e.avancado, chave); }

GtkWidget* texto(const std::string& traduzido, const char* nome) {
  GtkWidget* r = gtk_label_new(traduzido.c_str());
  if (nome) gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(r), 60);
  return r;
}

GtkWidget* ajuda(const std::string& traduzido) {
  GtkWidget* r = texto(traduzido);
  GtkStyleContext* s = gtk_widget_get_style_context(r);
  gtk_style_context_add_class(s, "dim-label");
  PangoAttrList* a = pango_attr_list_new();
  pango_attr_list_insert(a, pango_attr_scale_new(PANGO_SCALE_SMALL));
  gtk_label_set_attributes(GTK_LABEL(r), a);
  pango_attr_list_unref(a);
  return r;
}

GtkWidget* botaoDoPainel(const char* nome, const char* icone, const std::string& rotulo) {
  GtkWidget* b = gtk_button_new_with_label(rotulo.c_str());
  gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU));
  gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  gtk_widget_set_halign(b, GTK_ALIGN_START);
  chat_do_site_paineis_apoio_detalhe::nomear(b, nome, rotulo);
  return b;
}

GtkWidget* listaDeEscolha(const char* nome, const std::string& rotulo, const Escolhas& valoresERotulos,
                          const std::string& atual) {
  using namespace chat_do_site_paineis_apoio_detalhe;
  GtkWidget* lista = gtk_combo_box_text_new();
  chat_do_site_paineis_apoio_detalhe::nomear(lista, nome ? nome : "", rotulo);
  auto* valores = new std::vector<std::string>;
  int ativo = 0;
  for (const auto& [valor, texto] : valoresERotulos) {
    if (valor == atual) ativo = static_cast<int>(valores->size());
    // By position: an empty value would read as no choice.
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(lista), std::to_string(valores->size()).c_str(), texto.c_str());
    valores->push_back(valor);
  }
  g_object_set_data_full(G_OBJECT(lista), kValores, valores,
                         +[](gpointer p) { delete static_cast<std::vector<std::string>*>(p); });
  if (!valores->empty()) gtk_combo_box_set_active(GTK_COMBO_BOX(lista), ativo);
  return lista;
}

std::string valorEscolhido(GtkWidget* lista) {
  using namespace chat_do_site_paineis_apoio_detalhe;
  const auto* valores =
      static_cast<const std::vector<std::string>*>(g_object_get_data(G_OBJECT(lista), kValores));
  const int i = gtk_combo_box_get_active(GTK_COMBO_BOX(lista));
  if (!valores || i < 0 || static_cast<std::size_t>(i) >= valores->size()) return {};
  return (*valores)[static_cast<std::size_t>(i)];
}

GtkWidget* linhaDoItem(LinhaDoItem l) {
  using namespace chat_do_site_paineis_apoio_detalhe;
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(linha, l.nome.c_str());
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  if (l.icone) {
    GtkWidget* img = gtk_image_new_from_icon_name(l.icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
    gtk_widget_set_valign(img, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(corpo), img, FALSE, FALSE, 0);
  }
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = gtk_label_new(l.titulo.c_str());
  gtk_widget_set_name(titulo, "item-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  GtkWidget* sub = gtk_label_new(l.subtitulo.c_str());
  gtk_widget_set_name(sub, "item-subtitulo");
  gtk_label_set_xalign(GTK_LABEL(sub), 0);
  gtk_label_set_ellipsize(GTK_LABEL(sub), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(sub), "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), textos, TRUE, TRUE, 0);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  if (l.aoAbrir) {
    GtkWidget* b = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    gtk_container_add(GTK_CONTAINER(b), corpo);
    nomear(b, l.nome + "-abrir", l.titulo);
    if (!l.subtitulo.empty()) atk_object_set_description(gtk_widget_get_accessible(b), l.subtitulo.c_str());
    gtk::aoClicar(b, std::move(l.aoAbrir));
    gtk_box_pack_start(GTK_BOX(coluna), b, FALSE, FALSE, 0);
  } else {
    gtk_box_pack_start(GTK_BOX(coluna), corpo, FALSE, FALSE, 0);
  }
  if (l.extra) gtk_box_pack_start(GTK_BOX(coluna), l.extra, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), coluna, TRUE, TRUE, 0);
  const std::string nomeDoRemover = l.nome + "-remover";
  GtkWidget* remover = gtk::botaoDeIcone("window-close-symbolic", nomeDoRemover.c_str(), t("Remover"));
  gtk_widget_set_valign(remover, GTK_ALIGN_CENTER);
  gtk::aoClicar(remover, std::move(l.aoRemover));
  gtk_box_pack_end(GTK_BOX(linha), remover, FALSE, FALSE, 0);
  return linha;
}

GtkWidget* caixaQueSegue(EditorDoChatSite& e, std::function<std::string()> assinatura,
                         std::function<void(GtkWidget*)> construir) {
  struct Estado {
    std::function<std::string()> assinatura;
    std::function<void(GtkWidget*)> construir;
    std::string ultima;
  };
  auto s = std::make_shared<Estado>(Estado{std::move(assinatura), std::move(construir), {}});
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  s->ultima = s->assinatura();
  s->construir(caixa);
  e.aoAtualizar(caixa, [caixa, s] {
    std::string agora = s->assinatura();
    if (agora == s->ultima) return;
    s->ultima = std::move(agora);
    gtk::esvaziar(caixa);
    s->construir(caixa);
    gtk_widget_show_all(caixa);
  });
  return caixa;
}

void noPainel(GtkWidget* caixa, base::Tarefa<void> tarefa, std::string oque) {
  using namespace chat_do_site_paineis_apoio_detalhe;
  auto* escopo = static_cast<base::EscopoDeTarefas*>(g_object_get_data(G_OBJECT(caixa), kEscopo));
  if (!escopo) {
    escopo = new base::EscopoDeTarefas;
    g_object_set_data_full(G_OBJECT(caixa), kEscopo, escopo,
                           +[](gpointer p) { delete static_cast<base::EscopoDeTarefas*>(p); });
  }
  escopo->disparar(std::move(tarefa), std::move(oque));
}

base::Tarefa<bool> confirmarDialogo(GtkWidget* dialogo, std::function<bool()> valido) {
  // Connected before the wait's own handler, so a refusal stops the answer
  // from reaching it and the dialog stays open with its input.
  g_signal_connect_data(dialogo, "response", G_CALLBACK(+[](GtkDialog* d, int resposta, gpointer p) {
                          if (resposta != GTK_RESPONSE_ACCEPT) return;
                          if (!(*static_cast<std::function<bool()>*>(p))())
                            g_signal_stop_emission_by_name(d, "response");
                        }),
                        new std::function<bool()>(std::move(valido)),
                        +[](gpointer p, GClosure*) { delete static_cast<std::function<bool()>*>(p); },
                        static_cast<GConnectFlags>(0));
  dialogos::AguardaResposta espera(dialogo, std::nullopt);
  const int r = co_await espera;
  co_return r == GTK_RESPONSE_ACCEPT;
}

GtkWidget* dialogoDoChatSite(EditorDoChatSite& e, const char* nome, const std::string& titulo,
                             const std::string& confirmar, const char* nomeDoConfirmar) {
  GtkWidget* d = canais::novoDialogoDoCanal(e.raiz, nome, titulo, 440);
  canais::botaoDoDialogo(d, t("Cancelar"), GTK_RESPONSE_CANCEL, "dialogo-botao-cancelar");
  canais::botaoDoDialogo(d, confirmar, GTK_RESPONSE_ACCEPT, nomeDoConfirmar, true);
  return d;
}

} // namespace zerezi::chat_do_site::paineis
