#include <gtk/gtk.h>

#include <algorithm>

#include "mensagens/canais/chat_do_site_editor_privado.hpp"
#include "mensagens/canais/chat_do_site_paineis.hpp"
#include "textos/idioma.hpp"

// The advanced panels of the editor, in their order; the notification and
// pages panels are built here, the others by their own files.
namespace zerezi::chat_do_site {

namespace chat_do_site_editor_avancado_detalhe {

using Ponteiro = nlohmann::json::json_pointer;

GtkWidget* coluna() { return gtk_box_new(GTK_ORIENTATION_VERTICAL, 8); }

void por(GtkWidget* caixa, GtkWidget* w) { gtk_box_pack_start(GTK_BOX(caixa), w, FALSE, FALSE, 0); }

nlohmann::ordered_json& diasDoSilencio(EditorDoChatSite& e) {
  auto& silencio = e.avancado["notificacoes"]["silencio"];
  if (!silencio.is_object()) silencio = nlohmann::ordered_json::object();
  auto& dias = silencio["dias"];
  if (!dias.is_array()) dias = nlohmann::ordered_json::array();
  return dias;
}

bool silencioLigado(const EditorDoChatSite& e) {
  const Ponteiro onde("/notificacoes/silencio/ligado");
  return e.avancado.contains(onde) && e.avancado.at(onde) == true;
}

GtkWidget* notificacoes(EditorDoChatSite& e) {
  GtkWidget* c = coluna();
  por(c, nota(t("Por padrão, a IA atende sem interromper você. Só a passagem para uma pessoa avisa. Cada membro pode "
                "escolher suas próprias notificações no cartão do chat.")));
  por(c, opcoes(
             e, "Quando notificar",
             [&e] {
               const Ponteiro onde("/notificacoes/modo");
               if (!e.avancado.contains(onde) || !e.avancado.at(onde).is_string()) return std::string();
               return e.avancado.at(onde).get<std::string>();
             },
             {{"humano", "Só quando precisa de pessoa"}, {"tudo", "Todas as mensagens"}, {"nada", "Não notificar"}},
             [&e](const std::string& v) { e.avancado["notificacoes"]["modo"] = v; }, "chat-site-notificacoes"));
  por(c, interruptor(e, "Horário silencioso", Ponteiro("/notificacoes/silencio/ligado"), "chat-site-silencio"));

  GtkWidget* quando = coluna();
  por(quando, campoDeTexto(e.silencioInicio, "Silêncio começa (HH:MM)", {}, "chat-site-silencio-inicio"));
  por(quando, campoDeTexto(e.silencioFim, "Silêncio termina (HH:MM)", {}, "chat-site-silencio-fim"));
  por(quando, nota(t("Usa o fuso horário e os dias selecionados abaixo.")));
  // Kept in the order they were picked; the service reads them as a set.
  por(quando, chipsDosDias(
                  e, "chat-site-silencio-dia",
                  [&e](int d) {
                    const auto& dias = diasDoSilencio(e);
                    return std::any_of(dias.begin(), dias.end(),
                                       [d](const auto& x) { return x.is_number() && x.template get<double>() == d; });
                  },
                  [&e](int d, bool sim) {
                    auto& dias = diasDoSilencio(e);
                    auto novo = nlohmann::ordered_json::array();
                    for (const auto& x : dias)
                      if (!(x.is_number() && x.get<double>() == d)) novo.push_back(x);
                    if (sim) novo.push_back(d);
                    dias = std::move(novo);
                  }));
  gtk_widget_show_all(quando);
  gtk_widget_set_no_show_all(quando, TRUE);
  gtk_widget_set_visible(quando, silencioLigado(e));
  e.aoAtualizar(quando, [&e, quando] { gtk_widget_set_visible(quando, silencioLigado(e)); });
  por(c, quando);
  return c;
}

GtkWidget* paginas(EditorDoChatSite& e) {
  GtkWidget* c = coluna();
  por(c, nota(t("Use caminhos como /loja/*; asterisco inclui qualquer trecho. Lista vazia permite todas as páginas.")));
  por(c, caixaDeTexto(e.paginasPermitidas, "Páginas permitidas (uma por linha)", 2, 5, "chat-site-paginas-permitidas"));
  por(c, caixaDeTexto(e.paginasBloqueadas, "Páginas bloqueadas (uma por linha)", 2, 5, "chat-site-paginas-bloqueadas"));
  por(c, interruptor(e, "Ocultar chat fora do horário", Ponteiro("/paginas/ocultar_fora_horario"),
                     "chat-site-ocultar-fora"));
  return c;
}

bool ligadoEm(const EditorDoChatSite& e, const char* onde) {
  const Ponteiro p(onde);
  return e.avancado.contains(p) && e.avancado.at(p) == true;
}

GtkWidget* preenchido(EditorDoChatSite& e, void (*conteudo)(EditorDoChatSite&, GtkWidget*)) {
  GtkWidget* c = coluna();
  conteudo(e, c);
  return c;
}

} // namespace chat_do_site_editor_avancado_detalhe

GtkWidget* camposAvancados(EditorDoChatSite& e) {
  using namespace chat_do_site_editor_avancado_detalhe;
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(c, "chat-site-avancado");
  EditorDoChatSite* pe = &e;
  por(c, expansao(e, "Formulário pré-chat", preenchido(e, conteudoDoPrechat), "document-edit-symbolic", {},
                  [pe] { return ligado(ligadoEm(*pe, "/prechat/ligado")); }));
  por(c, expansao(e, "Notificações do chat", notificacoes(e), "preferences-system-notifications-symbolic"));
  por(c, expansao(e, "Login integrado do site", preenchido(e, conteudoDoLogin), "system-lock-screen-symbolic", {},
                  [pe] { return ligado(ligadoEm(*pe, "/identidade/ligado")); }));
  por(c, expansao(e, "Setores e roteamento", preenchido(e, conteudoDeSetores), "system-users-symbolic"));
  por(c, expansao(e, "Páginas e disponibilidade", paginas(e), "web-browser-symbolic"));
  por(c, expansao(e, "Webhooks e API", preenchido(e, conteudoDeWebhooks), "network-transmit-receive-symbolic"));
  return c;
}

} // namespace zerezi::chat_do_site
