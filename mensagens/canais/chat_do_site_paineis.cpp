#include "mensagens/canais/chat_do_site_paineis.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "mensagens/canais/chat_do_site_campos.hpp"
#include "mensagens/canais/chat_do_site_paineis_apoio.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::chat_do_site {

namespace chat_do_site_paineis_detalhe {

using paineis::Json;
namespace campo = base::campo;

// One of the three fields the form always knows; the name has no ask flag.
struct CampoPadrao {
  const char* chave;
  const char* icone;
  const char* obrigatorio;
  const char* tituloObrigatorio;
  const char* nomePadrao;
  const char* pedir = nullptr;
  const char* tituloPedir = nullptr;
};

Json& prechat(EditorDoChatSite& e) { return paineis::bloco(e, "prechat"); }

bool marcado(const Json& o, const std::string& chave) { return campo::booleano(o, chave, false); }

bool identificadorValido(const std::string& id) {
  if (id.empty() || id.size() > 40) return false;
  return std::all_of(id.begin(), id.end(),
                     [](char c) { return g_ascii_isalnum(c) || c == '_' || c == '-'; });
}

// The field's card (`_campoPadrao`): outlined in the accent colour while the
// visitor is asked for it.
GtkWidget* cartaoDoCampo(EditorDoChatSite& e, const CampoPadrao& c) {
  // Labels are written under `rotulos`, which older records lack.
  paineis::objetoEm(prechat(e), "rotulos");
  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(cartao, (std::string("chat-site-prechat-") + c.chave).c_str());
  GtkWidget* icone = gtk_image_new_from_icon_name(c.icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
  GtkWidget* primeira = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_box_pack_start(GTK_BOX(primeira), icone, FALSE, FALSE, 0);
  const std::string chave = c.chave;
  const std::string obrigatorio = c.obrigatorio;
  const std::optional<std::string> pedir = c.pedir ? std::optional<std::string>(c.pedir) : std::nullopt;
  if (!pedir) {
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_box_pack_start(GTK_BOX(textos), paineis::texto(t(c.nomePadrao)), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(textos), paineis::ajuda(t("Sempre aparece quando o formulário está ligado.")), FALSE,
                       FALSE, 0);
    gtk_box_pack_start(GTK_BOX(primeira), textos, TRUE, TRUE, 0);
  } else {
    const std::string titulo = t(c.tituloPedir);
    gtk_box_pack_start(GTK_BOX(primeira), paineis::texto(titulo), TRUE, TRUE, 0);
    GtkWidget* sw = gtk_switch_new();
    gtk_widget_set_name(sw, ("chat-site-prechat-pedir-" + chave).c_str());
    atk_object_set_name(gtk_widget_get_accessible(sw), titulo.c_str());
    gtk_widget_set_valign(sw, GTK_ALIGN_CENTER);
    gtk_switch_set_active(GTK_SWITCH(sw), marcado(prechat(e), *pedir));
    gtk_box_pack_end(GTK_BOX(primeira), sw, FALSE, FALSE, 0);
    // Not the plain bound switch: turning the question off drops its
    // required flag too, so a hidden field is never demanded.
    struct Dados {
      EditorDoChatSite* e;
      std::string pedir, obrigatorio;
      bool pintando = false;
    };
    auto* d = new Dados{&e, *pedir, obrigatorio};
    g_object_set_data_full(G_OBJECT(sw), "chat-site-pedir", d, +[](gpointer p) { delete static_cast<Dados*>(p); });
    g_signal_connect(sw, "notify::active", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer p) {
                       auto* d = static_cast<Dados*>(p);
                       if (d->pintando) return;
                       const bool ligado = gtk_switch_get_active(GTK_SWITCH(o));
                       Json& pc = prechat(*d->e);
                       pc[d->pedir] = ligado;
                       if (!ligado) pc[d->obrigatorio] = false;
                       d->e->atualizar();
                     }),
                     d);
    e.aoAtualizar(sw, [sw, d] {
      const gboolean agora = marcado(prechat(*d->e), d->pedir);
      if (gtk_switch_get_active(GTK_SWITCH(sw)) == agora) return;
      d->pintando = true;
      gtk_switch_set_active(GTK_SWITCH(sw), agora);
      d->pintando = false;
    });
  }
  gtk_box_pack_start(GTK_BOX(cartao), primeira, FALSE, FALSE, 0);

  GtkWidget* detalhes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(detalhes),
                     interruptor(e, c.tituloObrigatorio, Json::json_pointer("/prechat/" + obrigatorio),
                                 "chat-site-prechat-" + obrigatorio),
                     FALSE, FALSE, 0);
  GtkWidget* rotulo = gtk_entry_new();
  const std::string nomeDoRotulo = t("Nome do campo no site");
  gtk_widget_set_name(rotulo, ("chat-site-rotulo-" + chave).c_str());
  atk_object_set_name(gtk_widget_get_accessible(rotulo), nomeDoRotulo.c_str());
  gtk_entry_set_max_length(GTK_ENTRY(rotulo), 40);
  gtk_entry_set_placeholder_text(GTK_ENTRY(rotulo), t(c.nomePadrao));
  gtk_entry_set_text(GTK_ENTRY(rotulo), campo::texto(prechat(e)["rotulos"], chave).c_str());
  g_object_set_data_full(G_OBJECT(rotulo), "chat-site-chave", g_strdup(c.chave), g_free);
  g_signal_connect(rotulo, "changed", G_CALLBACK(+[](GtkEditable* w, gpointer p) {
                     auto* e = static_cast<EditorDoChatSite*>(p);
                     const char* k = static_cast<const char*>(g_object_get_data(G_OBJECT(w), "chat-site-chave"));
                     paineis::objetoEm(prechat(*e), "rotulos")[k] = base::aparar(gtk_entry_get_text(GTK_ENTRY(w)));
                     e->atualizar();
                   }),
                   &e);
  GtkWidget* rotuloDoRotulo = paineis::ajuda(nomeDoRotulo);
  gtk_box_pack_start(GTK_BOX(detalhes), rotuloDoRotulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(detalhes), rotulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(detalhes), paineis::ajuda(t("Vazio = o nome padrão no idioma do visitante.")), FALSE,
                     FALSE, 0);
  gtk_widget_show_all(detalhes);
  gtk_widget_set_no_show_all(detalhes, TRUE);
  gtk_box_pack_start(GTK_BOX(cartao), detalhes, FALSE, FALSE, 0);

  auto pintar = [&e, cartao, icone, detalhes, pedir] {
    const bool mostrado = !pedir || marcado(prechat(e), *pedir);
    gtk_widget_set_visible(detalhes, mostrado);
    const std::string cor = mostrado ? kCorPrimaria : "alpha(@theme_fg_color, 0.25)";
    estiloLocal(cartao, "border: 1px solid " + cor + "; border-radius: 10px; padding: 10px;");
    estiloLocal(icone, "color: " + cor + ";");
  };
  pintar();
  e.aoAtualizar(cartao, pintar);
  return cartao;
}

std::string rotuloDoTipo(const std::string& tipo) { return t(tipo == "select" ? "Lista de opções" : "Texto"); }

// The rows of the custom fields, made again at every refresh.
void linhasDosCampos(EditorDoChatSite& e, GtkWidget* caixa) {
  const Json campos = paineis::listaEm(prechat(e), "campos");
  for (std::size_t i = 0; i < campos.size(); ++i) {
    const Json& c = campos[i];
    if (!c.is_object()) continue;
    const std::string id = campo::formaDeTexto(c, "id");
    const std::string tipo = campo::texto(c, "tipo");
    const std::string nome = "chat-site-campo-" + std::to_string(i);
    GtkWidget* chip = gtk_toggle_button_new_with_label(t("Obrigatório"));
    gtk_widget_set_name(chip, (nome + "-obrigatorio").c_str());
    gtk_widget_set_halign(chip, GTK_ALIGN_START);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(chip), marcado(c, "obrigatorio"));
    g_object_set_data(G_OBJECT(chip), "chat-site-indice", GSIZE_TO_POINTER(i));
    g_signal_connect(chip, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer p) {
                       auto* e = static_cast<EditorDoChatSite*>(p);
                       const auto i = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(b), "chat-site-indice"));
                       Json& lista = paineis::listaEm(prechat(*e), "campos");
                       if (i >= lista.size() || !lista[i].is_object()) return;
                       lista[i]["obrigatorio"] = static_cast<bool>(gtk_toggle_button_get_active(b));
                       e->atualizar();
                     }),
                     &e);
    gtk_box_pack_start(GTK_BOX(caixa),
                       paineis::linhaDoItem({.nome = nome,
                                             .icone = tipo == "select" ? "view-list-symbolic"
                                                                       : "format-justify-left-symbolic",
                                             .titulo = campo::formaDeTexto(c, "rotulo"),
                                             .subtitulo = id + " · " + rotuloDoTipo(tipo),
                                             .extra = chip,
                                             .aoRemover =
                                                 [&e, i] {
                                                   Json& lista = paineis::listaEm(prechat(e), "campos");
                                                   if (i < lista.size()) lista.erase(i);
                                                   e.atualizar();
                                                 }}),
                       FALSE, FALSE, 0);
  }
}

// `_campoPersonalizado`: the dialog, then the field replaces any of its id.
base::Tarefa<void> campoPersonalizado(EditorDoChatSite& e) {
  GtkWidget* d = paineis::dialogoDoChatSite(e, "chat-site-campo-personalizado", t("Campo personalizado"),
                                            t("Adicionar"), "chat-site-campo-adicionar");
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  auto entrada = [area](const char* nome, const std::string& rotulo) {
    gtk_box_pack_start(GTK_BOX(area), paineis::ajuda(rotulo), FALSE, FALSE, 0);
    GtkWidget* w = gtk_entry_new();
    gtk_widget_set_name(w, nome);
    atk_object_set_name(gtk_widget_get_accessible(w), rotulo.c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(w), TRUE);
    gtk_box_pack_start(GTK_BOX(area), w, FALSE, FALSE, 0);
    return w;
  };
  GtkWidget* id = entrada("chat-site-campo-id", t("Identificador do campo"));
  gtk_box_pack_start(GTK_BOX(area), paineis::ajuda(t("campo_1")), FALSE, FALSE, 0);
  GtkWidget* rotulo = entrada("chat-site-campo-rotulo", t("Rótulo do campo"));

  GtkWidget* tipo = paineis::listaDeEscolha("chat-site-campo-tipo", t("Tipo do campo"),
                                             {{"texto", t("Texto")},
                                              {"email", t("E-mail")},
                                              {"telefone", t("Telefone")},
                                              {"select", t("Lista de opções")}},
                                             "texto");
  gtk_box_pack_start(GTK_BOX(area), tipo, FALSE, FALSE, 0);

  GtkTextBuffer* opcoesBuf = gtk_text_buffer_new(nullptr);
  GtkWidget* opcoesCaixa = caixaDeTexto(opcoesBuf, "Opções (uma por linha)", 2, 4, "chat-site-campo-opcoes");
  g_object_unref(opcoesBuf);
  gtk_box_pack_start(GTK_BOX(area), opcoesCaixa, FALSE, FALSE, 0);
  gtk_widget_show_all(opcoesCaixa);
  gtk_widget_set_no_show_all(opcoesCaixa, TRUE);
  gtk_widget_set_visible(opcoesCaixa, FALSE);

  GtkWidget* linhaObrigatorio = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_box_pack_start(GTK_BOX(linhaObrigatorio), paineis::texto(t("Obrigatório")), TRUE, TRUE, 0);
  GtkWidget* obrigatorio = gtk_switch_new();
  gtk_widget_set_name(obrigatorio, "chat-site-campo-obrigatorio");
  atk_object_set_name(gtk_widget_get_accessible(obrigatorio), t("Obrigatório"));
  gtk_box_pack_end(GTK_BOX(linhaObrigatorio), obrigatorio, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), linhaObrigatorio, FALSE, FALSE, 0);

  auto tipoEscolhido = [tipo] {
    std::string v = paineis::valorEscolhido(tipo);
    return v.empty() ? std::string("texto") : v;
  };
  g_signal_connect(tipo, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer caixa) {
                     gtk_widget_set_visible(GTK_WIDGET(caixa), paineis::valorEscolhido(GTK_WIDGET(c)) == "select");
                   }),
                   opcoesCaixa);
  auto resultado = std::make_shared<Json>();
  auto pronto = paineis::confirmarDialogo(d, [=] {
    const std::string idDigitado = base::aparar(gtk_entry_get_text(GTK_ENTRY(id)));
    const std::string rotuloDigitado = base::aparar(gtk_entry_get_text(GTK_ENTRY(rotulo)));
    const std::string tipoDoCampo = tipoEscolhido();
    // The box keeps its text while hidden, so any kind carries what was typed there.
    const auto opcoes = linhas(textoDe(opcoesBuf));
    if (!identificadorValido(idDigitado) || rotuloDigitado.empty()) return false;
    if (tipoDoCampo == "select" && opcoes.empty()) return false;
    *resultado = Json{{"id", idDigitado},
                      {"rotulo", rotuloDigitado},
                      {"tipo", tipoDoCampo},
                      {"obrigatorio", static_cast<bool>(gtk_switch_get_active(GTK_SWITCH(obrigatorio)))},
                      {"opcoes", opcoes}};
    return true;
  });
  const bool confirmado = co_await std::move(pronto);
  if (!confirmado || !e.aberto()) co_return;
  Json& campos = paineis::listaEm(prechat(e), "campos");
  const std::string novo = (*resultado)["id"].get<std::string>();
  for (auto it = campos.begin(); it != campos.end();)
    it = it->is_object() && campo::formaDeTexto(*it, "id") == novo ? campos.erase(it) : it + 1;
  campos.push_back(std::move(*resultado));
  e.atualizar();
}

} // namespace chat_do_site_paineis_detalhe

nlohmann::ordered_json padraoDoPrechat() {
  using chat_do_site_paineis_detalhe::Json;
  return Json{{"ligado", false},
              {"nome_obrigatorio", false},
              {"email", false},
              {"telefone", false},
              {"email_obrigatorio", false},
              {"telefone_obrigatorio", false},
              {"rotulos", {{"nome", ""}, {"email", ""}, {"telefone", ""}}},
              {"consentimento_obrigatorio", false},
              {"consentimento_texto", ""},
              {"campos", Json::array()}};
}

void conteudoDoPrechat(EditorDoChatSite& e, GtkWidget* caixa) {
  using namespace chat_do_site_paineis_detalhe;
  auto pack = [caixa](GtkWidget* w) { gtk_box_pack_start(GTK_BOX(caixa), w, FALSE, FALSE, 0); };
  pack(interruptor(e, "Pedir dados antes da primeira mensagem", Json::json_pointer("/prechat/ligado"),
                   "chat-site-prechat-ligado"));
  pack(cartaoDoCampo(e, {"nome", "avatar-default-symbolic", "nome_obrigatorio", "Nome obrigatório", "Nome"}));
  pack(cartaoDoCampo(e, {"email", "mail-unread-symbolic", "email_obrigatorio", "E-mail obrigatório", "E-mail",
                         "email", "Pedir e-mail"}));
  pack(cartaoDoCampo(e, {"telefone", "call-start-symbolic", "telefone_obrigatorio", "Telefone obrigatório",
                         "Telefone", "telefone", "Pedir telefone"}));
  pack(interruptor(e, "Consentimento obrigatório", Json::json_pointer("/prechat/consentimento_obrigatorio"),
                   "chat-site-prechat-consentimento-obrigatorio"));

  // The editor owns the consent's buffer; it starts from the block when the
  // editor has not filled it.
  if (textoDe(e.consentimento).empty())
    definirTexto(e.consentimento, campo::texto(prechat(e), "consentimento_texto"));
  GtkWidget* consentimento = caixaDeTexto(e.consentimento, "Texto do consentimento LGPD/GDPR", 1, 4,
                                          "chat-site-prechat-consentimento");
  // Tied to the box, so the handler goes with the panel while the buffer stays.
  g_object_set_data(G_OBJECT(consentimento), "chat-site-editor", &e);
  g_signal_connect_object(e.consentimento, "changed", G_CALLBACK(+[](GtkTextBuffer* b, gpointer w) {
                            auto* e = static_cast<EditorDoChatSite*>(g_object_get_data(G_OBJECT(w), "chat-site-editor"));
                            prechat(*e)["consentimento_texto"] = base::aparar(textoDe(b));
                            e->atualizar();
                          }),
                          consentimento, static_cast<GConnectFlags>(0));
  pack(consentimento);

  pack(e.caixaViva([&e](GtkWidget* c) { linhasDosCampos(e, c); }));
  GtkWidget* adicionar = paineis::botaoDoPainel("chat-site-campo-novo", "list-add-symbolic", t("Campo personalizado"));
  gtk::aoClicar(adicionar, [&e, caixa] { paineis::noPainel(caixa, campoPersonalizado(e), "campo personalizado"); });
  pack(adicionar);
}

} // namespace zerezi::chat_do_site
